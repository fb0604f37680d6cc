#pragma once
// The command line's words: a verb, its operands and its options.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/carrier.h"
#include "platform/result.h"
#include "protect/cipher_settings.h"

namespace vk::cli {

enum class Verb { None, Info, Capacity, Hide, Reveal, Fill };

struct Options {
    Verb verb = Verb::None;
    std::vector<std::string> operands;
    std::optional<std::string> output; // -o; "-" is standard output
    bool help = false;
    bool version = false;
    bool quiet = false;
    std::optional<bool> encrypt; // --encrypt / --no-encrypt
    std::optional<CipherAlgorithm> cipher;
    std::optional<ChainMode> mode;
    std::optional<std::int16_t> trellBits;
    std::optional<std::string> passphraseFile; // "-" is standard input
    CarrierOptions carrier;
    // Overrides of the settings file's [Quantize].
    std::optional<QuantizeOptions::Representative> representative;
    std::optional<QuantizeOptions::SplitDimension> split;
    std::optional<bool> dither;
    std::optional<bool> solve;
};

// A usage error's text, without the program name.
Result<Options, std::string> ParseArguments(std::span<const std::string> arguments);

// The verb's name as typed ("hide"), and its synopsis and options for --help.
std::string_view VerbName(Verb verb);
std::string UsageText(Verb verb);

} // namespace vk::cli
