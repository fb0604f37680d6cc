#pragma once
// What can go wrong in the image program's core, and the message each shows.

#include <string_view>

#include "platform/dib/bmp_file.h"

namespace vk::image {

enum class ImageError {
    OutOfMemory,
    CannotOpenFile,      // the file to hide
    TooLarge,
    TooSmall,
    CannotReadFile,
    CannotCreateBitmap,
    CannotCreatePalette,
    ConversionFailed,
    FewColours,          // reveal from a 1- or 4-bit picture
    Compressed,
    NoFileHidden,
    CannotCreateFile,
    CannotWriteFile,
    Cancelled,           // the user said no; no message
};

// The string-table number for an error; 0 for Cancelled, which shows nothing.
int MessageNumberOf(ImageError error);

// The message text of an error (empty for Cancelled); for the command line.
std::string_view MessageTextOf(ImageError error);

} // namespace vk::image
