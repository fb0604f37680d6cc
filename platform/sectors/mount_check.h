// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether a disk is mounted: a block device (or one of its partitions) named in
// /proc/self/mountinfo, or an image file that a loop device holds and that loop device (or one
// of its partitions) is mounted. A mounted file system keeps its own view of the free clusters,
// so nothing may change the disk under it.

#include <filesystem>
#include <optional>
#include <string>

namespace vk {

// The mount point of the first mount found on the disk at `path`; nothing when it is not
// mounted or cannot be examined.
std::optional<std::string> MountPointOf(const std::filesystem::path& path);

} // namespace vk
