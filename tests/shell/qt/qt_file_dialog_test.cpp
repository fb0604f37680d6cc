// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ChooseFile on Qt's own file dialog: patterns match whatever the case, the open
// dialog wants an existing file, the save dialog asks before overwriting.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include "shell/qt/file_dialog_memory.h"
#include "shell/qt/qt_user_interface.h"

using namespace vk;

namespace {

// Runs `step` on the file dialog once it is up; a time-out rejects every modal
// widget so that a failing test never hangs.
void WhenDialogOpens(std::function<void(QFileDialog&)> step) {
    auto* timer = new QTimer;
    // The timer fires after this function has returned, so the lambda keeps the clock alive
    // through a shared pointer and holds its own copy of the step.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, step] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            step(*dialog);
            return;
        }
        // After ten seconds without a file dialog, modal widgets are closed from the top down
        // until none is left. This lets a blocked ChooseFile return and the test fail in the
        // ordinary way.
        if (started->elapsed() > 10000) {
            timer->deleteLater();
            while (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
    });
    timer->start(10);
}

// Lists the files, without folders, that the dialog's model holds for the current folder after
// name filtering. The model reads the disk in the background, so a call made too early returns
// fewer names; callers wait for the expected count first.
QStringList ShownNames(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    QStringList names;
    if (model == nullptr) {
        return names;
    }
    const QModelIndex root = model->index(dialog.directory().absolutePath());
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (!model->isDir(index)) {
            names << model->fileName(index);
        }
    }
    // Sorting makes the result independent of the view's order. It is case-sensitive, so capitals
    // come before small letters: "UPPER.BMP" precedes "lower.bmp".
    names.sort();
    return names;
}

void TypeNameAndReturn(QFileDialog& dialog, const QString& name) {
    // This is the object name inside Qt's own file dialog. A platform's native dialog would have
    // no such child.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->setText(name);
    // This call may not return at once: if the dialog answers with a message box, the box runs its
    // own event loop inside it. Callers therefore queue whatever handles the box before calling.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The hooks are static and outlive each QtUserInterface, so they are cleared before every test
    // to keep one test's answers from reaching the next.
    void init() { QtUserInterface::clearTestHooks(); }

    void openListsMatchingFilesWhateverTheirCaseAndWantsAnExistingOne() {
        QTemporaryDir dir;
        for (const char* name : {"lower.bmp", "UPPER.BMP", "Mixed.Bmp", "other.gif"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDir::setCurrent(dir.path());
        QtUserInterface ui;
        QStringList shown;
        bool refusedMissing = false;
        WhenDialogOpens([&](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            // Waits for exactly three names: the bitmaps in three spellings match, and the .gif
            // must be filtered out.
            QTRY_COMPARE_WITH_TIMEOUT(ShownNames(dialog).size(), 3, 5000);
            shown = ShownNames(dialog);
            // A missing name is refused with a box; close it and choose a real file.
            QTimer::singleShot(100, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // Both conditions matter: a box has appeared, and the file dialog is still open
                // behind it instead of having accepted the missing name.
                refusedMissing = box != nullptr && dialog.isVisible();
                if (box != nullptr) {
                    box->accept();
                }
                // The second name is typed from a later timer event, giving the box time to close
                // and hand control back to the file dialog.
                QTimer::singleShot(20, [&dialog] { TypeNameAndReturn(dialog, QStringLiteral("UPPER.BMP")); });
            });
            TypeNameAndReturn(dialog, QStringLiteral("missing.bmp"));
        });
        // The filter index counts from 1, so 1 selects the bitmap pattern and 2 would select all
        // files. The last argument is false for opening and true for saving.
        const std::optional<ChosenFile> chosen =
            ui.ChooseFile({{"Bitmap files(*.BMP)", "*.BMP"}, {"All files(*.*)", "*.*"}}, 1, false);
        QCOMPARE(shown, (QStringList{"Mixed.Bmp", "UPPER.BMP", "lower.bmp"}));
        QVERIFY(refusedMissing);
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(chosen->path.string()), dir.filePath(QStringLiteral("UPPER.BMP")));
        QCOMPARE(chosen->title, std::string("UPPER.BMP"));
    }

    void allFilesListsNamesWithoutADotToo() {
        QTemporaryDir dir;
        // "README" is the point of this test: taken literally, the pattern *.* needs a dot and
        // would leave it out.
        for (const char* name : {"README", "notes.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QtUserInterface ui;
        QStringList shown;
        WhenDialogOpens([&](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            (void)QTest::qWaitFor([&] { return ShownNames(dialog).size() >= 2; }, 2000);
            shown = ShownNames(dialog);
            dialog.reject();
        });
        // The callback rejects the dialog, so no file comes back; the listing captured before that
        // is what is being tested.
        QVERIFY(!ui.ChooseFile({{"Bitmap files(*.BMP)", "*.BMP"}, {"All files(*.*)", "*.*"}}, 2, false).has_value());
        QCOMPARE(shown, (QStringList{"README", "notes.txt"}));
    }

    void saveAsksBeforeOverwritingAndCancelGivesNothing() {
        QTemporaryDir dir;
        QFile existing(dir.filePath(QStringLiteral("kept.txt")));
        // Opening for writing creates the file on disk, which is what makes the name count as an
        // existing one for the save dialog.
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QtUserInterface ui;
        bool asked = false;
        WhenDialogOpens([&](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            // The overwrite question: answer No, and the dialog stays.
            QTimer::singleShot(100, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                asked = box != nullptr;
                if (box != nullptr) {
                    box->button(QMessageBox::No)->click();
                }
                // After No the save dialog is open again and has to be dismissed, or ChooseFile
                // would not return.
                QTimer::singleShot(50, [&dialog] { dialog.reject(); });
            });
            TypeNameAndReturn(dialog, QStringLiteral("kept.txt"));
        });
        QVERIFY(!ui.ChooseFile({{"All files(*.*)", "*.*"}}, 1, true).has_value());
        // Needed besides the empty result: rejecting the dialog gives no file either, even if the
        // question had never been asked.
        QVERIFY(asked);
    }

    void saveAddsTheChosenFormatsExtensionToANameWithout() {
        QTemporaryDir dir;
        QtUserInterface ui;
        const FileFilters filters{{"Bitmap files(*.BMP)", "*.BMP"}, {"All files(*.*)", "*.*"}};
        // Runs one complete save dialog and returns the bare file name it produced, or an empty
        // string when nothing was chosen.
        const auto save = [&](const QString& typed, int filterIndex) {
            WhenDialogOpens([&, typed](QFileDialog& dialog) {
                dialog.setDirectory(dir.path());
                TypeNameAndReturn(dialog, typed);
            });
            const std::optional<ChosenFile> chosen = ui.ChooseFile(filters, filterIndex, true);
            return chosen ? QFileInfo(QString::fromStdString(chosen->path.string())).fileName() : QString();
        };
        // The extension comes from the chosen filter's pattern, *.BMP, and is added in small
        // letters. In the next check "pic.hid" already has an extension and stays unchanged.
        QCOMPARE(save(QStringLiteral("pic-hid"), 1), QStringLiteral("pic-hid.bmp"));
        QCOMPARE(save(QStringLiteral("pic.hid"), 1), QStringLiteral("pic.hid"));
        // "All files" names no format: the name stays as typed.
        QCOMPARE(save(QStringLiteral("README"), 2), QStringLiteral("README"));
    }

    void dialogsStartInTheFolderTheProgramLastUsed() {
        QTemporaryDir started;
        QTemporaryDir pictures;
        QFile file(pictures.filePath(QStringLiteral("holiday.bmp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The current folder is deliberately a different one, so a dialog that simply started
        // there would not pass.
        QDir::setCurrent(started.path());
        // The remembered folder is stored under the application name; the lookups at the end use
        // this name and a second one that has nothing stored.
        QCoreApplication::setApplicationName(QStringLiteral("vkfolders"));
        QtUserInterface ui;
        WhenDialogOpens([&](QFileDialog& dialog) {
            dialog.setDirectory(pictures.path());
            TypeNameAndReturn(dialog, QStringLiteral("holiday.bmp"));
        });
        QVERIFY(ui.ChooseFile({{"All files(*.*)", "*.*"}}, 1, false).has_value());

        // Opens a save dialog, notes the folder it starts in and cancels. The folder was set by an
        // open dialog, so this also shows that both kinds share it.
        const auto startFolder = [&] {
            QString shown;
            WhenDialogOpens([&](QFileDialog& dialog) {
                shown = dialog.directory().absolutePath();
                dialog.reject();
            });
            (void)ui.ChooseFile({{"All files(*.*)", "*.*"}}, 1, true);
            return shown;
        };
        // The settings keep it, so a program started anew begins there too.
        QCOMPARE(startFolder(), QDir(pictures.path()).absolutePath());
        // Each program keeps a folder of its own.
        QCOMPARE(LastDialogFolder(QStringLiteral("vkfolders")), QDir(pictures.path()).absolutePath());
        QVERIFY(LastDialogFolder(QStringLiteral("vkother")).isEmpty());
    }

    void nextFileHookAnswersWithoutADialog() {
        QtUserInterface ui;
        // Answers are queued and used in order, one per ChooseFile call: first the path, then an
        // empty value that acts like a cancelled dialog.
        QtUserInterface::setNextFile(QStringLiteral("/tmp/some dir/chosen.wav"));
        QtUserInterface::setNextFile(std::nullopt);
        const std::optional<ChosenFile> first = ui.ChooseFile({{"All", "*.*"}}, 1, true);
        QVERIFY(first.has_value());
        // The title is the last part of the path, without the folder and its space.
        QCOMPARE(first->title, std::string("chosen.wav"));
        QVERIFY(!ui.ChooseFile({{"All", "*.*"}}, 1, true).has_value());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared.
QTEST_MAIN(FileDialogTest)
#include "qt_file_dialog_test.moc"
