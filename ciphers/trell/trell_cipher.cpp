#include "ciphers/trell/trell_cipher.h"

#include "ciphers/trell/trell_generator.h"
#include "ciphers/trell/trell_permutation.h"
#include "ciphers/trell/trell_transposition.h"

#include <algorithm>
#include <string.h> // explicit_bzero

namespace vk::trell {
namespace {

void Substitute(const std::uint8_t* tables, std::uint8_t* block) noexcept {
    for (std::size_t k = 0; k < kBlockSize; ++k) {
        block[k] = tables[k * 256 + block[k]];
    }
}

} // namespace

KeyResult Cipher::setKey(std::span<const std::uint8_t> key, std::uint16_t rounds, bool withInverse) noexcept {
    if (rounds < 1 || rounds > kMaxRounds || key.empty() || key.size() > 0xFFFF) {
        return KeyResult::Refused;
    }
    done();
    const std::size_t size = std::size_t{rounds} * kRoundTableBytes;
    if (!m_encryption.allocate(size) || (withInverse && !m_decryption.allocate(size))) {
        done();
        return KeyResult::OutOfMemory;
    }
    m_rounds = rounds;

    Generator generator(key);
    std::uint8_t* const tables = m_encryption.data();
    for (std::size_t t = 0; t < std::size_t{rounds} * 16; ++t) {
        BuildPermutation(generator, std::span<std::uint8_t, 256>(tables + t * 256, 256));
    }
    if (withInverse) {
        std::uint8_t* const inverse = m_decryption.data();
        for (std::size_t t = 0; t < std::size_t{rounds} * 16; ++t) {
            for (unsigned x = 0; x < 256; ++x) {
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
    std::uint8_t state[kBlockSize];
    std::copy_n(input, kBlockSize, state);
    const std::uint8_t* tables = m_encryption.data();
    Substitute(tables, state);
    for (std::uint16_t r = 1; r < m_rounds; ++r) {
        StoreHalves(Transpose(LoadHalves(state)), state);
        Substitute(tables + r * kRoundTableBytes, state);
    }
    std::copy_n(state, kBlockSize, output);
    explicit_bzero(state, sizeof state);
}

void Cipher::decryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept {
    if (!m_decryption) {
        std::fill_n(output, kBlockSize, std::uint8_t{0});
        return;
    }
    std::uint8_t state[kBlockSize];
    std::copy_n(input, kBlockSize, state);
    const std::uint8_t* tables = m_decryption.data();
    Substitute(tables + (m_rounds - 1) * kRoundTableBytes, state);
    for (int r = m_rounds - 2; r >= 0; --r) {
        StoreHalves(InverseTranspose(LoadHalves(state)), state);
        Substitute(tables + r * kRoundTableBytes, state);
    }
    std::copy_n(state, kBlockSize, output);
    explicit_bzero(state, sizeof state);
}

} // namespace vk::trell
