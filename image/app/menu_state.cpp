// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/menu_state.h"

#include "image/app/image_commands.h"

namespace vk::image {

CommandState MenuCommandState(int command, const PictureFlags& flags, Policy policy) {
    const auto checkable = [](bool enabled, bool checked) { return CommandState{enabled, true, checked}; };
    switch (command) {
    case CMD_SAVE_BMP:
    case CMD_SAVE_PNG:
        return {flags.hasHiddenFile && !flags.jpegCarrier}; // a JPEG's pixels do not keep the file
    case CMD_SAVE_JPEG:
        return {flags.hasHiddenFile && flags.jpegCarrier};
    case CMD_COPY:
        return {flags.hasHiddenFile};
    case CMD_SAVE_GIF:
        return {flags.hasHiddenFile && !flags.jpegCarrier && flags.alteredTableSize == 256};
    case CMD_HIDE:
    case CMD_REVEAL:
        return {flags.pictureLoaded};
    case CMD_VIEW_ALTERED:
        return checkable(flags.hasHiddenFile, !flags.showingOriginal);
    case CMD_VIEW_ORIGINAL:
        return checkable(flags.pictureLoaded, flags.showingOriginal);
    case CMD_DETECTABILITY:
        return {flags.pictureLoaded};
    case CMD_MATCHING:
        return checkable(true, flags.matching);
    case CMD_POLICY_NEVER:
        return checkable(true, policy == Policy::Never);
    case CMD_POLICY_PROMPT:
        return checkable(true, policy == Policy::Prompt);
    case CMD_POLICY_ALWAYS:
        return checkable(true, policy == Policy::Always);
    default:
        return {};
    }
}

} // namespace vk::image
