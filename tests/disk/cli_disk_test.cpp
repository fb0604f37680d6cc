// veilkit on FAT12 images: info, capacity, hide in place with --fill, reveal, fill with and
// without a line, and the refusals of media the disk program cannot handle.

#include "cli/commands.h"
#include "floppy_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vk::disk {
namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome Veilkit(std::vector<std::string> arguments) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    cli::Console console{in, out, err, false, {}, nullptr, {}};
    console.environment = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    console.settingsFile = test::TestFolder("cli-settings") / "VEILKIT.INI";
    const int code = static_cast<int>(cli::RunVeilkit(arguments, console));
    return {code, out.str(), err.str()};
}

class VeilkitDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFloppyTools()) {
            GTEST_SKIP() << "mkfs.fat or mtools missing";
        }
        folder = test::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        image = (folder / "disk.img").string();
        ASSERT_TRUE(test::MakeFloppy(image, 720));
        ASSERT_TRUE(test::CopyIntoFloppy(image, "KEEP.TXT", keep));
    }

    std::filesystem::path folder;
    std::string image;
    const std::vector<std::uint8_t> keep = test::PatternBytes(4000, 11);
};

TEST_F(VeilkitDisk, InfoAndCapacity) {
    const Outcome info = Veilkit({"info", image});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.out,
              "format: FAT12 disk image\nsize: 720K\nsectors: 1440\nfree sectors: 1418\ncapacity: 726008\n");
    EXPECT_EQ(Veilkit({"capacity", image}).out, "726008\n");
}

TEST_F(VeilkitDisk, HideInPlaceWithFillThenReveal) {
    const auto secret = test::PatternBytes(726008, 4); // exactly the capacity
    test::WriteWholeFile(folder / "secret.bin", secret);
    const std::string passphraseFile = (folder / "pass.txt").string();
    test::WriteWholeFile(passphraseFile, {'s', 'e', 'c', 'r', 'e', 't', '9', '\n'});

    // Without -o the image itself is altered.
    const Outcome hide = Veilkit({"hide", image, (folder / "secret.bin").string(), "--encrypt",
                              "--passphrase-file", passphraseFile, "--fill", "--line", "abc"});
    ASSERT_EQ(hide.code, 0) << hide.err;
    EXPECT_TRUE(test::FloppyIsClean(image));
    EXPECT_EQ(test::ReadFromFloppy(image, "KEEP.TXT"), keep);

    const Outcome reveal = Veilkit({"reveal", image, "-o", (folder / "out.bin").string(), "--encrypt",
                                "--passphrase-file", passphraseFile});
    ASSERT_EQ(reveal.code, 0) << reveal.err;
    EXPECT_EQ(test::ReadFileBytes(folder / "out.bin"), secret);

    const auto tooBig = test::PatternBytes(726009, 4);
    test::WriteWholeFile(folder / "big.bin", tooBig);
    const Outcome refused = Veilkit({"hide", image, (folder / "big.bin").string(), "-o", image, "--no-encrypt"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("This file is too big to hide on this disk"), std::string::npos);
}

TEST_F(VeilkitDisk, FillIsSeededByTheLineOrTheSystem) {
    const std::string copy = (folder / "copy.img").string();
    std::filesystem::copy_file(image, copy);
    ASSERT_EQ(Veilkit({"fill", image, "--line", "abc"}).code, 0);
    ASSERT_EQ(Veilkit({"fill", copy, "--line", "abc"}).code, 0);
    EXPECT_EQ(test::ReadFileBytes(image), test::ReadFileBytes(copy)); // the same line, the same bytes
    ASSERT_EQ(Veilkit({"fill", copy}).code, 0);
    EXPECT_NE(test::ReadFileBytes(image), test::ReadFileBytes(copy));
    EXPECT_TRUE(test::FloppyIsClean(copy));
    EXPECT_EQ(test::ReadFromFloppy(copy, "KEEP.TXT"), keep);

    const Outcome nothing = Veilkit({"reveal", image, "-o", (folder / "out.bin").string(), "--no-encrypt"});
    EXPECT_EQ(nothing.code, 1);
    EXPECT_NE(nothing.err.find("There is no file hidden on this disk"), std::string::npos);
}

TEST_F(VeilkitDisk, OtherMediaAreRefusedWithTheirMessages) {
    const auto fat16 = folder / "fat16.img";
    const auto big = folder / "big.img";
    ASSERT_TRUE(test::MakeFloppy(fat16, 16384, "-F 16"));
    ASSERT_TRUE(test::MakeFloppy(big, 2880));
    const Outcome a = Veilkit({"info", fat16.string()});
    EXPECT_EQ(a.code, 1);
    EXPECT_NE(a.err.find("I can only handle 12 bit FATs at present"), std::string::npos) << a.err;
    const Outcome b = Veilkit({"capacity", big.string()});
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("I can only handle up to 1.44Mb disks at present"), std::string::npos) << b.err;
}

} // namespace
} // namespace vk::disk
