#pragma once
// ZOLT written out the long way over byte arrays, step by step, as a second
// reading of the algorithm: S-box entries are kept as four separate bytes
// and every swap, rotation and stream step is done literally.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vk::zolt::reference {

class Zolt {
public:
    explicit Zolt(const std::string& passphrase);

    std::array<std::uint8_t, 16> encrypt(const std::array<std::uint8_t, 16>& in) const;
    std::vector<std::uint8_t> encryptCfb(std::vector<std::uint8_t> data);
    std::uint32_t s1(unsigned x) const { return word(m_s1[x]); }
    std::uint32_t s2(unsigned x) const { return word(m_s2[x]); }

private:
    using Entry = std::array<std::uint8_t, 4>; // byte 0 least significant
    static std::uint32_t word(const Entry& e);
    static void identity(std::array<Entry, 256>& box);
    void shuffle(std::array<Entry, 256>& box, unsigned from);

    std::array<Entry, 256> m_s1{};
    std::array<Entry, 256> m_s2{};
    std::array<std::uint8_t, 2048> m_stream{};
    std::array<std::uint8_t, 16> m_register{};
    std::array<std::uint8_t, 16> m_keyBlock{};
    unsigned m_position = 0;
};

} // namespace vk::zolt::reference
