// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/app/screenshots.h"

#include "disk/app/disk_main_window.h"
#include "disk/app/drive_dialog.h"
#include "disk/app/garbage_dialog.h"
#include "platform/profile_file.h"
#include "platform/sectors/blank_floppy.h"
#include "shell/qt/modal_driver.h"
#include "shell/qt/qt_user_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>

#include <fstream>

namespace vk::disk {
namespace {

// A blank 1.44 MB image whose FAT claims a few runs of clusters, so that the map shows used
// sectors among the free ones. Only a picture needs it: the runs have no directory entries.
bool MakeSampleImage(const std::filesystem::path& path) {
    std::vector<std::uint8_t> image = BlankFloppyImage(0x5EED1234);
    auto setEntry = [&image](std::uint32_t n, std::uint16_t value) {
        // Both FAT copies are written alike, at sector 1 (byte 512) and sector 10 (byte 5120).
        for (std::size_t fat : {std::size_t{512}, std::size_t{512 * 10}}) {
            // FAT12 packs two 12-bit entries into three bytes, so entry n starts at byte n * 3 / 2
            // and shares a byte with its neighbour, whose four bits must be kept. Entry 2 takes
            // byte 3 and the low half of byte 4; entry 3 takes the high half of byte 4 and all of
            // byte 5.
            const std::size_t at = fat + n * 3 / 2;
            std::uint16_t word = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
            word = (n & 1U) != 0 ? static_cast<std::uint16_t>((word & 0x000F) | (value << 4))
                                 : static_cast<std::uint16_t>((word & 0xF000) | (value & 0x0FFF));
            image[at] = static_cast<std::uint8_t>(word);
            image[at + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    };
    // First cluster and length of each run. An entry names the next cluster of its run and the
    // last one holds 0xFFF, the end mark: {2, 180} covers clusters 2 to 181, with 0xFFF in entry
    // 181.
    const std::pair<std::uint32_t, std::uint32_t> runs[] = {{2, 180}, {400, 90}, {1200, 260}};
    for (const auto& [first, count] : runs) {
        for (std::uint32_t n = first; n < first + count; ++n) {
            setEntry(n, static_cast<std::uint16_t>(n + 1 == first + count ? 0xFFF : n + 1));
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}

// Saves pictures into one folder and remembers whether any failed. A failure doesn't stop the run,
// so the other pictures are still tried, and m_ok never goes back to true. The steps below hold a
// reference to the shooter, so it must outlive the drivers that run them.
class Shooter {
public:
    explicit Shooter(const QString& folder) : m_folder(folder) {}

    void save(QWidget* widget, const QString& name) {
        // Lets pending layout and paint work finish before the widget is grabbed.
        QApplication::processEvents();
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path)) {
            m_ok = false;
        }
    }
    bool ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_ok = true;
};

// Makes a step for one kind of dialog. For another kind the step returns false and so stays first
// in the queue until its own dialog comes up. The name is copied into the step, which runs after
// this function has returned.
template <class Dialog>
ModalDriver::Step Shoot(Shooter& shooter, const QString& name, bool accept) {
    return [&shooter, name, accept](QWidget* modal) {
        if (qobject_cast<Dialog*>(modal) == nullptr) {
            return false;
        }
        // Goes through the base class because DriveDialog and GarbageDialog declare accept()
        // private; their overrides still run.
        auto* dialog = static_cast<QDialog*>(modal);
        // Control 101 is a line edit in GarbageDialog but a radio button in DriveDialog, so the
        // search by type finds nothing to fill in the latter.
        if (auto* line = dialog->findChild<QLineEdit*>(QStringLiteral("101"))) {
            line->insert(QStringLiteral("q8#vZ!p0w-Lm2x"));
        }
        shooter.save(dialog, name);
        accept ? dialog->accept() : dialog->reject();
        return true;
    };
}

// Takes whatever modal widget comes up and is used up by it, so it must be queued just where the
// expected dialog is the next to open.
ModalDriver::Step ShootAny(Shooter& shooter, const QString& name) {
    return [&shooter, name](QWidget* modal) {
        shooter.save(modal, name);
        // Cancel where there is one; the about box closes only through OK.
        for (const char* id : {"2", "1"}) {
            if (auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(id))) {
                button->click();
                return true;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
        return true;
    };
}

ModalDriver::Step ShootBox(Shooter& shooter, const QString& name, QMessageBox::StandardButton answer) {
    return [&shooter, name, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            return false;
        }
        shooter.save(box, name);
        // button() gives null when the box has no such answer; the box is then rejected so that
        // the command can go on.
        if (QAbstractButton* button = box->button(answer)) {
            button->click();
        } else {
            box->reject();
        }
        return true;
    };
}

// Runs the event loop until the steps are used up or ten seconds have passed, so a dialog that
// doesn't open can't stall the run for good.
void WaitUntil(const ModalDriver& driver) {
    QElapsedTimer timer;
    timer.start();
    while (!driver.done() && timer.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

bool SaveDiskScreenshots(const QString& folder) {
    QDir().mkpath(folder);
    // Declared before the window, so the window is destroyed first and the folder with its
    // settings file is removed after it.
    QTemporaryDir work;
    if (!work.isValid()) {
        return false;
    }
    const std::filesystem::path base = work.path().toStdString();
    const std::filesystem::path image = base / "floppy.img";
    const std::filesystem::path secret = base / "letter.txt";
    const std::filesystem::path settings = base / "VEILKIT.INI";
    if (!MakeSampleImage(image)) {
        return false;
    }
    {
        // The enclosing block closes the file before the window gets to use it. 3000 times 37
        // characters is 111,000 bytes, or 217 sectors of 512.
        std::ofstream out(secret, std::ios::binary);
        for (int i = 0; i < 3000; ++i) {
            out << "Meet me at the old mill at midnight. ";
        }
    }
    // Has to be written before the window is built, since the window reads the settings file then.
    ProfileFile(settings).Update([&](ProfileDocument& document) {
        document.WriteString("Drives", "A", image.string());
        document.WriteString("Drives", "B", (base / "second.img").string());
    });

    Shooter shooter(folder);
    DiskMainWindow window(settings);
    window.show();
    window.activateWindow();
    shooter.save(&window, QStringLiteral("vkdisk-start"));
    window.dispatchCommand(CMD_POLICY_NEVER);

    {
        // The steps are queued before the command is sent, because a modal dialog can run its own
        // event loop inside dispatchCommand(), and the driver's timer ticks there too. Each block
        // has its own driver, so no unused step is left over for the next command.
        ModalDriver driver;
        driver.add(Shoot<DriveDialog>(shooter, QStringLiteral("vkdisk-dialog-drive"), true));
        window.dispatchCommand(CMD_ANALYSE);
        WaitUntil(driver);
    }
    shooter.save(&window, QStringLiteral("vkdisk-analysed"));

    {
        ModalDriver driver;
        QtUserInterface::setNextFile(QString::fromStdString(secret.string()));
        driver.add(Shoot<DriveDialog>(shooter, QStringLiteral("vkdisk-dialog-drive-hide"), true));
        driver.add(ShootBox(shooter, QStringLiteral("vkdisk-box-fill-question"), QMessageBox::Yes));
        driver.add(Shoot<GarbageDialog>(shooter, QStringLiteral("vkdisk-dialog-garbage"), true));
        window.dispatchCommand(CMD_HIDE);
        WaitUntil(driver);
    }
    shooter.save(&window, QStringLiteral("vkdisk-after-hide-and-fill"));

    {
        ModalDriver driver;
        driver.add(Shoot<DriveDialog>(shooter, QStringLiteral("vkdisk-dialog-drive-reveal"), true));
        driver.add(ShootAny(shooter, QStringLiteral("vkdisk-dialog-reveal")));
        window.dispatchCommand(CMD_REVEAL);
        WaitUntil(driver);
    }
    shooter.save(&window, QStringLiteral("vkdisk-after-reveal"));

    window.dispatchCommand(CMD_POLICY_ALWAYS);
    {
        ModalDriver driver;
        QtUserInterface::setNextFile(QString::fromStdString(secret.string()));
        driver.add(Shoot<DriveDialog>(shooter, QStringLiteral("vkdisk-dialog-drive-2"), true));
        driver.add(ShootAny(shooter, QStringLiteral("vkdisk-dialog-passphrase")));
        window.dispatchCommand(CMD_HIDE);
        WaitUntil(driver);
    }
    window.dispatchCommand(CMD_POLICY_PROMPT);
    for (const auto& [item, name] : {std::pair{CMD_CRYPT_OPTIONS, QStringLiteral("vkdisk-dialog-crypt-options")},
                                     std::pair{CMD_ABOUT, QStringLiteral("vkdisk-dialog-about")}}) {
        ModalDriver driver;
        driver.add(ShootAny(shooter, name));
        window.dispatchCommand(item);
        WaitUntil(driver);
    }

    // Each menu, opened under its title.
    int index = 0;
    for (QAction* action : window.menuBar()->actions()) {
        QMenu* menu = action->menu();
        if (menu == nullptr) {
            continue;
        }
        // Only titles that have a menu are counted, so the picture numbers run without gaps.
        const QString name = QStringLiteral("vkdisk-menu-%1").arg(++index);
        window.menuBar()->setActiveAction(action);
        QApplication::processEvents();
        shooter.save(menu, name);
        for (QAction* inner : menu->actions()) {
            if (inner->menu() != nullptr) {
                menu->setActiveAction(inner);
                inner->menu()->popup(menu->mapToGlobal(menu->actionGeometry(inner).topRight()));
                QApplication::processEvents();
                shooter.save(inner->menu(), name + QStringLiteral("-sub"));
                inner->menu()->hide();
            }
        }
        menu->hide();
    }
    window.close();
    return shooter.ok();
}

} // namespace vk::disk
