#include "image/image_error.h"

#include "image/strings.h"

namespace vk::image {

int MessageNumberOf(ImageError error) {
    switch (error) {
    case ImageError::OutOfMemory:
        return MSG_OUT_OF_MEMORY;
    case ImageError::CannotOpenFile:
        return MSG_CANNOT_OPEN;
    case ImageError::TooLarge:
        return MSG_TOO_LARGE;
    case ImageError::TooSmall:
        return MSG_TOO_SMALL;
    case ImageError::CannotReadFile:
        return MSG_CANNOT_READ;
    case ImageError::CannotCreateBitmap:
        return MSG_CANNOT_CREATE_BITMAP;
    case ImageError::CannotCreatePalette:
        return MSG_CANNOT_CREATE_PALETTE;
    case ImageError::ConversionFailed:
        return MSG_CONVERSION_FAILED;
    case ImageError::FewColours:
        return MSG_NO_FILE_FEW_COLOURS;
    case ImageError::Compressed:
        return MSG_COMPRESSED;
    case ImageError::NoFileHidden:
        return MSG_NO_FILE_HIDDEN;
    case ImageError::CannotCreateFile:
        return MSG_CANNOT_CREATE_FILE;
    case ImageError::CannotWriteFile:
        return MSG_CANNOT_WRITE;
    case ImageError::Cancelled:
        return 0;
    }
    return MSG_INTERNAL_ERROR;
}

std::string_view MessageTextOf(ImageError error) {
    const int number = MessageNumberOf(error);
    if (number == 0) {
        return {};
    }
    const std::string* text = ImageProgramStrings().find(number);
    return text != nullptr ? std::string_view(*text) : std::string_view{};
}

} // namespace vk::image
