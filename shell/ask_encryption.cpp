// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/ask_encryption.h"

#include "platform/secure_memory.h"
#include "protect/cipher_settings.h"
#include "protect/key_material.h"
#include "shell/messages.h"

namespace vk {

// Settles whether encryption is used and then obtains the keys, in an order the later steps rely
// on. The policy or the user's answer sets the flag, useSettings() gives keys the cipher,
// beforePassphrase may stop the operation, and only then is a passphrase asked for. With
// encryption off the callback still runs, but success is returned without a prompt.
// ShowCryptOptions edits such settings in place and inspects the result.
bool AskEncryption(UserInterface& ui, const ProgramStrings& strings, const CipherSettings& settings, KeyMaterial& keys,
                   bool confirm, const std::function<bool()>& beforePassphrase) {
    switch (settings.usePolicy) {
    case POLICY_NEVER:
        keys.setEncryptionActive(false);
        break;
    case POLICY_ALWAYS:
        keys.setEncryptionActive(true);
        break;
    // Any policy value other than the two above asks the user.
    default: {
        const int answer = Messages(ui, strings).AskQuestion(MB_YESNOCANCEL_QUESTION, strings.askEncryption);
        // Cancel, or any other answer, leaves before keys is touched.
        if (answer != IDYES && answer != IDNO) {
            return false;
        }
        keys.setEncryptionActive(answer == IDYES);
        break;
    }
    }
    keys.useSettings(settings);
    if (beforePassphrase && !beforePassphrase()) {
        return false;
    }
    if (!keys.encryptionActive()) {
        return true;
    }
    std::optional<SecureString> passphrase = ui.AskPassphrase(confirm);
    if (!passphrase) {
        return false;
    }
    // The cut counts bytes, not characters: of a 300-byte passphrase the last 46 bytes are
    // ignored.
    keys.DeriveKeys(settings, std::string_view(*passphrase).substr(0, kMaxPassphraseBytes));
    // A short text sits inside the string object itself, where the allocator's wipe
    // does not reach.
    SecureWipe(passphrase->data(), passphrase->size());
    return true;
}

void ShowCryptOptions(UserInterface& ui, const ProgramStrings& strings, CipherSettings& settings) {
    ui.RunCryptOptions(settings);
    if (settings.algorithm == ALG_DES && settings.mode == MODE_ECB) {
        Messages(ui, strings).AskQuestion(MB_OK_STOP, strings.desEcbWarning);
    }
}

} // namespace vk
