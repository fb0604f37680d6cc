// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/app/drive_dialog.h"

#include "platform/sectors/fat_partitions.h"
#include "shell/qt/dialog_template.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace vk::disk {
namespace {

// Numbers by which Control<>() finds the controls later. Drive B's path label and image button use
// the next number up, kPathA + 1 = 104 and kImageA + 1 = 106, so nothing else here may take those
// two.
constexpr int kDriveA = 101;
constexpr int kDriveB = 102;
constexpr int kPathA = 103;
constexpr int kImageA = 105;
constexpr int kNewImage = 107;
constexpr int kPartitionLabel = 108;
constexpr int kPartition = 109;

QString PathText(const DriveMapping& mapping) {
    return QString::fromStdString(mapping.path.string());
}

// "Partition 2: FAT32, 1,024 MB"; floppy-sized ones in KB, as the disk sizes are shown.
QString PartitionText(const FatPartition& partition) {
    const QLocale locale(QLocale::English);
    // From 16 MB up the size is shown in whole megabytes, below that in whole kilobytes, both
    // rounded down: 1,474,560 bytes gives "1,440 KB" and 16,777,216 bytes gives "16 MB".
    const bool megabytes = partition.bytes >= 16 * 1024 * 1024;
    const auto amount = static_cast<qulonglong>(megabytes ? partition.bytes / (1024 * 1024) : partition.bytes / 1024);
    return QStringLiteral("Partition %1: FAT%2, %3 %4")
        .arg(partition.number)
        .arg(partition.fatBits)
        .arg(locale.toString(amount), megabytes ? QStringLiteral("MB") : QStringLiteral("KB"));
}

} // namespace

// The radio buttons and the partition list must exist before listPartitions() runs, as it reads
// the one and fills the other. Edits go to the copy in m_map, so the caller has to fetch them
// through map().
DriveDialog::DriveDialog(char letter, const DriveMap& map, ImageChooser chooser, QWidget* parent, ImageChooser newImage)
    : QDialog(parent), m_map(map), m_chooser(std::move(chooser)), m_newImage(std::move(newImage)), m_letter(letter) {
    DialogTemplate t(*this, QStringLiteral("Select Disk Drive"), 232, 82);
    t.beginRadioGroup();
    QRadioButton* a = t.radioButton(kDriveA, QStringLiteral("Drive &A"), 8, 8, 44, 12);
    QRadioButton* b = t.radioButton(kDriveB, QStringLiteral("Drive &B"), 8, 26, 44, 12);
    for (int drive = 0; drive < kDriveCount; ++drive) {
        const int y = 10 + 18 * drive;
        QLabel* path = t.label(kPathA + drive, PathText(m_map[static_cast<std::size_t>(drive)]), 54, y, 128, 8);
        // Plain text keeps a path with characters such as < from being taken for markup. The
        // tooltip gets the full path here, before the label is shortened below.
        path->setTextFormat(Qt::PlainText);
        path->setToolTip(path->text());
        m_paths[drive] = path;
        QPushButton* image =
            t.pushButton(kImageA + drive, drive == 0 ? QStringLiteral("I&mage...") : QStringLiteral("Ima&ge..."), 186,
                         y - 3, 40, 14);
        connect(image, &QPushButton::clicked, this, [this, drive] { chooseImage(drive); });
    }
    t.label(kPartitionLabel, QStringLiteral("&Partition:"), 8, 45, 44, 8);
    m_partition = t.comboBox(kPartition, 54, 43, 128, 12);
    Control<QLabel>(*this, kPartitionLabel)->setBuddy(m_partition);
    if (m_newImage) {
        QPushButton* make = t.pushButton(kNewImage, QStringLiteral("&New image..."), 8, 62, 56, 14);
        connect(make, &QPushButton::clicked, this, &DriveDialog::makeImage);
    }
    QPushButton* ok = t.pushButton(1, QStringLiteral("OK"), 120, 62, 50, 14, true);
    QPushButton* cancel = t.pushButton(2, QStringLiteral("Cancel"), 176, 62, 50, 14);
    connect(ok, &QPushButton::clicked, this, &DriveDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DriveDialog::reject);
    (letter == 'A' ? a : b)->setChecked(true);
    (letter == 'A' ? a : b)->setFocus();
    // The first listing runs before the signals are connected. Watching button A is enough, since
    // in an exclusive pair it toggles whichever way the choice goes.
    listPartitions();
    connect(a, &QRadioButton::toggled, this, &DriveDialog::listPartitions);
    connect(m_partition, &QComboBox::currentIndexChanged, this, &DriveDialog::choosePartition);
    for (QLabel* path : m_paths) {
        // Long paths keep their end, which names the file.
        const QFontMetrics metrics(path->font());
        path->setText(metrics.elidedText(path->text(), Qt::ElideLeft, path->width()));
    }
}

void DriveDialog::chooseImage(int drive) {
    // Calling an empty std::function would throw, so without a chooser the button does nothing.
    if (!m_chooser) {
        return;
    }
    std::optional<std::filesystem::path> chosen = m_chooser();
    if (chosen) {
        mapDrive(drive, *chosen);
    }
}

int DriveDialog::checkedDrive() const {
    return Control<QRadioButton>(*this, kDriveA)->isChecked() ? 0 : 1;
}

void DriveDialog::listPartitions() {
    const DriveMapping& mapping = m_map[static_cast<std::size_t>(checkedDrive())];
    const std::vector<FatPartition> partitions = FatPartitionsOf(mapping.path);
    // Clearing and filling the list moves its current index, which fires choosePartition();
    // m_listing keeps those moves from being stored as the user's choice.
    m_listing = true;
    m_partition->clear();
    m_partition->addItem(QStringLiteral("First FAT partition"), 0u);
    for (const FatPartition& partition : partitions) {
        m_partition->addItem(PartitionText(partition), partition.number);
    }
    // A stored partition number that the medium doesn't have shows as the first entry, while the
    // mapping keeps its number until the user picks another.
    const int chosen = m_partition->findData(mapping.partition);
    m_partition->setCurrentIndex(chosen < 0 ? 0 : chosen);
    m_listing = false;
    const bool choosable = !partitions.empty();
    m_partition->setEnabled(choosable);
    Control<QLabel>(*this, kPartitionLabel)->setEnabled(choosable);
}

void DriveDialog::choosePartition(int index) {
    if (m_listing || index < 0) {
        return;
    }
    DriveMapping& mapping = m_map[static_cast<std::size_t>(checkedDrive())];
    const unsigned partition = m_partition->itemData(index).toUInt();
    if (partition != mapping.partition) {
        mapping.partition = partition;
        m_mapChanged = true;
    }
}

void DriveDialog::makeImage() {
    // The drive is read before the image maker runs, so the new image goes to the drive that was
    // checked at the click. m_newImage needs no test, as its button exists only when it is set.
    const int drive = checkedDrive();
    if (std::optional<std::filesystem::path> made = m_newImage()) {
        mapDrive(drive, *made);
    }
}

void DriveDialog::mapDrive(int drive, const std::filesystem::path& image) {
    // Replacing the whole mapping drops the partition number chosen for the previous image.
    m_map[static_cast<std::size_t>(drive)] = DriveMapping{image, false};
    m_mapChanged = true;
    QLabel* path = m_paths[drive];
    const QString text = PathText(m_map[static_cast<std::size_t>(drive)]);
    path->setToolTip(text);
    path->setText(QFontMetrics(path->font()).elidedText(text, Qt::ElideLeft, path->width()));
    // Choosing an image for a drive also chooses the drive.
    Control<QRadioButton>(*this, drive == 0 ? kDriveA : kDriveB)->setChecked(true);
    // Needed although checking a button can list the partitions through its signal: when the drive
    // was already checked nothing toggles, and the previous image's partitions would stay listed.
    listPartitions();
}

void DriveDialog::accept() {
    m_letter = Control<QRadioButton>(*this, kDriveA)->isChecked() ? 'A' : 'B';
    QDialog::accept();
}

} // namespace vk::disk
