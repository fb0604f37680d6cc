#pragma once
// The start of each program: the Qt application, the out-of-memory safety net, the
// main window, the message loop.
//
//     int main(int argc, char** argv) {
//         return vk::WINMAIN(argc, argv, {"vkimage", "Veilkit (BMP)", QIcon(":/vkimage.png")},
//                            [] { return std::make_unique<ImageWindow>(); });
//     }

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace vk {

struct ProgramIdentity {
    QString applicationName; // "vkimage": settings, desktop entry, window class
    QString title;           // "Veilkit (BMP)": the out-of-memory box's caption
    QIcon icon;              // empty: the program's own icon, made once the application exists
};

// Builds the application (second instances simply open their own window), runs the
// program's own start-up inside `createMainWindow`, shows the window and runs the loop
// until it closes. Running out of memory anywhere shows the out-of-memory box: during
// start-up the program then ends with 1; inside an event the program carries on.
// Returns the exit code.
int WINMAIN(int& argc, char** argv, const ProgramIdentity& identity,
            const std::function<std::unique_ptr<QWidget>()>& createMainWindow);

} // namespace vk
