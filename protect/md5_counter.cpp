// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/md5_counter.h"

// The lane vectors never cross a call boundary (everything is inlined), so the
// vector-ABI note GCC gives for them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vk {

namespace {

// One MD5 compression over the block m0 m1 m2 m3 0x80 0 ... 0 128 0 (a 16-byte
// message and its padding), from the standard initial state. V is a 32-bit word
// or a vector of them; the constant message words fold away.
template <class V>
__attribute__((always_inline)) inline void Md5Compress16(const V& m0, const V& m1, const V& m2, const V& m3, V& a0,
                                                         V& b0, V& c0, V& d0) noexcept {
    V a = a0, b = b0, c = c0, d = d0;
    const V zero = a ^ a;
    // The message block: only words 0..4 and 14 are nonzero.
    const V M[16] = {m0,   m1,   m2,   m3,   zero + 0x80u, zero, zero,        zero,
                     zero, zero, zero, zero, zero,         zero, zero + 128u, zero};
#define VK_ROTL(x, s) (((x) << (s)) | ((x) >> (32 - (s))))
#define VK_MD5_STEP(f, w, x, y, z, k, i, s) w = x + VK_ROTL(w + (f) + M[i] + (k), s)
#define VK_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define VK_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define VK_H(x, y, z) ((x) ^ (y) ^ (z))
#define VK_I(x, y, z) ((y) ^ ((x) | ~(z)))
    VK_MD5_STEP(VK_F(b, c, d), a, b, c, d, 0xd76aa478u, 0, 7);
    VK_MD5_STEP(VK_F(a, b, c), d, a, b, c, 0xe8c7b756u, 1, 12);
    VK_MD5_STEP(VK_F(d, a, b), c, d, a, b, 0x242070dbu, 2, 17);
    VK_MD5_STEP(VK_F(c, d, a), b, c, d, a, 0xc1bdceeeu, 3, 22);
    VK_MD5_STEP(VK_F(b, c, d), a, b, c, d, 0xf57c0fafu, 4, 7);
    VK_MD5_STEP(VK_F(a, b, c), d, a, b, c, 0x4787c62au, 5, 12);
    VK_MD5_STEP(VK_F(d, a, b), c, d, a, b, 0xa8304613u, 6, 17);
    VK_MD5_STEP(VK_F(c, d, a), b, c, d, a, 0xfd469501u, 7, 22);
    VK_MD5_STEP(VK_F(b, c, d), a, b, c, d, 0x698098d8u, 8, 7);
    VK_MD5_STEP(VK_F(a, b, c), d, a, b, c, 0x8b44f7afu, 9, 12);
    VK_MD5_STEP(VK_F(d, a, b), c, d, a, b, 0xffff5bb1u, 10, 17);
    VK_MD5_STEP(VK_F(c, d, a), b, c, d, a, 0x895cd7beu, 11, 22);
    VK_MD5_STEP(VK_F(b, c, d), a, b, c, d, 0x6b901122u, 12, 7);
    VK_MD5_STEP(VK_F(a, b, c), d, a, b, c, 0xfd987193u, 13, 12);
    VK_MD5_STEP(VK_F(d, a, b), c, d, a, b, 0xa679438eu, 14, 17);
    VK_MD5_STEP(VK_F(c, d, a), b, c, d, a, 0x49b40821u, 15, 22);

    VK_MD5_STEP(VK_G(b, c, d), a, b, c, d, 0xf61e2562u, 1, 5);
    VK_MD5_STEP(VK_G(a, b, c), d, a, b, c, 0xc040b340u, 6, 9);
    VK_MD5_STEP(VK_G(d, a, b), c, d, a, b, 0x265e5a51u, 11, 14);
    VK_MD5_STEP(VK_G(c, d, a), b, c, d, a, 0xe9b6c7aau, 0, 20);
    VK_MD5_STEP(VK_G(b, c, d), a, b, c, d, 0xd62f105du, 5, 5);
    VK_MD5_STEP(VK_G(a, b, c), d, a, b, c, 0x02441453u, 10, 9);
    VK_MD5_STEP(VK_G(d, a, b), c, d, a, b, 0xd8a1e681u, 15, 14);
    VK_MD5_STEP(VK_G(c, d, a), b, c, d, a, 0xe7d3fbc8u, 4, 20);
    VK_MD5_STEP(VK_G(b, c, d), a, b, c, d, 0x21e1cde6u, 9, 5);
    VK_MD5_STEP(VK_G(a, b, c), d, a, b, c, 0xc33707d6u, 14, 9);
    VK_MD5_STEP(VK_G(d, a, b), c, d, a, b, 0xf4d50d87u, 3, 14);
    VK_MD5_STEP(VK_G(c, d, a), b, c, d, a, 0x455a14edu, 8, 20);
    VK_MD5_STEP(VK_G(b, c, d), a, b, c, d, 0xa9e3e905u, 13, 5);
    VK_MD5_STEP(VK_G(a, b, c), d, a, b, c, 0xfcefa3f8u, 2, 9);
    VK_MD5_STEP(VK_G(d, a, b), c, d, a, b, 0x676f02d9u, 7, 14);
    VK_MD5_STEP(VK_G(c, d, a), b, c, d, a, 0x8d2a4c8au, 12, 20);

    VK_MD5_STEP(VK_H(b, c, d), a, b, c, d, 0xfffa3942u, 5, 4);
    VK_MD5_STEP(VK_H(a, b, c), d, a, b, c, 0x8771f681u, 8, 11);
    VK_MD5_STEP(VK_H(d, a, b), c, d, a, b, 0x6d9d6122u, 11, 16);
    VK_MD5_STEP(VK_H(c, d, a), b, c, d, a, 0xfde5380cu, 14, 23);
    VK_MD5_STEP(VK_H(b, c, d), a, b, c, d, 0xa4beea44u, 1, 4);
    VK_MD5_STEP(VK_H(a, b, c), d, a, b, c, 0x4bdecfa9u, 4, 11);
    VK_MD5_STEP(VK_H(d, a, b), c, d, a, b, 0xf6bb4b60u, 7, 16);
    VK_MD5_STEP(VK_H(c, d, a), b, c, d, a, 0xbebfbc70u, 10, 23);
    VK_MD5_STEP(VK_H(b, c, d), a, b, c, d, 0x289b7ec6u, 13, 4);
    VK_MD5_STEP(VK_H(a, b, c), d, a, b, c, 0xeaa127fau, 0, 11);
    VK_MD5_STEP(VK_H(d, a, b), c, d, a, b, 0xd4ef3085u, 3, 16);
    VK_MD5_STEP(VK_H(c, d, a), b, c, d, a, 0x04881d05u, 6, 23);
    VK_MD5_STEP(VK_H(b, c, d), a, b, c, d, 0xd9d4d039u, 9, 4);
    VK_MD5_STEP(VK_H(a, b, c), d, a, b, c, 0xe6db99e5u, 12, 11);
    VK_MD5_STEP(VK_H(d, a, b), c, d, a, b, 0x1fa27cf8u, 15, 16);
    VK_MD5_STEP(VK_H(c, d, a), b, c, d, a, 0xc4ac5665u, 2, 23);

    VK_MD5_STEP(VK_I(b, c, d), a, b, c, d, 0xf4292244u, 0, 6);
    VK_MD5_STEP(VK_I(a, b, c), d, a, b, c, 0x432aff97u, 7, 10);
    VK_MD5_STEP(VK_I(d, a, b), c, d, a, b, 0xab9423a7u, 14, 15);
    VK_MD5_STEP(VK_I(c, d, a), b, c, d, a, 0xfc93a039u, 5, 21);
    VK_MD5_STEP(VK_I(b, c, d), a, b, c, d, 0x655b59c3u, 12, 6);
    VK_MD5_STEP(VK_I(a, b, c), d, a, b, c, 0x8f0ccc92u, 3, 10);
    VK_MD5_STEP(VK_I(d, a, b), c, d, a, b, 0xffeff47du, 10, 15);
    VK_MD5_STEP(VK_I(c, d, a), b, c, d, a, 0x85845dd1u, 1, 21);
    VK_MD5_STEP(VK_I(b, c, d), a, b, c, d, 0x6fa87e4fu, 8, 6);
    VK_MD5_STEP(VK_I(a, b, c), d, a, b, c, 0xfe2ce6e0u, 15, 10);
    VK_MD5_STEP(VK_I(d, a, b), c, d, a, b, 0xa3014314u, 6, 15);
    VK_MD5_STEP(VK_I(c, d, a), b, c, d, a, 0x4e0811a1u, 13, 21);
    VK_MD5_STEP(VK_I(b, c, d), a, b, c, d, 0xf7537e82u, 4, 6);
    VK_MD5_STEP(VK_I(a, b, c), d, a, b, c, 0xbd3af235u, 11, 10);
    VK_MD5_STEP(VK_I(d, a, b), c, d, a, b, 0x2ad7d2bbu, 2, 15);
    VK_MD5_STEP(VK_I(c, d, a), b, c, d, a, 0xeb86d391u, 9, 21);
#undef VK_MD5_STEP
#undef VK_ROTL
#undef VK_F
#undef VK_G
#undef VK_H
#undef VK_I
    a0 = a0 + a;
    b0 = b0 + b;
    c0 = c0 + c;
    d0 = d0 + d;
}

constexpr std::uint32_t kInitA = 0x67452301u;
constexpr std::uint32_t kInitB = 0xefcdab89u;
constexpr std::uint32_t kInitC = 0x98badcfeu;
constexpr std::uint32_t kInitD = 0x10325476u;

using Lanes = std::uint32_t __attribute__((vector_size(4 * kMd5CounterLanes)));

template <class V>
__attribute__((always_inline)) inline V Broadcast(std::uint32_t x) {
    V v = {};
    return v + x;
}

__attribute__((always_inline)) inline void BatchBody(std::array<std::uint32_t, 4>& counter, std::uint32_t* out,
                                                     std::size_t digests) noexcept {
    Lanes step = {};
    for (std::size_t l = 0; l < kMd5CounterLanes; ++l) {
        step[l] = static_cast<std::uint32_t>(l + 1);
    }
    for (std::size_t j = 0; j < digests; j += kMd5CounterLanes) {
        const Lanes m0 = Broadcast<Lanes>(counter[0]) + step;
        const Lanes m1 = Broadcast<Lanes>(counter[1]) + step;
        const Lanes m2 = Broadcast<Lanes>(counter[2]) + step;
        const Lanes m3 = Broadcast<Lanes>(counter[3]) + step;
        Lanes a = Broadcast<Lanes>(kInitA), b = Broadcast<Lanes>(kInitB);
        Lanes c = Broadcast<Lanes>(kInitC), d = Broadcast<Lanes>(kInitD);
        Md5Compress16(m0, m1, m2, m3, a, b, c, d);
        std::uint32_t* o = out + 4 * j;
        for (std::size_t l = 0; l < kMd5CounterLanes; ++l) {
            o[4 * l + 0] = a[l];
            o[4 * l + 1] = b[l];
            o[4 * l + 2] = c[l];
            o[4 * l + 3] = d[l];
        }
        for (auto& w : counter) {
            w += static_cast<std::uint32_t>(kMd5CounterLanes);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void BatchAvx2(std::array<std::uint32_t, 4>& counter, std::uint32_t* out,
                                               std::size_t digests) noexcept {
    BatchBody(counter, out, digests);
}
#endif

} // namespace

void Md5CounterBatchBaseline(std::array<std::uint32_t, 4>& counter, std::uint32_t* out, std::size_t digests) noexcept {
    BatchBody(counter, out, digests);
}

std::array<std::uint32_t, 4> Md5OfCounter(const std::array<std::uint32_t, 4>& c) noexcept {
    std::uint32_t a = kInitA, b = kInitB, cc = kInitC, d = kInitD;
    Md5Compress16(c[0], c[1], c[2], c[3], a, b, cc, d);
    return {a, b, cc, d};
}

void Md5CounterBatchPortable(std::array<std::uint32_t, 4>& counter, std::uint32_t* out, std::size_t digests) noexcept {
    for (std::size_t j = 0; j < digests; ++j) {
        for (auto& w : counter) {
            w += 1;
        }
        const auto digest = Md5OfCounter(counter);
        for (std::size_t k = 0; k < 4; ++k) {
            out[4 * j + k] = digest[k];
        }
    }
}

void Md5CounterBatch(std::array<std::uint32_t, 4>& counter, std::uint32_t* out, std::size_t digests) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        BatchAvx2(counter, out, digests);
        return;
    }
#endif
    Md5CounterBatchBaseline(counter, out, digests);
}

} // namespace vk
