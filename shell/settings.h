#pragma once
// Loading and saving the programs' settings in the shared profile file. Values are
// words matched exactly, case included; anything else reads as the key's default,
// so a misspelt value is written back as the default word.

// Implemented in shell/settings/ (target vk_settings).

#include "protect/cipher_settings.h"

#include <cstdint>
#include <filesystem>

namespace vk {

// The image program's colour-reduction options (section "Quantize").
struct QuantizeOptions {
    enum Representative : std::uint16_t { CENTRE_OF_BOX = 0, AVERAGE_OF_COLOURS = 1, AVERAGE_OF_PIXELS = 2 };
    enum SplitDimension : std::uint16_t { LARGEST_LUMINOSITY = 0, LARGEST_RGB = 1 };

    Representative representative = AVERAGE_OF_COLOURS;
    SplitDimension splitDimension = LARGEST_LUMINOSITY;
    bool dithering = true;        // Floyd-Steinberg
    bool solveEquation = true;    // "Try to solve y=mx+c"
    bool manualAssistance = false;

    bool operator==(const QuantizeOptions&) const = default;
};

// Reads section "Encryption", and "Quantize" when `quantize` is given (the image
// program). A missing file, section or key gives the defaults.
void LoadSettings(const std::filesystem::path& file, CipherSettings& cipher, QuantizeOptions* quantize = nullptr);

// Writes every key of the sections the program reads, keeping all other lines.
// False when the file could not be written (the programs do not report it).
bool SaveSettings(const std::filesystem::path& file, const CipherSettings& cipher,
                  const QuantizeOptions* quantize = nullptr);

// The same on the shared file, SettingsFilePath().
void LoadSettings(CipherSettings& cipher, QuantizeOptions* quantize = nullptr);
bool SaveSettings(const CipherSettings& cipher, const QuantizeOptions* quantize = nullptr);

} // namespace vk
