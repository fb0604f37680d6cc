// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Select Disk Drive": drive A or B, each shown with the device or image file it maps to and a
// button to map it to another image file, and "New image..." to make a blank one for it. When
// the checked drive's medium holds a partition table, "Partition" picks which FAT partition
// the drive stands for.

#include "platform/sectors/drive_map.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace vk::disk {

class DriveDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for an image file; nothing when the user cancelled.
    using ImageChooser = std::function<std::optional<std::filesystem::path>()>;

    DriveDialog(char letter, const DriveMap& map, ImageChooser chooser, QWidget* parent = nullptr,
                ImageChooser newImage = {});

    // After OK: 'A' when "Drive &A" was checked, else 'B'.
    char letter() const noexcept { return m_letter; }
    // The mappings with any image chosen in the dialog (kept even after Cancel: choosing an
    // image is a change of its own).
    const DriveMap& map() const noexcept { return m_map; }
    bool mapChanged() const noexcept { return m_mapChanged; }

private:
    void chooseImage(int drive);
    // "New image...": a blank floppy image made by `m_newImage`, for the drive checked.
    void makeImage();
    void mapDrive(int drive, const std::filesystem::path& image);
    int checkedDrive() const;
    // Lists the checked drive's FAT partitions, greyed when its medium has no table.
    void listPartitions();
    void choosePartition(int index);
    void accept() override;

    DriveMap m_map;
    ImageChooser m_chooser;
    ImageChooser m_newImage;
    char m_letter;
    bool m_mapChanged = false;
    QLabel* m_paths[kDriveCount] = {};
    QComboBox* m_partition = nullptr;
    bool m_listing = false;
};

} // namespace vk::disk
