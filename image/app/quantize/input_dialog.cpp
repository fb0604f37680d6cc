// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/quantize/input_dialog.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "shell/qt/dialog_template.h"

namespace vk::image {

// Builds a small modal box with one number field and an OK button, and reads the number back
// afterwards. The layout comes from a dialog template in its own units and is then adjusted in
// pixels. Since reject() does nothing, the accept() behind OK is what ends exec(); value() then
// parses whatever text was left in the field.
InputDialog::InputDialog(unsigned proposed, QWidget* anchor, QWidget* parent) : QDialog(parent) {
    setObjectName("dlgInput");
    setModal(true);
    QRect okPlace;
    {
        DialogTemplate t(*this, QString(), 48, 12);
        m_edit = t.lineEdit(106, 0, 0, 30, 12);
        // Placed by hand: the style's minimum button width would widen the whole box.
        okPlace = t.toPixels(32, 0, 16, 12);
    }
    // A pop-up without a caption.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_edit->setObjectName("edit106");
    // Ten characters are enough for the largest 32-bit unsigned number, 4294967295.
    m_edit->setMaxLength(10);
    m_edit->setFrame(false);
    m_edit->setText(QString::number(proposed));
    m_edit->selectAll();
    auto* frame = new QFrame(this);
    frame->setGeometry(m_edit->geometry());
    frame->setStyleSheet("QFrame { border: 1px solid black; }");
    frame->lower();
    // One pixel in on each side, so that the field does not cover the border of the frame lowered
    // behind it.
    m_edit->setGeometry(m_edit->geometry().adjusted(1, 1, -1, -1));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("button1");
    ok->setDefault(true);
    ok->setGeometry(okPlace);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (anchor != nullptr) {
        move(anchor->mapToGlobal(QPoint(0, 0)));
    }
}

unsigned InputDialog::value() const {
    bool ok = false;
    // toUInt() also fails past the unsigned range, so 9999999999 gives 0 just as an empty field
    // does.
    const unsigned v = m_edit->text().trimmed().toUInt(&ok);
    return ok ? v : 0u;
}

void InputDialog::reject() {}

} // namespace vk::image
