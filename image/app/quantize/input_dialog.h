// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The small caption-less box that asks for the next colour count, laid over the
// quantize dialog's reduced-count field. It has no Cancel: OK is the way out.

#include <QDialog>

class QLineEdit;

namespace vk::image {

class InputDialog : public QDialog {
    Q_OBJECT
public:
    // Opens with `proposed` in the edit field, its top-left corner on `anchor`'s.
    InputDialog(unsigned proposed, QWidget* anchor, QWidget* parent = nullptr);

    // The number in the field; 0 for text that is not an unsigned number.
    unsigned value() const;

    void reject() override; // Escape and closing do nothing

private:
    QLineEdit* m_edit = nullptr;
};

} // namespace vk::image
