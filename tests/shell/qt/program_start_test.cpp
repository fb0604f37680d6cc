// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// WINMAIN's out-of-memory handling: an allocation failure while the program starts
// shows the box and ends with 1; one inside an event shows the box and the program
// carries on. Each scenario runs its own application, one after the other.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <new>

#include "shell/qt/program_start.h"

namespace {

int g_failures = 0;

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++g_failures;
    }
}

// Closes the out-of-memory box once it is up, remembering what it said.
void CloseBoxWhenShown(QString& text) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, &text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
            timer->stop();
        }
    });
    timer->start(10);
}

int Run(const std::function<std::unique_ptr<QWidget>()>& create) {
    int argc = 1;
    char name[] = "program_start_test";
    char* argv[] = {name, nullptr};
    return vk::WINMAIN(argc, argv, {QStringLiteral("vktest"), QStringLiteral("Veilkit (BMP)"), QIcon(), QString()},
                       create);
}

} // namespace

int main() {
    QString shown;
    const int startFailure = Run([&]() -> std::unique_ptr<QWidget> {
        CloseBoxWhenShown(shown);
        throw std::bad_alloc();
    });
    Expect(startFailure == 1, "a failed start-up ends with 1");
    Expect(shown == QStringLiteral("Windows has run out of memory"), "the box is shown during start-up");

    shown.clear();
    bool carriedOn = false;
    bool displayNameUnset = false;
    const int exitCode = Run([&]() -> std::unique_ptr<QWidget> {
        CloseBoxWhenShown(shown);
        // Qt reports the application name when no display name was set; a set one
        // would be appended to the caption of every window and dialog.
        displayNameUnset = QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName();
        QTimer::singleShot(0, [] { throw std::bad_alloc(); });
        QTimer::singleShot(300, [&] {
            carriedOn = true;
            QApplication::quit();
        });
        return std::make_unique<QWidget>();
    });
    Expect(exitCode == 0, "the loop ends normally");
    Expect(carriedOn, "the program carries on after the box");
    Expect(displayNameUnset, "captions are shown as the program sets them");
    Expect(shown == QStringLiteral("Windows has run out of memory"), "the box is shown inside an event");
    std::printf("%s\n", g_failures == 0 ? "PASS" : "FAIL");
    return g_failures == 0 ? 0 : 1;
}
