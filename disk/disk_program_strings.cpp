#include "disk/disk_program_strings.h"

#include "disk/disk_strings.h"

namespace vk {

const ProgramStrings& DiskProgramStrings() {
    static const ProgramStrings strings = [] {
        ProgramStrings s;
        s.title = std::string(kDiskTitle);
        s.outOfMemory = kDiskOutOfMemoryString;
        s.filterText = kDiskFilterString;
        s.filterMissing = kDiskFilterMissingString;
        s.noHelp = kDiskNoHelpString;
        s.desEcbWarning = 22;
        s.askEncryption = 23;
        s.createFailed = 38;
        s.writeFailed = 39;
        s.openFailed = 27;
        s.cancelled = 30;
        s.allFilesFilter = 1;
        s.groupedLength = false;
        s.closeRevealFirst = true;
        for (const auto& [number, text] : DiskStringTable()) {
            s.strings.emplace(number, std::string(text));
        }
        return s;
    }();
    return strings;
}

} // namespace vk
