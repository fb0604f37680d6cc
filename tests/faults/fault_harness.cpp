// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/faults/fault_harness.h"

#include "tests/test_files.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vk::faults {

// The folder name carries the suite, the test and the process id, so test processes running side
// by side never share one. remove_all clears what an earlier process with the same id may have
// left.
void FaultTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = test::TestTempRoot() / (std::string("faults-") + info->test_suite_name() + "-" + info->name() + "-" +
                                       std::to_string(::getpid()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
}

void FaultTest::TearDown() {
    // Permissions come back first because a test may have taken them from the folder. The error
    // code overloads keep a folder that is already gone from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_folder, ec);
}

void FaultTest::WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::uint8_t> FaultTest::ReadBytes(const std::filesystem::path& path) {
    return test::ReadFileBytes(path);
}

std::set<std::string> FaultTest::Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// An exception in `body` ends the child with 98. The child leaves through _exit, so it neither
// runs the parent's exit handlers nor flushes its copied stdio buffers a second time.
int StartChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    return pid;
}

// A child can be collected once: after its code has been given, another call for the same pid
// returns -1. A child killed by signal 9 gives 128 + 9 = 137.
int ChildExitCode(int pid, bool wait) {
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunInChild(const std::function<int()>& body) {
    const int pid = StartChild(body);
    return pid < 0 ? -1 : ChildExitCode(pid, true);
}

void LimitFileSize(std::uint64_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The hard limit goes down with the soft one, so an unprivileged body cannot raise it again.
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(97);
    }
}

void DropFileModeOverrides() {
    if (::geteuid() != 0) {
        return;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface carries 64 capability bits in two 32-bit halves, so the kernel
    // fills two elements.
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        ::_exit(96);
    }
    // These are capabilities 1, 2 and 3, so the mask is 2 + 4 + 8 = 14 and only data[0] needs
    // changing.
    const unsigned drop = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~drop;
    data[0].permitted &= ~drop;
    data[0].inheritable &= ~drop;
    if (::syscall(SYS_capset, &header, data) != 0) {
        ::_exit(96);
    }
}

// argv[0] must be a path, since execv does not search PATH. Standard output and error share one
// pipe, and a program that cannot be started gives 127.
int RunTool(const std::vector<std::string>& argv, std::string* output) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // The pipe is drained before waiting: a child that fills it would block while the parent
    // waited for its end.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0) {
    }
    if (output != nullptr) {
        *output = text;
    }
    return pid < 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace vk::faults
