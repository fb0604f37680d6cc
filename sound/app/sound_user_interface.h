#pragma once
// The UserInterface of the sound window: Qt message boxes, file dialogs and the
// program's own dialogs. Tests (and the screenshot mode) can queue answers that are
// taken before any box or dialog is shown, and read back what was shown.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/user_interface.h"

class QWidget;

namespace vk::sound {

class SoundCanvas;

class SoundUserInterface : public UserInterface {
public:
    explicit SoundUserInterface(QWidget* owner) : m_owner(owner) {}
    void attach(SoundCanvas* canvas, const std::string* restingText) {
        m_canvas = canvas;
        m_restingText = restingText;
    }

    int MessageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon) override;
    void ShowOutOfMemory(std::string_view title) override;
    std::optional<ChosenFile> ChooseFile(const FileFilters& filters, int filterIndex, bool save) override;
    void ShowStatus(std::string_view text) override;
    void ShowRestingStatus() override;
    std::optional<SecureString> AskPassphrase(bool confirm) override;
    bool RunCryptOptions(CipherSettings& settings) override;
    void RunRevealDialog(RevealSession& session) override;
    void ViewText(std::string_view text) override;
    void SetWaitCursor(bool on) override;
    bool EscapePressed() override { return false; }

    // Queued answers, each taken in place of the next box or dialog of its kind.
    std::deque<int> nextAnswers;
    std::deque<std::optional<ChosenFile>> nextFiles;
    std::deque<std::optional<SecureString>> nextPassphrases;
    // Every message box text, in order.
    std::vector<std::string> shownMessages;

private:
    QWidget* m_owner;
    SoundCanvas* m_canvas = nullptr;
    const std::string* m_restingText = nullptr;
};

} // namespace vk::sound
