// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "image/app/image_commands.h"
#include "image/app/image_main_window.h"
#include "shell/qt/help_viewer.h"
#include "shell/qt/modal_driver.h"
#include "shell/qt/qt_user_interface.h"

namespace vk::image {
namespace {

// Takes the main window through a fixed tour and saves what it shows as PNG files.
// TakeScreenshots() installs generated pictures, opens menus and runs commands, with Wait()
// running the event loop between steps so that windows can lay out and paint. A modal dialog holds
// up the command that opened it, so its handler is registered with OnNextModal() beforehand; the
// handler takes the picture and, unless the dialog ends by itself, closes it. The stages build on
// each other, so their order matters: the altered picture made by hiding a file is what later
// stages show.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A picture worth looking at: soft colour bands with a few rings.
dib::Picture SamplePicture() {
    constexpr int kWidth = 360;
    constexpr int kHeight = 240;
    auto picture = dib::Picture::Create(kWidth, kHeight, 24, 0);
    for (int stored = 0; stored < kHeight; ++stored) {
        // Stored row 0 is the bottom one, so y counts from the top: stored row 0 is y 239.
        const int y = kHeight - 1 - stored;
        auto row = picture->row(stored);
        for (int x = 0; x < kWidth; ++x) {
            // The sine lies between -1 and 1, which keeps blue within 20 ... 220. Dividing the
            // distance by 9 gives a ring about every 57 pixels.
            const double ring = std::sin(std::hypot(x - 180.0, y - 120.0) / 9.0);
            row[3 * x] = static_cast<std::uint8_t>(120 + 100 * ring);      // blue
            row[3 * x + 1] = static_cast<std::uint8_t>(255 * y / kHeight); // green
            row[3 * x + 2] = static_cast<std::uint8_t>(255 * x / kWidth);  // red
        }
    }
    return std::move(*picture);
}

// An 8-bit picture with 256 colours: rings in a table of blues and oranges.
std::optional<dib::Picture> PalettePicture() {
    auto picture = dib::Picture::Create(200, 150, 8, 256);
    if (!picture) {
        return std::nullopt;
    }
    for (int i = 0; i < 256; ++i) {
        // The last component is i itself, so no two entries are alike and the table really holds
        // 256 colours, from {255, 60, 0} to {0, 187, 255}.
        picture->setColour(i, {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2 + 60),
                               static_cast<std::uint8_t>(i)});
    }
    for (int stored = 0; stored < 150; ++stored) {
        auto row = picture->row(stored);
        for (int x = 0; x < 200; ++x) {
            // Three times the distance from the centre, wrapped at 256, so the table starts again
            // about every 85 pixels: 100 pixels out, 300 % 256 gives index 44.
            row[x] = static_cast<std::uint8_t>(static_cast<int>(std::hypot(x - 100.0, stored - 75.0) * 3) % 256);
        }
    }
    return picture;
}

class Shooter {
public:
    Shooter(ImageMainWindow& window, const QString& directory) : m_window(window), m_dir(directory) {}

    bool ok() const { return m_ok; }

    // A failed save clears m_ok and nothing sets it again, so one lost file makes the whole run
    // report false while the remaining pictures are still taken.
    void save(const QImage& image, const QString& name) {
        const QString path = m_dir.filePath(QStringLiteral("vkimage-%1.png").arg(name));
        if (!image.save(path)) {
            m_ok = false;
        }
    }
    void window(const QString& name) { save(m_window.grab().toImage(), name); }

    // The window with one of its menus (and a sub-menu) open, composed as on screen.
    void menu(Popup which, const QString& name, QMenu* sub = nullptr) {
        QMenu* menu = m_window.popup(which);
        const QRect item = m_window.menuBar()->actionGeometry(menu->menuAction());
        // popup() returns at once, unlike exec(), so this method keeps control while the menu is
        // open; the wait after it lets the menu appear.
        menu->popup(m_window.menuBar()->mapToGlobal(item.bottomLeft()));
        Wait(80);
        if (sub != nullptr) {
            menu->setActiveAction(sub->menuAction());
            sub->popup(menu->mapToGlobal(menu->actionGeometry(sub->menuAction()).topRight()));
            Wait(80);
        }
        // grab() renders the window alone. Open menus are windows of their own, so each is grabbed
        // separately and painted at its place relative to the main window.
        QImage shot = m_window.grab().toImage();
        QPainter painter(&shot);
        for (QMenu* open : {menu, sub}) {
            if (open != nullptr && open->isVisible()) {
                painter.drawPixmap(m_window.mapFromGlobal(open->mapToGlobal(QPoint(0, 0))), open->grab());
            }
        }
        // Painting has to be finished before the image is saved.
        painter.end();
        save(shot, name);
        if (sub != nullptr) {
            sub->hide();
        }
        menu->hide();
        Wait(30);
    }

    // Runs a command and photographs the modal dialog it opens, then `close`s it.
    void dialog(int command, const QString& name, std::function<void(QWidget*)> close = CancelModal) {
        // Registered before the command runs, because runCommand() does not come back while the
        // dialog is open. The name and the close function are captured as copies, so the handler
        // does not depend on the caller's arguments.
        OnNextModal([this, name, close](QWidget* modal) {
            save(modal->grab().toImage(), name);
            close(modal);
        });
        m_window.runCommand(command);
        Wait(30);
    }

private:
    ImageMainWindow& m_window;
    QDir m_dir;
    bool m_ok = true;
};

} // namespace

bool TakeScreenshots(ImageMainWindow& window, const QString& directory) {
    QDir().mkpath(directory);
    // Holds the text file to be hidden; the directory and its contents are removed when the
    // function returns.
    QTemporaryDir work;
    Shooter shoot(window, directory);

    window.resize(520, 380);
    window.show();
    window.activateWindow();
    Wait(150);
    window.program().InstallPicture(SamplePicture(), "sample.bmp");
    Wait(50);
    shoot.window(QStringLiteral("main"));

    QMenu* encryption = nullptr;
    // Finds the sub-menu by its structure, not by its title: the last Options entry that has a
    // menu is taken. If there is none, its picture is left out.
    for (QAction* action : window.popup(Popup::Options)->actions()) {
        if (action->menu() != nullptr) {
            encryption = action->menu();
        }
    }
    shoot.menu(Popup::File, QStringLiteral("menu-file"));
    shoot.menu(Popup::Edit, QStringLiteral("menu-edit"));
    shoot.menu(Popup::Options, QStringLiteral("menu-options"));
    if (encryption != nullptr) {
        shoot.menu(Popup::Options, QStringLiteral("menu-encryption"), encryption);
    }
    shoot.menu(Popup::Help, QStringLiteral("menu-help"));

    shoot.dialog(CMD_ABOUT, QStringLiteral("about"));
    shoot.dialog(CMD_CRYPT_OPTIONS, QStringLiteral("crypt-options"));
    shoot.dialog(CMD_OPEN_BMP, QStringLiteral("open-file"));

    // Hide a short text without encryption, so the altered picture, the reveal and
    // view dialogs and the save question can be shown.
    const QString secret = work.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("A short note hidden in the picture.\nIt comes back word for word.\n");
        file.close();
    }
    window.runCommand(CMD_POLICY_PROMPT);
    QtUserInterface::setNextFile(secret);
    // "Are you using encryption on your data ?" then the passphrase dialog.
    OnNextModal([&](QWidget* question) {
        shoot.save(question->grab().toImage(), QStringLiteral("ask-encryption"));
        // The second handler must be in place before Yes is clicked below, since that click leads
        // on to the passphrase dialog.
        OnNextModal(
            [&](QWidget* passphrase) {
                shoot.save(passphrase->grab().toImage(), QStringLiteral("passphrase"));
                CancelModal(passphrase);
            },
            question);
        auto* box = qobject_cast<QMessageBox*>(question);
        // Without a Yes button the question is cancelled, so that runCommand() can still return.
        if (box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
            box->button(QMessageBox::Yes)->click();
        } else {
            CancelModal(question);
        }
    });
    window.runCommand(CMD_HIDE);
    Wait(50);

    // This run is the one meant to produce the altered picture. No handler is registered for it,
    // so the policy has to be changed first: a question would stay open with nothing to answer it.
    window.runCommand(CMD_POLICY_NEVER);
    QtUserInterface::setNextFile(secret);
    window.runCommand(CMD_HIDE);
    Wait(50);
    shoot.window(QStringLiteral("altered"));
    shoot.dialog(CMD_DETECTABILITY, QStringLiteral("detectability"));

    shoot.dialog(CMD_REVEAL, QStringLiteral("reveal"), [&](QWidget* reveal) {
        auto* screen = reveal->findChild<QPushButton*>(QStringLiteral("103"));
        // If the button is not found, the reveal dialog is cancelled at once; left open, it would
        // hold up the command and the rest of the tour.
        if (screen == nullptr) {
            CancelModal(reveal);
            return;
        }
        OnNextModal(
            [&, reveal](QWidget* view) {
                shoot.save(view->grab().toImage(), QStringLiteral("view-file"));
                CancelModal(view);
                // The reveal dialog is cancelled a little later, so that the click that opened the
                // view dialog can return first. With the dialog as context object, the timer is
                // dropped if the dialog is destroyed before it fires.
                QTimer::singleShot(50, reveal, [reveal] { CancelModal(reveal); });
            },
            reveal);
        screen->click();
    });

    window.runCommand(CMD_HELP_CONTENTS);
    Wait(100);
    // There may be no help window, in which case this picture is skipped.
    if (HelpWindow* help = window.helpViewer().window()) {
        shoot.save(help->grab().toImage(), QStringLiteral("help"));
    }

    // Closing with the unsaved altered picture asks whether to save it; Cancel keeps it.
    OnNextModal([&](QWidget* question) {
        shoot.save(question->grab().toImage(), QStringLiteral("save-question"));
        CancelModal(question);
    });
    window.close();
    Wait(50);

    // A picture with a colour table: the conversion choice, then colour reduction.
    window.program().store().has_hidden_file = false;
    if (auto palette = PalettePicture()) {
        window.program().InstallPicture(std::move(*palette), "palette.bmp");
        QtUserInterface::setNextFile(secret);
        OnNextModal([&](QWidget* choice) {
            shoot.save(choice->grab().toImage(), QStringLiteral("conversion-choice"));
            if (auto* reduce = choice->findChild<QRadioButton*>(QStringLiteral("radio103"))) {
                reduce->setChecked(true);
            }
            // This handler takes the picture and closes nothing: the quantize dialog ignores
            // attempts to close it while it works and ends by itself. It is registered before OK
            // is clicked, as that click starts the work.
            OnNextModal([&](QWidget* quantize) { shoot.save(quantize->grab().toImage(), QStringLiteral("quantize")); },
                        choice, 0);
            if (auto* ok = choice->findChild<QPushButton*>(QStringLiteral("button1"))) {
                ok->click();
            } else {
                CancelModal(choice);
            }
        });
        window.runCommand(CMD_HIDE);
        Wait(50);
        shoot.window(QStringLiteral("reduced"));
    }
    window.program().store().has_hidden_file = false; // let the window go without asking
    window.close();
    return shoot.ok();
}

} // namespace vk::image
