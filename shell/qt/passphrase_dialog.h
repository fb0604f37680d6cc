// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Enter Passphrase: the text typed once when revealing, twice when hiding, where OK
// stays disabled until both fields agree and hold at least six characters, and a line
// under the fields says which of the two is still missing.

#include <QDialog>

#include <optional>

#include "platform/secure_memory.h"

class QLineEdit;
class QLabel;
class QPushButton;

namespace vk {

class PassphraseDialog : public QDialog {
    Q_OBJECT
public:
    // `compactButtons`: the disk program's 12-unit buttons.
    PassphraseDialog(bool confirm, bool compactButtons, QWidget* parent = nullptr);
    ~PassphraseDialog() override;

    // After exec() returned Accepted: the passphrase as UTF-8, taken out of the dialog
    // (the fields are cleared). Nothing after Cancel.
    std::optional<SecureString> takePassphrase();

    // Longest text that takes part in a comparison or a key.
    static constexpr int kMaxLength = 254;
    // Shortest passphrase accepted when hiding.
    static constexpr int kMinConfirmedLength = 6;

    void accept() override;
    void reject() override;

private:
    void updateOk();
    void clearFields();

    bool m_confirm;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_reason = nullptr;
    std::optional<SecureString> m_passphrase;
};

} // namespace vk
