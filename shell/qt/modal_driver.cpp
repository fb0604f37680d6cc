// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace vk {

namespace {
constexpr int kPollMs = 10;
}

ModalDriver::ModalDriver(QObject* parent, int timeoutMs, Lifetime lifetime)
    : QObject(parent), m_timeoutMs(timeoutMs), m_once(lifetime == Lifetime::OneStep) {
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start(kPollMs);
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (m_once) {
        m_elapsedMs += kPollMs;
        // The step ran on an earlier tick. OnNextModal adds its step before control returns to the
        // event loop, so the first tick can't find the queue empty too early.
        if (m_steps.empty()) {
            m_timer.stop();
            deleteLater();
            return;
        }
        // Ticks count here with or without a modal widget: at 10 ms each, a time-out of 5000 is
        // reached on the 500th.
        if (m_elapsedMs >= m_timeoutMs) {
            // Nothing new came: end whatever still waits, so no caller hangs.
            m_steps.clear();
            if (modal != nullptr) {
                CancelModal(modal);
            }
            m_timer.stop();
            deleteLater();
            return;
        }
    }
    if (modal == nullptr || !modal->isVisible()) {
        m_waitingOn = nullptr;
        m_waitedMs = 0;
        return;
    }
    // Only the front step is asked. One that returns false stays in front and sees the widget
    // again on the next tick.
    if (!m_steps.empty() && m_steps.front()(modal)) {
        m_steps.pop_front();
        m_waitingOn = nullptr;
        m_waitedMs = 0;
        return;
    }
    if (m_once) {
        return; // the time-out counts from the start
    }
    // The wait belongs to one widget, so a different one on top starts again from 0. The pointer
    // is only compared, never followed.
    if (modal != m_waitingOn) {
        m_waitingOn = modal;
        m_waitedMs = 0;
    }
    m_waitedMs += kPollMs;
    if (m_waitedMs >= m_timeoutMs) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ++m_rejected;
            dialog->reject();
        }
        m_waitingOn = nullptr;
        m_waitedMs = 0;
    }
}

void OnNextModal(std::function<void(QWidget*)> act, QWidget* previous, int settleMs, int timeoutMs) {
    auto* driver = new ModalDriver(qApp, timeoutMs, ModalDriver::Lifetime::OneStep);
    QPointer<QWidget> before(previous);
    driver->add([act = std::move(act), before, settleMs](QWidget* modal) {
        // A null or since destroyed `previous` equals no active widget, so the first one shown is
        // taken.
        if (modal == before.data()) {
            return false;
        }
        QPointer<QWidget> target(modal);
        // The step is used up before `act` runs, and the widget may be destroyed while it settles,
        // so the guarded pointer is tested first.
        QTimer::singleShot(settleMs, qApp, [act, target] {
            if (target) {
                act(target.data());
            }
        });
        return true;
    });
}

void CancelModal(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Clicking a real button lets the box report that button as its result. A box with neither
        // button falls through to the dialog case below.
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
        // done() ends the dialog directly, without passing through a reject() that a subclass may
        // have overridden.
        dialog->done(QDialog::Rejected);
        return;
    }
    modal->close();
}

} // namespace vk
