#include "sound/app/sound_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include "shell/ask_encryption.h"
#include "sound/app/sound_canvas.h"
#include "sound/app/sound_dialogs.h"
#include "sound/app/sound_user_interface.h"
#include "sound/sound_menu.h"
#include "sound/sound_program.h"
#include "sound/sound_strings.h"

namespace vk::sound {
namespace {

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

SoundWindow::SoundWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<SoundUserInterface>(this)),
      m_program(std::make_unique<SoundProgram>(*m_ui)) {
    setObjectName(QStringLiteral("VKSOUND"));
    m_canvas = new SoundCanvas(*m_program, this);
    setCentralWidget(m_canvas);
    m_ui->attach(m_canvas, &m_program->restingText());
    buildMenus();
    setWindowTitle(Q(m_program->windowTitle()));
    setFixedSize(m_canvas->width(), m_canvas->height() + menuBar()->sizeHint().height());
    setFocusPolicy(Qt::StrongFocus);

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

QAction* SoundWindow::action(int command) const {
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* SoundWindow::addCommand(QMenu* menu, int command, const QString& text, const QKeySequence& shortcut) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::number(command));
    a->setData(command);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    connect(a, &QAction::hovered, this, [this, command] { showMenuHelp(command); });
    m_actions[command] = a;
    return a;
}

void SoundWindow::buildMenus() {
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    addCommand(m_fileMenu, IDM_OPEN, QStringLiteral("&Open WAV file..."), QKeySequence(QStringLiteral("Ctrl+O")));
    addCommand(m_fileMenu, IDM_SAVE, QStringLiteral("&Save WAV file as..."), QKeySequence(QStringLiteral("Ctrl+A")));
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, IDM_HIDE, QStringLiteral("&Hide file..."), QKeySequence(QStringLiteral("Ctrl+H")));
    addCommand(m_fileMenu, IDM_REVEAL, QStringLiteral("&Reveal file..."), QKeySequence(QStringLiteral("Ctrl+R")));
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, IDM_EXIT, QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Alt+F4")));

    m_optionsMenu = menuBar()->addMenu(QStringLiteral("&Options"));
    addCommand(m_optionsMenu, IDM_PLAY, QStringLiteral("&Play"), QKeySequence(QStringLiteral("Ctrl+P")));
    addCommand(m_optionsMenu, IDM_PLAY_ORIGINAL, QStringLiteral("Play &original"),
               QKeySequence(QStringLiteral("Ctrl+G")));
    m_optionsMenu->addSeparator();
    m_encryptionMenu = m_optionsMenu->addMenu(QStringLiteral("&Encryption"));
    for (const auto& [command, text] : {std::pair{IDM_POLICY_NEVER, "&Never"}, std::pair{IDM_POLICY_PROMPT, "&Prompt"},
                                        std::pair{IDM_POLICY_ALWAYS, "&Always"}}) {
        addCommand(m_encryptionMenu, command, QString::fromLatin1(text))->setCheckable(true);
    }
    m_optionsMenu->addSeparator();
    addCommand(m_optionsMenu, IDM_CRYPT_OPTIONS, QStringLiteral("&Options..."), QKeySequence(QStringLiteral("Ctrl+E")));

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(m_helpMenu, IDM_HELP_CONTENTS, QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1));
    addCommand(m_helpMenu, IDM_HELP_SEARCH, QStringLiteral("&Search for help on..."));
    m_helpMenu->addSeparator();
    addCommand(m_helpMenu, IDM_HELP_HOWTO, QStringLiteral("&How to use help"));
    addCommand(m_helpMenu, IDM_ABOUT, QStringLiteral("&About Veilkit..."));

    const std::pair<QMenu*, std::string_view> headings[] = {{m_fileMenu, kFileHeading},
                                                            {m_optionsMenu, kOptionsHeading},
                                                            {m_helpMenu, kHelpHeading},
                                                            {m_encryptionMenu, kEncryptionHeading}};
    for (const auto& [menu, heading] : headings) {
        connect(menu, &QMenu::aboutToShow, this, [this, text = heading] { showHeading(text); });
        menu->installEventFilter(this);
    }
    for (QMenu* top : {m_fileMenu, m_optionsMenu, m_helpMenu}) {
        // Closing the menu brings the resting text back.
        connect(top, &QMenu::aboutToHide, this, [this] { m_ui->ShowRestingStatus(); });
    }
}

void SoundWindow::showHeading(std::string_view text) {
    m_ui->ShowStatus(text);
}

void SoundWindow::showMenuHelp(int command) {
    if (const auto number = MenuHelpString(command)) {
        m_ui->ShowStatus(SoundText(*number).substr(0, 99));
    }
}

void SoundWindow::contextHelp(int command) {
    if (const auto context = HelpContext(command)) {
        emit helpRequested(*context);
    } else {
        m_program->messages().ShowWarning(IDS_NO_HELP);
    }
}

bool SoundWindow::eventFilter(QObject* watched, QEvent* event) {
    // F1 on a highlighted item asks for its help instead of running it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QAction* active = menu->activeAction();
            if (active && !active->menu()) {
                const int command = active->data().toInt();
                for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parentWidget())) {
                    m->close();
                }
                contextHelp(command);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void SoundWindow::UpdateSoundMenus() {
    const SoundMenuState s = m_program->menuState();
    action(IDM_HIDE)->setEnabled(s.hide);
    action(IDM_REVEAL)->setEnabled(s.reveal);
    action(IDM_PLAY_ORIGINAL)->setEnabled(s.playOriginal);
    action(IDM_SAVE)->setEnabled(s.save);
    action(IDM_PLAY)->setEnabled(s.play);
    action(IDM_POLICY_NEVER)->setChecked(s.checkedPolicy == POLICY_NEVER);
    action(IDM_POLICY_PROMPT)->setChecked(s.checkedPolicy == POLICY_PROMPT);
    action(IDM_POLICY_ALWAYS)->setChecked(s.checkedPolicy == POLICY_ALWAYS);
}

void SoundWindow::afterCommand() {
    setWindowTitle(Q(m_program->windowTitle()));
    UpdateSoundMenus();
    m_canvas->syncScrollBar();
    m_canvas->update();
}

void SoundWindow::runCommand(int command) {
    switch (command) {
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
    case IDM_CRYPT_OPTIONS: ShowCryptOptions(*m_ui, m_program->messages().strings(), m_program->settings()); break;
    case IDM_HELP_CONTENTS: emit helpRequested(0); break;
    case IDM_HELP_SEARCH: emit helpRequested(-1); break;
    case IDM_HELP_HOWTO: emit helpRequested(-2); break;
    case IDM_ABOUT: RunAboutDialog(this); break;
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
    case WaveOutResult::PrepareFailed: m_program->messages().ShowWarning(IDS_CANNOT_PREPARE); break;
    case WaveOutResult::WriteFailed: m_program->messages().ShowWarning(IDS_CANNOT_WRITE_DEVICE); break;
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
    default: QMainWindow::keyPressEvent(event); return;
    }
    event->accept();
}

void SoundWindow::closeEvent(QCloseEvent* event) {
    if (!m_program->QueryClose()) {
        event->ignore();
        return;
    }
    m_wave.reset();
    event->accept();
}

} // namespace vk::sound
