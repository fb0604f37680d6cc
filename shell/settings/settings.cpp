#include "shell/settings.h"

#include "platform/profile_file.h"

#include <string>

namespace vk {

namespace {

constexpr const char* kEncryption = "Encryption";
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

} // namespace

void LoadSettings(const std::filesystem::path& file, CipherSettings& cipher, const ReadSections& more) {
    const ProfileDocument document = ProfileFile(file).Read();
    auto read = [&](const char* section, const char* key, const char* fallback) {
        return document.GetString(section, key, fallback, kValueBuffer);
    };
    cipher.algorithm = ReadAlgorithm(read(kEncryption, "Algorithm", "IDEA"));
    cipher.mode = ReadMode(read(kEncryption, "Mode", "PCBC"));
    cipher.trellKeyBits = ReadKeyBits(read(kEncryption, "TRELLkeysize", "128"));
    cipher.usePolicy = ReadPolicy(read(kEncryption, "Use", "Prompt"));
    if (more) {
        more(document);
    }
}

bool SaveSettings(const std::filesystem::path& file, const CipherSettings& cipher, const WriteSections& more) {
    // One locked read-modify-write for all keys, so another program's save
    // cannot slip in between two of ours.
    return ProfileFile(file).Update([&](ProfileDocument& document) {
        document.WriteString(kEncryption, "Algorithm", AlgorithmWord(cipher.algorithm));
        document.WriteString(kEncryption, "Mode", ModeWord(cipher.mode));
        document.WriteString(kEncryption, "Use", PolicyWord(cipher.usePolicy));
        document.WriteString(kEncryption, "TRELLkeysize", std::to_string(cipher.trellKeyBits));
        if (more) {
            more(document);
        }
    });
}

void LoadSettings(CipherSettings& cipher, const ReadSections& more) {
    LoadSettings(SettingsFilePath(), cipher, more);
}

bool SaveSettings(const CipherSettings& cipher, const WriteSections& more) {
    return SaveSettings(SettingsFilePath(), cipher, more);
}

} // namespace vk
