// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/app/drive_dialog.h"

#include "shell/qt/dialog_template.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vk::disk {
namespace {

constexpr int kDriveA = 101;
constexpr int kDriveB = 102;
constexpr int kPathA = 103;
constexpr int kImageA = 105;
constexpr int kNewImage = 107;

QString PathText(const DriveMapping& mapping) {
    return QString::fromStdString(mapping.path.string());
}

} // namespace

DriveDialog::DriveDialog(char letter, const DriveMap& map, ImageChooser chooser, QWidget* parent, ImageChooser newImage)
    : QDialog(parent), m_map(map), m_chooser(std::move(chooser)), m_newImage(std::move(newImage)), m_letter(letter) {
    DialogTemplate t(*this, QStringLiteral("Select Disk Drive"), 232, 64);
    t.beginRadioGroup();
    QRadioButton* a = t.radioButton(kDriveA, QStringLiteral("Drive &A"), 8, 8, 44, 12);
    QRadioButton* b = t.radioButton(kDriveB, QStringLiteral("Drive &B"), 8, 26, 44, 12);
    for (int drive = 0; drive < kDriveCount; ++drive) {
        const int y = 10 + 18 * drive;
        QLabel* path = t.label(kPathA + drive, PathText(m_map[static_cast<std::size_t>(drive)]), 54, y, 128, 8);
        path->setTextFormat(Qt::PlainText);
        path->setToolTip(path->text());
        m_paths[drive] = path;
        QPushButton* image =
            t.pushButton(kImageA + drive, drive == 0 ? QStringLiteral("I&mage...") : QStringLiteral("Ima&ge..."), 186,
                         y - 3, 40, 14);
        connect(image, &QPushButton::clicked, this, [this, drive] { chooseImage(drive); });
    }
    if (m_newImage) {
        QPushButton* make = t.pushButton(kNewImage, QStringLiteral("&New image..."), 8, 44, 56, 14);
        connect(make, &QPushButton::clicked, this, &DriveDialog::makeImage);
    }
    QPushButton* ok = t.pushButton(1, QStringLiteral("OK"), 120, 44, 50, 14, true);
    QPushButton* cancel = t.pushButton(2, QStringLiteral("Cancel"), 176, 44, 50, 14);
    connect(ok, &QPushButton::clicked, this, &DriveDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DriveDialog::reject);
    (letter == 'A' ? a : b)->setChecked(true);
    (letter == 'A' ? a : b)->setFocus();
    for (QLabel* path : m_paths) {
        // Long paths keep their end, which names the file.
        const QFontMetrics metrics(path->font());
        path->setText(metrics.elidedText(path->text(), Qt::ElideLeft, path->width()));
    }
}

void DriveDialog::chooseImage(int drive) {
    if (!m_chooser) {
        return;
    }
    std::optional<std::filesystem::path> chosen = m_chooser();
    if (chosen) {
        mapDrive(drive, *chosen);
    }
}

void DriveDialog::makeImage() {
    const int drive = Control<QRadioButton>(*this, kDriveA)->isChecked() ? 0 : 1;
    if (std::optional<std::filesystem::path> made = m_newImage()) {
        mapDrive(drive, *made);
    }
}

void DriveDialog::mapDrive(int drive, const std::filesystem::path& image) {
    m_map[static_cast<std::size_t>(drive)] = DriveMapping{image, false};
    m_mapChanged = true;
    QLabel* path = m_paths[drive];
    const QString text = PathText(m_map[static_cast<std::size_t>(drive)]);
    path->setToolTip(text);
    path->setText(QFontMetrics(path->font()).elidedText(text, Qt::ElideLeft, path->width()));
    // Choosing an image for a drive also chooses the drive.
    Control<QRadioButton>(*this, drive == 0 ? kDriveA : kDriveB)->setChecked(true);
}

void DriveDialog::accept() {
    m_letter = Control<QRadioButton>(*this, kDriveA)->isChecked() ? 'A' : 'B';
    QDialog::accept();
}

} // namespace vk::disk
