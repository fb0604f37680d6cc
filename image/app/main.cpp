// vkimage: hides a file in a BMP or GIF picture and reveals it again.
//   vkimage                    the program
//   vkimage --screenshots DIR  writes PNGs of the window, its menus and dialogs

#include <QApplication>
#include <QString>

#include <cstring>

#include "image/app/image_main_window.h"
#include "image/app/screenshots.h"
#include "shell/settings.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vkimage"));
    QApplication::setOrganizationName(QStringLiteral("veilkit"));

    QString screenshotDir;
    const QStringList arguments = QApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--screenshots"));
    if (at >= 0 && at + 1 < arguments.size()) {
        screenshotDir = arguments.at(at + 1);
    }

    vk::image_app::ImageSettings settings;
    vk::LoadSettings(settings.cipher, &settings.quantize);

    auto window = std::make_unique<vk::image_app::ImageMainWindow>(settings);
    if (!screenshotDir.isEmpty()) {
        // Screenshots leave the user's settings alone.
        return vk::image_app::TakeScreenshots(*window, screenshotDir) ? 0 : 1;
    }
    window->onSaveSettings = [](const vk::image_app::ImageSettings& saved) {
        vk::SaveSettings(saved.cipher, &saved.quantize);
    };
    window->warnAboutDisplayColours();
    window->show();
    const int code = QApplication::exec();
    window.reset(); // destruction saves the settings
    return code;
}
