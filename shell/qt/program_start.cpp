// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/program_start.h"
#include "shell/qt/program_icon.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "platform/core_dumps.h"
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

bool HasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], wanted) == 0) {
            return true;
        }
    }
    return false;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt ends the process with an abort when its platform plugin cannot reach the display;
// while the application is built, that becomes the program's own message and exit 1.
QByteArray g_startingProgram;
QtMessageHandler g_previousHandler = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open a window: no display could be reached (DISPLAY=%s)\n",
                     g_startingProgram.constData(), display != nullptr ? display : "");
        std::fflush(nullptr);
        _exit(1);
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    }
}

// True when Qt would look for X11 or Wayland and neither says where its display is.
bool NoDisplay(int argc, char** argv) {
    if (HasArgument(argc, argv, "-platform") || IsSet("QT_QPA_PLATFORM")) {
        return false;
    }
    return !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
}

QString UsageText(const ProgramIdentity& identity) {
    if (!identity.usage.isEmpty()) {
        return identity.usage;
    }
    return QStringLiteral("Usage: %1\n").arg(identity.applicationName);
}

} // namespace

QString DesktopFileName(const QString& applicationName) {
    return QStringLiteral("org.veilkit.") + applicationName;
}

int WINMAIN(int& argc, char** argv, const ProgramIdentity& identity,
            const std::function<std::unique_ptr<QWidget>(const std::optional<QString>& file)>& createMainWindow) {
    KeepSecretsOutOfCoreDumps(); // passphrases, keys and revealed files may follow
    const QByteArray name = identity.applicationName.toLocal8Bit();
    // Answered before Qt starts, so they need no display.
    if (HasArgument(argc, argv, "--help") || HasArgument(argc, argv, "-h")) {
        std::fputs(qPrintable(UsageText(identity)), stdout);
        return 0;
    }
    if (HasArgument(argc, argv, "--version")) {
        std::printf("%s (Veilkit) %s\n", name.constData(), VK_VERSION);
        return 0;
    }
    if (NoDisplay(argc, argv)) {
        std::fprintf(stderr, "%s: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                     name.constData());
        return 1;
    }

    PrepareOutOfMemoryBox();
    g_startingProgram = name;
    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    VeilkitApplication app(argc, argv, identity.title);
    qInstallMessageHandler(g_previousHandler);
    QApplication::setApplicationName(identity.applicationName);
    // No display name: the X11 platform would append it to every window's caption
    // ("Reveal File — Veilkit (BMP)"), and the captions are the programs' own.
    QApplication::setOrganizationName(QStringLiteral("veilkit"));
    // The window class (X11) is the application name, the app id (Wayland) the desktop
    // entry's name: both are what the entry's StartupWMClass and file name say.
    QApplication::setDesktopFileName(DesktopFileName(identity.applicationName));
    QApplication::setWindowIcon(identity.icon.isNull() ? ProgramIcon(identity.applicationName) : identity.icon);

    // Qt has taken its own options (-platform, -display, ...) out of the arguments.
    std::optional<QString> file;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        const bool option = argument.startsWith(QLatin1Char('-')) && argument != QStringLiteral("-");
        if (option || file) {
            std::fprintf(stderr, "%s: %s %s\nTry '%s --help'.\n", name.constData(),
                         option ? "unknown option" : "one file at a time, not also", qPrintable(argument),
                         name.constData());
            return 2;
        }
        file = argument;
    }

    std::unique_ptr<QWidget> window;
    try {
        window = createMainWindow(file);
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

int WINMAIN(int& argc, char** argv, const ProgramIdentity& identity,
            const std::function<std::unique_ptr<QWidget>()>& createMainWindow) {
    return WINMAIN(argc, argv, identity,
                   [&createMainWindow](const std::optional<QString>&) { return createMainWindow(); });
}

} // namespace vk
