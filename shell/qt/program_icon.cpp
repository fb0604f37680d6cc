// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/program_icon.h"

namespace vk {

// Asks the icon theme first and, on a null result, adds six built-in sizes to one icon, for
// example ":/veilkit/icons/16x16/vkdisk.png" for 16 and "vkdisk".
QIcon ProgramIcon(const QString& program) {
    QIcon icon = QIcon::fromTheme(program);
    if (!icon.isNull()) {
        return icon;
    }
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/veilkit/icons/%1x%1/%2.png").arg(size).arg(program);
        icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace vk
