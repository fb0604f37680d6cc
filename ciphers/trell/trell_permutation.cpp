#include "ciphers/trell/trell_permutation.h"

#include "ciphers/trell/trell_generator.h"

#include <array>
#include <string.h> // explicit_bzero

namespace vk::trell {
namespace {

// Counts the free slots in a binary indexed tree, so that finding the c-th
// free slot and marking it used take eight steps each instead of a scan
// over all 256 slots. The slot chosen is the same as the scan's.
class FreeSlots {
public:
    static constexpr unsigned kSlots = 256;

    FreeSlots() noexcept {
        for (unsigned i = 1; i <= kSlots; ++i) {
            m_tree[i] = static_cast<std::uint16_t>(i & (~i + 1));
        }
    }
    ~FreeSlots() { explicit_bzero(m_tree.data(), sizeof m_tree); }
    FreeSlots(const FreeSlots&) = delete;
    FreeSlots& operator=(const FreeSlots&) = delete;

    // Finds the free slot with rank c (0 = lowest) and marks it used.
    unsigned take(unsigned c) noexcept {
        unsigned position = 0;
        unsigned remaining = c + 1;
        for (unsigned step = kSlots; step != 0; step >>= 1) {
            const unsigned next = position + step;
            if (next <= kSlots && m_tree[next] < remaining) {
                position = next;
                remaining -= m_tree[next];
            }
        }
        for (unsigned i = position + 1; i <= kSlots; i += i & (~i + 1)) {
            --m_tree[i];
        }
        return position;
    }

private:
    std::array<std::uint16_t, kSlots + 1> m_tree{};
};

} // namespace

void BuildPermutation(Generator& generator, std::span<std::uint8_t, 256> table) noexcept {
    FreeSlots slots;
    for (int v = 255; v >= 0; --v) {
        const unsigned c = generator.draw(static_cast<std::uint16_t>(v));
        table[slots.take(c)] = static_cast<std::uint8_t>(v);
    }
}

} // namespace vk::trell
