/*
 * Tests SVersionInfo, which reads product name, versions and other strings from a program's
 * version block. It also tests SVersionNumber, four integer parts parsed from text and formatted
 * with a chosen number of parts. Without a path, SVersionInfo reads the test program's own block,
 * matched against the constants from VersionBlock.h. Given a path to a file that doesn't exist
 * yet, every getter returns empty, and a later getter reads the block once the file appears.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "VersionBlock.h"
#include "foundation/SVersionInfo.h"
#include "platform/kernel/WinPath.h"
#include "tests/support/TempDrive.h"

namespace {

TEST(SVersionInfo, VersionTextsBecomeNumbersAndFormatByParts)
{
    // A part stops at its first non-digit, so "1.2b.3" gives 1, 2, 3; commas with spaces also
    // separate. "v2.0" gives all zeros, a fifth part is dropped, and a number too large for int is
    // held at 2147483647.
    const struct {
        const char* text;
        SVersionNumber number;
        const char* all;   // parts 0
        const char* two;   // parts 2
        const char* four;  // parts 4
        const char* one;   // parts 1
    } cases[] = {
        {"3.1.0.12", {3, 1, 0, 12}, "3.1.0.12", "3.1", "3.1.0.12", "3.1"},
        {"3, 1, 0, 0", {3, 1, 0, 0}, "3.1", "3.1", "3.1.0.0", "3.1"},
        {"", {0, 0, 0, 0}, "0.0", "0.0", "0.0.0.0", "0.0"},
        {"v2.0", {0, 0, 0, 0}, "0.0", "0.0", "0.0.0.0", "0.0"},
        {"1.2b.3", {1, 2, 3, 0}, "1.2.3", "1.2", "1.2.3.0", "1.2"},
        {"2.0.0.0", {2, 0, 0, 0}, "2.0", "2.0", "2.0.0.0", "2.0"},
        {"2.1.0.5", {2, 1, 0, 5}, "2.1.0.5", "2.1", "2.1.0.5", "2.1"},
        {"7.8.9.10.11", {7, 8, 9, 10}, "7.8.9.10", "7.8", "7.8.9.10", "7.8"},
        {"99999999999.1", {2147483647, 1, 0, 0}, "2147483647.1", "2147483647.1", "2147483647.1.0.0",
         "2147483647.1"},
    };
    for (const auto& c : cases) {
        // number starts at all 9s, so the cases show that parsing overwrites all four parts, also
        // for empty or unparsable text.
        SVersionNumber number(9, 9, 9, 9);
        SVersionInfo::ParseVersion(c.text, number);
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(number.Format(0), c.all) << c.text;
        EXPECT_EQ(number.Format(-3), c.all) << c.text;
        EXPECT_EQ(number.Format(2), c.two) << c.text;
        EXPECT_EQ(number.Format(4), c.four) << c.text;
        EXPECT_EQ(number.Format(9), c.four) << c.text;
        // A count of 1 still prints two parts.
        EXPECT_EQ(number.Format(1), c.one) << c.text;
    }
    EXPECT_EQ(SVersionNumber(2, 1, 3, 0).Format(3), "2.1.3");
}

TEST(SVersionInfo, ReadsTheProgramsOwnBlock)
{
    SVersionInfo info;
    EXPECT_EQ(info.GetProductName(), VELMORA_PRODUCT_NAME);
    EXPECT_EQ(info.GetProductVersionText(), VELMORA_PRODUCT_VERSION);
    EXPECT_EQ(info.GetFileVersionText(), VELMORA_FILE_VERSION);
    EXPECT_EQ(info.GetCompanyName(), VELMORA_COMPANY_NAME);
    EXPECT_EQ(info.GetLegalCopyright(), VELMORA_LEGAL_COPYRIGHT);
    EXPECT_EQ(info.GetComments(), VELMORA_COMMENTS);
    SVersionNumber expected;
    SVersionInfo::ParseVersion(VELMORA_PRODUCT_VERSION, expected);
    // The file version is compared with the parsed product version, so the test expects both to
    // hold the same numbers.
    EXPECT_EQ(info.FormatProductVersion(4), expected.Format(4));
    EXPECT_EQ(info.FormatFileVersion(0), expected.Format(0));
}

TEST(SVersionInfo, WithoutABlockEverythingIsEmptyAndTheNextGetterTriesAgain)
{
    TempDrive drive;
    // No file exists at this path inside the temporary drive, so there is no block to read yet.
    SVersionInfo info("C:\\Velmora\\velmora");
    EXPECT_EQ(info.GetProductName(), "");
    EXPECT_EQ(info.GetComments(), "");
    // With nothing read, the version formats as 0.0, like an all-zero SVersionNumber.
    EXPECT_EQ(info.FormatProductVersion(0), "0.0");
    // The program appears (here: a link to this test program, which carries a block). The
    // link goes before the drive is cleared, whose clean-up would change the target's mode.
    struct Link {
        std::string path;
        ~Link() { std::filesystem::remove(path); }
    } link{drive.OnC("Velmora/velmora")};
    std::filesystem::create_directories(drive.OnC("Velmora"));
    // The link points at the running test executable, whose block the getters then read.
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), link.path);
    // The same object now returns the block's strings, so the earlier failed read was not kept.
    EXPECT_EQ(info.GetProductName(), VELMORA_PRODUCT_NAME);
    EXPECT_EQ(info.GetComments(), VELMORA_COMMENTS);
}

}  // namespace
