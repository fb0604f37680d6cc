// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/sectors/mount_check.h"

#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vk {
namespace {

// Finds where a disk or image is mounted by comparing device numbers rather than paths. The path
// is first turned into a set of "major:minor" strings: a block device gives its own number and
// those of its partitions, an image file those of the loop devices it backs. The mount list is
// then read until a line carries one of these numbers. An unreadable or empty file in /sys yields
// an empty string, which callers skip, and an empty set ends the search as not mounted.
std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// "8:17" for the device and for each of its partitions, as /sys lists them.
void AddDeviceAndPartitions(const std::filesystem::path& sysDevice, std::set<std::string>& devices) {
    const std::string number = FirstLine(sysDevice / "dev");
    if (number.empty()) {
        return;
    }
    devices.insert(number);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sysDevice, ec)) {
        if (std::filesystem::exists(entry.path() / "partition", ec)) {
            const std::string partition = FirstLine(entry.path() / "dev");
            if (!partition.empty()) {
                devices.insert(partition);
            }
        }
    }
}

std::set<std::string> DevicesHolding(const std::filesystem::path& path) {
    std::set<std::string> devices;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return devices;
    }
    std::error_code ec;
    if (S_ISBLK(info.st_mode)) {
        const std::string number = std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
        // The entry in /sys/dev/block is a link; resolving it gives the device's real directory,
        // whose subdirectories include its partitions. A partition has none of its own, so asking
        // about 8:17 does not bring in the whole disk 8:16.
        const auto sys = std::filesystem::canonical("/sys/dev/block/" + number, ec);
        if (!ec) {
            AddDeviceAndPartitions(sys, devices);
        }
        // Added even when /sys could not be resolved, so a mount of the device itself is still
        // found.
        devices.insert(number);
    } else if (S_ISREG(info.st_mode)) {
        for (const auto& entry : std::filesystem::directory_iterator("/sys/block", ec)) {
            const std::string backing = FirstLine(entry.path() / "loop" / "backing_file");
            struct stat held {};
            // Device and inode identify the file, so an image reached through a link or another
            // spelling of its path still matches.
            if (!backing.empty() && ::stat(backing.c_str(), &held) == 0 && held.st_dev == info.st_dev &&
                held.st_ino == info.st_ino) {
                AddDeviceAndPartitions(entry.path(), devices);
            }
        }
    }
    return devices;
}

// The mountinfo fields escape blanks as \040 and so on.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three octal digits must follow the backslash: \040 is 32, a space. The kernel writes a
        // real backslash as \134, so it is decoded here too.
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::optional<std::string> MountPointOf(const std::filesystem::path& path) {
    const std::set<std::string> devices = DevicesHolding(path);
    if (devices.empty()) {
        return std::nullopt;
    }
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, number, root, point;
        // The third field is the device number and the fifth the mount point. Splitting at blanks
        // works because blanks inside a field are escaped, which is why the point is decoded only
        // afterwards.
        if (fields >> id >> parent >> number >> root >> point && devices.count(number) != 0) {
            return Unescaped(point);
        }
    }
    return std::nullopt;
}

} // namespace vk
