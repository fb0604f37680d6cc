// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fill: every free sector not yet processed gets 512 bytes of garbage.

#include "disk/disk_program.h"
#include "disk/disk_strings.h"

namespace vk::disk {

bool DiskProgram::FillFreeSpace(bool afterHide) {
    std::optional<DiskOperation> operation;
    if (!afterHide && !PrepareDisk(operation, true)) {
        return false;
    }
    // After a hide the fill spares what was just written; from the menu it cannot know what an
    // earlier hide left, so the user says whether it may go.
    if (!afterHide && m_messages.AskQuestion(MB_YESNO_QUESTION, IDS_FILL_WARNING) != IDYES) {
        return false;
    }
    if (!m_window.GetGarbage(m_garbage)) {
        return false;
    }
    Status<DiskError> filled = Done{};
    {
        LongOperation frame(*this);
        filled = FillFreeSectors(target(), m_garbage, LoopReporting("Filling space: %d%% (press Esc to cancel)"));
        if (!filled) {
            Warn(filled.error());
        }
    }
    m_disk.Flush(m_layout.driveNumber());
    SetResting(filled ? "Free space successfully filled" : "Operation aborted");
    return true;
}

} // namespace vk::disk
