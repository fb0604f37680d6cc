// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/lock_keys.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#if __has_include(<X11/XKBlib.h>) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#define VK_HAVE_XKB 1
#endif

namespace vk {

std::optional<bool> ReadXkbLockState(LockKey key) {
#ifdef VK_HAVE_XKB
    // Both steps can give null: qApp before the application object exists, the native interface
    // when Qt runs on another platform than X11.
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return std::nullopt;
    }
    // The indicators by their standard names: whichever modifier a layout binds to
    // Num Lock, its indicator follows the lock.
    const char* name = key == LockKey::CapsLock ? "Caps Lock" : "Num Lock";
    // True asks only for a name the server already has, so an unknown indicator gives None and the
    // query below is skipped.
    const Atom indicator = XInternAtom(display, name, True);
    Bool on = False;
    if (indicator != None && XkbGetNamedIndicator(display, indicator, nullptr, &on, nullptr, nullptr)) {
        return on != False;
    }
    // No such indicator: the locked modifiers tell Caps Lock at least.
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return std::nullopt;
    }
    // Caps Lock has the fixed LockMask, while the modifier for Num Lock varies with the layout and
    // is looked up by keysym. A mask of 0 means no modifier carries it, and the answer is then
    // off, not unknown.
    const unsigned int mask = key == LockKey::CapsLock ? LockMask : XkbKeysymToModifiers(display, XK_Num_Lock);
    return mask != 0 && (state.locked_mods & mask) != 0;
#else
    (void)key;
    return std::nullopt;
#endif
}

bool ReadLockKeyLed(LockKey key) {
    const QString suffix = key == LockKey::CapsLock ? QStringLiteral("::capslock") : QStringLiteral("::numlock");
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names =
        leds.entryList({QStringLiteral("*") + suffix}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name) + QStringLiteral("/brightness"));
        if (brightness.open(QIODevice::ReadOnly)) {
            // The value is text ending in a newline: "1\n" trims to "1" and counts as lit, "0\n"
            // to "0" and does not.
            const QByteArray value = brightness.read(16).trimmed();
            if (!value.isEmpty() && value != "0") {
                return true;
            }
        }
    }
    return false;
}

bool ReadLockKeyState(LockKey key) {
    // This tests whether X gave an answer, not what it was: a known "off" returns here without
    // reading the LEDs.
    if (const std::optional<bool> xkb = ReadXkbLockState(key)) {
        return *xkb;
    }
    return ReadLockKeyLed(key);
}

} // namespace vk
