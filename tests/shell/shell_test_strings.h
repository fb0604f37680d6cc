// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A small program string table for the shell's tests, laid out like the image
// program's (title, numbers) but with texts of our own.

#include "shell/program_strings.h"

namespace vk::testing {

inline ProgramStrings TestProgramStrings() {
    ProgramStrings s;
    s.title = "Veilkit (BMP)";
    s.outOfMemory = 1;
    s.desEcbWarning = 3;
    s.filterMissing = 5;
    s.filterText = 6;
    s.askEncryption = 11;
    s.openFailed = 12;
    s.createFailed = 18;
    s.writeFailed = 19;
    s.noHelp = 34;
    s.allFilesFilter = 3;
    s.groupedLength = true;
    s.strings = {
        {1, "Out of memory"},
        {3, "DES in ECB is weak"},
        {5, "No filter list"},
        {6, "Bitmap files(*.bmp)|*.bmp|GIF files(*.gif)|*.gif|All files(*.*)|*.*|"},
        {11, "Are you using encryption on your data ?"},
        {12, "Cannot open file."},
        {18, "Cannot create file."},
        {19, "Cannot write to file."},
        {30, "The operation has been cancelled"},
        {34, "No help for this item"},
    };
    return s;
}

} // namespace vk::testing
