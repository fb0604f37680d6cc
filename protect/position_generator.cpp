#include "protect/position_generator.h"

#include "platform/secure_memory.h"
#include "protect/digest.h"
#include "protect/key_material.h"
#include "protect/md5_counter.h"

#include <new>

namespace vk {

namespace {

// Digests computed ahead at a time: enough to amortise the batch, few enough that
// a short header read wastes little.
constexpr std::size_t kBatchDigests = 64;

std::uint32_t LittleEndianWord(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// w mod n by multiplication (Lemire's fastmod), exact for every 32-bit w and n.
inline std::uint32_t FastMod(std::uint32_t w, std::uint64_t m, std::uint32_t n) {
    const std::uint64_t low = m * w;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * n) >> 64);
}

} // namespace

struct PositionGenerator::Batch {
    std::uint32_t words[4 * kBatchDigests];
};

PositionGenerator::PositionGenerator() = default;

PositionGenerator::~PositionGenerator() { Close(); }

bool PositionGenerator::Open(std::uint32_t n, const KeyMaterial& keys) {
    if (keys.encryptionActive()) {
        return OpenWithSeed(n, keys.positionSeed());
    }
    const Md5Value seed = Md5OfWord(n);
    return OpenWithSeed(n, seed);
}

bool PositionGenerator::OpenWithSeed(std::uint32_t n, const std::array<std::uint8_t, 16>& seed) {
    Close();
    if (n == 0) {
        return false;
    }
    const std::size_t words = (static_cast<std::size_t>(n) + 63) / 64;
    try {
        m_usedMap = std::make_unique<std::uint64_t[]>(words); // zero-filled
        if (!m_batch) {
            m_batch = std::make_unique<Batch>();
        }
    } catch (const std::bad_alloc&) {
        m_usedMap.reset();
        return false;
    }
    m_usedWords = words;
    m_n = n;
    m_handedOut = 0;
    m_reciprocal = UINT64_MAX / n + 1;
    for (std::size_t i = 0; i < 4; ++i) {
        m_counter[i] = LittleEndianWord(seed.data() + 4 * i);
    }
    m_batchNext = 0;
    m_batchEnd = 0;
    return true;
}

void PositionGenerator::refill() {
    Md5CounterBatch(m_counter, m_batch->words, kBatchDigests);
    m_batchNext = 0;
    m_batchEnd = 4 * kBatchDigests;
}

std::uint32_t PositionGenerator::nextWord() {
    if (m_batchNext == m_batchEnd) {
        refill();
    }
    return m_batch->words[m_batchNext++];
}

std::uint32_t PositionGenerator::Next() {
    if (m_handedOut >= m_n) {
        return m_n;
    }
    std::uint64_t* map = m_usedMap.get();
    for (;;) {
        const std::uint32_t r = FastMod(nextWord(), m_reciprocal, m_n);
        const std::uint64_t bit = std::uint64_t{1} << (r & 63);
        std::uint64_t& word = map[r >> 6];
        if ((word & bit) == 0) {
            word |= bit;
            ++m_handedOut;
            return r;
        }
    }
}

void PositionGenerator::Close() {
    if (m_usedMap) {
        SecureWipe(m_usedMap.get(), m_usedWords * sizeof(std::uint64_t));
        m_usedMap.reset();
    }
    if (m_batch) {
        SecureWipe(m_batch.get(), sizeof(Batch));
    }
    m_usedWords = 0;
    m_n = 0;
    m_handedOut = 0;
    m_batchNext = 0;
    m_batchEnd = 0;
}

} // namespace vk
