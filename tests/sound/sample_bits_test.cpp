#include <gtest/gtest.h>

#include <numeric>

#include "sound/sample_bits.h"

namespace vk::sound {
namespace {

// Positions handed out in a fixed order, as the generator would.
struct ListedPositions {
    std::vector<std::uint32_t> order;
    std::size_t next = 0;
    std::uint32_t Next() { return order.at(next++); }
};

TEST(HiddenCapacity, IsUnitsOverEightLessEight) {
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t bytes;
        std::int32_t capacity;
    };
    for (const auto& c : {Case{1, 8, 100000, 12492}, Case{2, 16, 1764000, 110242}, Case{1, 16, 1001, 54},
                          Case{1, 8, 63, -1}, Case{1, 8, 0, -8}}) {
        SoundStore store;
        store.format = WaveFormat::Pcm(c.channels, 8000, c.bits);
        store.dataLength = c.bytes;
        EXPECT_EQ(HiddenCapacity(store), c.capacity) << c.bytes;
    }
    EXPECT_EQ(CarrierPositions(12492), 99936u);
    EXPECT_EQ(CarrierPositions(-1), 0u);
}

TEST(SampleBits, BitsGoIntoLowBytesOnlyAndComeBack) {
    for (std::uint32_t unit : {1u, 2u}) {
        SCOPED_TRACE(unit);
        std::vector<std::uint8_t> samples(64 * unit, 0xA5);
        const std::vector<std::uint8_t> payload = {0x01, 0xFE, 0x5A};
        ListedPositions order;
        order.order.resize(24);
        std::iota(order.order.rbegin(), order.order.rend(), 5u); // 28, 27, ... 5
        std::vector<int> shown;
        SpreadBits(samples, unit, payload, order, [&](int p) { shown.push_back(p); });
        EXPECT_EQ(shown, (std::vector<int>{0, 33, 66}));
        // Byte 0 bit 0 (a one) went to unit 28, bit 1 (a zero) to unit 27.
        EXPECT_EQ(samples[28 * unit], 0xA5);
        EXPECT_EQ(samples[27 * unit], 0xA4);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const bool low = i % unit == 0;
            const std::size_t u = i / unit;
            if (!low || u < 5 || u > 28) {
                EXPECT_EQ(samples[i], 0xA5) << i;
            }
        }
        std::vector<std::uint8_t> back(3);
        order.next = 0;
        GatherBits(samples, unit, back, order, [](int) {});
        EXPECT_EQ(back, payload);
    }
}

} // namespace
} // namespace vk::sound
