// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's icon: the installed theme's, else the copy built into the program,
// so a program run from its build folder shows it too.

#include <QIcon>
#include <QString>

namespace vk {

// `program` is "vkimage", "vksound" or "vkdisk".
QIcon ProgramIcon(const QString& program);

} // namespace vk
