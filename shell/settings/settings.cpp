#include "shell/settings.h"

#include "platform/profile_file.h"

#include <string>

namespace vk {

namespace {

constexpr const char* kEncryption = "Encryption";
constexpr const char* kQuantize = "Quantize";
constexpr std::size_t kValueBuffer = 256;

CipherAlgorithm ReadAlgorithm(const std::string& v) {
    if (v == "DES") {
        return ALG_DES;
    }
    if (v == "3DES") {
        return ALG_3DES;
    }
    if (v == "TRELL") {
        return ALG_TRELL;
    }
    if (v == "ZOLT") {
        return ALG_ZOLT;
    }
    return ALG_IDEA;
}

ChainMode ReadMode(const std::string& v) {
    if (v == "CBC") {
        return MODE_CBC;
    }
    if (v == "ECB") {
        return MODE_ECB;
    }
    if (v == "OFB") {
        return MODE_OFB;
    }
    if (v == "CFB") {
        return MODE_CFB;
    }
    return MODE_PCBC;
}

std::int16_t ReadKeyBits(const std::string& v) {
    if (v == "256") {
        return 256;
    }
    if (v == "384") {
        return 384;
    }
    if (v == "512") {
        return 512;
    }
    return 128;
}

UsePolicy ReadPolicy(const std::string& v) {
    if (v == "No") {
        return POLICY_NEVER;
    }
    if (v == "Yes") {
        return POLICY_ALWAYS;
    }
    return POLICY_PROMPT;
}

const char* AlgorithmWord(CipherAlgorithm a) {
    switch (a) {
    case ALG_IDEA: return "IDEA";
    case ALG_DES: return "DES";
    case ALG_3DES: return "3DES";
    case ALG_ZOLT: return "ZOLT";
    default: return "TRELL";
    }
}

const char* ModeWord(ChainMode m) {
    switch (m) {
    case MODE_PCBC: return "PCBC";
    case MODE_CBC: return "CBC";
    case MODE_OFB: return "OFB";
    case MODE_CFB: return "CFB";
    default: return "ECB";
    }
}

const char* PolicyWord(UsePolicy p) {
    switch (p) {
    case POLICY_ALWAYS: return "Yes";
    case POLICY_NEVER: return "No";
    default: return "Prompt";
    }
}

const char* RepresentativeWord(QuantizeOptions::Representative r) {
    switch (r) {
    case QuantizeOptions::AVERAGE_OF_COLOURS: return "AverageColours";
    case QuantizeOptions::AVERAGE_OF_PIXELS: return "AveragePixels";
    default: return "CentreBox";
    }
}

} // namespace

void LoadSettings(const std::filesystem::path& file, CipherSettings& cipher, QuantizeOptions* quantize) {
    const ProfileDocument document = ProfileFile(file).Read();
    auto read = [&](const char* section, const char* key, const char* fallback) {
        return document.GetString(section, key, fallback, kValueBuffer);
    };
    cipher.algorithm = ReadAlgorithm(read(kEncryption, "Algorithm", "IDEA"));
    cipher.mode = ReadMode(read(kEncryption, "Mode", "PCBC"));
    cipher.trellKeyBits = ReadKeyBits(read(kEncryption, "TRELLkeysize", "128"));
    cipher.usePolicy = ReadPolicy(read(kEncryption, "Use", "Prompt"));
    if (quantize == nullptr) {
        return;
    }
    quantize->dithering = read(kQuantize, "Dither", "Floyd") != "None";
    const std::string rep = read(kQuantize, "RepType", "AverageColours");
    quantize->representative = rep == "AveragePixels" ? QuantizeOptions::AVERAGE_OF_PIXELS
                               : rep == "CentreBox"   ? QuantizeOptions::CENTRE_OF_BOX
                                                      : QuantizeOptions::AVERAGE_OF_COLOURS;
    quantize->splitDimension = read(kQuantize, "DimType", "LargeLuminosity") == "LargeRGB"
                                   ? QuantizeOptions::LARGEST_RGB
                                   : QuantizeOptions::LARGEST_LUMINOSITY;
    quantize->solveEquation = read(kQuantize, "SolveEquation", "Yes") != "No";
    quantize->manualAssistance = read(kQuantize, "Manual", "No") == "Yes";
}

bool SaveSettings(const std::filesystem::path& file, const CipherSettings& cipher, const QuantizeOptions* quantize) {
    // One locked read-modify-write for all keys, so another program's save
    // cannot slip in between two of ours.
    return ProfileFile(file).Update([&](ProfileDocument& document) {
        document.WriteString(kEncryption, "Algorithm", AlgorithmWord(cipher.algorithm));
        document.WriteString(kEncryption, "Mode", ModeWord(cipher.mode));
        document.WriteString(kEncryption, "Use", PolicyWord(cipher.usePolicy));
        document.WriteString(kEncryption, "TRELLkeysize", std::to_string(cipher.trellKeyBits));
        if (quantize == nullptr) {
            return;
        }
        document.WriteString(kQuantize, "Dither", quantize->dithering ? "Floyd" : "None");
        document.WriteString(kQuantize, "RepType", RepresentativeWord(quantize->representative));
        document.WriteString(kQuantize, "DimType",
                             quantize->splitDimension == QuantizeOptions::LARGEST_LUMINOSITY ? "LargeLuminosity"
                                                                                             : "LargeRGB");
        document.WriteString(kQuantize, "SolveEquation", quantize->solveEquation ? "Yes" : "No");
        document.WriteString(kQuantize, "Manual", quantize->manualAssistance ? "Yes" : "No");
    });
}

void LoadSettings(CipherSettings& cipher, QuantizeOptions* quantize) {
    LoadSettings(SettingsFilePath(), cipher, quantize);
}

bool SaveSettings(const CipherSettings& cipher, const QuantizeOptions* quantize) {
    return SaveSettings(SettingsFilePath(), cipher, quantize);
}

} // namespace vk
