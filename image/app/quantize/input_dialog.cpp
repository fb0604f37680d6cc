#include "image/app/quantize/input_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vk::quantize_qt {

InputDialog::InputDialog(unsigned proposed, QWidget* anchor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("dlgInput");
    setModal(true);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_edit = new QLineEdit(QString::number(proposed));
    m_edit->setObjectName("edit106");
    m_edit->setMaxLength(10);
    m_edit->selectAll();
    frameLayout->addWidget(m_edit);
    auto* ok = new QPushButton("OK");
    ok->setObjectName("button1");
    ok->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(frame);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (anchor != nullptr) {
        move(anchor->mapToGlobal(QPoint(0, 0)));
    }
}

unsigned InputDialog::value() const {
    bool ok = false;
    const unsigned v = m_edit->text().trimmed().toUInt(&ok);
    return ok ? v : 0u;
}

void InputDialog::reject() {}

} // namespace vk::quantize_qt
