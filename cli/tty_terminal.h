// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The controlling terminal (/dev/tty), echo switched off while a secret is typed.

#include <memory>

#include "cli/console.h"

namespace vk::cli {

class TtyTerminal : public Terminal {
public:
    // Nothing when the process has no controlling terminal.
    static std::unique_ptr<TtyTerminal> Open();
    // Standard input, when it is a terminal; nothing otherwise.
    static std::unique_ptr<TtyTerminal> OnStandardInput();
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    std::optional<SecureString> ReadSecret(std::string_view prompt) override;
    std::optional<std::string> ReadLine(std::string_view prompt) override;

private:
    explicit TtyTerminal(int fd) : m_fd(fd) {}
    bool ReadInto(SecureString& line);
    int m_fd;
};

} // namespace vk::cli
