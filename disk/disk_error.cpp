/*
 * Maps each disk error with a case in the switch to the fixed number of its message, and any other
 * value to 0.
 */
#include "disk/disk_error.h"

namespace vk {

int MessageNumber(DiskError error) {
    // The numbers do not follow the order of the enumeration, so each is spelled out and cannot be
    // computed from the enumerator's value.
    switch (error) {
    case DiskError::BootSectorUnreadable: return 31;
    case DiskError::UnsupportedSectorSize: return 32;
    case DiskError::UnsupportedFatSize: return 33;
    case DiskError::TooManySectors: return 34;
    case DiskError::OutOfMemory: return 21;
    case DiskError::FatUnreadable: return 35;
    case DiskError::NoFreeSector: return 29;
    case DiskError::WriteFailed: return 36;
    case DiskError::ReadFailed: return 41;
    case DiskError::FileTooBig: return 26;
    case DiskError::CannotOpenFile: return 27;
    case DiskError::FileReadFailed: return 28;
    case DiskError::NothingHidden: return 37;
    case DiskError::CannotCreateOutput: return 38;
    case DiskError::OutputWriteFailed: return 39;
    case DiskError::Cancelled: return 30;
    }
    return 0;
}

} // namespace vk
