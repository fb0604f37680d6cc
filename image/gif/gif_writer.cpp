#include "image/gif/gif_writer.h"

#include <new>

#include "image/gif/lzw_encoder.h"
#include "platform/atomic_file.h"

namespace vk::gif {

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

} // namespace

bool IsGifWritable(const dib::Picture& picture) {
    // The logical screen and the image size are 16-bit fields.
    return picture.bitCount() == 8 && picture.colourTableSize() == 256 && picture.compression() == 0 &&
           picture.width() <= 0xFFFF && picture.height() <= 0xFFFF;
}

Result<std::vector<std::uint8_t>, GifWriteError> GifWriter::Encode(const dib::Picture& picture) {
    if (!IsGifWritable(picture)) {
        return Fail(GifWriteError::NotPalettePicture);
    }
    const std::int32_t width = picture.width();
    const std::int32_t height = picture.height();
    std::vector<std::uint8_t> out;
    try {
        out.reserve(6 + 7 + 768 + 10 + 1 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 2 +
                    64);
        const char signature[] = "GIF87a";
        out.insert(out.end(), signature, signature + 6);
        PutWord(out, static_cast<std::uint32_t>(width));
        PutWord(out, static_cast<std::uint32_t>(height));
        out.push_back(0xF7); // global table, 8-bit resolution, 256 entries
        out.push_back(0);    // background index
        out.push_back(0);    // aspect ratio
        for (int i = 0; i < 256; ++i) {
            const dib::RgbQuad c = picture.colour(i);
            out.push_back(c.red);
            out.push_back(c.green);
            out.push_back(c.blue);
        }
        out.push_back(0x2C);
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, static_cast<std::uint32_t>(width));
        PutWord(out, static_cast<std::uint32_t>(height));
        out.push_back(0x00); // no local table, not interlaced
        out.push_back(LzwEncoder::kMinimumCodeSize);

        LzwEncoder encoder(out);
        const std::int64_t total = std::int64_t{width} * height;
        std::int64_t delivered = 0;
        for (std::int32_t y = 0; y < height; ++y) {
            const auto row = picture.row(height - 1 - y);
            for (std::int32_t x = 0; x < width; ++x) {
                encoder.Add(row[static_cast<std::size_t>(x)]);
                ++delivered;
                const auto percent =
                    m_percent.Next(static_cast<std::uint64_t>(delivered), static_cast<std::uint64_t>(total));
                if (percent && m_progress) {
                    m_progress(*percent);
                }
            }
        }
        encoder.Finish();
        out.push_back(0x00);
        out.push_back(0x3B);
    } catch (const std::bad_alloc&) {
        return Fail(GifWriteError::OutOfMemory);
    }
    return out;
}

Status<GifWriteError> GifWriter::Save(const dib::Picture& picture, const std::filesystem::path& path) {
    if (!IsGifWritable(picture)) {
        return Fail(GifWriteError::NotPalettePicture);
    }
    AtomicFileWriter file(path);
    if (!file.ok()) {
        return Fail(GifWriteError::CannotCreate);
    }
    auto bytes = Encode(picture);
    if (!bytes) {
        return Fail(bytes.error());
    }
    if (!file.write(*bytes) || !file.commit()) {
        return Fail(GifWriteError::CannotWrite);
    }
    return Done{};
}

} // namespace vk::gif
