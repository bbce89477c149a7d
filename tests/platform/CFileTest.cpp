/*
 * Tests CFile and CStdioFile against a temporary drive: open flags, error reports, seeking, text
 * mode and sharing. Paths are given in Windows form on C: and land on files under the TempDrive.
 * The cases show that names match without regard to case, and that opening keeps the name the file
 * already has. Each table-driven test runs its cases in order against the same file, so each case
 * sees what the earlier ones left.
 */
#include <gtest/gtest.h>

#include "platform/kernel/CFile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/WinError.h"
#include "tests/support/TempDrive.h"

namespace {

TEST(CFile, OpenFlagsCreateTruncateAndKeepAsWindowsDoes)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Data/MARKS.DAT"), "old contents");
    // Traced from "old contents": a create truncates before "new" is written, giving "new".
    // NoTruncate writes "NE" over the first two bytes, giving "NEw". ReadWrite without create
    // starts at 0 and writes "x", giving "xEw".
    const struct {
        const char* what;
        uint32_t flags;
        const char* write;
        std::string expected;
    } cases[] = {
        {"create truncates, keeping the stored name", CFile::modeCreate | CFile::modeWrite, "new", "new"},
        {"no truncate keeps the rest", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "NE",
         "NEw"},
        {"read-write without create", CFile::modeReadWrite, "x", "xEw"},
    };
    for (const auto& c : cases) {
        CFile file;
        ASSERT_TRUE(file.Open("C:\\data\\Marks.dat", c.flags)) << c.what;
        file.Write(c.write, static_cast<uint32_t>(std::string(c.write).size()));
        file.Close();
        EXPECT_EQ(TempDrive::Read(drive.OnC("Data/MARKS.DAT")), c.expected) << c.what;
    }
    // No second file appears under the spelling used to open it; the stored spelling is the only
    // one.
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Data/Marks.dat")));
}

TEST(CFile, FailuresFillTheExceptionObject)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("ro.txt"), "r");
    SetFileAttributes("C:\\ro.txt", FILE_ATTRIBUTE_READONLY);
    // A missing file, a missing folder and the drive root give three different causes, each with
    // its own OS error code.
    const struct {
        const char* path;
        uint32_t flags;
        int cause;
        uint32_t osError;
    } cases[] = {
        {"C:\\none.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"C:\\No\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"C:\\", CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        CFile file;
        CFileException error;
        // When an exception object is passed, Open reports failure by its return value and fills
        // the object with the cause, the OS error and the path as given.
        EXPECT_FALSE(file.Open(c.path, c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_lOsError, static_cast<int32_t>(c.osError)) << c.path;
        EXPECT_EQ(error.m_strFileName, c.path);
        EXPECT_FALSE(error.GetErrorMessage().empty());
    }
    EXPECT_THROW(CFile("C:\\none.txt", CFile::modeRead), CFileException);
    CFile closed;
    char byte;
    // Reading from a CFile that was never opened throws.
    EXPECT_THROW(closed.Read(&byte, 1), CFileException);
}

TEST(CFile, SeekLengthAndPosition)
{
    TempDrive drive;
    CFile file("C:\\bin.dat", CFile::modeCreate | CFile::modeReadWrite);
    const char bytes[] = {1, 2, 3, 4, 5};
    file.Write(bytes, 5);
    EXPECT_EQ(file.GetLength(), 5u);
    // Seek returns the new position counted from the start: 5 - 2 = 3.
    EXPECT_EQ(file.Seek(-2, CFile::end), 3u);
    char two[2] = {};
    // This read gets the last two bytes; the next read at the end returns 0 instead of throwing.
    EXPECT_EQ(file.Read(two, 2), 2u);
    EXPECT_EQ(two[1], 5);
    EXPECT_EQ(file.Read(two, 2), 0u);
    file.SeekToBegin();
    EXPECT_EQ(file.GetPosition(), 0u);
    // A position before the start throws rather than being clamped to zero.
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

TEST(CStdioFile, TextModeHandlesCrLfAndTheCodePage)
{
    TempDrive drive;
    {
        CStdioFile out("C:\\t.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        out.WriteString("Gr\u00FC\u00DFe\nzwei\n");
        out.WriteString("\u4E2D\n");
    }
    // Text mode turns each \n into \r\n and writes the text in code page 1252, with '#' for the
    // character it cannot hold. The literal is split after \xDF so the following 'e' is not read
    // as another hex digit.
    EXPECT_EQ(TempDrive::Read(drive.OnC("t.txt")), "Gr\xFC\xDF" "e\r\nzwei\r\n#\r\n");
    // Reading in text mode strips the \r\n and converts the line back to UTF-8.
    CStdioFile text("C:\\t.txt", CFile::modeRead | CFile::typeText);
    std::string line;
    ASSERT_TRUE(text.ReadString(line));
    EXPECT_EQ(line, "Gr\u00FC\u00DFe");
    CStdioFile binary("C:\\t.txt", CFile::modeRead | CFile::typeBinary);
    // In binary mode the \r stays on the line. The three written lines give three reads, and the
    // fourth read reports the end.
    ASSERT_TRUE(binary.ReadString(line));
    EXPECT_EQ(line, "Gr\u00FC\u00DFe\r");
    ASSERT_TRUE(binary.ReadString(line));
    ASSERT_TRUE(binary.ReadString(line));
    EXPECT_FALSE(binary.ReadString(line));
}

// An exclusive open keeps out a second exclusive open in this process too, for as long as the
// first is open; other share modes are not enforced.
TEST(CFile, ASecondExclusiveOpenFailsAsASharingViolationUntilTheFirstCloses)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("table.dbf"), "bytes");
    CFile first;
    ASSERT_TRUE(first.Open("C:\\table.dbf", CFile::modeRead | CFile::shareExclusive));
    const struct {
        const char* name;
        uint32_t share;
        bool opens;
    } cases[] = {
        {"exclusive", CFile::shareExclusive, false},
        {"deny none", CFile::shareDenyNone, true},
        {"compatible", CFile::shareCompat, true},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure in this loop body with the case name.
        SCOPED_TRACE(c.name);
        CFile second;
        CFileException error;
        EXPECT_EQ(second.Open("C:\\table.dbf", CFile::modeRead | c.share, &error), c.opens);
        if (!c.opens)
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    }
    {
        SCOPED_TRACE("exclusive create");
        CFile second;
        // The refused create leaves the file's contents unchanged.
        EXPECT_FALSE(second.Open("C:\\table.dbf", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
        EXPECT_EQ(TempDrive::Read(drive.OnC("table.dbf")), "bytes") << "a held file is not truncated";
    }
    first.Close();
    CFile again;
    // Once the first handle closes, a new exclusive open succeeds.
    EXPECT_TRUE(again.Open("C:\\table.dbf", CFile::modeRead | CFile::shareExclusive));
}

}  // namespace
