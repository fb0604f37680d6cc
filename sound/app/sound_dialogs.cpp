/*
 * Builds and runs the sound program's modal dialogs for entering a passphrase, revealing a file,
 * viewing text and showing program information. Each function keeps its dialog on the stack and
 * returns only after exec() ends, so child widgets die with the dialog and the handlers may
 * capture locals by reference. The passphrase and view functions replace their fields' text with
 * spaces and clear it before the dialog is destroyed. The reveal function leaves the work, and the
 * choice of when to close, to the RevealSession. Object names such as "101" recur between dialogs,
 * so a lookup has to start from the right dialog.
 */
#include "sound/app/sound_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <sys/sysinfo.h>

#include "shell/reveal_session.h"
#include "sound/sound_strings.h"

namespace vk::sound {
namespace {

// Counts UTF-16 units as QLineEdit does, not bytes: 254 letters of two UTF-8 bytes each give a
// passphrase of 508 bytes.
constexpr int kMaxPassphrase = 254;
// Applies only when the passphrase is typed twice.
constexpr int kMinConfirmed = 6;

// A dialog that Escape does not close: the about box ends only with OK.
class AboutDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // QDialog would turn Escape into reject(). Accepting the event here also keeps it from
    // travelling on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    // The window's close button ends in reject() too, so doing nothing keeps the box open.
    // accept() and done() do not pass through here and still close it.
    void reject() override {}
};

} // namespace

// Returns nothing after Cancel. Without `confirm` OK is always enabled, so the result can be an
// empty passphrase, which differs from no result.
std::optional<SecureString> RunPassphraseDialog(bool confirm, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgPassphrase"));
    dialog.setWindowTitle(QStringLiteral("Enter Passphrase"));
    auto* form = new QFormLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    first->setObjectName(QStringLiteral("101"));
    first->setEchoMode(QLineEdit::Password);
    first->setMaxLength(kMaxPassphrase);
    form->addRow(QStringLiteral("&Passphrase:"), first);
    QLineEdit* second = nullptr;
    if (confirm) {
        second = new QLineEdit(&dialog);
        second->setObjectName(QStringLiteral("102"));
        second->setEchoMode(QLineEdit::Password);
        second->setMaxLength(kMaxPassphrase);
        form->addRow(QStringLiteral("&Confirm:"), second);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    auto update = [&] {
        // `second` is null without `confirm`; the short circuit keeps it from being read then.
        // With `confirm`, "abcde" typed twice leaves OK disabled at five characters, while
        // "abcdef" twice enables it.
        ok->setEnabled(!confirm || (first->text().size() >= kMinConfirmed && first->text() == second->text()));
    };
    QObject::connect(first, &QLineEdit::textChanged, &dialog, update);
    if (second) {
        QObject::connect(second, &QLineEdit::textChanged, &dialog, update);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // textChanged has not fired yet, so this sets the first state: with `confirm`, OK starts
    // disabled.
    update();
    std::optional<SecureString> result;
    if (dialog.exec() == QDialog::Accepted) {
        const QByteArray bytes = first->text().toUtf8();
        result = SecureString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Wipes the UTF-8 buffer in place, and only after `result` has been built from it. The
        // cast is needed because `bytes` is const.
        SecureWipe(const_cast<char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
    // The fields' text is gone before the dialog is.
    first->setText(QString(first->text().size(), QLatin1Char(' ')));
    // Reached after Cancel as well, since the fields then still hold what was typed.
    first->clear();
    if (second) {
        second->setText(QString(second->text().size(), QLatin1Char(' ')));
        second->clear();
    }
    return result;
}

// File and Screen both go through `choose`. Cancel and Escape just close the dialog, without
// calling session.Run.
void RunRevealDialog(RevealSession& session, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgRevealFile"));
    dialog.setWindowTitle(QStringLiteral("Reveal File"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QStringLiteral("File information"), &dialog);
    group->setObjectName(QStringLiteral("101"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* text = new QLabel(QString::fromStdString(session.LengthText()), group);
    text->setObjectName(QStringLiteral("104"));
    text->setAlignment(Qt::AlignCenter);
    groupLayout->addWidget(text);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    auto* file = new QPushButton(QStringLiteral("&File"), &dialog);
    file->setObjectName(QStringLiteral("102"));
    file->setDefault(true);
    auto* screen = new QPushButton(QStringLiteral("&Screen"), &dialog);
    screen->setObjectName(QStringLiteral("103"));
    // Read once, when the dialog is built; a later change in the session does not reach the
    // button.
    screen->setEnabled(session.ScreenEnabled());
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(file);
    row->addWidget(screen);
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    dialog.setFixedSize(dialog.sizeHint());

    auto choose = [&](RevealChoice choice) {
        // Asked before Run, so the answer reflects the session as it was when the button was
        // pressed.
        const bool closes = RevealChoiceClosesDialog(session, choice);
        if (closes && session.ClosesBeforeAction()) {
            // done() hides the dialog and ends its loop, but exec() returns only after this
            // handler does. The action therefore runs with the dialog out of sight and the object
            // still alive.
            dialog.done(0);
            session.Run(choice);
            return;
        }
        // Here the action runs while the dialog is still up. If the choice does not close it, the
        // user can choose again.
        session.Run(choice);
        if (closes) {
            dialog.done(0);
        }
    };
    QObject::connect(file, &QPushButton::clicked, &dialog, [&] { choose(RevealChoice::File); });
    QObject::connect(screen, &QPushButton::clicked, &dialog, [&] { choose(RevealChoice::Screen); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.done(0); });
    dialog.exec();
}

void RunViewDialog(const QString& text, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgViewFile"));
    dialog.setWindowTitle(QStringLiteral("View file contents"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QPlainTextEdit(&dialog);
    edit->setObjectName(QStringLiteral("101"));
    edit->setReadOnly(true);
    // Shown as plain text, so any markup in a revealed file appears literally.
    edit->setPlainText(text);
    layout->addWidget(edit);
    dialog.resize(580, 320);
    dialog.exec();
    // The revealed text leaves no copy in the control.
    edit->setPlainText(QString(text.size(), QLatin1Char(' ')));
    edit->clear();
}

void RunAboutDialog(QWidget* parent) {
    AboutDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgAbout"));
    // The caption's length is passed along with its data, so no terminating null is relied on.
    dialog.setWindowTitle(QString::fromUtf8(kAboutCaption.data(), static_cast<int>(kAboutCaption.size())));
    auto* grid = new QGridLayout(&dialog);
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MediaVolume).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Veilkit v3.00"), &dialog), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Hides files in the low bits of sound samples"), &dialog), 1, 1, 1, 2);
    auto* line = new QFrame(&dialog);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 2, 1, 1, 2);
    auto* mode = new QLabel(QStringLiteral("386 Enhanced Mode"), &dialog);
    mode->setObjectName(QStringLiteral("101"));
    grid->addWidget(mode, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Free memory:"), &dialog), 4, 1);
    // `struct` is required because a function has the same name.
    struct sysinfo info {};
    long freeKb = 0;
    if (::sysinfo(&info) == 0) {
        // freeram counts units of mem_unit bytes: 1024 units of 4096 bytes give 4096 KB. The
        // product is formed in unsigned long long before the division. If the call fails, the box
        // shows 0 KB.
        freeKb = static_cast<long>((static_cast<unsigned long long>(info.freeram) * info.mem_unit) / 1024);
    }
    auto* memory = new QLabel(QStringLiteral("%1 KB").arg(freeKb), &dialog);
    memory->setObjectName(QStringLiteral("102"));
    grid->addWidget(memory, 4, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    grid->addWidget(ok, 0, 3, Qt::AlignTop);
    // accept() is the user's only way out, given the overrides in AboutDialog.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Comes after the last widget is added, because the size hint depends on the finished layout.
    dialog.setFixedSize(dialog.sizeHint());
    dialog.exec();
}

} // namespace vk::sound
