#pragma once

namespace vk::cli {

enum class ExitCode : int {
    Success = 0,
    Failure = 1, // the operation failed; a message said why
    Usage = 2,   // the command line was wrong
};

} // namespace vk::cli
