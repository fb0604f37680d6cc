// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The fixed "Windows has run out of memory" box. It must work when memory has run
// out and before any window exists, so a reserve is set aside at start and given
// back just before the box is built.

#include <QString>

namespace vk {

// Sets the reserve aside (RunProgram does this at start).
void PrepareOutOfMemoryBox();
// Shows the box (stop icon, OK, above every window of ours); without a QApplication
// the text goes to standard error.
void ShowOutOfMemoryBox(const QString& title);

} // namespace vk
