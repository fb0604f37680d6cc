// vkdisk: hides a file in the free sectors of a floppy disk or floppy image.
//   vkdisk                      the program
//   vkdisk --screenshots DIR    saves pictures of the window, its menus and dialogs into DIR

#include "disk/app/disk_main_window.h"
#include "disk/app/screenshots.h"
#include "platform/profile_file.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vkdisk"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vkdisk")));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--screenshots")) {
        return vk::SaveDiskScreenshots(arguments.at(2)) ? 0 : 1;
    }
    vk::DiskMainWindow window(vk::SettingsFilePath());
    window.show();
    return QApplication::exec();
}
