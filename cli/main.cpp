// veilkit: hides files in pictures, sounds and disk images from the command line.

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/tty_terminal.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::unique_ptr<vk::cli::TtyTerminal> terminal = vk::cli::TtyTerminal::Open();
    const auto environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    vk::cli::Console console{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, environment,
                             terminal.get(), std::nullopt};
    const vk::cli::ExitCode code = vk::cli::RunVeilkit(arguments, console);
    std::cout.flush();
    return static_cast<int>(code);
}
