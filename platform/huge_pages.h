#pragma once
// Large buffers read and written at random positions (a sound's samples, a picture,
// the position map) are asked to live on huge pages where the system offers them
// on request: with 4 KiB pages nearly every random access also misses the address
// translation cache, and every page is a fault of its own when first touched.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace vk {

// Advises the whole 2 MiB pages inside [data, data + size); call it before the
// memory is first touched. Only advice: nothing changes where it is not followed.
inline void AdviseHugePages(void* data, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (data != nullptr && end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

} // namespace vk
