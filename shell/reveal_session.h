// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the Reveal File dialog drives: the hidden length's text, whether Screen is
// allowed, and the two actions. shell/reveal_action.h provides the real one.

#include <cstdint>
#include <string>

namespace vk {

enum class RevealChoice { File, Screen, Cancel };

class RevealSession {
public:
    virtual ~RevealSession() = default;

    // "Hidden file is 1,000 bytes long" (grouped or plain, by program).
    virtual std::string LengthText() const = 0;
    // The view dialog takes at most 65534 bytes; Screen is disabled above that.
    virtual bool ScreenEnabled() const = 0;
    // The disk program closes the dialog before running File or Screen.
    virtual bool ClosesBeforeAction() const = 0;
    // Runs File or Screen (Cancel does nothing).
    virtual void Run(RevealChoice choice) = 0;
};

// File and Cancel close the dialog; Screen leaves it open unless the program closes
// it before every action. The dialog runs the action before closing, or after
// closing when ClosesBeforeAction().
inline bool RevealChoiceClosesDialog(const RevealSession& session, RevealChoice choice) {
    return choice != RevealChoice::Screen || session.ClosesBeforeAction();
}

} // namespace vk
