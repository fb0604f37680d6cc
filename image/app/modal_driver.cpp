/*
 * Waits for a modal widget by polling with a timer, because exec() blocks its caller while the
 * dialog's own event loop still delivers timer events. OnNextModal therefore has to be called
 * before the dialog is opened: it returns at once, and the action runs later from inside that
 * loop. When the time runs out, the modal still active goes to CancelModal instead.
 */
#include "image/app/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace vk::image {

void OnNextModal(std::function<void(QWidget*)> act, QWidget* previous, int settleMs, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The previous dialog may be deleted while the timer runs; the guarded pointer is then null
    // and any visible modal counts as new.
    QPointer<QWidget> before(previous);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool found = modal != nullptr && modal != before.data() && modal->isVisible();
        if (!found && clock->elapsed() < timeoutMs) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (!found) {
            // Nothing new came: end whatever still waits, so no caller hangs.
            if (modal != nullptr) {
                CancelModal(modal);
            }
            return;
        }
        QPointer<QWidget> target(modal);
        // The dialog may be gone before the settling time is over, and then act is not called.
        QTimer::singleShot(settleMs, qApp, [act, target] {
            if (target) {
                act(target.data());
            }
        });
    });
    timer->start();
}

void CancelModal(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Clicking the button, rather than closing the box, makes the message box report that
        // button as its result.
        if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) {
            cancel->click();
            return;
        }
        if (QAbstractButton* escape = box->escapeButton()) {
            escape->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->done(QDialog::Rejected);
        return;
    }
    modal->close();
}

} // namespace vk::image
