#include "shell/qt/lock_keys.h"

#include <QDir>
#include <QFile>

namespace vk {

bool ReadLockKeyLed(LockKey key) {
    const QString suffix = key == LockKey::CapsLock ? QStringLiteral("::capslock") : QStringLiteral("::numlock");
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*") + suffix}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name) + QStringLiteral("/brightness"));
        if (brightness.open(QIODevice::ReadOnly)) {
            const QByteArray value = brightness.read(16).trimmed();
            if (!value.isEmpty() && value != "0") {
                return true;
            }
        }
    }
    return false;
}

} // namespace vk
