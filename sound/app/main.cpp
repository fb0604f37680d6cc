// vksound: hides a file in the low bits of a WAV sound's samples.
//   vksound                      the program
//   vksound --screenshots DIR    saves pictures of the window, its menus and dialogs to DIR
#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

#include "sound/app/sound_window.h"

namespace vk::sound {
int SaveScreenshots(const QString& dir);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vksound"));
    QApplication::setDesktopFileName(QStringLiteral("org.veilkit.vksound"));
    const QStringList args = QApplication::arguments();
    int rc = 0;
    if (args.size() == 3 && args.at(1) == QLatin1String("--screenshots")) {
        rc = vk::sound::SaveScreenshots(args.at(2));
    } else {
        vk::sound::SoundWindow window;
        window.show();
        rc = QApplication::exec();
    }
    // Qt's audio back end can abort in a static destructor once sound was played;
    // everything of ours is saved and flushed by now.
    std::fflush(nullptr);
    _exit(rc);
}
