// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/hide_in_picture.h"

#include "image/capacity.h"
#include "image/quantize/colour_reduction.h"
#include "protect/key_material.h"
#include "protect/payload.h"

namespace vk::image {

namespace {

Result<dib::Picture, ImageError> ConvertAndEmbed(dib::Picture picture, std::span<const std::uint8_t> payload,
                                                 const KeyMaterial& keys, const StatusFn& status, BitChange change) {
    if (picture.bitCount() != 24) {
        std::optional<dib::Picture> converted = dib::ConvertPictureDepth(picture, 24, 0);
        if (!converted) {
            return Fail(ImageError::ConversionFailed);
        }
        picture = std::move(*converted);
    }
    if (const auto embedded = EmbedPayload(picture, payload, keys, status, change); !embedded) {
        return Fail(embedded.error());
    }
    return picture;
}

} // namespace

ColourTableHide ReduceColoursToHide(quantize::ReductionOptions options) {
    return [options](const dib::Picture& original, std::span<const std::uint8_t> payload, const KeyMaterial& keys,
                     const StatusFn& status) -> Result<dib::Picture, ImageError> {
        ImageError embedError = ImageError::ConversionFailed;
        const quantize::EmbedFn embed = [&](dib::Picture& truecolour) {
            const auto embedded = EmbedPayload(truecolour, payload, keys, status);
            if (!embedded) {
                embedError = embedded.error();
            }
            return embedded.ok();
        };
        quantize::StatusOnlyView view(status);
        auto outcome = quantize::ReduceColours(original, options, embed, view);
        if (!outcome) {
            return Fail(outcome.error() == quantize::ReduceError::OutOfMemory ? ImageError::OutOfMemory : embedError);
        }
        return std::move(outcome->picture);
    };
}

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

Result<dib::Picture, ImageError> HideInPicture(dib::Picture picture, std::span<const std::uint8_t> file,
                                               KeyMaterial& keys, const StatusFn& status,
                                               const ColourTableHide& colourTableHide, BitChange change) {
    if (const auto fits = CheckHideLength(picture, static_cast<std::int64_t>(file.size()), keys); !fits) {
        return Fail(fits.error());
    }
    const SecureBytes payload = BuildPayload(keys, file, PaddingRule::Blocks);
    if (payload.empty()) {
        return Fail(ImageError::OutOfMemory);
    }
    if (dib::ColourTableSizeOf(picture) != 0 && colourTableHide) {
        return colourTableHide(picture, payload, keys, status);
    }
    return ConvertAndEmbed(std::move(picture), payload, keys, status, change);
}

} // namespace vk::image
