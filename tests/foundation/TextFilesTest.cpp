/*
 * Tests CStdioFileEx, which reads UTF-16 files with a byte order mark, or code page files, into
 * UTF-8 lines and can write either form. It also tests the code page helpers it builds on, and
 * SFile, a line reader with UnreadLine and a progress fraction. Each test writes its bytes into a
 * TempDrive and opens them by a C: path whose name case may differ from the stored file. Text is
 * converted through the user code page, 1252 here, unless UseCodePage sets another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/CStdioFileEx.h"
#include "foundation/SFile.h"
#include "platform/kernel/CodePage.h"
#include "tests/support/TempDrive.h"
#include "tests/support/Utf16.h"

namespace {

// Reads at most 100 lines, so a reader that never reports the end can't hang the test.
std::vector<std::string> Lines(CStdioFileEx& file)
{
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < 100 && file.ReadString(line))
        lines.push_back(line);
    return lines;
}

TEST(CStdioFileEx, Utf16AndCodePageFilesReadToTheSameText)
{
    TempDrive drive;
    // The final empty string is the blank line before the end of file, and é and € must come out
    // as the same UTF-8 from both encodings.
    const std::vector<std::string> expected = {"[17]", "30011=Velmora %s", "caf\u00E9 \u20AC", ""};
    // CR LF ends a line in binary mode as well as text mode, and a bare LF does in text mode.
    const struct {
        const char* what;
        std::string bytes;
        uint32_t flags;
    } cases[] = {
        {"UTF-16 with mark, CR LF", Utf16Le(u"[17]\r\n30011=Velmora %s\r\ncaf\u00E9 \u20AC\r\n\r\n"),
         CFile::modeRead | CFile::typeText},
        {"code page 1252, CR LF", "[17]\r\n30011=Velmora %s\r\ncaf\xE9 \x80\r\n\r\n", CFile::modeRead | CFile::typeText},
        {"code page 1252, LF", "[17]\n30011=Velmora %s\ncaf\xE9 \x80\n\n", CFile::modeRead | CFile::typeText},
        {"code page 1252, binary", "[17]\r\n30011=Velmora %s\r\ncaf\xE9 \x80\r\n\r\n", CFile::modeRead | CFile::typeBinary},
    };
    for (const auto& c : cases) {
        TempDrive::Write(drive.OnC("ENGLISH.MSG"), c.bytes);
        CStdioFileEx file;
        // The path names the file in a different case than it was written with.
        ASSERT_TRUE(file.Open("C:\\English.msg", c.flags)) << c.what;
        EXPECT_EQ(Lines(file), expected) << c.what;
    }
}

TEST(CStdioFileEx, TheMarkIsLookedForOnlyWhenReadingText)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("u.msg"), Utf16Le(u"ab\r\n"));
    // HasUnicodeMark checks a file by path and returns false for a file that doesn't exist.
    EXPECT_TRUE(CStdioFileEx::HasUnicodeMark("C:\\u.msg"));
    EXPECT_FALSE(CStdioFileEx::HasUnicodeMark("C:\\missing.msg"));
    CStdioFileEx text("C:\\u.msg", CFile::modeRead | CFile::typeText);
    EXPECT_TRUE(text.IsUtf16());
    // With the mark found, the count is in UTF-16 units: a, b, CR and LF make 4. Read as binary,
    // the same file counts 10 bytes, the 2-byte mark included.
    EXPECT_EQ(text.GetCharacterCount(), 4u);
    CStdioFileEx binary("C:\\u.msg", CFile::modeRead | CFile::typeBinary);
    EXPECT_FALSE(binary.IsUtf16());
    EXPECT_EQ(binary.GetCharacterCount(), 10u);
    // A file opened for writing isn't checked for the mark, even though this one has it.
    CStdioFileEx write("C:\\u.msg", CFile::modeWrite | CFile::typeText);
    EXPECT_FALSE(write.IsUtf16());
    CStdioFileEx closed;
    // A file that was never opened reports 0.
    EXPECT_EQ(closed.GetCharacterCount(), 0u);
}

TEST(CStdioFileEx, Utf16WritingPutsOneMarkAtTheStart)
{
    TempDrive drive;
    {
        CStdioFileEx out("C:\\w.msg", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary |
                                          CStdioFileEx::typeUtf16Write);
        out.WriteString("a\u4E2D\r\n");
        out.WriteString("b\r\n");
    }
    EXPECT_EQ(TempDrive::Read(drive.OnC("w.msg")), Utf16Le(u"a\u4E2D\r\nb\r\n"));
    CStdioFileEx in("C:\\w.msg", CFile::modeRead | CFile::typeText);
    EXPECT_EQ(Lines(in), (std::vector<std::string>{"a\u4E2D", "b"}));
}

TEST(CStdioFileEx, CodePageWritingUsesTheDefaultCharacter)
{
    TempDrive drive;
    {
        CStdioFileEx out("C:\\a.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        // 中 has no code page 1252 form and becomes '#'; in text mode \n is written as CR LF, and
        // the empty string writes nothing.
        out.WriteString("\u00E9\u4E2D\n");
        out.WriteString("");
        // Switching the code page mid-file makes later strings go out as UTF-8.
        out.UseCodePage(CP_UTF8);
        out.WriteString("\u4E2D\n");
    }
    EXPECT_EQ(TempDrive::Read(drive.OnC("a.txt")), "\xE9#\r\n\u4E2D\r\n");
    CStdioFileEx in("C:\\a.txt", CFile::modeRead | CFile::typeText);
    // The file keeps no record of its encodings, so reading it all as UTF-8 also decodes the
    // earlier 1252 line.
    in.UseCodePage(CP_UTF8);
    std::string line;
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, "\uFFFD#");  // 0xE9 alone is not UTF-8
}

TEST(CStdioFileEx, LongLinesComeBackInPieces)
{
    TempDrive drive;
    // Lines longer than the buffer come back in pieces of 4095 characters, so 5000 x's give pieces
    // of 4095 and 905 before "end".
    TempDrive::Write(drive.OnC("long.txt"), std::string(5000, 'x') + "\r\nend\r\n");
    CStdioFileEx in("C:\\long.txt", CFile::modeRead | CFile::typeText);
    const std::vector<std::string> lines = Lines(in);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 4095u);
    EXPECT_EQ(lines[1].size(), 905u);
    EXPECT_EQ(lines[2], "end");
}

TEST(CodePageHelpers, ConvertIntoBoundedBuffers)
{
    char16_t wide[8];
    // -1 selects the user code page, 1252 here; the count excludes the terminator.
    EXPECT_EQ(WideFromBytes("caf\xE9", wide, 8, -1), 4);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
    // A buffer of 4 holds 3 characters beside the terminator, and the rest is dropped.
    EXPECT_EQ(WideFromBytes("abcdefghij", wide, 4, CP_1252), 3);  // room for the terminator
    EXPECT_EQ(std::u16string(wide), u"abc");
    // A null source gives 0.
    EXPECT_EQ(WideFromBytes(nullptr, wide, 8, -1), 0);

    char bytes[8];
    EXPECT_EQ(BytesFromWide(u"\u00E9\u4E2D", bytes, 8, -1), 2);
    EXPECT_STREQ(bytes, "\xE9#");
    // Each é is 2 bytes in UTF-8, so a 4-byte buffer holds one and the terminator, and the second
    // é is left out whole.
    EXPECT_EQ(BytesFromWide(u"\u00E9\u00E9", bytes, 4, CP_UTF8), 2);  // no half character
    EXPECT_STREQ(bytes, "\u00E9");
    // The count includes the terminator: é takes 2 bytes and 中 takes 3 in UTF-8, plus 1 makes 6;
    // in 1252 each takes 1 byte, plus 1 makes 3.
    EXPECT_EQ(BytesNeededForWide(u"\u00E9\u4E2D", CP_UTF8), 6);
    EXPECT_EQ(BytesNeededForWide(u"\u00E9\u4E2D", -1), 3);
    EXPECT_EQ(GetUserAnsiCodePage(), 1252);
}

TEST(SFile, ReadsLinesByteByByteAndUnreadsBySeeking)
{
    TempDrive drive;
    // The name on disk is upper case and is opened in lower case; the content has a CR LF line, an
    // empty LF line, and a last unterminated line holding a 1252 byte.
    TempDrive::Write(drive.OnC("FLOWCMDS.LST"), "a\r\n\nb\xE9");
    SFile file;
    ASSERT_TRUE(file.Open("C:\\flowcmds.lst", CFile::modeRead | CFile::typeBinary));
    // The fraction is the read position over the file size: 0 before reading, 1 once every byte is
    // read, and 1 for an empty file.
    EXPECT_DOUBLE_EQ(file.GetReadFraction(), 0.0);
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "a");
    // UnreadLine seeks back to where the last ReadLine began, so the same line is read again.
    file.UnreadLine();
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(file.ReadLine(line));
    // The 1252 byte comes back converted to UTF-8.
    EXPECT_EQ(line, "b\u00E9");
    EXPECT_DOUBLE_EQ(file.GetReadFraction(), 1.0);
    // At the end, ReadLine returns false and leaves line empty.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(line, "");

    TempDrive::Write(drive.OnC("empty.lst"), "");
    SFile empty;
    ASSERT_TRUE(empty.Open("C:\\empty.lst", CFile::modeRead));
    EXPECT_DOUBLE_EQ(empty.GetReadFraction(), 1.0);
    SFile missing;
    // Open fails on a missing file, and ReadLine on the unopened SFile returns false.
    EXPECT_FALSE(missing.Open("C:\\none.lst", CFile::modeRead));
    EXPECT_FALSE(missing.ReadLine(line));
}

}  // namespace
