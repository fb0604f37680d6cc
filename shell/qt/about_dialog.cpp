// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/about_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "shell/qt/dialog_template.h"
#include "shell/qt/program_icon.h"

namespace vk {

// Builds the about box and the free-memory figure it shows. The figure is read from /proc/meminfo
// as kilobytes, carried as bytes and divided back to kilobytes for display, once, when the dialog
// is constructed. MemAvailable wins over MemFree wherever the two lines stand, and without either
// the result is empty. The dialog overrides its close handling, so that the OK button's accept()
// is what ends it.
std::optional<std::uint64_t> FreeMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> free;
    // /proc files report a size of 0, so read until the read itself ends.
    const QByteArray contents = meminfo.readAll();
    for (const QByteArray& line : contents.split('\n')) {
        // simplified() collapses the padding, so "MemFree:    2048 kB" splits into "MemFree:",
        // "2048" and "kB", giving 2097152 bytes.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) {
            continue;
        }
        bool ok = false;
        const std::uint64_t kb = fields[1].toULongLong(&ok);
        if (!ok) {
            continue;
        }
        if (fields[0] == "MemAvailable:") {
            available = kb * 1024;
        } else if (fields[0] == "MemFree:") {
            free = kb * 1024;
        }
    }
    return available ? available : free;
}

QString FreeMemoryText(std::uint64_t bytes) {
    return QStringLiteral("%1 KB").arg(bytes / 1024);
}

AboutDialog::AboutDialog(const AboutLayout& layout, QWidget* parent) : QDialog(parent) {
    DialogTemplate t(*this, layout.caption, 212, 64);
    t.label(-1, QStringLiteral("Veilkit v3.00"), 32, 8, 114, 8);
    const QIcon icon = QApplication::windowIcon();
    // Falls back to an icon chosen by application name when no window icon is set.
    t.icon(-1, icon.isNull() ? ProgramIcon(QApplication::applicationName()) : icon, 8, 8, 16, 16);
    t.label(-1, layout.purpose, 32, 18, 122, 8);
    t.blackFrame(-1, 32, 32, 172, 1);
    // Every system we run on pages its memory and runs protected, the analogue of
    // the enhanced mode; there is no "standard" mode to report.
    t.label(101, QStringLiteral("386 Enhanced Mode"), 32, 40, 96, 8);
    QPushButton* ok = layout.compactOk ? t.pushButton(1, QStringLiteral("OK"), 164, 8, 40, 12, true)
                                       : t.pushButton(1, QStringLiteral("OK"), 162, 8, 42, 14, true);
    t.label(-1, QStringLiteral("Free memory:"), 32, 50, 48, 8);
    const std::optional<std::uint64_t> free = FreeMemoryBytes();
    // The label is still created when the amount is unknown, just with no text.
    t.label(102, free ? FreeMemoryText(*free) : QString(), 82, 50, 64, 8);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    t.finish();
    if (parent != nullptr) {
        // The layout offset is in dialog units, so it is converted to pixels before being added to
        // the parent's top left on the screen. Without a parent the position is left alone.
        move(parent->mapToGlobal(QPoint(0, 0)) + t.toPixels(layout.x, layout.y, 0, 0).topLeft());
    }
}

// Ignoring the event keeps the window open. OK is not affected, since accept() hides the dialog
// without sending a close event.
void AboutDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace vk
