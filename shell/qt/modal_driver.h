// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers the modal dialogs a command opens, as a user would: for the programs'
// screenshot modes and for the windows' tests. Each step sees the dialog that is
// active and types, clicks or accepts; a dialog no step wants is cancelled after
// the time-out, so nothing is ever left hanging.

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace vk {

class ModalDriver : public QObject {
    Q_OBJECT
public:
    // Returns true when it handled the dialog (the step is then used up).
    using Step = std::function<bool(QWidget* dialog)>;

    // Steps taken one after the other, for as long as the driver lives; or a driver
    // of one step (OnNextModal) that goes once the step ran, or after `timeoutMs`
    // in all, cancelling then the modal widget still active.
    enum class Lifetime { WhileAlive, OneStep };
    explicit ModalDriver(QObject* parent = nullptr, int timeoutMs = 5000, Lifetime lifetime = Lifetime::WhileAlive);

    void add(Step step) { m_steps.push_back(std::move(step)); }
    bool done() const { return m_steps.empty(); }
    int rejected() const { return m_rejected; }

private:
    void poll();

    QTimer m_timer;
    std::deque<Step> m_steps;
    QWidget* m_waitingOn = nullptr;
    int m_waitedMs = 0;
    int m_timeoutMs;
    int m_rejected = 0;
    bool m_once;
    int m_elapsedMs = 0;
};

// Once a modal widget other than `previous` is active and shown, calls `act` with
// it after `settleMs` (its layout and painting done). After `timeoutMs` without
// one, cancels the modal widget still active, if any, and does not call `act`.
void OnNextModal(std::function<void(QWidget*)> act, QWidget* previous = nullptr, int settleMs = 50,
                 int timeoutMs = 5000);

// Ends a dialog or message box as Cancel would (also boxes whose Escape does nothing).
void CancelModal(QWidget* modal);

} // namespace vk
