#include "cli/tty_terminal.h"

#include <cerrno>
#include <fcntl.h>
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
} // namespace

std::unique_ptr<TtyTerminal> TtyTerminal::Open() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<TtyTerminal>(new TtyTerminal(fd));
}

TtyTerminal::~TtyTerminal() { ::close(m_fd); }

bool TtyTerminal::ReadInto(SecureString& line) {
    char c = 0;
    while (true) {
        const ssize_t n = ::read(m_fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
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
    termios saved{};
    const bool haveModes = ::tcgetattr(m_fd, &saved) == 0;
    if (haveModes) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(m_fd, TCSAFLUSH, &quiet);
    }
    SecureString line;
    const bool ok = ReadInto(line);
    if (haveModes) {
        ::tcsetattr(m_fd, TCSAFLUSH, &saved);
    }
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
