#pragma once
// Which cipher and chaining mode protect a payload, and when the user is asked
// about encryption. The numeric codes are stored nowhere but index the dispatch,
// so they stay fixed.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vk {

enum CipherAlgorithm : std::uint16_t { ALG_IDEA = 0, ALG_TRELL = 1, ALG_DES = 2, ALG_3DES = 3, ALG_ZOLT = 4 };
enum ChainMode : std::uint16_t { MODE_CBC = 0, MODE_ECB = 1, MODE_OFB = 2, MODE_CFB = 3, MODE_PCBC = 4 };
enum UsePolicy : std::uint16_t { POLICY_NEVER = 0, POLICY_PROMPT = 1, POLICY_ALWAYS = 2 };

struct CipherSettings {
    CipherAlgorithm algorithm = ALG_IDEA;
    ChainMode mode = MODE_PCBC;
    std::int16_t trellKeyBits = 128; // 128, 256, 384 or 512
    UsePolicy usePolicy = POLICY_PROMPT;

    bool operator==(const CipherSettings&) const = default;
};

// 16 bytes for the two ciphers of our own, 8 for the others.
constexpr std::size_t BlockSize(CipherAlgorithm algorithm) noexcept {
    return (algorithm == ALG_TRELL || algorithm == ALG_ZOLT) ? 16 : 8;
}

// The labels the options dialog and the settings file use ("IDEA", "PCBC", ...).
std::string_view AlgorithmLabel(CipherAlgorithm algorithm) noexcept;
std::string_view ModeLabel(ChainMode mode) noexcept;

} // namespace vk
