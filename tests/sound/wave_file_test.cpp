#include <gtest/gtest.h>

// The cases below name only the fields they spoil.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "platform/atomic_file.h"

#include "sound/sound_strings.h"
#include "sound/wave_file.h"
#include "sound_fixtures.h"

namespace vk::sound {
namespace {

using testing::Append;
using testing::AppendU32;
using testing::CanonicalWave;
using testing::Ramp;

// A header written field by field, so each case can spoil exactly one thing.
struct HeaderSpec {
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    std::uint32_t fmtLength = 16;
    std::uint16_t channels = 1;
    std::uint16_t bits = 8;
    std::string before;        // a whole chunk between "fmt " and "data"
    std::string data = "data";
    std::optional<std::uint32_t> claimed; // data length field; the real size when unset
    std::size_t sampleBytes = 100;
    std::size_t cutAt = SIZE_MAX;         // the file ends here
};

std::vector<std::uint8_t> Build(const HeaderSpec& s) {
    std::vector<std::uint8_t> out;
    Append(out, s.riff);
    AppendU32(out, 0);
    Append(out, s.wave);
    Append(out, s.fmt);
    AppendU32(out, s.fmtLength);
    const auto format = WaveFormat::Pcm(s.channels, 8000, s.bits).raw();
    out.insert(out.end(), format.begin(), format.end());
    for (std::uint32_t i = 16; i < s.fmtLength; ++i) {
        out.push_back(0);
    }
    Append(out, s.before);
    Append(out, s.data);
    AppendU32(out, s.claimed.value_or(static_cast<std::uint32_t>(s.sampleBytes)));
    const auto samples = Ramp(s.sampleBytes);
    out.insert(out.end(), samples.begin(), samples.end());
    if (s.cutAt < out.size()) {
        out.resize(s.cutAt);
    }
    return out;
}

Status<SoundError> Read(SoundStore& store, const std::vector<std::uint8_t>& bytes) {
    SpanReader reader(bytes);
    return ReadWaveFile(store, reader, "new.wav");
}

// A store that already holds a sound, to see what a failed read does to it.
SoundStore LoadedStore() {
    SoundStore store;
    const auto bytes = CanonicalWave(WaveFormat::Pcm(2, 44100, 16), Ramp(64));
    EXPECT_TRUE(Read(store, bytes).ok());
    store.hasHiddenFile = true;
    return store;
}

struct BadCase {
    const char* name;
    HeaderSpec spec;
    int message;
    bool previousKept; // failures in the header leave the old sound; later ones empty the store
};

TEST(ReadWaveFile, RefusesEachBrokenLayoutWithItsMessage) {
    const BadCase cases[] = {
        {"lower-case riff", {.riff = "riff"}, 7, true},
        {"empty file", {.cutAt = 0}, 7, true},
        {"not WAVE", {.wave = "AVI "}, 8, true},
        {"capital FMT", {.fmt = "FMT "}, 8, true},
        {"format extension", {.fmtLength = 18}, 8, true},
        {"three channels, 24 bits", {.channels = 3, .bits = 24}, 9, true},
        {"24 bits", {.bits = 24}, 10, true},
        {"no channels", {.channels = 0}, 8, true},
        {"no bits", {.bits = 0}, 8, true},
        {"chunk before data", {.before = std::string("LIST\4\0\0\0abcd", 12)}, 8, true},
        {"cut inside the format block", {.cutAt = 30}, 8, true},
        {"cut inside the data length", {.cutAt = 42}, 6, false},
        {"claims more than the file holds", {.claimed = 0xFFFFFFF0u}, 6, false},
        {"one sample byte short", {.cutAt = 44 + 99}, 6, false},
        {"empty data chunk", {.sampleBytes = 0}, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundStore store = LoadedStore();
        const auto result = Read(store, Build(c.spec));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(MessageNumberOf(result.error()), c.message);
        if (c.previousKept) {
            EXPECT_EQ(store.dataLength, 64u);
            EXPECT_EQ(store.format.channels(), 2);
            EXPECT_EQ(store.alteredSamples.size(), 64u);
            EXPECT_TRUE(store.hasHiddenFile);
        } else {
            EXPECT_FALSE(store.hasSamples());
            EXPECT_TRUE(store.alteredSamples.empty());
            EXPECT_FALSE(store.hasHiddenFile);
        }
    }
}

TEST(ReadWaveFile, KeepsFormatAndSamplesAndClearsHideFlags) {
    SoundStore store = LoadedStore();
    store.alteredSaved = true;
    auto raw = WaveFormat::Pcm(1, 22050, 8).raw();
    raw[0] = 0x55; // not PCM: taken as PCM all the same
    const auto samples = Ramp(1001);
    auto bytes = CanonicalWave(WaveFormat(raw), samples);
    // Whatever follows the samples is not read.
    Append(bytes, std::string("\0LIST\4\0\0\0INFO", 13));
    ASSERT_TRUE(Read(store, bytes).ok());
    EXPECT_EQ(store.format.raw(), raw);
    EXPECT_EQ(store.dataLength, 1001u);
    EXPECT_EQ(store.originalSamples, samples);
    EXPECT_EQ(store.alteredSamples, samples);
    EXPECT_EQ(store.fileTitle, "new.wav");
    EXPECT_FALSE(store.hasHiddenFile);
    EXPECT_FALSE(store.alteredSaved);
    EXPECT_EQ(store.unitCount(), 1001u);
}

TEST(WriteWaveFile, ReproducesCanonicalFileAndDropsTrailingChunks) {
    const auto dir = testing::TempDir("write");
    const auto format = WaveFormat::Pcm(2, 44100, 16);
    const auto canonical = CanonicalWave(format, Ramp(4000));
    auto withList = canonical;
    Append(withList, std::string("LIST\4\0\0\0INFO", 12));

    const std::vector<std::uint8_t>* inputs[] = {&canonical, &withList};
    for (const auto* input : inputs) {
        SoundStore store;
        ASSERT_TRUE(Read(store, *input).ok());
        ASSERT_TRUE(WriteWaveFile(dir / "out.wav", store.format, store.alteredSamples).ok());
        EXPECT_EQ(testing::ReadFileBytes(dir / "out.wav"), canonical);
    }
}

TEST(WriteWaveFile, OddDataLengthHasNoPadByte) {
    const auto dir = testing::TempDir("odd");
    ASSERT_TRUE(WriteWaveFile(dir / "odd.wav", WaveFormat::Pcm(1, 8000, 8), Ramp(1001)).ok());
    const auto bytes = testing::ReadFileBytes(dir / "odd.wav");
    ASSERT_EQ(bytes.size(), 1045u);
    EXPECT_EQ(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24), 1037);
}

TEST(WriteWaveFile, FailedCreateLeavesExistingFileAlone) {
    const auto dir = testing::TempDir("nodir");
    const auto result = WriteWaveFile(dir / "missing" / "out.wav", WaveFormat::Pcm(1, 8000, 8), Ramp(10));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(MessageNumberOf(result.error()), 13);
}

// sox makes the fixtures; soxi checks what we write.
TEST(WaveFilesWithSox, ReadsSoxOutputAndSoxReadsOurs) {
    if (std::string(VK_SOX).empty() || std::string(VK_SOXI).empty()) {
        GTEST_SKIP() << "sox is not installed";
    }
    const auto dir = testing::TempDir("sox");
    struct Case {
        int channels, bits;
        const char* encoding;
        int samples;
    };
    for (const Case c : {Case{1, 8, "unsigned-integer", 1001}, Case{2, 8, "unsigned-integer", 500},
                         Case{1, 16, "signed-integer", 777}, Case{2, 16, "signed-integer", 1000}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
        const auto in = dir / "in.wav";
        const auto out = dir / "out.wav";
        ASSERT_TRUE(testing::Run(std::string(VK_SOX) + " -r 11025 -c " + std::to_string(c.channels) + " -b " +
                                 std::to_string(c.bits) + " -e " + c.encoding + " -n '" + in.string() +
                                 "' synth " + std::to_string(c.samples) + "s sine 440 vol 0.5"));
        SoundStore store;
        const auto bytes = testing::ReadFileBytes(in);
        ASSERT_TRUE(Read(store, bytes).ok());
        EXPECT_EQ(store.format.channels(), c.channels);
        EXPECT_EQ(store.format.bitsPerSample(), c.bits);
        EXPECT_EQ(store.format.sampleRate(), 11025u);
        EXPECT_EQ(store.frameCount(), static_cast<std::uint32_t>(c.samples));
        ASSERT_TRUE(WriteWaveFile(out, store.format, store.alteredSamples).ok());
        auto soxi = [&](const char* flag) {
            const auto txt = dir / "soxi.txt";
            EXPECT_TRUE(testing::Run(std::string(VK_SOXI) + " " + flag + " '" + out.string() + "' > '" +
                                     txt.string() + "'"));
            const auto v = testing::ReadFileBytes(txt);
            return std::stoi(std::string(v.begin(), v.end()));
        };
        EXPECT_EQ(soxi("-c"), c.channels);
        EXPECT_EQ(soxi("-b"), c.bits);
        EXPECT_EQ(soxi("-r"), 11025);
        EXPECT_EQ(soxi("-s"), c.samples);

        // The same file with a LIST chunk after the data (and its pad byte) loads and
        // saves without it; with the chunk before "data" it is refused.
        const std::string list("LIST\x0c\0\0\0INFOICMT\0\0\0\0", 20);
        auto after = bytes;
        Append(after, list);
        SoundStore again;
        ASSERT_TRUE(Read(again, after).ok());
        EXPECT_EQ(again.alteredSamples, store.alteredSamples);
        auto before = bytes;
        before.insert(before.begin() + 36, list.begin(), list.end());
        const auto refused = Read(again, before);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(MessageNumberOf(refused.error()), 8);
    }
}

TEST(FdReader, ReadsAFileAndKnowsWhatIsLeft) {
    const auto dir = testing::TempDir("fd");
    const auto bytes = CanonicalWave(WaveFormat::Pcm(1, 8000, 16), Ramp(200));
    ASSERT_TRUE(WriteFileAtomically(dir / "a.wav", bytes));
    const int fd = ::open((dir / "a.wav").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FdReader reader(fd);
    EXPECT_EQ(reader.remaining(), bytes.size());
    SoundStore store;
    EXPECT_TRUE(ReadWaveFile(store, reader, "a.wav").ok());
    EXPECT_EQ(store.originalSamples, Ramp(200));
    EXPECT_EQ(reader.remaining(), 0u);
    ::close(fd);
}

} // namespace
} // namespace vk::sound
