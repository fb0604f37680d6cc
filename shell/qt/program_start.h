// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The start of each program: the command line, the Qt application, the out-of-memory
// safety net, the main window, the message loop.
//
//     int main(int argc, char** argv) {
//         return vk::WINMAIN(argc, argv, {"vkimage", "Veilkit (BMP)", QIcon(), usage},
//                            [](const std::optional<QString>& file) { return MakeWindow(file); });
//     }

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vk {

struct ProgramIdentity {
    QString applicationName; // "vkimage": settings, window class; "org.veilkit.vkimage" the desktop entry
    QString title;           // "Veilkit (BMP)": the out-of-memory box's caption
    QIcon icon;              // empty: the program's own icon, made once the application exists
    // What --help prints: "Usage: vkimage [PICTURE]" and the lines under it. Empty: a
    // usage line with no file argument.
    QString usage;
};

// The desktop entry's name without ".desktop", which the desktop matches the windows to.
QString DesktopFileName(const QString& applicationName);

// Answers --help and --version without opening a window, refuses to start without a
// display (a message and 1, not an abort), builds the application (second instances
// simply open their own window), runs the program's own start-up inside
// `createMainWindow` with the file named on the command line, shows the window and runs
// the loop until it closes. An unknown option or a second file ends with 2. Running out
// of memory anywhere shows the out-of-memory box: during start-up the program then ends
// with 1; inside an event the program carries on. Returns the exit code.
int WINMAIN(int& argc, char** argv, const ProgramIdentity& identity,
            const std::function<std::unique_ptr<QWidget>(const std::optional<QString>& file)>& createMainWindow);
int WINMAIN(int& argc, char** argv, const ProgramIdentity& identity,
            const std::function<std::unique_ptr<QWidget>()>& createMainWindow);

} // namespace vk
