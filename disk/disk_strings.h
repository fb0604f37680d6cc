#pragma once
// The disk program's string table, by number.

#include <map>
#include <string_view>

namespace vk {

inline constexpr std::string_view kDiskTitle = "Veilkit (FDD)";
inline constexpr int kDiskOutOfMemoryString = 21;
inline constexpr int kDiskFilterString = 24;
inline constexpr int kDiskFilterMissingString = 25;
inline constexpr int kDiskNoHelpString = 1;

// Number 3 is unused.
const std::map<int, std::string_view>& DiskStringTable();

} // namespace vk
