// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// CAPS and NUM follow the X keyboard's lock state, which virtual and remote displays
// have too (they have no keyboard LEDs). Runs under Xvfb; on any other platform the
// X cases skip.
#include <QApplication>
#include <QTest>

#include "shell/qt/lock_keys.h"
#include "shell/qt/status_bar.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

using namespace vk;

namespace {

Display* XDisplay() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

// Locks or unlocks the modifiers of `mask` as pressing the lock key would.
void SetLocked(Display* display, unsigned int mask, bool locked) {
    XkbLockModifiers(display, XkbUseCoreKbd, mask, locked ? mask : 0);
    XSync(display, False);
}

} // namespace

class LockKeysTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (XDisplay() == nullptr) {
            QSKIP("not on an X display (the xvfb run of this test covers it)");
        }
    }

    void capsAndNumFollowTheLockedModifiers() {
        Display* display = XDisplay();
        const unsigned int numMask = XkbKeysymToModifiers(display, XK_Num_Lock);
        QVERIFY(numMask != 0);
        SetLocked(display, LockMask | numMask, false);
        QCOMPARE(ReadXkbLockState(LockKey::CapsLock), std::optional<bool>(false));
        QCOMPARE(ReadXkbLockState(LockKey::NumLock), std::optional<bool>(false));

        SetLocked(display, LockMask, true);
        QTRY_COMPARE(ReadLockKeyState(LockKey::CapsLock), true);
        QCOMPARE(ReadLockKeyState(LockKey::NumLock), false);

        SetLocked(display, numMask, true);
        SetLocked(display, LockMask, false);
        QTRY_COMPARE(ReadLockKeyState(LockKey::NumLock), true);
        QCOMPARE(ReadLockKeyState(LockKey::CapsLock), false);
        SetLocked(display, numMask, false);
    }

    void statusBarReadsTheXKeyboardByDefault() {
        Display* display = XDisplay();
        StatusBar bar(StatusBarLayout::Image());
        bar.resize(bar.sizeHint());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        SetLocked(display, LockMask, true);
        bar.UpdateLockIndicators();
        QVERIFY(bar.capsShown());
        SetLocked(display, LockMask, false);
        bar.UpdateLockIndicators();
        QVERIFY(!bar.capsShown());
    }
};

QTEST_MAIN(LockKeysTest)
#include "lock_keys_test.moc"
