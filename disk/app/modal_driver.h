#pragma once
// Answers the modal dialogs a command opens, one after the other, from a queue of steps:
// each step sees the dialog that is active and does what a user would (type, click, accept).
// Used by the screenshot mode and by the window's tests; it never leaves a dialog hanging:
// a dialog no step wants is rejected after the time-out.

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace vk::disk {

class ModalDriver : public QObject {
    Q_OBJECT
public:
    // Returns true when it handled the dialog (the step is then used up).
    using Step = std::function<bool(QWidget* dialog)>;

    explicit ModalDriver(QObject* parent = nullptr, int timeoutMs = 5000);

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
};

} // namespace vk::disk
