/*
 * Polls every 10 ms for the active modal dialog and offers it to the first queued step, which is
 * dropped once it returns true. While no step takes the dialog its waiting time adds up, and at
 * the limit it is rejected.
 */
#include "disk/app/modal_driver.h"

#include <QApplication>
#include <QDialog>

namespace vk::disk {

namespace {
constexpr int kPollMs = 10;
}

ModalDriver::ModalDriver(QObject* parent, int timeoutMs) : QObject(parent), m_timeoutMs(timeoutMs) {
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start(kPollMs);
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        m_waitingOn = nullptr;
        m_waitedMs = 0;
        return;
    }
    if (!m_steps.empty() && m_steps.front()(modal)) {
        m_steps.pop_front();
        m_waitingOn = nullptr;
        m_waitedMs = 0;
        return;
    }
    // Time is counted per dialog, so a newly opened one gets the full limit: 5000 ms is 500 polls.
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

} // namespace vk::disk
