// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reveal File (File / Screen / Cancel over a RevealSession) and View file contents
// (a read-only text).

#include <QDialog>

#include <optional>
#include <string_view>

#include "shell/reveal_session.h"

class QPlainTextEdit;

namespace vk {

// The revealed bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
QString DecodeViewText(std::string_view bytes);

class RevealDialog : public QDialog {
    Q_OBJECT
public:
    RevealDialog(RevealSession& session, QWidget* parent = nullptr);
    // Runs the dialog and, for a program that closes it first, the chosen action after it.
    void run();

private:
    void choose(RevealChoice choice);

    RevealSession& m_session;
    std::optional<RevealChoice> m_afterClose;
};

class ViewDialog : public QDialog {
    Q_OBJECT
public:
    ViewDialog(std::string_view text, QWidget* parent = nullptr);
    ~ViewDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_edit = nullptr;
};

} // namespace vk
