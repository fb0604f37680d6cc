// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The disk window for command-flow tests: scripted drive and garbage answers, recorded
// repaints and menu greying.

#include "disk/disk_window.h"
#include "shell/testing/scripted_user_interface.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vk::test {

class FakeDiskWindow final : public disk::DiskWindow {
public:
    explicit FakeDiskWindow(ScriptedUserInterface& ui) : m_ui(ui) {}

    std::deque<std::optional<char>> drives;         // nothing: Cancel; empty queue: OK, letter kept
    std::deque<std::optional<std::string>> garbage; // nothing or empty queue: Cancel

    std::vector<int> cells;
    int mapRepaints = 0;
    std::vector<bool> commandStates;

    bool SelectDrive(char& letter) override {
        if (drives.empty()) {
            return true;
        }
        const std::optional<char> answer = drives.front();
        drives.pop_front();
        if (answer) {
            letter = *answer;
        }
        return answer.has_value();
    }
    bool GetGarbage(disk::GarbageGenerator& generator) override {
        if (garbage.empty() || !garbage.front()) {
            if (!garbage.empty()) {
                garbage.pop_front();
            }
            return false;
        }
        generator.Seed(*garbage.front());
        garbage.pop_front();
        return true;
    }
    void RepaintMap() override { ++mapRepaints; }
    void RepaintCell(int sector) override { cells.push_back(sector); }
    void SetCommandsEnabled(bool enable) override { commandStates.push_back(enable); }
    void SetRestingText(std::string_view text) override { m_ui.restingText = std::string(text); }

private:
    ScriptedUserInterface& m_ui;
};

} // namespace vk::test
