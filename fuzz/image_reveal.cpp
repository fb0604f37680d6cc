// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A picture of fuzzer-chosen size and depth whose colour bytes are the fuzzer's, revealed
// with every cipher and mode: the hidden length is either refused or read in full, never
// reading outside the picture. When a file is hidden first, the reveal gives it back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/reveal_input.h"
#include "image/capacity.h"
#include "image/embedding.h"
#include "platform/dib/picture.h"
#include "protect/key_material.h"
#include "protect/payload.h"

namespace {

std::optional<vk::dib::Picture> MakeCarrier(std::span<const std::uint8_t> carrier) {
    vk::fuzz::InputCursor in(carrier);
    const std::int32_t width = 1 + in.Byte() % 64;
    const std::int32_t height = 1 + in.Byte() % 64;
    const int bits = (in.Byte() & 1) != 0 ? 24 : 8;
    auto picture = vk::dib::Picture::Create(width, height, bits, bits == 8 ? 256 : 0);
    if (!picture) {
        return picture;
    }
    // Colour table and pixels, the header left as made.
    const auto body = picture->block().subspan(40);
    const auto bytes = in.Rest();
    std::memcpy(body.data(), bytes.data(), std::min(body.size(), bytes.size()));
    return picture;
}

void SetKeys(vk::KeyMaterial& keys, const vk::fuzz::RevealInput& input, const std::string& passphrase) {
    keys.setEncryptionActive(input.encrypt);
    if (input.encrypt) {
        keys.DeriveKeys(input.settings, passphrase);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vk::fuzz::RevealInput input = vk::fuzz::ReadRevealInput({data, size});
    auto picture = MakeCarrier(input.carrier);
    if (!picture) {
        return 0;
    }

    bool hidden = false;
    if (input.hideFirst && picture->bitCount() == 24) {
        vk::KeyMaterial keys;
        SetKeys(keys, input, input.passphrase);
        // The checks Hide file makes first: the padded payload within the capacity, 16 bytes at least.
        const std::int64_t padded =
            vk::PaddedLength(keys, static_cast<std::int64_t>(input.hidden.size()), vk::PaddingRule::Blocks);
        if (padded <= vk::image::HiddenCapacity(picture->width() - 1, picture->height() - 1) &&
            input.hidden.size() >= 16) {
            const vk::SecureBytes payload = vk::BuildPayload(keys, input.hidden, vk::PaddingRule::Blocks);
            hidden = !payload.empty() && vk::image::EmbedPayload(*picture, payload, keys, {}).ok();
        }
    }

    if (!vk::image::CheckRevealable(*picture)) {
        return 0;
    }
    vk::KeyMaterial keys;
    SetKeys(keys, input, input.RevealPassphrase());
    VK_FUZZ_REQUIRE(keys.SetupCipher(true));
    const auto length = vk::image::ReadHiddenLength(*picture, keys);
    if (hidden && input.ExpectRoundTrip()) {
        VK_FUZZ_REQUIRE(length.ok() && *length == static_cast<std::int32_t>(input.hidden.size()));
    }
    if (length) {
        const auto payload = vk::image::ExtractPayload(*picture, *length, keys, {});
        VK_FUZZ_REQUIRE(payload.ok() && payload->size() >= 8 + static_cast<std::size_t>(*length));
        if (hidden && input.ExpectRoundTrip()) {
            VK_FUZZ_REQUIRE(std::equal(input.hidden.begin(), input.hidden.end(), payload->begin() + 8));
        }
    }
    keys.ClearKeys();
    return 0;
}
