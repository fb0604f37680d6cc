#pragma once
// Where tests make their files: the build tree's test-tmp that ctest names in
// VK_TEST_TMP, else the system's temporary folder.

#include <cstdlib>
#include <filesystem>

namespace vk::test {

inline std::filesystem::path TestTempRoot() {
    const char* base = std::getenv("VK_TEST_TMP");
    return base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
}

} // namespace vk::test
