// Pictures on the command line: BMP files (and GIF when the GIF codec is
// built), hidden in and revealed from with the image program's core and texts.

#include <algorithm>
#include <cctype>

#include "cli/carrier.h"
#include "image/capacity.h"
#include "image/embedding.h"
#include "image/hide_in_picture.h"
#include "image/strings.h"
#include "platform/dib/bmp_file.h"
#include "protect/key_material.h"
#include "protect/payload.h"
#include "shell/number_format.h"

namespace vk::cli {

namespace {

bool IsGifPath(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".gif";
}

class ImageCarrier : public Carrier {
public:
    const ProgramStrings& strings() const override { return image::ImageProgramStrings(); }

    bool Load(std::span<const std::uint8_t> bytes, Output& output) override {
        auto picture = dib::DecodeBmp(bytes);
        if (!picture) {
            output.Message(dib::BmpErrorText(picture.error()));
            return false;
        }
        m_picture = std::move(*picture);
        return true;
    }

    InfoLines Info() const override {
        InfoLines lines = {
            {"format", "BMP"},
            {"width", std::to_string(m_picture->width())},
            {"height", std::to_string(m_picture->height())},
            {"bits", std::to_string(m_picture->bitCount())},
        };
        if (m_picture->colourTableSize() != 0) {
            lines.emplace_back("colours", std::to_string(m_picture->colourTableSize()));
        }
        lines.emplace_back("capacity", std::to_string(Capacity()));
        return lines;
    }

    std::uint64_t Capacity() const override {
        return image::HiddenCapacity(m_picture->width() - 1, m_picture->height() - 1);
    }

    bool Hide(std::span<const std::uint8_t> file, KeyMaterial& keys, const std::filesystem::path& out,
              const CarrierOptions& options, Output& output) override {
        (void)options; // colour reduction joins here once it is built
        if (IsGifPath(out)) {
            output.Message("GIF files can only be written from pictures with reduced colours; write a .bmp file.");
            return false;
        }
        // The loaded picture is ours alone: it becomes the altered one.
        auto altered = image::HideInPicture(std::move(*m_picture), file, keys,
                                            [&output](std::string_view text) { output.Progress(text); });
        if (!altered) {
            output.Message(image::MessageTextOf(altered.error()));
            return false;
        }
        m_picture.reset();
        if (const auto written = dib::WriteBmpFile(*altered, out); !written) {
            output.Message(dib::BmpErrorText(written.error()));
            return false;
        }
        return true;
    }

    std::optional<SecureBytes> Reveal(KeyMaterial& keys, Output& output) override {
        if (const auto revealable = image::CheckRevealable(*m_picture); !revealable) {
            output.Message(image::MessageTextOf(revealable.error()));
            return std::nullopt;
        }
        if (!keys.SetupCipher(true)) {
            output.Message(image::MessageTextOf(image::ImageError::OutOfMemory));
            return std::nullopt;
        }
        const auto length = image::ReadHiddenLength(*m_picture, keys);
        if (!length) {
            keys.ClearKeys();
            output.Message(image::MessageTextOf(length.error()));
            return std::nullopt;
        }
        auto payload = image::ExtractPayload(*m_picture, *length, keys,
                                             [&output](std::string_view text) { output.Progress(text); });
        keys.ClearKeys();
        if (!payload) {
            output.Message(image::MessageTextOf(payload.error()));
            return std::nullopt;
        }
        const auto first = payload->begin() + kPayloadHeaderSize;
        return SecureBytes(first, first + *length);
    }

private:
    std::optional<dib::Picture> m_picture;
};

bool LooksLikeBmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

const CarrierRegistration kBmpCarrier{{"bmp", LooksLikeBmp, [] { return std::make_unique<ImageCarrier>(); }}};

} // namespace

} // namespace vk::cli
