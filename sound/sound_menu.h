#pragma once
// The sound program's menu commands with their status-bar help and help contexts.

#include <optional>
#include <string_view>

namespace vk::sound {

enum SoundCommand : int {
    IDM_OPEN = 101,
    IDM_SAVE = 102,
    IDM_HIDE = 103,
    IDM_REVEAL = 104,
    IDM_EXIT = 105,
    IDM_PLAY = 106,
    IDM_HELP_CONTENTS = 107,
    IDM_HELP_SEARCH = 108,
    IDM_HELP_HOWTO = 109,
    IDM_ABOUT = 110,
    IDM_PLAY_ORIGINAL = 111,
    IDM_POLICY_PROMPT = 112,
    IDM_POLICY_ALWAYS = 113,
    IDM_POLICY_NEVER = 114,
    IDM_CRYPT_OPTIONS = 115,
};

// The string shown in the status bar while an item is highlighted.
inline std::optional<int> MenuHelpString(int command) {
    switch (command) {
    case IDM_OPEN: return 25;
    case IDM_SAVE: return 26;
    case IDM_HIDE: return 27;
    case IDM_REVEAL: return 28;
    case IDM_EXIT: return 29;
    case IDM_PLAY: return 31;
    case IDM_PLAY_ORIGINAL: return 30;
    case IDM_POLICY_NEVER: return 32;
    case IDM_POLICY_PROMPT: return 33;
    case IDM_POLICY_ALWAYS: return 34;
    case IDM_CRYPT_OPTIONS: return 39;
    case IDM_HELP_CONTENTS: return 35;
    case IDM_HELP_SEARCH: return 36;
    case IDM_HELP_HOWTO: return 37;
    case IDM_ABOUT: return 38;
    default: return std::nullopt;
    }
}

// The help context F1 opens on a highlighted item; none: "No help is available on that topic".
inline std::optional<int> HelpContext(int command) {
    switch (command) {
    case IDM_OPEN: return 41;
    case IDM_SAVE: return 45;
    case IDM_HIDE: return 39;
    case IDM_REVEAL: return 44;
    case IDM_PLAY: return 42;
    case IDM_PLAY_ORIGINAL: return 43;
    case IDM_POLICY_NEVER: return 26;
    case IDM_POLICY_PROMPT: return 28;
    case IDM_POLICY_ALWAYS: return 25;
    case IDM_CRYPT_OPTIONS: return 27;
    default: return std::nullopt;
    }
}

inline constexpr std::string_view kFileHeading = "File management commands";
inline constexpr std::string_view kOptionsHeading = "Play and Encryption commands";
inline constexpr std::string_view kHelpHeading = "Access on-line help";
inline constexpr std::string_view kEncryptionHeading = "Encryption commands";
inline constexpr std::string_view kSystemHeading = "Veilkit Window control commands";

} // namespace vk::sound
