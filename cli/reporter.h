// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Messages and progress on standard error: messages always, prefixed with the
// program name; progress only on a terminal and when not quiet, redrawn in place;
// the --verbose account of what is in effect only when asked for.

#include <ostream>
#include <string_view>

#include "cli/carrier.h"

namespace vk::cli {

class Reporter : public Output {
public:
    Reporter(std::ostream& err, bool showProgress, bool verbose = false)
        : m_err(err), m_showProgress(showProgress), m_verbose(verbose) {}
    ~Reporter() override { EndProgress(); }

    void Message(std::string_view text) override {
        EndProgress();
        m_err << "veilkit: " << text << '\n';
        m_err.flush();
    }
    void NothingHidden(std::string_view text) override {
        Message(text);
        m_nothingHidden = true;
    }
    // Whether the carrier was found to hold no file.
    bool nothingHidden() const { return m_nothingHidden; }

    bool verbose() const { return m_verbose; }
    // One line of --verbose: "veilkit: cipher: IDEA, PCBC mode, 128-bit key".
    void Verbose(std::string_view text) {
        if (m_verbose) {
            Message(text);
        }
    }

    void Progress(std::string_view text) override {
        if (!m_showProgress) {
            return;
        }
        m_err << '\r' << text << "\x1b[K";
        m_err.flush();
        m_progressShown = true;
    }
    void EndProgress() {
        if (m_progressShown) {
            m_err << "\r\x1b[K";
            m_err.flush();
            m_progressShown = false;
        }
    }

private:
    std::ostream& m_err;
    bool m_showProgress;
    bool m_verbose;
    bool m_progressShown = false;
    bool m_nothingHidden = false;
};

} // namespace vk::cli
