#include "shell/qt/program_start.h"
#include "shell/qt/program_icon.h"

#include <QApplication>
#include <QWidget>

#include <new>

#include "shell/qt/out_of_memory.h"

namespace vk {

namespace {

// Catches an allocation failure in any event handler so that one failed command
// shows the box instead of ending the program.
class VeilkitApplication : public QApplication {
public:
    VeilkitApplication(int& argc, char** argv, QString title) : QApplication(argc, argv), m_title(std::move(title)) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            ShowOutOfMemoryBox(m_title);
            return false;
        }
    }

private:
    QString m_title;
};

} // namespace

int WINMAIN(int& argc, char** argv, const ProgramIdentity& identity,
            const std::function<std::unique_ptr<QWidget>()>& createMainWindow) {
    PrepareOutOfMemoryBox();
    VeilkitApplication app(argc, argv, identity.title);
    QApplication::setApplicationName(identity.applicationName);
    // No display name: the X11 platform would append it to every window's caption
    // ("Reveal File — Veilkit (BMP)"), and the captions are the programs' own.
    QApplication::setOrganizationName(QStringLiteral("veilkit"));
    QApplication::setDesktopFileName(identity.applicationName);
    QApplication::setWindowIcon(identity.icon.isNull() ? ProgramIcon(identity.applicationName) : identity.icon);
    std::unique_ptr<QWidget> window;
    try {
        window = createMainWindow();
    } catch (const std::bad_alloc&) {
        ShowOutOfMemoryBox(identity.title);
        return 1;
    }
    if (!window) {
        return 1;
    }
    window->show();
    window->update();
    return QApplication::exec();
}

} // namespace vk
