#pragma once
// The disk program's string table and the numbers the shared shell takes from it.

#include "shell/program_strings.h"

namespace vk {

const ProgramStrings& DiskProgramStrings();

} // namespace vk
