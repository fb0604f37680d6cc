#pragma once
// TRELL written out the long way, one step after another, with the linear
// scan for free slots and the transposition bit by bit. The library must
// give exactly the same tables and blocks; the frozen vectors come from it.

#include <array>
#include <cstdint>
#include <vector>

namespace vk::trell::reference {

class Trell {
public:
    Trell(const std::vector<std::uint8_t>& key, unsigned rounds);

    // The generator on its own, for tests of the draws.
    std::uint16_t draw(std::uint16_t n);
    std::uint32_t crc() const { return m_crc; }
    std::uint16_t index() const { return m_index; }

    const std::vector<std::uint8_t>& tables() const { return m_encryption; }
    std::array<std::uint8_t, 16> encrypt(const std::array<std::uint8_t, 16>& in) const;
    std::array<std::uint8_t, 16> decrypt(const std::array<std::uint8_t, 16>& in) const;

    static std::array<std::uint8_t, 16> transpose(const std::array<std::uint8_t, 16>& in);
    static std::array<std::uint8_t, 16> inverseTranspose(const std::array<std::uint8_t, 16>& in);

    // A generator that has not built any tables yet.
    static Trell generatorOnly(const std::vector<std::uint8_t>& key) { return Trell(key, 0); }

private:
    void buildPermutation(std::uint8_t* table);

    std::array<std::uint32_t, 256> m_crcTable{};
    std::vector<std::uint8_t> m_key;
    std::uint32_t m_crc = 0xFFFFFFFFU;
    std::uint16_t m_index = 0;
    unsigned m_rounds = 0;
    std::vector<std::uint8_t> m_encryption;
    std::vector<std::uint8_t> m_decryption;
};

} // namespace vk::trell::reference
