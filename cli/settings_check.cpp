// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/settings_check.h"

#include <array>
#include <ostream>
#include <string_view>

#include "platform/profile_file.h"
#include "shell/settings.h"

namespace vk::cli {

namespace {

struct KnownValues {
    std::string_view section;
    std::string_view key;
    std::array<std::string_view, 5> words; // the first is what any other value reads as
    bool (*overridden)(const Options&);    // a flag decides instead, or the command does not use it
};

// The words each key is read by, matched exactly, as the programs match them.
const KnownValues kKnown[] = {
    {"Encryption",
     "Algorithm",
     {"IDEA", "DES", "3DES", "TRELL", "ZOLT"},
     [](const Options& o) { return o.cipher.has_value() || o.encrypt == false; }},
    {"Encryption",
     "Mode",
     {"PCBC", "CBC", "ECB", "OFB", "CFB"},
     [](const Options& o) { return o.mode.has_value() || o.encrypt == false; }},
    {"Encryption",
     "TRELLkeysize",
     {"128", "256", "384", "512"},
     [](const Options& o) { return o.trellBits.has_value() || o.encrypt == false; }},
    {"Encryption", "Use", {"Prompt", "No", "Yes"}, [](const Options& o) { return o.encrypt.has_value(); }},
    {"Quantize",
     "Dither",
     {"Floyd", "None"},
     [](const Options& o) { return o.verb != Verb::Hide || o.dither.has_value(); }},
    {"Quantize",
     "RepType",
     {"AverageColours", "AveragePixels", "CentreBox"},
     [](const Options& o) { return o.verb != Verb::Hide || o.representative.has_value(); }},
    {"Quantize",
     "DimType",
     {"LargeLuminosity", "LargeRGB"},
     [](const Options& o) { return o.verb != Verb::Hide || o.split.has_value(); }},
    {"Quantize",
     "SolveEquation",
     {"Yes", "No"},
     [](const Options& o) { return o.verb != Verb::Hide || o.solve.has_value(); }},
};

} // namespace

void ReportSettingsProblems(const Options& options, Console& console) {
    const std::filesystem::path path = console.settingsFile ? *console.settingsFile : SettingsFilePath();
    std::error_code ignored;
    const bool exists = std::filesystem::exists(path, ignored);
    if (options.verbose) {
        console.err << "veilkit: settings: '" << path.string() << "'" << (exists ? "" : " (none: the defaults)")
                    << '\n';
    }
    if (!exists) {
        return;
    }
    const ProfileDocument document = ProfileFile(path).Read();
    constexpr std::string_view kMissing = "\n"; // no value can hold a line end
    for (const KnownValues& known : kKnown) {
        if (known.overridden(options)) {
            continue;
        }
        const std::string value = document.GetString(known.section, known.key, kMissing);
        if (value == kMissing) {
            continue;
        }
        bool isKnown = false;
        for (std::string_view word : known.words) {
            isKnown = isKnown || (!word.empty() && value == word);
        }
        if (!isKnown) {
            console.err << "veilkit: " << path.string() << ": [" << known.section << "] " << known.key << "=" << value
                        << " is not a value veilkit knows; " << known.words[0] << " is used instead\n";
        }
    }
}

} // namespace vk::cli
