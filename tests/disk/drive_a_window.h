// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A disk window that always works on drive A, asks for no garbage and draws nothing:
// for tests that drive the disk program against one image file.

#include "disk/disk_window.h"

namespace vk::test {

class DriveAWindow final : public disk::DiskWindow {
public:
    bool SelectDrive(char& letter) override {
        letter = 'A';
        return true;
    }
    bool GetGarbage(disk::GarbageGenerator&) override { return false; }
    void RepaintMap() override {}
    void RepaintCell(int) override {}
    void SetCommandsEnabled(bool) override {}
    void SetRestingText(std::string_view) override {}
};

} // namespace vk::test
