// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/tty_terminal.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace vk::cli {

namespace {
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}
volatile std::sig_atomic_t g_interruptedBy = 0;

// While echo is off, Ctrl+C and the other terminating signals are caught so that the
// terminal's modes are put back before the program ends; the signal is then raised
// again with its usual action, so the program ends as it would have. The signals are
// blocked except while waiting for a key (ppoll), so one that comes just before the
// wait still ends it instead of being noted and then slept through.
class InterruptsWhileTyping {
public:
    InterruptsWhileTyping() {
        g_interruptedBy = 0;
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : kSignals) {
            sigaddset(&blocked, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &blocked, &m_waitMask);
        g_waitMask = &m_waitMask;
        struct sigaction catcher {};
        catcher.sa_handler = [](int signal) { g_interruptedBy = signal; };
        sigemptyset(&catcher.sa_mask);
        catcher.sa_flags = 0; // no SA_RESTART: the blocked read returns with EINTR
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &catcher, &m_saved[i]);
        }
    }
    ~InterruptsWhileTyping() {
        // A signal still pending reaches the catcher before the usual actions return.
        ::pthread_sigmask(SIG_SETMASK, &m_waitMask, nullptr);
        g_waitMask = nullptr;
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &m_saved[i], nullptr);
        }
    }
    InterruptsWhileTyping(const InterruptsWhileTyping&) = delete;
    InterruptsWhileTyping& operator=(const InterruptsWhileTyping&) = delete;

    static bool Interrupted() { return g_interruptedBy != 0; }
    // The signal mask to wait for a key with, while an object of this class exists.
    static const sigset_t* WaitMask() { return g_waitMask; }
    // After the terminal is restored and this object is gone.
    static void RaiseAgain() {
        if (g_interruptedBy != 0) {
            ::raise(g_interruptedBy);
        }
    }

private:
    static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    static inline const sigset_t* g_waitMask = nullptr;
    std::array<struct sigaction, 4> m_saved{};
    sigset_t m_waitMask{};
};

} // namespace

std::unique_ptr<TtyTerminal> TtyTerminal::Open() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<TtyTerminal>(new TtyTerminal(fd));
}

std::unique_ptr<TtyTerminal> TtyTerminal::OnStandardInput() {
    if (::isatty(STDIN_FILENO) != 1) {
        return nullptr;
    }
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<TtyTerminal>(new TtyTerminal(fd));
}

TtyTerminal::~TtyTerminal() {
    ::close(m_fd);
}

bool TtyTerminal::ReadInto(SecureString& line) {
    char c = 0;
    while (true) {
        if (const sigset_t* waitMask = InterruptsWhileTyping::WaitMask()) {
            pollfd key{m_fd, POLLIN, 0};
            if (::ppoll(&key, 1, nullptr, waitMask) < 0) {
                if (errno == EINTR && InterruptsWhileTyping::Interrupted()) {
                    return false;
                }
                if (errno == EINTR) {
                    continue;
                }
                return !line.empty();
            }
        }
        const ssize_t n = ::read(m_fd, &c, 1);
        if (n < 0 && errno == EINTR && !InterruptsWhileTyping::Interrupted()) {
            continue;
        }
        if (n < 0 && errno == EINTR) {
            return false;
        }
        if (n <= 0) {
            return !line.empty();
        }
        if (c == '\n') {
            return true;
        }
        if (c != '\r') {
            line.push_back(c);
        }
    }
}

std::optional<SecureString> TtyTerminal::ReadSecret(std::string_view prompt) {
    WriteAll(m_fd, prompt);
    SecureString line;
    bool ok = false;
    {
        // Caught before echo goes off, so that no signal ends the program with it off.
        const InterruptsWhileTyping interrupts;
        termios saved{};
        const bool haveModes = ::tcgetattr(m_fd, &saved) == 0;
        if (haveModes) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet.c_lflag |= ECHONL;
            ::tcsetattr(m_fd, TCSAFLUSH, &quiet);
        }
        ok = ReadInto(line);
        if (haveModes) {
            ::tcsetattr(m_fd, TCSAFLUSH, &saved);
        }
        if (InterruptsWhileTyping::Interrupted()) {
            WriteAll(m_fd, "\n"); // the typed line had no echo, nor its end
        }
    }
    InterruptsWhileTyping::RaiseAgain();
    if (!ok) {
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> TtyTerminal::ReadLine(std::string_view prompt) {
    WriteAll(m_fd, prompt);
    SecureString line;
    if (!ReadInto(line)) {
        return std::nullopt;
    }
    return std::string(line.begin(), line.end());
}

} // namespace vk::cli
