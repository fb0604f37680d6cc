// The real veilkit binary: exit codes, standard streams and a round trip, with
// the passphrase in the environment, never on the command line.

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "cli/deferred_interrupts.h"
#include "platform/dib/bmp_file.h"
#include "tests/cli/cli_fixture.h"

namespace vk::testing {
namespace {

class VeilkitBinary : public CliTest {
protected:
    // Runs the binary through the shell with a private settings folder, in a
    // session of its own so that it has no terminal to ask; stdout captured,
    // stderr to a file.
    RunResult Exec(const std::string& arguments, const std::string& environment = "") {
        const std::string command = "cd '" + Path("") + "' && XDG_CONFIG_HOME='" + Path("config") + "' " +
                                    environment + " setsid -w '" VK_VEILKIT "' " + arguments + " 2>'" + Path("stderr.txt") +
                                    "' </dev/null";
        RunResult result{-1, {}, {}};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return result;
        }
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            result.out.append(buffer.data(), n);
        }
        const int status = ::pclose(pipe);
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const auto err = Read("stderr.txt");
        result.err.assign(err.begin(), err.end());
        return result;
    }
};

TEST_F(VeilkitBinary, ExitCodesAndRoundTrip) {
    EXPECT_EQ(Exec("--version").out, "veilkit 0.1.0\n");
    EXPECT_EQ(Exec("hide").code, 2);

    auto picture = dib::Picture::Create(80, 60, 24, 0);
    const auto noise = RandomBytes(picture->pixels().size(), 2);
    std::copy(noise.begin(), noise.end(), picture->pixels().begin());
    Write("pic.bmp", dib::EncodeBmp(*picture));
    Write("secret.bin", RandomBytes(900));
    const std::string passphrase = "VEILKIT_PASSPHRASE='end to end secret'";

    const auto nothing = Exec("reveal pic.bmp -o x.bin --encrypt", passphrase);
    EXPECT_EQ(nothing.code, 3); // nothing hidden: told apart from a failure
    EXPECT_EQ(nothing.err, "veilkit: There is no file hidden inside this bitmap.\n");

    const auto hidden = Exec("hide pic.bmp secret.bin -o out.bmp --encrypt --cipher 3des --mode pcbc", passphrase);
    ASSERT_EQ(hidden.code, 0) << hidden.err;
    EXPECT_TRUE(hidden.err.empty()); // stderr is no terminal: no progress
    const auto revealed = Exec("reveal out.bmp -o - --encrypt --cipher 3DES --mode PCBC", passphrase);
    ASSERT_EQ(revealed.code, 0) << revealed.err;
    EXPECT_EQ(std::vector<std::uint8_t>(revealed.out.begin(), revealed.out.end()), RandomBytes(900));
    // No terminal and no passphrase source: a usage error, not a hang.
    EXPECT_EQ(Exec("reveal out.bmp -o y.bin --encrypt").code, 2);
}

// Ctrl+C at the passphrase prompt ends the program as usual, with the terminal's
// echo back on: the binary runs on a pseudo-terminal of its own.
TEST_F(VeilkitBinary, InterruptAtThePassphrasePromptRestoresEcho) {
    auto picture = dib::Picture::Create(40, 30, 24, 0);
    Write("pic.bmp", dib::EncodeBmp(*picture));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slavePath = ::ptsname(master);
    const std::string carrier = Path("pic.bmp");
    const std::string out = Path("x.bin");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slavePath.c_str(), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        ::execl(VK_VEILKIT, VK_VEILKIT, "reveal", carrier.c_str(), "-o", out.c_str(), "--encrypt",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    while (shown.find("Enter passphrase: ") == std::string::npos) {
        pollfd ready{master, POLLIN, 0};
        ASSERT_GT(::poll(&ready, 1, 10000), 0) << shown;
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        ASSERT_GT(n, 0) << shown;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes{};
    for (int tries = 0; tries < 200; ++tries) { // echo goes off just after the prompt
        ASSERT_EQ(::tcgetattr(slave, &modes), 0);
        if ((modes.c_lflag & ECHO) == 0) {
            break;
        }
        ::usleep(10000);
    }
    EXPECT_EQ(modes.c_lflag & ECHO, 0u);
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    ASSERT_EQ(::tcgetattr(slave, &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
    ::close(slave);
    ::close(master);
}

// "--passphrase-file -" with standard input on a terminal asks there, without echo.
TEST_F(VeilkitBinary, PassphraseFileDashOnATerminalAsksWithoutEcho) {
    auto picture = dib::Picture::Create(60, 40, 24, 0);
    Write("pic.bmp", dib::EncodeBmp(*picture));
    Write("secret.bin", RandomBytes(300, 4));
    ASSERT_EQ(Exec("hide pic.bmp secret.bin -o hidden.bmp --encrypt", "VEILKIT_PASSPHRASE='typed on a tty'").code, 0);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slavePath = ::ptsname(master);
    const std::string carrier = Path("hidden.bmp");
    const std::string out = Path("back.bin");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slavePath.c_str(), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        ::execl(VK_VEILKIT, VK_VEILKIT, "reveal", carrier.c_str(), "-o", out.c_str(), "--encrypt", "-q",
                "--passphrase-file", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    const auto readUntil = [&](const std::string& what) {
        while (shown.find(what) == std::string::npos) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0) {
                return false;
            }
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    ASSERT_TRUE(readUntil("Enter passphrase: ")) << shown;
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes{};
    for (int tries = 0; tries < 200; ++tries) { // echo goes off just after the prompt
        ASSERT_EQ(::tcgetattr(slave, &modes), 0);
        if ((modes.c_lflag & ECHO) == 0) {
            break;
        }
        ::usleep(10000);
    }
    EXPECT_EQ(modes.c_lflag & ECHO, 0u);
    const std::string typed = "typed on a tty\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    readUntil("\n");
    EXPECT_EQ(shown.find("typed on a tty"), std::string::npos) << shown;
    EXPECT_EQ(Read("back.bin"), RandomBytes(300, 4));
    ::close(slave);
    ::close(master);
}

volatile std::sig_atomic_t g_interrupts = 0;

// Ctrl+C while OUT is saved ends the program only once the save is done, so that
// neither a half-written OUT nor its temporary file is left; at other times it
// acts at once.
TEST(DeferredInterrupts, HoldsTheSignalUntilTheSaveEnds) {
    struct sigaction counting {};
    counting.sa_handler = [](int) { g_interrupts = g_interrupts + 1; };
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGINT, &counting, &saved), 0);
    {
        const cli::DeferredInterrupts whileSaving;
        ::raise(SIGINT);
        EXPECT_EQ(g_interrupts, 0);
    }
    EXPECT_EQ(g_interrupts, 1);
    ::raise(SIGINT);
    EXPECT_EQ(g_interrupts, 2);
    ::sigaction(SIGINT, &saved, nullptr);
}

} // namespace
} // namespace vk::testing
