// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Giving a value its payload bit: overwriting flips the lowest bit; matching moves
// the value by one, both ways at random, and never past its range.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "protect/lowest_bit.h"

namespace vk {
namespace {

// Sets a payload bit in the same value many times and compares the set of results with the exact
// set expected, once for overwriting and once for matching. One-byte values take the unsigned
// path; wider ones are written as little-endian samples, changed in place and read back with their
// sign. Comparing whole sets shows both that no other value turns up and that each permitted
// neighbour does.
std::int32_t ReadSigned(const std::uint8_t* p, unsigned bytes) {
    std::uint32_t raw = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        raw |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    }
    const unsigned unused = 32 - 8 * bytes;
    // Moves the sample's sign bit to bit 31 and back, which copies it into the unused bits. Bytes
    // 00 00 80 give 0x00800000, then 0x80000000, then -8388608. The width must be 1 to 4, since 0
    // would shift by 32.
    return static_cast<std::int32_t>(raw << unused) >> unused;
}

void WriteSigned(std::uint8_t* p, unsigned bytes, std::int32_t value) {
    for (unsigned i = 0; i < bytes; ++i) {
        // Low byte first, so -3 in two bytes is fd ff; bytes beyond the width are dropped.
        p[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
}

// Every result the setter gave for `value` over many tries.
std::set<std::int32_t> Outcomes(BitChange change, std::int32_t value, unsigned bytes, unsigned bit) {
    LowestBitSetter setter(change);
    std::set<std::int32_t> seen;
    // If both ways are equally likely, 200 tries miss one of them with a chance of about 2^-199.
    for (int i = 0; i < 200; ++i) {
        if (bytes == 1) {
            // A fresh copy each time, so that changes do not add up over the tries.
            auto v = static_cast<std::uint8_t>(value);
            setter.setUnsigned(v, bit);
            seen.insert(v);
        } else {
            std::uint8_t sample[4] = {};
            WriteSigned(sample, bytes, value);
            setter.setSigned(sample, bytes, bit);
            seen.insert(ReadSigned(sample, bytes));
        }
    }
    return seen;
}

struct Case {
    const char* name;
    unsigned bytes;
    std::int32_t value;
    unsigned bit;
    std::set<std::int32_t> overwrite;
    // Matching may carry: 255 in two bytes can become 256, which changes both bytes. At the ends
    // of the range one neighbour is left, so 0 only goes up.
    std::set<std::int32_t> match;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class LowestBit : public ::testing::TestWithParam<Case> {};

TEST_P(LowestBit, GivesTheBitAsTheWayDemands) {
    const Case& c = GetParam();
    EXPECT_EQ(Outcomes(BitChange::Overwrite, c.value, c.bytes, c.bit), c.overwrite);
    EXPECT_EQ(Outcomes(BitChange::Match, c.value, c.bytes, c.bit), c.match);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, LowestBit,
                         ::testing::Values(Case{"byte_already_right", 1, 100, 0, {100}, {100}},
                                           Case{"byte_both_ways", 1, 100, 1, {101}, {99, 101}},
                                           Case{"byte_zero_only_up", 1, 0, 1, {1}, {1}},
                                           Case{"byte_full_only_down", 1, 255, 0, {254}, {254}},
                                           Case{"s16_carry_into_high_byte", 2, 255, 0, {254}, {254, 256}},
                                           Case{"s16_negative", 2, -3, 0, {-4}, {-4, -2}},
                                           Case{"s16_lowest_only_up", 2, -32768, 1, {-32767}, {-32767}},
                                           Case{"s16_highest_only_down", 2, 32767, 0, {32766}, {32766}},
                                           Case{"s24_highest_only_down", 3, 8388607, 0, {8388606}, {8388606}},
                                           Case{"s24_lowest_only_up", 3, -8388608, 1, {-8388607}, {-8388607}},
                                           Case{"s32_both_ways", 4, -65536, 1, {-65535}, {-65537, -65535}},
                                           Case{"s32_highest_only_down", 4, 2147483647, 0, {2147483646}, {2147483646}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vk
