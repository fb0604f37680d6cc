#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace vk::cli {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<CipherAlgorithm> ParseCipher(const std::string& word) {
    const std::string w = Lower(word);
    if (w == "idea") {
        return ALG_IDEA;
    }
    if (w == "trell") {
        return ALG_TRELL;
    }
    if (w == "des") {
        return ALG_DES;
    }
    if (w == "3des") {
        return ALG_3DES;
    }
    if (w == "zolt") {
        return ALG_ZOLT;
    }
    return std::nullopt;
}

std::optional<ChainMode> ParseMode(const std::string& word) {
    const std::string w = Lower(word);
    if (w == "cbc") {
        return MODE_CBC;
    }
    if (w == "ecb") {
        return MODE_ECB;
    }
    if (w == "ofb") {
        return MODE_OFB;
    }
    if (w == "cfb") {
        return MODE_CFB;
    }
    if (w == "pcbc") {
        return MODE_PCBC;
    }
    return std::nullopt;
}

std::optional<std::int16_t> ParseTrellBits(const std::string& word) {
    for (std::int16_t bits : {128, 256, 384, 512}) {
        if (word == std::to_string(bits)) {
            return bits;
        }
    }
    return std::nullopt;
}

std::optional<Verb> ParseVerb(const std::string& word) {
    for (Verb verb : {Verb::Info, Verb::Capacity, Verb::Hide, Verb::Reveal, Verb::Fill}) {
        if (word == VerbName(verb)) {
            return verb;
        }
    }
    return std::nullopt;
}

std::size_t OperandCount(Verb verb) {
    return verb == Verb::Hide ? 2 : 1;
}

bool NeedsOutput(Verb verb) { return verb == Verb::Reveal; }
bool TakesOutput(Verb verb) { return verb == Verb::Hide || verb == Verb::Reveal; }

} // namespace

std::string_view VerbName(Verb verb) {
    switch (verb) {
    case Verb::Info:
        return "info";
    case Verb::Capacity:
        return "capacity";
    case Verb::Hide:
        return "hide";
    case Verb::Reveal:
        return "reveal";
    case Verb::Fill:
        return "fill";
    case Verb::None:
        break;
    }
    return "";
}

std::string UsageText(Verb verb) {
    const std::string encryption =
        "  --encrypt | --no-encrypt      encrypt or not (default: the settings file's Use)\n"
        "  --cipher idea|trell|des|3des|zolt\n"
        "  --mode cbc|ecb|ofb|cfb|pcbc\n"
        "  --trell-bits 128|256|384|512\n"
        "  --passphrase-file FILE        the passphrase is FILE's first line ('-': standard input);\n"
        "                                else $VEILKIT_PASSPHRASE, else it is asked on the terminal\n"
        "  -q, --quiet                   no progress\n";
    switch (verb) {
    case Verb::Info:
        return "Usage: veilkit info CARRIER\n"
               "Prints the carrier's format, size, depth and capacity, one \"key: value\" per line.\n";
    case Verb::Capacity:
        return "Usage: veilkit capacity CARRIER\n"
               "Prints the largest file CARRIER can hide, in bytes.\n";
    case Verb::Hide:
        return "Usage: veilkit hide CARRIER FILE [-o OUT] [options]\n"
               "Hides FILE in CARRIER and writes the altered carrier to OUT; for pictures OUT's\n"
               "extension (.bmp, .gif) chooses the format. A floppy image is altered in place\n"
               "unless -o names a copy; pictures and sounds need -o.\n"
               "Options:\n" +
               encryption +
               "  --convert24 | --reduce        pictures with a colour table: convert to 24 bits, or\n"
               "                                reduce the colours (the default)\n"
               "  --representative box|colours|pixels, --split luminosity|rgb,\n"
               "  --dither | --no-dither, --solve | --no-solve\n"
               "                                colour reduction (default: the settings file's [Quantize])\n"
               "  --fill                        disk images: fill the other unused sectors with random data\n"
               "  --line TEXT                   the fill's random data grows from TEXT (default: the\n"
               "                                system's random source)\n";
    case Verb::Reveal:
        return "Usage: veilkit reveal CARRIER -o OUT [options]\n"
               "Writes the file hidden in CARRIER to OUT ('-': standard output).\n"
               "Options:\n" +
               encryption;
    case Verb::Fill:
        return "Usage: veilkit fill DISK [--line TEXT]\n"
               "Fills the unused sectors of the disk image DISK with random data, grown from TEXT\n"
               "or else from the system's random source.\n";
    case Verb::None:
        break;
    }
    return "Usage: veilkit COMMAND ...\n"
           "  veilkit info CARRIER\n"
           "  veilkit capacity CARRIER\n"
           "  veilkit hide CARRIER FILE [-o OUT] [options]\n"
           "  veilkit reveal CARRIER -o OUT [options]\n"
           "  veilkit fill DISK\n"
           "  veilkit --version\n"
           "'veilkit COMMAND --help' describes a command.\n";
}

Result<Options, std::string> ParseArguments(std::span<const std::string> arguments) {
    Options options;
    std::size_t i = 0;
    auto nextWord = [&]() -> std::optional<std::string> {
        if (i + 1 >= arguments.size()) {
            return std::nullopt;
        }
        return arguments[++i];
    };
    bool endOfOptions = false;
    for (; i < arguments.size(); ++i) {
        std::string word = arguments[i];
        std::optional<std::string> inlineValue;
        if (!endOfOptions && word.rfind("--", 0) == 0 && word.find('=') != std::string::npos) {
            inlineValue = word.substr(word.find('=') + 1);
            word = word.substr(0, word.find('='));
        }
        auto takeValue = [&]() -> std::optional<std::string> { return inlineValue ? inlineValue : nextWord(); };

        if (endOfOptions || word == "-" || word.empty() || word[0] != '-') {
            if (options.verb == Verb::None) {
                // "veilkit --help hide" describes hide as "veilkit hide --help" does.
                const auto verb = ParseVerb(word);
                if (!verb) {
                    return Fail("unknown command '" + word + "'");
                }
                options.verb = *verb;
            } else {
                options.operands.push_back(word);
            }
            continue;
        }
        if (word == "--") {
            endOfOptions = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (word == "-q" || word == "--quiet") {
            options.quiet = true;
        } else if (word == "-o" || word == "--output") {
            const auto out = takeValue();
            if (!out || out->empty()) {
                return Fail("option '" + word + "' needs a file name");
            }
            options.output = *out;
        } else if (word == "--encrypt" || word == "--no-encrypt") {
            if (options.encrypt && *options.encrypt != (word == "--encrypt")) {
                return Fail(std::string("--encrypt and --no-encrypt exclude each other"));
            }
            options.encrypt = word == "--encrypt";
        } else if (word == "--cipher") {
            const auto v = takeValue();
            options.cipher = v ? ParseCipher(*v) : std::nullopt;
            if (!options.cipher) {
                return Fail(std::string("--cipher takes idea, trell, des, 3des or zolt"));
            }
        } else if (word == "--mode") {
            const auto v = takeValue();
            options.mode = v ? ParseMode(*v) : std::nullopt;
            if (!options.mode) {
                return Fail(std::string("--mode takes cbc, ecb, ofb, cfb or pcbc"));
            }
        } else if (word == "--trell-bits") {
            const auto v = takeValue();
            options.trellBits = v ? ParseTrellBits(*v) : std::nullopt;
            if (!options.trellBits) {
                return Fail(std::string("--trell-bits takes 128, 256, 384 or 512"));
            }
        } else if (word == "--passphrase-file") {
            const auto v = takeValue();
            if (!v || v->empty()) {
                return Fail(std::string("--passphrase-file needs a file name"));
            }
            options.passphraseFile = *v;
        } else if (word == "--representative") {
            const auto v = takeValue();
            const std::string w = v ? Lower(*v) : "";
            if (w == "box") {
                options.representative = QuantizeOptions::CENTRE_OF_BOX;
            } else if (w == "colours" || w == "colors") {
                options.representative = QuantizeOptions::AVERAGE_OF_COLOURS;
            } else if (w == "pixels") {
                options.representative = QuantizeOptions::AVERAGE_OF_PIXELS;
            } else {
                return Fail(std::string("--representative takes box, colours or pixels"));
            }
        } else if (word == "--split") {
            const auto v = takeValue();
            const std::string w = v ? Lower(*v) : "";
            if (w == "luminosity") {
                options.split = QuantizeOptions::LARGEST_LUMINOSITY;
            } else if (w == "rgb") {
                options.split = QuantizeOptions::LARGEST_RGB;
            } else {
                return Fail(std::string("--split takes luminosity or rgb"));
            }
        } else if (word == "--dither" || word == "--no-dither") {
            options.dither = word == "--dither";
        } else if (word == "--solve" || word == "--no-solve") {
            options.solve = word == "--solve";
        } else if (word == "--convert24" || word == "--reduce") {
            const auto choice = word == "--reduce" ? CarrierOptions::ColourTable::Reduce
                                                   : CarrierOptions::ColourTable::Convert24;
            if (options.carrier.colourTable != CarrierOptions::ColourTable::Default &&
                options.carrier.colourTable != choice) {
                return Fail(std::string("--convert24 and --reduce exclude each other"));
            }
            options.carrier.colourTable = choice;
        } else if (word == "--fill") {
            options.carrier.fillAfterHide = true;
        } else if (word == "--line") {
            const auto v = takeValue();
            if (!v) {
                return Fail(std::string("--line needs a text"));
            }
            options.carrier.garbageLine = *v;
        } else {
            return Fail("unknown option '" + word + "'");
        }
        if (inlineValue && (word == "--help" || word == "--version" || word == "--quiet" || word == "--encrypt" ||
                            word == "--no-encrypt" || word == "--convert24" || word == "--reduce" || word == "--fill" ||
                            word == "--dither" || word == "--no-dither" || word == "--solve" || word == "--no-solve")) {
            return Fail("option '" + word + "' takes no value");
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if (options.verb == Verb::None) {
        return Fail(std::string("no command given"));
    }
    const std::string verb(VerbName(options.verb));
    if (options.operands.size() != OperandCount(options.verb)) {
        return Fail(verb + (options.operands.size() < OperandCount(options.verb) ? ": missing operand"
                                                                                  : ": too many operands"));
    }
    if (NeedsOutput(options.verb) && !options.output) {
        return Fail(verb + ": -o OUT is required");
    }
    if (!TakesOutput(options.verb) && options.output) {
        return Fail(verb + ": takes no -o");
    }
    if (options.verb == Verb::Hide && options.output && *options.output == "-") {
        return Fail(std::string("hide: the altered carrier cannot go to standard output"));
    }
    return options;
}

} // namespace vk::cli
