#pragma once
// The sound program's string table in the form the shared shell reads.

#include "shell/program_strings.h"

namespace vk::sound {

const ProgramStrings& SoundProgramStrings();

} // namespace vk::sound
