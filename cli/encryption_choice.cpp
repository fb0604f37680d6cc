#include "cli/encryption_choice.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <istream>
#include <unistd.h>

#include "protect/key_material.h"
#include "shell/ask_encryption.h"
#include "shell/embedding_settings.h"
#include "shell/settings.h"

namespace vk::cli {

namespace {

// The first line of a stream, without its line end.
std::optional<SecureString> FirstLine(std::istream& in) {
    SecureString line;
    if (!std::getline(in, line) && line.empty()) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// The first line of a file, read without a stream buffer that would keep a copy.
std::optional<SecureString> FirstLineOfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    SecureString line;
    char c = 0;
    bool any = false;
    while (line.size() < 65536) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || c == '\n') {
            any = any || n > 0;
            break;
        }
        any = true;
        line.push_back(c);
    }
    ::close(fd);
    SecureWipe(&c, 1);
    if (!any) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// Cuts a passphrase to the part that keys, so that the length rule and the
// comparison of the two typings judge what the keys are made from: a passphrase is
// text and ends at a NUL (which only a file can hold), and the programs' passphrase
// field holds 254 characters, so a longer one keys as its first 254 there.
void KeyedPart(SecureString& passphrase) {
    const std::size_t end = std::min(passphrase.find('\0'), kMaxPassphraseBytes);
    if (end < passphrase.size()) {
        SecureWipe(passphrase.data() + end, passphrase.size() - end);
        passphrase.resize(end);
    }
}

bool HasPassphraseSource(const Options& options, const Console& console) {
    return options.passphraseFile.has_value() ||
           (console.environment && console.environment(kPassphraseVariable).has_value());
}

struct PassphraseResult {
    std::optional<SecureString> passphrase;
    std::string message; // why there is none
    ExitCode code = ExitCode::Failure;
};

PassphraseResult ObtainPassphrase(const Options& options, Console& console, bool hiding) {
    PassphraseResult result;
    if (options.passphraseFile) {
        if (*options.passphraseFile == "-") {
            result.passphrase = FirstLine(console.in);
        } else {
            result.passphrase = FirstLineOfFile(*options.passphraseFile);
        }
        if (!result.passphrase) {
            result.message = "Cannot read the passphrase from " + *options.passphraseFile + ".";
        }
    } else if (auto fromEnvironment = console.environment ? console.environment(kPassphraseVariable) : std::nullopt) {
        result.passphrase = SecureString(fromEnvironment->begin(), fromEnvironment->end());
        SecureWipe(fromEnvironment->data(), fromEnvironment->size());
    } else if (console.terminal == nullptr) {
        result.message = std::string("No passphrase: give --passphrase-file or ") + kPassphraseVariable +
                         ", or run on a terminal.";
        result.code = ExitCode::Usage;
        return result;
    } else {
        result.passphrase = console.terminal->ReadSecret("Enter passphrase: ");
        if (result.passphrase && hiding) {
            auto again = console.terminal->ReadSecret("Confirm passphrase: ");
            if (again) {
                KeyedPart(*again);
            }
            KeyedPart(*result.passphrase);
            if (!again || *again != *result.passphrase) {
                result.passphrase.reset();
                result.message = "The passphrases do not match.";
                return result;
            }
        }
        if (!result.passphrase) {
            result.message = "No passphrase was typed.";
        }
    }
    if (result.passphrase) {
        KeyedPart(*result.passphrase);
    }
    if (result.passphrase && hiding && result.passphrase->size() < kShortestPassphrase) {
        result.passphrase.reset();
        result.message = "The passphrase must be at least 6 characters long.";
    }
    return result;
}

// Whether to encrypt; empty after a message.
std::optional<bool> ChooseEncryption(const Options& options, Console& console, const CipherSettings& settings,
                                     const ProgramStrings& strings, Reporter& reporter, ExitCode& code) {
    if (options.encrypt) {
        return *options.encrypt;
    }
    switch (settings.usePolicy) {
    case POLICY_NEVER:
        return false;
    case POLICY_ALWAYS:
        return true;
    default:
        break;
    }
    if (HasPassphraseSource(options, console)) {
        return true;
    }
    if (console.terminal == nullptr) {
        reporter.Message("Say --encrypt or --no-encrypt: there is no terminal to ask.");
        code = ExitCode::Usage;
        return std::nullopt;
    }
    const std::string* question = strings.find(strings.askEncryption);
    while (true) {
        const auto answer =
            console.terminal->ReadLine((question != nullptr ? *question : std::string("Encrypt ?")) + " [y/n] ");
        if (!answer) {
            code = ExitCode::Failure;
            return std::nullopt;
        }
        if (*answer == "y" || *answer == "Y" || *answer == "yes") {
            return true;
        }
        if (*answer == "n" || *answer == "N" || *answer == "no") {
            return false;
        }
    }
}

} // namespace

CipherSettings EffectiveSettings(const Options& options, const Console& console) {
    CipherSettings settings;
    if (console.settingsFile) {
        LoadSettings(*console.settingsFile, settings);
    } else {
        LoadSettings(settings);
    }
    if (options.cipher) {
        settings.algorithm = *options.cipher;
    }
    if (options.mode) {
        settings.mode = *options.mode;
    }
    if (options.trellBits) {
        settings.trellKeyBits = *options.trellBits;
    }
    return settings;
}

BitChange EffectiveBitChange(const Options& options, const Console& console) {
    if (options.match) {
        return *options.match ? BitChange::Match : BitChange::Overwrite;
    }
    return console.settingsFile ? LoadBitChange(*console.settingsFile) : LoadBitChange();
}

quantize::QuantizeOptions EffectiveQuantizeOptions(const Options& options, const Console& console) {
    CipherSettings unused;
    quantize::QuantizeOptions quantize;
    if (console.settingsFile) {
        LoadSettings(*console.settingsFile, unused, &quantize);
    } else {
        LoadSettings(unused, &quantize);
    }
    quantize.representative = options.representative.value_or(quantize.representative);
    quantize.splitDimension = options.split.value_or(quantize.splitDimension);
    quantize.dithering = options.dither.value_or(quantize.dithering);
    quantize.solveEquation = options.solve.value_or(quantize.solveEquation);
    quantize.manualAssistance = false; // nobody to assist on the command line
    return quantize;
}

ExitCode PrepareKeys(const Options& options, Console& console, const ProgramStrings& strings, bool hiding,
                     KeyMaterial& keys, Reporter& reporter) {
    const CipherSettings settings = EffectiveSettings(options, console);
    // The flags stand in for the Cryptographic Options dialog, which warns when it is
    // left with DES in ECB mode; the operation goes on.
    if ((options.cipher || options.mode) && settings.algorithm == ALG_DES && settings.mode == MODE_ECB) {
        if (const std::string* warning = strings.find(strings.desEcbWarning)) {
            reporter.Message(*warning);
        }
    }
    ExitCode code = ExitCode::Failure;
    const std::optional<bool> encrypt = ChooseEncryption(options, console, settings, strings, reporter, code);
    if (!encrypt) {
        return code;
    }
    keys.setEncryptionActive(*encrypt);
    if (!*encrypt) {
        return ExitCode::Success;
    }
    PassphraseResult obtained = ObtainPassphrase(options, console, hiding);
    if (!obtained.passphrase) {
        reporter.Message(obtained.message);
        return obtained.code;
    }
    keys.DeriveKeys(settings, *obtained.passphrase);
    // Short texts live inside the string object, out of the allocator's reach.
    SecureWipe(obtained.passphrase->data(), obtained.passphrase->size());
    return ExitCode::Success;
}

} // namespace vk::cli
