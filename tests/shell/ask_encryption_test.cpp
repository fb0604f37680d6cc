// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/ask_encryption.h"

#include <gtest/gtest.h>

#include "protect/cipher_settings.h"
#include "protect/key_material.h"
#include "shell/testing/scripted_user_interface.h"
#include "shell_test_strings.h"

namespace vk {
namespace {

using testing::TestProgramStrings;

TEST(AskEncryption, PolicyAndAnswersDecideWhetherToEncryptAndWhetherToGoOn) {
    struct Case {
        const char* name;
        UsePolicy policy;
        std::deque<int> answers;
        std::deque<std::optional<SecureString>> passphrases;
        bool goOn;
        std::optional<bool> active; // nothing: left as it was
        bool asked;                 // the encryption question was shown
        bool passphraseAsked;
    };
    const Case cases[] = {
        {"never", POLICY_NEVER, {}, {}, true, false, false, false},
        {"always, OK", POLICY_ALWAYS, {}, {SecureString("secret")}, true, true, false, true},
        {"always, cancel", POLICY_ALWAYS, {}, {std::nullopt}, false, true, false, true},
        {"prompt, no", POLICY_PROMPT, {IDNO}, {}, true, false, true, false},
        {"prompt, cancel", POLICY_PROMPT, {IDCANCEL}, {}, false, std::nullopt, true, false},
        {"prompt, yes, OK", POLICY_PROMPT, {IDYES}, {SecureString("secret")}, true, true, true, true},
        {"prompt, yes, cancel", POLICY_PROMPT, {IDYES}, {std::nullopt}, false, true, true, true},
    };
    const ProgramStrings strings = TestProgramStrings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUserInterface ui;
        ui.answers = c.answers;
        ui.passphrases = c.passphrases;
        CipherSettings settings;
        settings.usePolicy = c.policy;
        KeyMaterial keys;
        keys.setEncryptionActive(!c.active.value_or(false)); // the call must set it either way
        EXPECT_EQ(AskEncryption(ui, strings, settings, keys, true), c.goOn);
        EXPECT_EQ(keys.encryptionActive(), c.active.value_or(true));
        if (c.asked) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Are you using encryption on your data ?");
            EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNoCancel);
            EXPECT_EQ(ui.messages[0].icon, Icon::Question);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_EQ(ui.passphraseRequests.size(), c.passphraseAsked ? 1u : 0u);
    }
}

TEST(AskEncryption, ConfirmFlagReachesTheDialogAndKeysComeFromThePassphrase) {
    const ProgramStrings strings = TestProgramStrings();
    CipherSettings settings;
    settings.usePolicy = POLICY_ALWAYS;
    auto seedFor = [&](const char* passphrase, bool confirm) {
        ScriptedUserInterface ui;
        ui.passphrases.push_back(SecureString(passphrase));
        KeyMaterial keys;
        EXPECT_TRUE(AskEncryption(ui, strings, settings, keys, confirm));
        EXPECT_EQ(ui.passphraseRequests, std::vector<bool>{confirm});
        return keys.positionSeed();
    };
    const auto hidden = seedFor("correct horse", true);
    EXPECT_EQ(seedFor("correct horse", false), hidden);
    EXPECT_NE(seedFor("correct horsE", false), hidden);
    EXPECT_NE(hidden, (std::array<std::uint8_t, 16>{}));
    // Only the first 254 bytes make the keys.
    const std::string longText(254, 'x');
    EXPECT_EQ(seedFor((longText + "tail").c_str(), false), seedFor(longText.c_str(), false));
    EXPECT_NE(seedFor(longText.substr(1).c_str(), false), seedFor(longText.c_str(), false));
}

TEST(ShowCryptOptions, DesInEcbWarnsAfterEveryCloseOkOrCancel) {
    const ProgramStrings strings = TestProgramStrings();
    struct Case {
        const char* name;
        CipherSettings before;
        std::function<bool(CipherSettings&)> dialog;
        bool warns;
    };
    const CipherSettings desEcb{ALG_DES, MODE_ECB, 128, POLICY_PROMPT};
    const CipherSettings desCbc{ALG_DES, MODE_CBC, 128, POLICY_PROMPT};
    const Case cases[] = {
        {"cancel with DES-ECB in force", desEcb, nullptr, true},
        {"OK choosing DES-ECB", desCbc,
         [](CipherSettings& s) {
             s.mode = MODE_ECB;
             return true;
         },
         true},
        {"OK leaving DES-ECB", desEcb,
         [](CipherSettings& s) {
             s.algorithm = ALG_IDEA;
             return true;
         },
         false},
        {"DES with another mode", desCbc, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUserInterface ui;
        ui.cryptOptions = c.dialog;
        CipherSettings settings = c.before;
        ShowCryptOptions(ui, strings, settings);
        EXPECT_EQ(ui.cryptOptionsRuns, 1);
        if (c.warns) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "DES in ECB is weak");
            EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
            EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

} // namespace
} // namespace vk
