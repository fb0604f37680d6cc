#include "image/hide_in_picture.h"

#include "image/capacity.h"
#include "protect/key_material.h"
#include "protect/payload.h"

namespace vk::image {

namespace {

Result<dib::Picture, ImageError> ConvertAndEmbed(const dib::Picture& original, std::span<const std::uint8_t> payload,
                                                 const KeyMaterial& keys, const StatusFn& status) {
    std::optional<dib::Picture> altered = original.bitCount() == 24 ? dib::DuplicatePicture(original)
                                                                    : dib::ConvertPictureDepth(original, 24, 0);
    if (!altered) {
        return Fail(original.bitCount() == 24 ? ImageError::OutOfMemory : ImageError::ConversionFailed);
    }
    if (const auto embedded = EmbedPayload(*altered, payload, keys, status); !embedded) {
        return Fail(embedded.error());
    }
    return std::move(*altered);
}

} // namespace

Status<ImageError> CheckHideLength(const dib::Picture& original, std::int64_t fileLength, const KeyMaterial& keys) {
    const std::int64_t padded = PaddedLength(keys, fileLength, PaddingRule::Blocks);
    if (padded > static_cast<std::int64_t>(HiddenCapacity(original.width() - 1, original.height() - 1))) {
        return Fail(ImageError::TooLarge);
    }
    if (fileLength < 16) {
        return Fail(ImageError::TooSmall);
    }
    return Done{};
}

Result<dib::Picture, ImageError> HideInPicture(const dib::Picture& original, std::span<const std::uint8_t> file,
                                               KeyMaterial& keys, const StatusFn& status,
                                               const ColourTableHide& colourTableHide) {
    if (const auto fits = CheckHideLength(original, static_cast<std::int64_t>(file.size()), keys); !fits) {
        return Fail(fits.error());
    }
    const SecureBytes payload = BuildPayload(keys, file, PaddingRule::Blocks);
    if (payload.empty()) {
        return Fail(ImageError::OutOfMemory);
    }
    if (dib::ColourTableSizeOf(original) != 0 && colourTableHide) {
        return colourTableHide(original, payload, keys, status);
    }
    return ConvertAndEmbed(original, payload, keys, status);
}

} // namespace vk::image
