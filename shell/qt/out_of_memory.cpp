// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/out_of_memory.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <new>

namespace vk {

namespace {

// Holds 512 KiB back from the first prepare call on, frees it just before the message box is
// built, and tries to take it again once the box has closed, so that a later failure finds a
// reserve too.
constexpr std::size_t kReserveBytes = 512 * 1024;
std::unique_ptr<char[]> g_reserve;

} // namespace

void PrepareOutOfMemoryBox() {
    // A reserve still held is kept, so a repeated call costs nothing. A failed allocation leaves
    // the pointer null, and the next call tries again.
    if (!g_reserve) {
        try {
            g_reserve = std::make_unique<char[]>(kReserveBytes); // zeroed, so the pages are really there
        } catch (const std::bad_alloc&) {
        }
    }
}

void ShowOutOfMemoryBox(const QString& title) {
    static const char kText[] = "Windows has run out of memory";
    g_reserve.reset(); // room for the box itself
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s\n", kText);
    } else {
        try {
            QMessageBox box(QMessageBox::Critical, title, QString::fromLatin1(kText), QMessageBox::Ok);
            box.setWindowModality(Qt::ApplicationModal);
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            box.exec();
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "%s\n", kText);
        }
    }
    PrepareOutOfMemoryBox();
}

} // namespace vk
