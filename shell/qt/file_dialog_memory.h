// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the file dialogs of a program remember between runs, and the extension a save
// dialog adds to a name typed without one.

#include <QString>

#include "shell/user_interface.h"

namespace vk {

// The folder this program's file dialogs last chose a file in ([Folders] of the
// settings file, one key per program), or empty when there is none or it is gone.
QString LastDialogFolder(const QString& program);
void RememberDialogFolder(const QString& program, const QString& folder);

// "bmp" for a filter of "*.bmp" (the first of "*.wav;*.wave"); empty for "*.*" and "*",
// which name no one format.
QString FilterExtension(const FileFilter& filter);

} // namespace vk
