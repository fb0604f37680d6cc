#pragma once
// The sound program's modal dialogs: passphrase, reveal, view and about.

#include <optional>

#include <QString>

#include "platform/secure_memory.h"

class QWidget;

namespace vk {
class RevealSession;
}

namespace vk::sound {

// Enter Passphrase: typed twice when confirming (hiding), at least 6 characters then;
// OK stays disabled until the entries agree. Nothing after Cancel.
std::optional<SecureString> RunPassphraseDialog(bool confirm, QWidget* parent);

// Reveal File: the length text, File (102), Screen (103, disabled when the session says
// so) and Cancel (2). File and Cancel close the dialog; Screen keeps it open.
void RunRevealDialog(RevealSession& session, QWidget* parent);

// View file contents: the text in a read-only edit control (101).
void RunViewDialog(const QString& text, QWidget* parent);

// About Veilkit (WAV); only OK closes it.
void RunAboutDialog(QWidget* parent);

} // namespace vk::sound
