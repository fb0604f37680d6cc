#pragma once
// What can go wrong in the disk program's core, and the message each gives.

namespace vk {

enum class DiskError {
    BootSectorUnreadable,
    UnsupportedSectorSize,
    UnsupportedFatSize,
    TooManySectors,
    OutOfMemory,
    FatUnreadable,
    NoFreeSector,
    WriteFailed,
    ReadFailed,
    FileTooBig,
    CannotOpenFile,
    FileReadFailed,
    NothingHidden,
    CannotCreateOutput,
    OutputWriteFailed,
    Cancelled,
};

// The string-table number of the warning for `error`.
int MessageNumber(DiskError error);

} // namespace vk
