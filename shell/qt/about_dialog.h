// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The about box: program, version, free memory. Only OK closes it.

#include <QDialog>

#include <cstdint>
#include <optional>

namespace vk {

struct AboutLayout {
    QString caption;        // "About Veilkit (BMP)"
    int x = 18, y = 18;     // dialog units from the owner's top left
    bool compactOk = false; // the disk program's 40 × 12 OK at 164, 8
    QString purpose;        // the second line: what the program is for

    static AboutLayout Image() {
        return {QStringLiteral("About Veilkit (BMP)"), 15, 25, false,
                QStringLiteral("Hides files in BMP and GIF pictures")};
    }
    static AboutLayout Sound() {
        return {QStringLiteral("About Veilkit (WAV)"), 18, 18, false, QStringLiteral("Hides files in WAV sounds")};
    }
    static AboutLayout Disk() {
        return {QStringLiteral("About Veilkit (FDD)"), 18, 18, true, QStringLiteral("Hides files on floppy disks")};
    }
};

// Available memory in bytes from /proc/meminfo (MemAvailable, else MemFree).
std::optional<std::uint64_t> FreeMemoryBytes();
// "123456 KB": the free bytes / 1024, truncated.
QString FreeMemoryText(std::uint64_t bytes);

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const AboutLayout& layout, QWidget* parent = nullptr);

    void reject() override {} // Escape and the close box do nothing

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace vk
