// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/file_dialog_memory.h"

#include <QFileInfo>

#include "platform/profile_file.h"

namespace vk {

namespace {

constexpr const char* kSection = "Folders";
// A folder path is longer than the profile functions' usual 256-character buffer.
constexpr std::size_t kPathBuffer = 4096;

} // namespace

QString LastDialogFolder(const QString& program) {
    const std::string value =
        ProfileFile(SettingsFilePath()).GetPrivateProfileString(kSection, program.toStdString(), "", kPathBuffer);
    const QString folder = QString::fromStdString(value);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return folder;
}

void RememberDialogFolder(const QString& program, const QString& folder) {
    if (program.isEmpty() || folder.isEmpty() || LastDialogFolder(program) == folder) {
        return;
    }
    // A folder that cannot be remembered only means the next dialog starts elsewhere.
    (void)ProfileFile(SettingsFilePath())
        .WritePrivateProfileString(kSection, program.toStdString(), folder.toStdString());
}

QString FilterExtension(const FileFilter& filter) {
    const QString first = QString::fromStdString(filter.pattern).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QStringLiteral("*."))) {
        return {};
    }
    const QString extension = first.mid(2);
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) {
        return {};
    }
    return extension.toLower();
}

} // namespace vk
