// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The first step of every hide and reveal: whether the data is encrypted, and the
// passphrase from which the keys are derived.

#include <cstddef>
#include <functional>

#include "shell/program_strings.h"
#include "shell/user_interface.h"

namespace vk {

struct CipherSettings;
class KeyMaterial;

// The passphrase buffers hold 255 bytes with the terminating NUL, so at most the
// first 254 bytes of a passphrase make the keys. Every front end cuts it there.
inline constexpr std::size_t kMaxPassphraseBytes = 254;

// Applies the use policy (Never: no encryption; Always: straight to the passphrase;
// Prompt: "Are you using encryption on your data ?" with Yes/No/Cancel), sets
// keys.encryptionActive, and when it is on asks for the passphrase (twice when
// `confirm`, i.e. hiding) and derives the keys. False: the user cancelled and the
// hide or reveal must stop without a further message.
// `beforePassphrase` runs once encryption is settled and keys knows the cipher (so
// PaddedLength is right) but before a passphrase is asked: a hide refuses a file too
// large for its carrier there, after its own message, by returning false.
bool AskEncryption(UserInterface& ui, const ProgramStrings& strings, const CipherSettings& settings, KeyMaterial& keys,
                   bool confirm, const std::function<bool()>& beforePassphrase = {});

// Cryptographic Options over `settings`, then the DES-in-ECB warning whenever that
// combination is in force afterwards, whether the dialog ended with OK or Cancel.
void ShowCryptOptions(UserInterface& ui, const ProgramStrings& strings, CipherSettings& settings);

} // namespace vk
