#pragma once
// Messages and progress on standard error: messages always, prefixed with the
// program name; progress only on a terminal and when not quiet, redrawn in place.

#include <ostream>
#include <string_view>

#include "cli/carrier.h"

namespace vk::cli {

class Reporter : public Output {
public:
    Reporter(std::ostream& err, bool showProgress) : m_err(err), m_showProgress(showProgress) {}
    ~Reporter() override { EndProgress(); }

    void Message(std::string_view text) override {
        EndProgress();
        m_err << "veilkit: " << text << '\n';
        m_err.flush();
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
    bool m_progressShown = false;
};

} // namespace vk::cli
