#pragma once
// Acting on the next modal dialog once it is on screen: for the screenshot mode and
// for tests that drive the program's dialogs through its menu.

#include <functional>

class QWidget;

namespace vk::image {

// When a modal widget other than `previous` is active and shown, calls `act` with
// it (after `settleMs`, so its layout and painting are done). After `timeoutMs`
// without one, cancels the modal widget still active, if any, and does not call `act`.
void OnNextModal(std::function<void(QWidget*)> act, QWidget* previous = nullptr, int settleMs = 50,
                 int timeoutMs = 5000);

// Ends a dialog or message box as Cancel would (also boxes whose Escape does nothing).
void CancelModal(QWidget* modal);

} // namespace vk::image
