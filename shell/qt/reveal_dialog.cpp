// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/reveal_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>

#include "shell/qt/dialog_template.h"

namespace vk {

// Asks whether revealed data goes to a file or to the screen, and shows text in a read-only
// window. The session decides whether a choice runs while the dialog is open or after its loop has
// ended, which is why `run()` has to be used to start it. Text is decoded as UTF-8 and, after any
// error, decoded again as a whole as Latin-1: a lone byte E9 is then shown as "é".
QString DecodeViewText(std::string_view bytes) {
    // Text files today are mostly UTF-8; older ones are 8-bit, which Latin-1 shows
    // byte for byte.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

RevealDialog::RevealDialog(RevealSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    DialogTemplate t(*this, QStringLiteral("Reveal File"), 152, 60);
    t.groupBox(101, QStringLiteral("File information"), 6, 6, 140, 28);
    t.label(104, QString::fromStdString(session.LengthText()), 8, 20, 136, 10, Qt::AlignHCenter | Qt::AlignTop);
    QPushButton* file = t.pushButton(102, QStringLiteral("&File"), 6, 42, 34, 14, true);
    QPushButton* screen = t.pushButton(103, QStringLiteral("&Screen"), 44, 42, 34, 14);
    QPushButton* cancel = t.pushButton(2, QStringLiteral("Cancel"), 112, 42, 34, 14);
    screen->setEnabled(session.ScreenEnabled());
    connect(file, &QPushButton::clicked, this, [this] { choose(RevealChoice::File); });
    connect(screen, &QPushButton::clicked, this, [this] { choose(RevealChoice::Screen); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    file->setFocus();
}

void RevealDialog::choose(RevealChoice choice) {
    // Asked before `Run`, so the answer reflects the session as it was when the button was
    // pressed.
    const bool closes = RevealChoiceClosesDialog(m_session, choice);
    if (m_session.ClosesBeforeAction()) {
        // Only noted here: `accept()` ends the loop in `run()`, which then carries out the choice.
        m_afterClose = choice;
        accept();
        return;
    }
    m_session.Run(choice);
    if (closes) {
        accept();
    }
}

void RevealDialog::run() {
    exec();
    // Empty after Cancel, and after a choice that already ran with the dialog open, so that one
    // does not run twice.
    if (m_afterClose) {
        m_session.Run(*m_afterClose);
    }
}

ViewDialog::ViewDialog(std::string_view text, QWidget* parent) : QDialog(parent) {
    DialogTemplate t(*this, QStringLiteral("View file contents"), 290, 158);
    m_edit = t.multiLineEdit(101, 4, 4, 282, 150);
    m_edit->setReadOnly(true);
    m_edit->setFrameShape(QFrame::Box);
    // Without a horizontal scroll bar a long line is only readable when it wraps.
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without undo the document builds up no history that would hold the text as well.
    m_edit->setUndoRedoEnabled(false);
    m_edit->setPlainText(DecodeViewText(text));
    // The filter gets keys before the edit does, so Return and Enter can close the window.
    m_edit->installEventFilter(this);
    if (parent != nullptr) {
        // The window's place is the parent's top left corner on the screen plus 11 by 68 template
        // units, converted to pixels.
        move(parent->mapToGlobal(QPoint(0, 0)) + t.toPixels(11, 68, 0, 0).topLeft());
    }
}

ViewDialog::~ViewDialog() {
    // Qt's document keeps its own copies; clearing drops the text we can reach.
    m_edit->clear();
}

bool ViewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept(); // command 1
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vk
