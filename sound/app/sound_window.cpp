#include "sound/app/sound_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include "shell/ask_encryption.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/settings.h"
#include "sound/app/sound_canvas.h"
#include "sound/sound_menu.h"
#include "sound/sound_program.h"
#include "sound/sound_program_strings.h"
#include "sound/sound_strings.h"

namespace vk::sound {
namespace {

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

FrameOptions SoundFrame() {
    return {Q(kTitleNone), StatusBarLayout::Sound(), AboutLayout::Sound()};
}

} // namespace

SoundWindow::SoundWindow(QWidget* parent)
    : MainFrame(SoundProgramStrings(), SoundFrame(), parent), m_program(std::make_unique<SoundProgram>(ui())) {
    setObjectName(QStringLiteral("VKSOUND"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    LoadSettings(m_program->settings());
    m_program->setRestingTextListener([this](const std::string& text) { setRestingText(Q(text)); });

    m_canvas = new SoundCanvas(*m_program, this);
    setContent(m_canvas);
    buildMenus();
    setWindowTitle(Q(m_program->windowTitle()));
    setFixedSize(sizeHint());

    QScrollBar* bar = m_canvas->scrollBar();
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: scrollBy(-kLineStep, false); break;
        case QAbstractSlider::SliderSingleStepAdd: scrollBy(kLineStep, false); break;
        case QAbstractSlider::SliderPageStepSub: scrollBy(-kPageStep, false); break;
        case QAbstractSlider::SliderPageStepAdd: scrollBy(kPageStep, false); break;
        case QAbstractSlider::SliderMove: scrollBy(bar->sliderPosition(), true); break;
        default: break; // to the start, to the end: ignored
        }
        // The position the view arrived at, not the control's own step.
        bar->setSliderPosition(ScrollBarPosition(m_program->view()));
    });
    connect(&m_wave, &WaveOutput::done, this, [this] {
        setEnabled(true);
        emit playbackFinished();
    });
    UpdateSoundMenus();
}

SoundWindow::~SoundWindow() {
    m_wave.reset();
}

void SoundWindow::buildMenus() {
    struct Item {
        int command;
        const char* text;
        const char* keys;
    };
    auto add = [this](QMenu* menu, const Item& item) {
        addCommand(menu, item.command, QString::fromLatin1(item.text));
        if (item.keys != nullptr) {
            addAccelerator(QKeySequence(QString::fromLatin1(item.keys)), item.command);
        }
    };
    m_fileMenu = addPopup(QStringLiteral("&File"), Q(kFileHeading));
    add(m_fileMenu, {IDM_OPEN, "&Open WAV file...\tCtrl+O", "Ctrl+O"});
    add(m_fileMenu, {IDM_SAVE, "&Save WAV file as...\tCtrl+A", "Ctrl+A"});
    addSeparator(m_fileMenu);
    add(m_fileMenu, {IDM_HIDE, "&Hide file...\tCtrl+H", "Ctrl+H"});
    add(m_fileMenu, {IDM_REVEAL, "&Reveal file...\tCtrl+R", "Ctrl+R"});
    addSeparator(m_fileMenu);
    add(m_fileMenu, {IDM_EXIT, "E&xit\tAlt+F4", "Alt+F4"});

    m_optionsMenu = addPopup(QStringLiteral("&Options"), Q(kOptionsHeading));
    add(m_optionsMenu, {IDM_PLAY, "&Play\tCtrl+P", "Ctrl+P"});
    add(m_optionsMenu, {IDM_PLAY_ORIGINAL, "Play &original\tCtrl+G", "Ctrl+G"});
    addSeparator(m_optionsMenu);
    m_encryptionMenu = addSubPopup(m_optionsMenu, QStringLiteral("&Encryption"), Q(kEncryptionHeading));
    add(m_encryptionMenu, {IDM_POLICY_NEVER, "&Never", nullptr});
    add(m_encryptionMenu, {IDM_POLICY_PROMPT, "&Prompt", nullptr});
    add(m_encryptionMenu, {IDM_POLICY_ALWAYS, "&Always", nullptr});
    for (int c : {IDM_POLICY_NEVER, IDM_POLICY_PROMPT, IDM_POLICY_ALWAYS}) {
        commandAction(c)->setCheckable(true);
    }
    addSeparator(m_optionsMenu);
    add(m_optionsMenu, {IDM_CRYPT_OPTIONS, "&Options...\tCtrl+E", "Ctrl+E"});

    m_helpMenu = addPopup(QStringLiteral("&Help"), Q(kHelpHeading));
    add(m_helpMenu, {IDM_HELP_CONTENTS, "&Contents\tF1", "F1"});
    add(m_helpMenu, {IDM_HELP_SEARCH, "&Search for help on...", nullptr});
    addSeparator(m_helpMenu);
    add(m_helpMenu, {IDM_HELP_HOWTO, "&How to use help", nullptr});
    add(m_helpMenu, {IDM_ABOUT, "&About Veilkit...", nullptr});

    std::map<int, int> menuHelp;
    std::map<int, int> contexts;
    for (int c = IDM_OPEN; c <= IDM_CRYPT_OPTIONS; ++c) {
        if (const auto s = MenuHelpString(c)) {
            menuHelp[c] = *s;
        }
        if (const auto h = HelpContext(c)) {
            contexts[c] = *h;
        }
    }
    setMenuHelpTable(std::move(menuHelp));
    setHelpContexts(std::move(contexts));
}

void SoundWindow::UpdateSoundMenus() {
    const SoundMenuState s = m_program->menuState();
    commandAction(IDM_HIDE)->setEnabled(s.hide);
    commandAction(IDM_REVEAL)->setEnabled(s.reveal);
    commandAction(IDM_PLAY_ORIGINAL)->setEnabled(s.playOriginal);
    commandAction(IDM_SAVE)->setEnabled(s.save);
    commandAction(IDM_PLAY)->setEnabled(s.play);
    commandAction(IDM_POLICY_NEVER)->setChecked(s.checkedPolicy == POLICY_NEVER);
    commandAction(IDM_POLICY_PROMPT)->setChecked(s.checkedPolicy == POLICY_PROMPT);
    commandAction(IDM_POLICY_ALWAYS)->setChecked(s.checkedPolicy == POLICY_ALWAYS);
}

void SoundWindow::afterCommand() {
    setWindowTitle(Q(m_program->windowTitle()));
    UpdateSoundMenus();
    m_canvas->syncScrollBar();
    m_canvas->update();
}

void SoundWindow::OnCommand(int item) {
    switch (item) {
    case IDM_OPEN: m_program->OpenWaveFile(); break;
    case IDM_SAVE: m_program->SaveAlteredSound(); break;
    case IDM_HIDE: m_program->HideFile(); break;
    case IDM_REVEAL: m_program->RevealFile(); break;
    case IDM_EXIT: close(); return;
    case IDM_PLAY: playWave(true); break;
    case IDM_PLAY_ORIGINAL: playWave(false); break;
    case IDM_POLICY_NEVER: m_program->SetUsePolicy(POLICY_NEVER); break;
    case IDM_POLICY_PROMPT: m_program->SetUsePolicy(POLICY_PROMPT); break;
    case IDM_POLICY_ALWAYS: m_program->SetUsePolicy(POLICY_ALWAYS); break;
    case IDM_CRYPT_OPTIONS: ShowCryptOptions(ui(), strings(), m_program->settings()); break;
    case IDM_HELP_CONTENTS: HelpContents(); break;
    case IDM_HELP_SEARCH: HelpSearch(); break;
    case IDM_HELP_HOWTO: HelpOnHelp(); break;
    case IDM_ABOUT: ShowAbout(); break;
    default: break;
    }
    afterCommand();
}

void SoundWindow::playWave(bool altered) {
    const SoundStore& store = m_program->store();
    if (!store.hasSamples()) {
        return;
    }
    const auto& samples = altered ? store.alteredSamples : store.originalSamples;
    switch (m_wave.play(store.format.raw(), samples)) {
    case WaveOutResult::Started:
        // No command may touch the samples while the device reads them.
        setEnabled(false);
        break;
    case WaveOutResult::NoDevice: break;
    case WaveOutResult::PrepareFailed: messages().ShowWarning(IDS_CANNOT_PREPARE); break;
    case WaveOutResult::WriteFailed: messages().ShowWarning(IDS_CANNOT_WRITE_DEVICE); break;
    }
}

void SoundWindow::scrollBy(int amount, bool thumb) {
    m_canvas->applyScroll(ScrollWaveform(m_program->view(), m_program->store(), amount, thumb));
}

void SoundWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: scrollBy(-kLineStep, false); break;
    case Qt::Key_Right: scrollBy(kLineStep, false); break;
    case Qt::Key_PageUp: scrollBy(-kPageStep, false); break;
    case Qt::Key_PageDown: scrollBy(kPageStep, false); break;
    default: MainFrame::keyPressEvent(event); return;
    }
    event->accept();
}

void SoundWindow::closeEvent(QCloseEvent* event) {
    if (!m_program->QueryClose()) {
        event->ignore();
        return;
    }
    // Closing while a sound plays stops the device.
    m_wave.reset();
    MainFrame::closeEvent(event);
}

void SoundWindow::OnClosing() {
    SaveSettings(m_program->settings());
}

} // namespace vk::sound
