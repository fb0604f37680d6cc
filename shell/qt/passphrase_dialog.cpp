// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/passphrase_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/qt/dialog_template.h"

namespace vk {

namespace {

// Overwrites the characters of a string we hold the only reference to.
void WipeQString(QString& text) {
    if (!text.isEmpty() && !text.isDetached()) {
        text = QString(); // a shared copy is not ours to wipe
        return;
    }
    SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace

PassphraseDialog::PassphraseDialog(bool confirm, bool compactButtons, QWidget* parent)
    : QDialog(parent), m_confirm(confirm) {
    // Hiding adds a line under the fields that says why OK is still grey.
    const int reasonRows = confirm ? 12 : 0;
    DialogTemplate t(*this, QStringLiteral("Enter Passphrase"), 188, 66 + reasonRows);
    m_first = t.lineEdit(101, 52, 8, 130, 12);
    m_second = t.lineEdit(102, 52, 26, 130, 12);
    QLabel* passphraseLabel = t.label(-1, QStringLiteral("&Passphrase:"), 6, 10, 42, 8);
    QLabel* retypeLabel = t.label(103, QStringLiteral("&Re-type:"), 6, 28, 42, 8, Qt::AlignRight | Qt::AlignTop);
    m_reason = t.label(104, QString(), 6, 44, 176, 8);
    m_reason->setVisible(confirm);
    const int buttonY = (compactButtons ? 48 : 46) + reasonRows;
    const int buttonH = compactButtons ? 12 : 14;
    m_ok = t.pushButton(1, QStringLiteral("OK"), 96, buttonY, 40, buttonH, true);
    QPushButton* cancel = t.pushButton(2, QStringLiteral("Cancel"), 142, buttonY, 40, buttonH);
    passphraseLabel->setBuddy(m_first);
    retypeLabel->setBuddy(m_second);

    for (QLineEdit* edit : {m_first, m_second}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kMaxLength);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        connect(edit, &QLineEdit::textChanged, this, &PassphraseDialog::updateOk);
    }
    m_second->setVisible(confirm);
    retypeLabel->setVisible(confirm);
    m_ok->setEnabled(!confirm);
    updateOk();
    connect(m_ok, &QPushButton::clicked, this, &PassphraseDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PassphraseDialog::reject);
    m_first->setFocus();
}

PassphraseDialog::~PassphraseDialog() {
    clearFields();
    if (m_passphrase) {
        SecureWipe(m_passphrase->data(), m_passphrase->size());
    }
}

void PassphraseDialog::updateOk() {
    if (!m_confirm) {
        return;
    }
    // Exact, case-sensitive comparison; OK stays grey and the line under the fields says
    // why. (text() shares the fields' buffers, so this makes no copy of the secret.)
    const QString first = m_first->text();
    const bool tooShort = first.size() < kMinConfirmedLength;
    const bool differ = first != m_second->text();
    m_ok->setEnabled(!tooShort && !differ);
    m_reason->setText(tooShort ? QStringLiteral("The passphrase needs at least %1 characters.").arg(kMinConfirmedLength)
                      : differ ? QStringLiteral("The two entries differ.")
                               : QString());
}

void PassphraseDialog::accept() {
    if (!m_ok->isEnabled()) {
        return; // Enter in a field while the texts disagree does nothing
    }
    QString text = m_first->text();
    clearFields(); // now `text` holds the only reference to the old buffer and may wipe it
    QByteArray utf8 = text.toUtf8();
    m_passphrase.emplace(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    SecureWipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
    WipeQString(text);
    QDialog::accept();
}

void PassphraseDialog::reject() {
    clearFields();
    QDialog::reject();
}

std::optional<SecureString> PassphraseDialog::takePassphrase() {
    std::optional<SecureString> taken;
    if (m_passphrase) {
        taken.emplace(*m_passphrase);
        SecureWipe(m_passphrase->data(), m_passphrase->size());
        m_passphrase.reset();
    }
    return taken;
}

void PassphraseDialog::clearFields() {
    // The fields' own buffers are Qt's; clearing them is as far as we can reach.
    for (QLineEdit* edit : {m_first, m_second}) {
        if (edit != nullptr) {
            const QSignalBlocker block(edit);
            edit->clear();
        }
    }
}

} // namespace vk
