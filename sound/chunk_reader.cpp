// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/chunk_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vk::sound {

ReadOutcome ChunkCursor::read(std::span<std::uint8_t> into) {
    const auto n = m_file.read(into.data(), into.size());
    if (!n) {
        return ReadOutcome::Failed;
    }
    m_pos += *n;
    return *n == into.size() ? ReadOutcome::Complete : ReadOutcome::Short;
}

ReadOutcome ChunkCursor::append(std::vector<std::uint8_t>& out, std::uint64_t size) {
    // Never more than the file still holds, so a length field cannot make us allocate.
    const std::uint64_t take = std::min(size, left());
    if (take > std::numeric_limits<std::size_t>::max() - out.size()) {
        return ReadOutcome::Short;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(take));
    const auto outcome = read(std::span(out).subspan(at));
    if (outcome == ReadOutcome::Complete && take < size) {
        return ReadOutcome::Short;
    }
    return outcome;
}

std::optional<std::size_t> PrefixedReader::read(void* into, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(into);
    const std::size_t fromPrefix = std::min(size, m_prefix.size() - m_pos);
    if (fromPrefix > 0) {
        std::memcpy(p, m_prefix.data() + m_pos, fromPrefix);
        m_pos += fromPrefix;
    }
    if (fromPrefix == size) {
        return size;
    }
    const auto more = m_rest.read(p + fromPrefix, size - fromPrefix);
    if (!more) {
        return std::nullopt;
    }
    return fromPrefix + *more;
}

} // namespace vk::sound
