#pragma once
// The sound program's main window: fixed size, the File / Options / Help menu with
// its accelerators and menu help, the waveform, the status bar and playback.

#include <map>
#include <memory>

#include <QMainWindow>

#include "platform/qt/wave_out/wave_output.h"

class QAction;
class QMenu;

namespace vk::sound {

class SoundCanvas;
class SoundProgram;
class SoundUserInterface;

class SoundWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit SoundWindow(QWidget* parent = nullptr);
    ~SoundWindow() override;

    SoundProgram& program() { return *m_program; }
    SoundUserInterface& ui() { return *m_ui; }
    SoundCanvas* canvas() const { return m_canvas; }
    QAction* action(int command) const;
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* optionsMenu() const { return m_optionsMenu; }
    QMenu* encryptionMenu() const { return m_encryptionMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    bool playing() const { return m_wave.playing(); }

    // Runs a menu command as the menu or its accelerator would.
    void runCommand(int command);
    void UpdateSoundMenus();

signals:
    // Help for a context number (0: contents) of the suite's help file.
    void helpRequested(int context);
    void playbackFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, int command, const QString& text, const QKeySequence& shortcut = {});
    void buildMenus();
    void afterCommand();
    void showMenuHelp(int command);
    void showHeading(std::string_view text);
    void contextHelp(int command);
    void playWave(bool altered);
    void scrollBy(int amount, bool thumb);

    std::unique_ptr<SoundUserInterface> m_ui;
    std::unique_ptr<SoundProgram> m_program;
    SoundCanvas* m_canvas = nullptr;
    WaveOutput m_wave;
    std::map<int, QAction*> m_actions;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_encryptionMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
};

} // namespace vk::sound
