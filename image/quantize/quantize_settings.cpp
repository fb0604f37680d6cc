// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/quantize/quantize_settings.h"

#include "platform/profile_file.h"

#include <string>

namespace vk::quantize {

namespace {

// Translates the colour-reduction options to and from words in one section of the settings file.
// The load and save functions at the end leave file handling to their namesakes in vk and pass
// them a callback that reads or writes this section. A null options pointer yields an empty
// callback, so the section code here is not run.
constexpr const char* kQuantize = "Quantize";
constexpr std::size_t kValueBuffer = 256;

// CENTRE_OF_BOX shares the default branch with any value outside the enum, so a word the reader
// knows is written in either case.
const char* RepresentativeWord(QuantizeOptions::Representative r) {
    switch (r) {
    case QuantizeOptions::AVERAGE_OF_COLOURS:
        return "AverageColours";
    case QuantizeOptions::AVERAGE_OF_PIXELS:
        return "AveragePixels";
    default:
        return "CentreBox";
    }
}

} // namespace

void ReadQuantizeSection(const ProfileDocument& document, QuantizeOptions& quantize) {
    auto read = [&](const char* key, const char* fallback) {
        return document.GetString(kQuantize, key, fallback, kValueBuffer);
    };
    // The test is against the word that is not the default, and case counts: "none" is not "None",
    // so it leaves dithering on.
    quantize.dithering = read("Dither", "Floyd") != "None";
    const std::string rep = read("RepType", "AverageColours");
    quantize.representative = rep == "AveragePixels" ? QuantizeOptions::AVERAGE_OF_PIXELS
                              : rep == "CentreBox"   ? QuantizeOptions::CENTRE_OF_BOX
                                                     : QuantizeOptions::AVERAGE_OF_COLOURS;
    quantize.splitDimension = read("DimType", "LargeLuminosity") == "LargeRGB" ? QuantizeOptions::LARGEST_RGB
                                                                               : QuantizeOptions::LARGEST_LUMINOSITY;
    quantize.solveEquation = read("SolveEquation", "Yes") != "No";
    // Tested for "Yes", unlike SolveEquation, because this option is off by default.
    quantize.manualAssistance = read("Manual", "No") == "Yes";
}

// The words must stay identical to those ReadQuantizeSection compares with; a word changed only
// here would be read back as the default.
void WriteQuantizeSection(ProfileDocument& document, const QuantizeOptions& quantize) {
    document.WriteString(kQuantize, "Dither", quantize.dithering ? "Floyd" : "None");
    document.WriteString(kQuantize, "RepType", RepresentativeWord(quantize.representative));
    document.WriteString(kQuantize, "DimType",
                         quantize.splitDimension == QuantizeOptions::LARGEST_LUMINOSITY ? "LargeLuminosity"
                                                                                        : "LargeRGB");
    document.WriteString(kQuantize, "SolveEquation", quantize.solveEquation ? "Yes" : "No");
    document.WriteString(kQuantize, "Manual", quantize.manualAssistance ? "Yes" : "No");
}

namespace {

ReadSections Reader(QuantizeOptions* quantize) {
    if (quantize == nullptr) {
        return {};
    }
    // Captures the pointer, not the record, so the caller's options must outlive the callback,
    // which fills them in place.
    return [quantize](const ProfileDocument& document) { ReadQuantizeSection(document, *quantize); };
}

WriteSections Writer(const QuantizeOptions* quantize) {
    if (quantize == nullptr) {
        return {};
    }
    // The options are read when the callback runs, not when it is made.
    return [quantize](ProfileDocument& document) { WriteQuantizeSection(document, *quantize); };
}

} // namespace

void LoadSettings(const std::filesystem::path& file, CipherSettings& cipher, QuantizeOptions* quantize) {
    // The vk:: prefix selects the shell's function over the overloads in this namespace.
    vk::LoadSettings(file, cipher, Reader(quantize));
}

bool SaveSettings(const std::filesystem::path& file, const CipherSettings& cipher, const QuantizeOptions* quantize) {
    return vk::SaveSettings(file, cipher, Writer(quantize));
}

void LoadSettings(CipherSettings& cipher, QuantizeOptions* quantize) {
    vk::LoadSettings(cipher, Reader(quantize));
}

bool SaveSettings(const CipherSettings& cipher, const QuantizeOptions* quantize) {
    return vk::SaveSettings(cipher, Writer(quantize));
}

} // namespace vk::quantize
