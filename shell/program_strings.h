// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One program's string table and the numbers in it that the shared shell uses.
// Each program fills one of these (image/app, sound/app, disk/app or their cores).

#include <cstdint>
#include <map>
#include <string>

namespace vk {

struct ProgramStrings {
    std::string title;     // caption of every message box: "Veilkit (BMP)"
    int outOfMemory = 0;   // this number shows the fixed out-of-memory box
    int filterText = 0;    // the open/save filter list, pairs separated by its last character
    int filterMissing = 0; // shown when the filter text cannot be loaded
    int noHelp = 0;        // shown when a menu item has no help context

    // Encryption (AskEncryption, ShowCryptOptions).
    int desEcbWarning = 0; // "You have chosen DES in ECB mode. ..."
    int askEncryption = 0; // "Are you using encryption on your data ?"

    // Reveal File / View file contents.
    int createFailed = 0;          // the output file could not be created
    int writeFailed = 0;           // fewer bytes were written than asked
    int openFailed = 0;            // the view dialog could not open its file
    int cancelled = 0;             // the extraction was cancelled with Esc; 0 when a program cannot cancel
    int allFilesFilter = 1;        // filter index of the "All files" entry
    bool groupedLength = false;    // "1,000,000" (image program) rather than "1000000"
    bool closeRevealFirst = false; // the disk program closes the reveal dialog before acting

    std::map<int, std::string> strings; // the string table by number

    // The string with this number, or nullptr when the table has none.
    const std::string* find(int number) const {
        const auto it = strings.find(number);
        return it == strings.end() ? nullptr : &it->second;
    }
};

} // namespace vk
