// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Byte buffers for data that a read or a decoder overwrites at once. Growing one
// leaves the new bytes unset instead of zeroing them first: a 100 MB carrier is
// not written twice (once with zeros, once with the file) on its way in. Whoever
// grows one sets every byte it later reads, or shrinks it back to what it set.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vk {

// std::allocator, except that a value constructed without arguments is left
// default-initialised (unset, for bytes) rather than zeroed.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() noexcept = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* at) noexcept(noexcept(::new (static_cast<void*>(at)) U)) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this), at,
                                                            std::forward<Args>(args)...);
    }
};

using UnfilledBytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

} // namespace vk
