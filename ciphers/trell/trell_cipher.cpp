// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ciphers/trell/trell_cipher.h"

#include "ciphers/trell/trell_generator.h"
#include "ciphers/trell/trell_permutation.h"
#include "ciphers/trell/trell_transposition.h"

#include <algorithm>

namespace vk::trell {
namespace {

// One round's substitution on the block held as two 64-bit halves; the
// block stays in registers between substitution and transposition.
Halves Substitute(const std::uint8_t* tables, const Halves& in) noexcept {
    Halves out{0, 0};
    for (unsigned k = 0; k < 8; ++k) {
        const unsigned shift = 8 * k;
        // Each byte position has its own 256-entry table, 0 to 7 for the low half and 8 to 15 for
        // the high half. For k = 2 and a low-half byte of 0x41, entry 2 * 256 + 65 = 577 is read
        // and put back at bit 16.
        out.low |= std::uint64_t{tables[k * 256 + ((in.low >> shift) & 0xFF)]} << shift;
        out.high |= std::uint64_t{tables[(k + 8) * 256 + ((in.high >> shift) & 0xFF)]} << shift;
    }
    return out;
}

} // namespace

KeyResult Cipher::setKey(std::span<const std::uint8_t> key, std::uint16_t rounds, bool withInverse) noexcept {
    // Checked before anything is wiped, so a refusal cannot cost the current key. The length limit
    // fits the generator's 16-bit key index, which could not reach the end of a much longer key.
    if (rounds < 1 || rounds > kMaxRounds || key.empty() || key.size() > 0xFFFF) {
        return KeyResult::Refused;
    }
    done();
    const std::size_t size = std::size_t{rounds} * kRoundTableBytes;
    if (!m_encryption.allocate(size) || (withInverse && !m_decryption.allocate(size))) {
        // Also drops the encryption block when only the second allocation failed, so no half-set
        // key remains.
        done();
        return KeyResult::OutOfMemory;
    }
    m_rounds = rounds;

    // One generator feeds all the tables in sequence, so each table depends on every draw before
    // it; building them in another order would give a different cipher for the same key.
    Generator generator(key);
    std::uint8_t* const tables = m_encryption.data();
    for (std::size_t t = 0; t < std::size_t{rounds} * 16; ++t) {
        BuildPermutation(generator, std::span<std::uint8_t, 256>(tables + t * 256, 256));
    }
    if (withInverse) {
        std::uint8_t* const inverse = m_decryption.data();
        for (std::size_t t = 0; t < std::size_t{rounds} * 16; ++t) {
            for (unsigned x = 0; x < 256; ++x) {
                // If a table maps 3 to 200, entry 200 of its inverse becomes 3. The table is a
                // permutation, so every inverse entry gets filled.
                inverse[t * 256 + tables[t * 256 + x]] = static_cast<std::uint8_t>(x);
            }
        }
    }
    return KeyResult::Set;
}

void Cipher::done() noexcept {
    m_encryption.release();
    m_decryption.release();
    m_rounds = 0;
}

void Cipher::encryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept {
    if (!m_encryption) {
        std::fill_n(output, kBlockSize, std::uint8_t{0});
        return;
    }
    const std::uint8_t* tables = m_encryption.data();
    // The first round has no transposition before it, so R rounds contain R - 1 of them and a
    // one-round key skips the loop.
    Halves state = Substitute(tables, LoadHalves(input));
    for (std::uint16_t r = 1; r < m_rounds; ++r) {
        state = Substitute(tables + r * kRoundTableBytes, Transpose(state));
    }
    StoreHalves(state, output);
}

void Cipher::decryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept {
    // Tests the decryption block alone, since a key set without the inverse can encrypt but not
    // decrypt.
    if (!m_decryption) {
        std::fill_n(output, kBlockSize, std::uint8_t{0});
        return;
    }
    const std::uint8_t* tables = m_decryption.data();
    Halves state = Substitute(tables + (m_rounds - 1) * kRoundTableBytes, LoadHalves(input));
    // Undoes the rounds from last to first: three rounds use tables 2, 1, 0. The counter is signed
    // so that it can pass below zero, and it starts at -1 for a one-round key.
    for (int r = m_rounds - 2; r >= 0; --r) {
        state = Substitute(tables + r * kRoundTableBytes, InverseTranspose(state));
    }
    // Output is written only after the whole input has been loaded, which is what lets both be the
    // same buffer.
    StoreHalves(state, output);
}

} // namespace vk::trell
