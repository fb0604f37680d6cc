// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Open PNG file and Save as PNG over the picture store. Both show their own
// messages and give false for failure or cancel.

namespace vk::image {

class ImageProgram;

class PngFiles {
public:
    explicit PngFiles(ImageProgram& program) : m_program(program) {}

    bool OpenPngFile();
    // The altered picture as PNG: in the original's colour type, depth,
    // interlacing and chunks when the original was a PNG.
    bool SaveAsPng();

private:
    bool PromptToSaveAsPng();

    ImageProgram& m_program;
};

} // namespace vk::image
