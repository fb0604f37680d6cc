// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Test helpers around ImageMagick: make fixtures and decode pictures the way an
// outside tool sees them. Each test skips when the tool is absent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dib/picture.h"
#include "tests/test_files.h"

namespace vk::testing {

bool HaveConvert();
// Runs `convert ARGS` in the scratch folder; true on exit status 0.
bool RunConvert(const std::string& args);
std::filesystem::path ScratchDir();
using vk::test::ReadFileBytes;
void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// ImageMagick's reading of a picture file: top-down RGB triples.
std::optional<std::vector<std::uint8_t>> ConvertToRgb(const std::filesystem::path& picture);
// Our picture as top-down RGB triples, through its colour table if it has one.
std::vector<std::uint8_t> PictureToRgb(const dib::Picture& picture);

} // namespace vk::testing
