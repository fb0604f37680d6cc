// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Advanced Options" of colour reduction: the median cut's box colour, dithering,
// the split dimension and how the next colour count is found. OK stores them.

#include <QDialog>

#include "image/quantize/reduction_options.h"

class QCheckBox;
class QRadioButton;

namespace vk::image {

class AdvancedOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AdvancedOptionsDialog(quantize::ReductionOptions& options, QWidget* parent = nullptr);

    void accept() override;

private:
    quantize::ReductionOptions& m_options;
    QRadioButton* m_centre = nullptr;
    QRadioButton* m_averageColours = nullptr;
    QRadioButton* m_averagePixels = nullptr;
    QCheckBox* m_dither = nullptr;
    QRadioButton* m_largeRgb = nullptr;
    QRadioButton* m_largeLuminosity = nullptr;
    QCheckBox* m_solve = nullptr;
    QCheckBox* m_manual = nullptr;
};

} // namespace vk::image
