#include "sound/app/sound_user_interface.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "sound/app/sound_canvas.h"
#include "sound/app/sound_dialogs.h"

namespace vk::sound {
namespace {

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// "Wave files(*.WAV)" with "*.WAV" as a Qt filter; the patterns match in either case.
QString QtFilter(const FileFilter& f) {
    QStringList globs;
    for (const QString& g : Q(f.pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        globs << g << g.toLower() << g.toUpper();
    }
    globs.removeDuplicates();
    return QStringLiteral("%1 (%2)").arg(Q(f.description), globs.join(QLatin1Char(' ')));
}

} // namespace

int SoundUserInterface::MessageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon) {
    shownMessages.emplace_back(text);
    if (!nextAnswers.empty()) {
        const int answer = nextAnswers.front();
        nextAnswers.pop_front();
        return answer;
    }
    QMessageBox box(m_owner);
    box.setWindowTitle(Q(title));
    box.setText(Q(text));
    switch (icon) {
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::None: break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    default: return buttons == Buttons::Ok ? IDOK : IDCANCEL;
    }
}

void SoundUserInterface::ShowOutOfMemory(std::string_view title) {
    shownMessages.emplace_back("Windows has run out of memory");
    if (!nextAnswers.empty()) {
        nextAnswers.pop_front();
        return;
    }
    QMessageBox::critical(nullptr, Q(title), QStringLiteral("Windows has run out of memory"));
}

std::optional<ChosenFile> SoundUserInterface::ChooseFile(const FileFilters& filters, int filterIndex, bool save) {
    if (!nextFiles.empty()) {
        auto file = std::move(nextFiles.front());
        nextFiles.pop_front();
        return file;
    }
    QStringList list;
    for (const FileFilter& f : filters) {
        list << QtFilter(f);
    }
    QFileDialog dialog(m_owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(list);
    if (filterIndex >= 1 && filterIndex <= list.size()) {
        dialog.selectNameFilter(list.at(filterIndex - 1));
    }
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().constFirst();
    return ChosenFile{std::filesystem::path(path.toStdString()), QFileInfo(path).fileName().toStdString()};
}

void SoundUserInterface::ShowStatus(std::string_view text) {
    if (m_canvas) {
        m_canvas->showStatus(Q(text));
    }
}

void SoundUserInterface::ShowRestingStatus() {
    if (m_restingText) {
        ShowStatus(*m_restingText);
    }
}

std::optional<SecureString> SoundUserInterface::AskPassphrase(bool confirm) {
    if (!nextPassphrases.empty()) {
        auto p = std::move(nextPassphrases.front());
        nextPassphrases.pop_front();
        return p;
    }
    return RunPassphraseDialog(confirm, m_owner);
}

bool SoundUserInterface::RunCryptOptions(CipherSettings&) {
    // The Cryptographic Options dialog comes with the shared dialogs; until then the
    // settings stay as they are, as after Cancel.
    return false;
}

void SoundUserInterface::RunRevealDialog(RevealSession& session) {
    vk::sound::RunRevealDialog(session, m_owner);
}

void SoundUserInterface::ViewText(std::string_view text) {
    RunViewDialog(Q(text), m_owner);
}

void SoundUserInterface::SetWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace vk::sound
