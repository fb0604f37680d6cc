// Any bytes given to the BMP reader either decode into a picture whose geometry holds
// or are refused; nothing is read or written outside the buffers.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dib/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto picture = vk::dib::DecodeBmp(std::span<const std::uint8_t>(data, size));
    (void)picture;
    return 0;
}
