#pragma once
// Saving a user's file without ever destroying the previous one: the bytes go to a
// temporary file beside the target, are flushed, and replace the target by rename
// only when all of them were written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace vk {

class AtomicFileWriter {
public:
    // Creates the temporary file beside `target`. ok() tells whether that worked.
    explicit AtomicFileWriter(std::filesystem::path target, unsigned permissions = 0644);
    ~AtomicFileWriter(); // discards the temporary file unless commit() succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool ok() const noexcept { return m_fd >= 0 && !m_failed; }
    bool write(std::span<const std::uint8_t> bytes);
    bool write(const void* data, std::size_t size);
    // Flushes to the medium and renames over the target. False leaves the target untouched.
    bool commit();
    // The errno of the first failure, 0 when none.
    int error() const noexcept { return m_errno; }

private:
    void fail(int err);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    bool m_failed = false;
    bool m_committed = false;
    int m_errno = 0;
};

// Writes the whole buffer through an AtomicFileWriter.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         unsigned permissions = 0644);

} // namespace vk
