// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Steps the image window's tests take as a user would: a file read back whole, and
// a passphrase typed into the next passphrase dialog.

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <QtTest>

#include <functional>

#include "shell/qt/modal_driver.h"

namespace vk::image::testing {

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types `passphrase` into the next passphrase dialog (both fields when it asks
// twice) and presses OK; `then` acts on the dialog that follows it.
inline void TypePassphraseNext(const char* passphrase, std::function<void(QWidget*)> then = {}) {
    OnNextModal([passphrase, then](QWidget* dialog) {
        for (const char* field : {"101", "102"}) {
            if (auto* edit = dialog->findChild<QLineEdit*>(field)) {
                QTest::keyClicks(edit, passphrase);
            }
        }
        auto* ok = dialog->findChild<QPushButton*>("1");
        QVERIFY(ok != nullptr && ok->isEnabled());
        if (then) {
            OnNextModal(then, dialog);
        }
        ok->click();
    });
}

} // namespace vk::image::testing
