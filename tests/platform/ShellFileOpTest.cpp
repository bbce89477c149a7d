/*
 * Tests SHFileOperation's copy, move, rename and delete on a TempDrive. List builds the
 * double-zero-ended path lists; Shell fills an SHFILEOPSTRUCT and returns the call's result, 0 on
 * success or a Win32 code that GetLastError also holds. Before each test the fixture writes a Src
 * tree holding a.log, b.LOG, keep.txt and Sub/c.log, and a Dst folder whose a.log holds "old".
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/Files.h"
#include "platform/kernel/ShellFileOp.h"
#include "platform/kernel/WinError.h"
#include "tests/support/TempDrive.h"

namespace {

// A double-zero-ended list, as the shell takes it.
std::string List(std::initializer_list<const char*> paths)
{
    // Each path ends in a zero and one more zero ends the list: {"a", "b"} gives a\0b\0\0.
    // std::string keeps the embedded zeros, so c_str passes the whole list.
    std::string list;
    for (const char* p : paths) {
        list += p;
        list += '\0';
    }
    list += '\0';
    return list;
}

int Shell(uint32_t func, const std::string& from, const std::string& to, uint16_t flags)
{
    SHFILEOPSTRUCT op;
    op.wFunc = func;
    op.pFrom = from.c_str();
    // An empty to becomes a null target, as delete takes none.
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = flags;
    return SHFileOperation(&op);
}

// Both no-confirmation flags, so no operation stops to ask.
constexpr uint16_t kSilent = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;

class ShellFileOp : public ::testing::Test {
protected:
    void SetUp() override
    {
        TempDrive::Write(drive.OnC("Src/a.log"), "A");
        TempDrive::Write(drive.OnC("Src/b.LOG"), "B");
        TempDrive::Write(drive.OnC("Src/keep.txt"), "K");
        TempDrive::Write(drive.OnC("Src/Sub/c.log"), "C");
        TempDrive::Write(drive.OnC("Dst/a.log"), "old");
    }
    TempDrive drive;
};

TEST_F(ShellFileOp, CopyOfWildcardFilesOnlyLeavesFoldersAndReplacesTargets)
{
    // *.* with FOF_FILESONLY copies the three files and skips Sub; Dst's a.log, "old" before, is
    // replaced by "A".
    EXPECT_EQ(Shell(FO_COPY, List({"C:\\Src\\*.*"}), List({"C:\\Dst"}), kSilent | FOF_FILESONLY), 0);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/a.log")), "A");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/b.LOG")), "B");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/keep.txt")), "K");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Dst/Sub")));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Src/a.log")));
}

TEST_F(ShellFileOp, CopyOfAFolderTakesItsWholeTree)
{
    // Into an existing folder the copy goes under its own name, Dst/Src; into New\Copy, which does
    // not exist, the copy takes that name and its parent is made.
    EXPECT_EQ(Shell(FO_COPY, List({"C:\\Src"}), List({"C:\\Dst"}), kSilent), 0);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Src/Sub/c.log")), "C");
    EXPECT_EQ(Shell(FO_COPY, List({"C:\\Src"}), List({"C:\\New\\Copy"}), kSilent), 0);
    EXPECT_EQ(TempDrive::Read(drive.OnC("New/Copy/keep.txt")), "K");
}

TEST_F(ShellFileOp, MoveAndRenameLeaveNothingBehind)
{
    // *.log takes b.LOG too, as names match without regard to case.
    EXPECT_EQ(Shell(FO_MOVE, List({"C:\\Src\\*.log"}), List({"C:\\Dst"}), kSilent), 0);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/a.log")), "A");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Src/a.log")));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Src/b.LOG")));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Src/keep.txt")));
    EXPECT_EQ(Shell(FO_RENAME, List({"C:\\Src\\keep.txt"}), List({"C:\\Src\\kept.txt"}), kSilent), 0);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Src/kept.txt")), "K");
    // Renaming onto an existing file fails with ERROR_ALREADY_EXISTS.
    EXPECT_EQ(Shell(FO_RENAME, List({"C:\\Src\\kept.txt"}), List({"C:\\Dst\\a.log"}), kSilent),
              static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Shell(FO_MOVE, List({"C:\\Src"}), List({"C:\\Dst"}), kSilent), 0);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Src/Sub/c.log")), "C");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Src")));
}

TEST_F(ShellFileOp, DeleteTakesTreesAndReadOnlyFiles)
{
    // The read-only file must not stop the tree delete below.
    ASSERT_TRUE(SetFileAttributes("C:\\Src\\Sub\\c.log", FILE_ATTRIBUTE_READONLY));
    // With FOF_FILESONLY the wildcard takes only Src's own .log files, not Sub's c.log.
    EXPECT_EQ(Shell(FO_DELETE, List({"C:\\Src\\*.log"}), "", kSilent | FOF_FILESONLY), 0);
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Src/a.log")));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Src/Sub/c.log")));
    EXPECT_EQ(Shell(FO_DELETE, List({"C:\\Src", "C:\\Dst\\a.log"}), "", kSilent), 0);
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Src")));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Dst/a.log")));
}

TEST_F(ShellFileOp, FailuresComeBackAsWin32Codes)
{
    const struct {
        uint32_t func;
        std::string from;
        std::string to;
        int result;
    } cases[] = {
        {FO_DELETE, List({"C:\\Src\\*.pmd"}), "", static_cast<int>(ERROR_FILE_NOT_FOUND)},
        {FO_COPY, List({"C:\\Nothing.txt"}), List({"C:\\Dst"}), static_cast<int>(ERROR_FILE_NOT_FOUND)},
        {FO_COPY, List({"C:\\Src"}), List({"C:\\Src\\Sub"}), static_cast<int>(ERROR_INVALID_PARAMETER)},
        {FO_COPY, List({"C:\\Src\\a.log"}), "", static_cast<int>(ERROR_INVALID_PARAMETER)},
        {9, List({"C:\\Src\\a.log"}), "", static_cast<int>(ERROR_INVALID_PARAMETER)},
        {FO_DELETE, std::string(2, '\0'), "", static_cast<int>(ERROR_INVALID_PARAMETER)},
    };
    // Rows: a wildcard with no match, a missing source, a folder copied into its own subfolder, a
    // copy with no target, function code 9, and an empty list of two zeros.
    for (const auto& c : cases) {
        EXPECT_EQ(Shell(c.func, c.from, c.to, kSilent), c.result) << c.from.c_str();
        EXPECT_EQ(GetLastError(), static_cast<uint32_t>(c.result));
    }
    // None of the failures changed the tree; the copy into Sub made no Src inside it.
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Src/Sub/c.log")));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Src/Sub/Src")));
}

TEST_F(ShellFileOp, DeletingTheFolderThatIsCurrentFails)
{
    // The current directory lies inside Src, so deleting Src fails and Sub is kept.
    ASSERT_TRUE(SetCurrentDirectory("C:\\Src\\Sub"));
    EXPECT_NE(Shell(FO_DELETE, List({"C:\\Src"}), "", kSilent), 0);
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Src/Sub")));
}

}  // namespace
