// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Holds back Ctrl+C and the other terminating signals while a file is saved, so
// that an interruption ends the program after the save instead of leaving the
// save's temporary file beside OUT. Before and after, the signals act at once.

#include <csignal>

namespace vk::cli {

class DeferredInterrupts {
public:
    DeferredInterrupts() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            sigaddset(&held, signal);
        }
        m_restore = ::sigprocmask(SIG_BLOCK, &held, &m_saved) == 0;
    }
    ~DeferredInterrupts() {
        if (m_restore) {
            ::sigprocmask(SIG_SETMASK, &m_saved, nullptr); // a held signal is delivered here
        }
    }
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

private:
    sigset_t m_saved{};
    bool m_restore = false;
};

} // namespace vk::cli
