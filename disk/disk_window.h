// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the disk program's command flows need from its window beyond the shared
// UserInterface: the drive and garbage dialogs, the disk map and the menu state.

#include "disk/garbage_generator.h"

#include <string_view>

namespace vk::disk {

class DiskWindow {
public:
    virtual ~DiskWindow() = default;

    // "Select Disk Drive": true after OK with `letter` set to 'A' or 'B'; false after Cancel,
    // `letter` unchanged.
    virtual bool SelectDrive(char& letter) = 0;
    // "Enter Garbage": seeds the generator from the line typed and returns true; false after
    // Cancel (the generator unchanged).
    virtual bool GetGarbage(GarbageGenerator& generator) = 0;

    // The whole map and legend, at once.
    virtual void RepaintMap() = 0;
    // One sector's cell, at once, outside a paint.
    virtual void RepaintCell(int sector) = 0;
    // Greys (false) or enables the file and encryption commands during a long operation.
    virtual void SetCommandsEnabled(bool enable) = 0;
    // The text ShowRestingStatus shows from now on.
    virtual void SetRestingText(std::string_view text) = 0;
    // True once the user closed the window: a long operation then stops as after Escape.
    virtual bool CloseRequested() const { return false; }
};

} // namespace vk::disk
