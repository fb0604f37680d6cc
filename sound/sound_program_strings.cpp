/*
 * Builds the sound program's string set on the first call, copying each numbered text through
 * SoundText and filling in the message numbers the shell asks for, then hands out the same
 * constant object on later calls.
 */
#include "sound/sound_program_strings.h"

#include "sound/sound_strings.h"

namespace vk::sound {

const ProgramStrings& SoundProgramStrings() {
    static const ProgramStrings strings = [] {
        ProgramStrings s;
        s.title = std::string(kTitle);
        s.outOfMemory = IDS_OUT_OF_MEMORY;
        s.filterText = IDS_FILTER;
        s.filterMissing = IDS_LOAD_FAILED;
        s.noHelp = IDS_NO_HELP;
        s.desEcbWarning = IDS_WEAK_DES;
        s.askEncryption = IDS_USE_ENCRYPTION;
        s.createFailed = IDS_CANNOT_CREATE;
        s.writeFailed = IDS_WRITE_FAILURE;
        s.openFailed = IDS_CANNOT_OPEN;
        s.cancelled = 0;
        s.allFilesFilter = 2;
        s.groupedLength = false;
        s.closeRevealFirst = false;
        // Numbering starts at 1, so s.strings gets no entry 0.
        for (int n = 1; n <= kStringCount; ++n) {
            s.strings.emplace(n, std::string(SoundText(n)));
        }
        return s;
    }();
    return strings;
}

} // namespace vk::sound
