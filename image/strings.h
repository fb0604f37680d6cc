#pragma once
// The image program's string table and the numbers its code refers to.

#include "shell/program_strings.h"

namespace vk::image {

inline constexpr const char* kImageTitle = "Veilkit (BMP)";

enum MessageNumber : int {
    MSG_OUT_OF_MEMORY = 1,
    MSG_SAVE_BEFORE_EXIT = 2,
    MSG_DES_ECB = 3,
    MSG_NO_RESOURCE = 5,
    MSG_FILTERS = 6,
    MSG_SAVE_BEFORE_CONTINUING = 7,
    MSG_SAVE_HIDDEN_BEFORE_CONTINUING = 9,
    MSG_CONVERSION_FAILED = 10,
    MSG_ASK_ENCRYPTION = 11,
    MSG_CANNOT_OPEN = 12,
    MSG_TOO_LARGE = 13,
    MSG_TOO_SMALL = 14,
    MSG_CANNOT_CREATE_BITMAP = 15,
    MSG_CANNOT_READ = 16,
    MSG_NO_FILE_HIDDEN = 17,
    MSG_CANNOT_CREATE_FILE = 18,
    MSG_CANNOT_WRITE = 19,
    MSG_CANNOT_CREATE_PALETTE = 20,
    MSG_INTERNAL_ERROR = 21,
    MSG_NO_FILE_FEW_COLOURS = 22,
    MSG_COMPRESSED = 23,
    MSG_FEW_DISPLAY_COLOURS = 24,
    MSG_NO_HELP = 34,
};

// Filter indexes of MSG_FILTERS.
inline constexpr int kBitmapFilter = 1;
inline constexpr int kGifFilter = 2;
inline constexpr int kAllFilesFilter = 3;

// The whole table with the shell's numbers filled in; one object for the program's life.
const ProgramStrings& ImageProgramStrings();

} // namespace vk::image
