/*
 * Checks HFile's line reading over bytes written to a temporary drive. It covers where lines
 * split, how bytes are decoded, which lines a checked read marks as damaged, stepping back one
 * line, the fraction read, and what opening does to the application's GPS rate and to read-only
 * files. Each test writes the file first and then opens it. Reading depends on an Open whose
 * fourth argument is 0, which preloads the content; the opening constructor does not preload.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "foundation/HFile.h"
#include "platform/kernel/Files.h"
#include "tests/support/TempDrive.h"

namespace {

// One ReadLine result: whether a line came back, and the text left in the string.
struct Read {
    bool ok;
    std::string line;
};

// Keeps the failing call too, so the tests see what the last call leaves in the line. The 100-call
// guard stops a reader that never fails.
std::vector<Read> ReadAll(HFile& file)
{
    std::vector<Read> reads;
    for (int guard = 0; guard < 100; ++guard) {
        Read r;
        r.ok = file.ReadLine(r.line);
        reads.push_back(r);
        if (!r.ok)
            break;
    }
    return reads;
}

TEST(HFile, SplitsLinesAtLineFeedsAndDropsTheCarriageReturn)
{
    TempDrive drive;
    // Only LF ends a line, and a CR directly before it is dropped while any other CR stays. Bytes
    // are decoded as code page 1252 into UTF-8, so 0xE9 becomes é and 0x80 becomes €. The failing
    // read after the last line leaves the string empty.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<Read> expected;
    } cases[] = {
        {"CR LF, empty line, no final end", "a\r\n\nb", {{true, "a"}, {true, ""}, {true, "b"}, {false, ""}}},
        {"final line end", "a\nb\n", {{true, "a"}, {true, "b"}, {false, ""}}},
        {"empty file", "", {{false, ""}}},
        {"lone CR stays inside a line", "a\rb\r\r\n", {{true, "a\rb\r"}, {false, ""}}},
        {"code page 1252 bytes", "Caf\xE9 \x80\n", {{true, "Caf\u00E9 \u20AC"}, {false, ""}}},
        {"a zero byte is kept", std::string("x\0y\n", 4), {{true, std::string("x\0y", 3)}, {false, ""}}},
        {"a CR ending the data is no line end", "a\nb\r", {{true, "a"}, {true, "b\r"}, {false, ""}}},
        {"1252 bytes after a CR LF line", "ab\r\n\xE9\r\n", {{true, "ab"}, {true, "\u00E9"}, {false, ""}}},
    };
    for (const auto& c : cases) {
        TempDrive::Write(drive.OnC("lines.txt"), c.bytes);
        HFile file;
        // The file was written in lower case and is opened by its upper-case name, so names match
        // without regard to case.
        ASSERT_TRUE(file.Open("C:\\LINES.TXT", CFile::modeRead, nullptr, 0, 0)) << c.what;
        const std::vector<Read> reads = ReadAll(file);
        ASSERT_EQ(reads.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(reads[i].ok, c.expected[i].ok) << c.what << " line " << i;
            EXPECT_EQ(reads[i].line, c.expected[i].line) << c.what << " line " << i;
        }
    }
}

// Checked lines tell what none of the program's writers leaves: a control character but a tab, a
// CR that ends no line, a last line without its line end. Each damaged line counts once however
// often it is read; unchecked, nothing is told.
TEST(HFile, CheckedLinesTellWhatNoWriterLeaves)
{
    TempDrive drive;
    const struct {
        const char* what;
        std::string bytes;
        std::vector<bool> damaged;  // each line as read
        int count;
        bool ended;
    } cases[] = {
        {"CR LF, LF, a tab, code page 1252", "a\r\n\tb c\nCaf\xE9\r\n", {false, false, false}, 0, true},
        {"a NUL", std::string("a\0b\r\nc\n", 7), {true, false}, 1, true},
        {"a CR inside a line", "a\rb\r\nc\n", {true, false}, 1, true},
        {"DEL and escape", "x\x7F\ny\x1B\n", {true, true}, 2, true},
        {"cut short", "a\r\nb", {false, true}, 0, false},
        {"cut between CR and LF", "a\r\nb\r", {false, true}, 1, false},
        {"empty", "", {}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive::Write(drive.OnC("lines.txt"), c.bytes);
        HFile file;
        ASSERT_TRUE(file.Open("C:\\LINES.TXT", CFile::modeRead, nullptr, 0, 0));
        file.CheckLines();
        std::vector<bool> damaged;
        std::string line;
        // Each line is read, checked, stepped back over and read again, so the count below shows
        // that a line read twice is counted once.
        while (file.ReadLine(line)) {
            damaged.push_back(file.IsLastLineDamaged());
            file.UnreadLine();
            EXPECT_FALSE(file.IsLastLineDamaged()) << "no line after UnreadLine";
            ASSERT_TRUE(file.ReadLine(line));
        }
        EXPECT_FALSE(file.IsLastLineDamaged()) << "none past the end";
        EXPECT_EQ(damaged, c.damaged);
        // A final line without its LF reads as damaged yet adds nothing to the count, as the cut
        // short case shows. In the next case only the stray CR is counted.
        EXPECT_EQ(file.GetDamagedLineCount(), c.count) << "each once, though read twice";
        // Data that stops right after a CR is also reported as not ending with a line end.
        EXPECT_EQ(file.EndsWithLineEnd(), c.ended);

        // A second reader on the same bytes, without CheckLines, shows that the damage marks come
        // only from that call.
        HFile unchecked;
        ASSERT_TRUE(unchecked.Open("C:\\LINES.TXT", CFile::modeRead, nullptr, 0, 0));
        while (unchecked.ReadLine(line))
            EXPECT_FALSE(unchecked.IsLastLineDamaged());
        EXPECT_EQ(unchecked.GetDamagedLineCount(), 0);
    }
}

TEST(HFile, UnreadLineAndTheReadFraction)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("a.txt"), "a\nbcd\n");
    HFile file;
    ASSERT_TRUE(file.Open("C:\\a.txt", CFile::modeRead, nullptr, 0, 0));
    EXPECT_DOUBLE_EQ(file.GetReadFraction(), 0.0);
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "a");
    // The fraction is bytes consumed over file size: after "a\n" that is 2 of 6.
    EXPECT_DOUBLE_EQ(file.GetReadFraction(), 2.0 / 6.0);
    // Steps back one line, so the next ReadLine repeats "a".
    file.UnreadLine();
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "bcd");
    EXPECT_DOUBLE_EQ(file.GetReadFraction(), 1.0);

    TempDrive::Write(drive.OnC("empty.txt"), "");
    HFile empty;
    ASSERT_TRUE(empty.Open("C:\\empty.txt", CFile::modeRead, nullptr, 0, 0));
    // An empty file reports everything read, 1.0, rather than dividing by a zero size.
    EXPECT_DOUBLE_EQ(empty.GetReadFraction(), 1.0);
}

TEST(HFile, ANonAsciiNameSurvivesReadingAndWritingAgain)
{
    // The original widened bytes with their sign (0xE9 became U+FFE9, written back as '#');
    // decoding through the code page keeps the name.
    TempDrive drive;
    TempDrive::Write(drive.OnC("job.txt"), "NAME Ch\xE2teau d'Eau\n");
    HFile in;
    ASSERT_TRUE(in.Open("C:\\job.txt", CFile::modeRead, nullptr, 0, 0));
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "NAME Ch\u00E2teau d'Eau");
    // Writing the UTF-8 line through CStdioFile encodes it back to code page 1252 and turns the LF
    // into CR LF. The copy therefore matches the source except for the line end.
    CStdioFile out("C:\\copy.txt", CFile::modeCreate | CFile::modeWrite);
    out.WriteString(line + "\n");
    out.Close();
    EXPECT_EQ(TempDrive::Read(drive.OnC("copy.txt")), "NAME Ch\xE2teau d'Eau\r\n");
}

TEST(HFile, TheFirstPreloadAfterAJobChangePicksTheGpsRate)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("small.job"), std::string(149999, 'x'));
    // The two sizes sit on either side of 150,000 bytes. At or above that size the chosen rate is
    // 1, below it the rate is 2.
    TempDrive::Write(drive.OnC("large.job"), std::string(150000, 'x'));
    const struct {
        const char* file;
        int raise;
        int noPreload;
        int expectedRate;
    } steps[] = {
        {"C:\\small.job", 1, 0, 2},
        {"C:\\large.job", 0, 0, 2},  // the flag was used up: nothing changes
        {"C:\\large.job", 1, 0, 1},
        {"C:\\small.job", 1, 1, 1},  // opens without preloading never touch it
        {"C:\\small.job", 0, 0, 2},  // the flag raised before is still there
    };
    // Starting from 3, a value no step expects, shows that each change comes from an open. Both
    // globals are put back at the end because theApp outlives the test.
    theApp.g_GpsBinRate = 3;
    theApp.g_CheckFileSizeForGpsRate = 0;
    // Only the first preloading open after the flag is raised picks the rate from the file size,
    // and that open clears the flag.
    for (const auto& s : steps) {
        if (s.raise)
            theApp.g_CheckFileSizeForGpsRate = 1;
        HFile file;
        ASSERT_TRUE(file.Open(s.file, CFile::modeRead, nullptr, s.noPreload, 0));
        EXPECT_EQ(theApp.g_GpsBinRate, s.expectedRate) << s.file << " raise " << s.raise;
        EXPECT_EQ(theApp.g_CheckFileSizeForGpsRate, s.noPreload ? 1 : 0);
    }
    theApp.g_GpsBinRate = 3;
    theApp.g_CheckFileSizeForGpsRate = 0;
}

TEST(HFile, OpeningFailsCleanlyAndMakeWritableClearsReadOnly)
{
    TempDrive drive;
    HFile missing;
    CFileException error;
    // A missing file fails Open, reports fileNotFound through the exception argument, and leaves
    // nothing to read.
    EXPECT_FALSE(missing.Open("C:\\none.job", CFile::modeRead, &error, 0, 0));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    std::string line;
    EXPECT_FALSE(missing.ReadLine(line));
    // With the last argument set to 1, a missing file still fails.
    EXPECT_FALSE(missing.Open("C:\\none.job", CFile::modeRead, nullptr, 0, 1));

    TempDrive::Write(drive.OnC("ro.job"), "x\n");
    ASSERT_TRUE(SetFileAttributes("C:\\ro.job", FILE_ATTRIBUTE_READONLY));
    HFile file;
    // Opening with the last argument set to 1 clears the read-only attribute before the file is
    // read.
    ASSERT_TRUE(file.Open("C:\\ro.job", CFile::modeRead, nullptr, 0, 1));
    EXPECT_EQ(GetFileAttributes("C:\\ro.job") & FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "x");

    // The opening constructor throws CFileException where Open would return false.
    EXPECT_THROW(HFile("C:\\none.job", CFile::modeRead), CFileException);
    HFile direct("C:\\ro.job", CFile::modeRead);
    EXPECT_FALSE(direct.ReadLine(line));  // opened, not preloaded
}

}  // namespace
