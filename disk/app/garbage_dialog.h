// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Enter Garbage": a line of random keystrokes that seeds the fill's generator.

#include "disk/garbage_generator.h"

#include <QDialog>

namespace vk::disk {

class GarbageDialog : public QDialog {
    Q_OBJECT
public:
    GarbageDialog(GarbageGenerator& generator, QWidget* parent = nullptr);

private:
    void accept() override;

    GarbageGenerator& m_generator;
};

} // namespace vk::disk
