/*
 * Exercises FileOperations against a temporary drive from TempDrive, which maps the C: paths used
 * here onto files the tests write and read back. Each test builds its own small tree and runs
 * copy, move, delete or rename through a FileOperations object. It then checks the resulting
 * files, the error text and code, and the progress or prompt callbacks. Read-only handling is
 * driven through a handler installed with plat::SetPromptHandler, and every test that installs one
 * sets it back to nullptr so later tests do not see it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/FileOperations.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/UserPrompt.h"
#include "tests/support/TempDrive.h"

namespace {

// NextCopyName takes a title without its extension, plus the extension, and builds the next name:
// a plain title gains "Copy of", a "Copy of" title gains "(1)", and a counted title has its number
// raised by one.
TEST(FileOperations, CopyNamesCountUp)
{
    const struct {
        const char* title;
        const char* next;
    } cases[] = {
        {"a", "Copy of a.txt"},
        {"Copy of a", "Copy (1) of a.txt"},
        {"Copy (1) of a", "Copy (2) of a.txt"},
        {"Copy (9) of a", "Copy (10) of a.txt"},
        {"Copy (2)", "Copy (3) of .txt"},
        {"Copy (", "Copy (1) of .txt"},       // no ')': nothing is read past the text
        {"Copy (x of report", "Copy (1) of of report.txt"},
        {"Copy (x) of a", "Copy (1) of a.txt"},  // no number: counted from 0
        {"Copy (99999999999999) of a", "Copy (2147483648) of a.txt"},
    };
    // The counter grows without padding, so 9 becomes 10. The oversized count 99999999999999 comes
    // out as 2147483648, which is 2147483647 plus one.
    for (const auto& c : cases)
        EXPECT_EQ(FileOperations::NextCopyName(c.title, ".txt"), c.next) << c.title;
}

TEST(FileOperations, CopyingOntoAnExistingFileMakesCopyNames)
{
    TempDrive drive;
    // Writing Dst/a.txt also creates the Dst folder, so the copy target is an existing folder that
    // already holds a clashing name.
    TempDrive::Write(drive.OnC("Src/a.txt"), "A");
    TempDrive::Write(drive.OnC("Dst/a.txt"), "old");
    FileOperations ops;
    std::vector<int> progress;
    // The callback gets a running count kept across calls on the same object, so three separate
    // Copy calls report 1, 2 and 3 rather than 1 each time.
    ops.SetProgressCallback([&](int count) { progress.push_back(count); });
    // While overwrite is off, copying into a folder that already holds a.txt never replaces it.
    // Each repeat takes the next copy name and leaves the original untouched.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ops.Copy("C:\\Src\\a.txt", "C:\\Dst")) << ops.GetLastErrorText();
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/a.txt")), "old");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Copy of a.txt")), "A");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Copy (1) of a.txt")), "A");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Copy (2) of a.txt")), "A");
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));

    // With overwrite on and a full file path as the destination, the existing file is replaced
    // instead of getting a copy name.
    ops.SetOverwrite(true);
    ASSERT_TRUE(ops.Copy("C:\\Src\\a.txt", "C:\\Dst\\a.txt"));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/a.txt")), "A");
}

TEST(FileOperations, AReadOnlyFileIsCopiedReadOnlyAndMovedAway)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("ro.dat"), "R");
    // The empty Dst/x exists only so that the Dst folder exists.
    TempDrive::Write(drive.OnC("Dst/x"), "");
    ASSERT_TRUE(SetFileAttributes("C:\\ro.dat", FILE_ATTRIBUTE_READONLY));
    FileOperations ops;
    // Asking is on, and the handler counts its calls and answers No. Because asked is still 0
    // after both copies and the move, none of these three operations raised the prompt.
    ops.SetAskIfReadOnly(true);
    int asked = 0;
    plat::SetPromptHandler([&](const std::string&, const std::string&, uint32_t) {
        ++asked;
        return plat::kAnswerNo;
    });
    ASSERT_TRUE(ops.Copy("C:\\ro.dat", "C:\\Dst"));
    ASSERT_TRUE(ops.Copy("C:\\ro.dat", "C:\\Dst"));
    // The read-only attribute travels with the first copy. The second copy finds that read-only
    // file and takes a copy name rather than overwriting it.
    EXPECT_NE(GetFileAttributes("C:\\Dst\\ro.dat") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Copy of ro.dat")), "R");
    // A move does not ask, even when asking is on.
    ASSERT_TRUE(ops.Move("C:\\ro.dat", "C:\\Dst"));
    EXPECT_EQ(asked, 0);
    // The move removes the read-only source. Since ro.dat and Copy of ro.dat are already taken,
    // the file lands under the next free copy name.
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("ro.dat")));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Dst/Copy (1) of ro.dat")), "R");
    plat::SetPromptHandler(nullptr);
}

TEST(FileOperations, FolderCopiesAndTheirRefusals)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Jobs/1.job"), "1");
    TempDrive::Write(drive.OnC("Jobs/Old/2.job"), "2");
    TempDrive::Write(drive.OnC("Jobs/Old/Older/3.job"), "3");
    TempDrive::Write(drive.OnC("file.txt"), "f");
    TempDrive::Write(drive.OnC("Backup/x"), "");
    // Each row runs on a fresh FileOperations. A refused operation reports "Wrong operation" and a
    // missing path is named in the text, but every row leaves the error code at 0.
    const struct {
        const char* what;
        const char* source;
        const char* destination;
        bool ok;
        const char* error;
    } refusals[] = {
        {"folder onto a file", "C:\\Jobs", "C:\\file.txt", false, "Wrong operation"},
        {"missing source", "C:\\Nope", "C:\\Backup", false, "C:\\Nope not found"},
        {"missing destination", "C:\\Jobs", "C:\\Nope", false, "C:\\Nope not found"},
        {"into its own tree", "C:\\Jobs", "C:\\Jobs\\Old", false, "Wrong operation"},
        {"into the folder that holds it", "C:\\Jobs", "C:\\", true, "No error"},
    };
    for (const auto& r : refusals) {
        FileOperations ops;
        EXPECT_EQ(ops.Copy(r.source, r.destination), r.ok) << r.what;
        EXPECT_EQ(ops.GetLastErrorText(), r.error) << r.what;
        EXPECT_EQ(ops.GetLastErrorCode(), 0) << r.what;
    }
    // The refused copy of Jobs into its own subtree must leave nothing inside Old.
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Jobs/Old/Jobs")));

    FileOperations ops;
    // With depth 1, the folder's own files and one level of subfolders are copied: Old comes
    // across with 2.job, but Older, two levels down, does not.
    ops.SetDepth(1);
    ASSERT_TRUE(ops.Copy("C:\\Jobs", "C:\\Backup")) << ops.GetLastErrorText();
    EXPECT_EQ(TempDrive::Read(drive.OnC("Backup/Jobs/1.job")), "1");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Backup/Jobs/Old/2.job")), "2");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Backup/Jobs/Old/Older")));  // depth used up
    // GetFileCount counts the files this object actually copied, here 1.job and 2.job.
    EXPECT_EQ(ops.GetFileCount(), 2);

    int counter = 0;
    // CountSubfolderFiles counts only the entries of the immediate subfolders, so neither 1.job at
    // the top nor 3.job inside Older is counted.
    ASSERT_TRUE(ops.CountSubfolderFiles("C:\\Jobs", counter));
    EXPECT_EQ(counter, 2);  // Old holds 2.job and Older
}

TEST(FileOperations, MovingATreeLeavesNothingBehind)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Logs/1.log"), "1");
    TempDrive::Write(drive.OnC("Logs/Sub/2.log"), "2");
    TempDrive::Write(drive.OnC("Archive/x"), "");
    // A read-only file deep in the tree must not stop the move from removing the source folder
    // once the copy is done.
    ASSERT_TRUE(SetFileAttributes("C:\\Logs\\Sub\\2.log", FILE_ATTRIBUTE_READONLY));
    FileOperations ops;
    ASSERT_TRUE(ops.Move("C:\\Logs", "C:\\Archive")) << ops.GetLastErrorText();
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Logs")));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Archive/Logs/Sub/2.log")), "2");
}

TEST(FileOperations, DeletingATreeWithReadOnlyFiles)
{
    TempDrive drive;
    // Each case rebuilds the same tree and gives the prompt a fixed answer. It then checks which
    // of the folder and the read-only file survive, and whether WasSkipped reports a skip.
    struct Case {
        const char* what;
        bool ask;
        int answer;
        bool ok;
        bool folderGone;
        bool readOnlyGone;
        bool skipped;
    } cases[] = {
        {"ask off clears the attribute", false, 0, true, true, true, false},
        {"yes deletes it", true, plat::kAnswerYes, true, true, true, false},
        {"no skips it, the folder stays quietly", true, plat::kAnswerNo, true, false, false, true},
        {"cancel stops", true, plat::kAnswerCancel, true, false, false, true},
    };
    for (const Case& c : cases) {
        TempDrive::Write(drive.OnC("Tree/a.txt"), "a");
        TempDrive::Write(drive.OnC("Tree/Sub/ro.txt"), "r");
        TempDrive::Write(drive.OnC("Tree/Sub/z.txt"), "z");
        ASSERT_TRUE(SetFileAttributes("C:\\Tree\\Sub\\ro.txt", FILE_ATTRIBUTE_READONLY));
        std::string question, caption;
        plat::SetPromptHandler([&](const std::string& text, const std::string& title, uint32_t) {
            question = text;
            caption = title;
            return c.answer;
        });
        FileOperations ops;
        ops.SetAskIfReadOnly(c.ask);
        // Delete returns true in every case, including No and Cancel. The outcome shows only in
        // what is left on disk and in WasSkipped.
        EXPECT_EQ(ops.Delete("C:\\Tree"), c.ok) << c.what;
        EXPECT_EQ(!TempDrive::Exists(drive.OnC("Tree")), c.folderGone) << c.what;
        EXPECT_EQ(!TempDrive::Exists(drive.OnC("Tree/Sub/ro.txt")), c.readOnlyGone) << c.what;
        EXPECT_EQ(ops.WasSkipped(), c.skipped) << c.what;
        if (c.ask) {
            EXPECT_EQ(question, "C:\\Tree\\Sub\\ro.txt is read only. Do you want delete it?") << c.what;
            EXPECT_EQ(caption, "Warning");
        }
        // The test relies on ro.txt being reached before z.txt: a Cancel at ro.txt leaves z.txt in
        // place, while a No lets deletion carry on past the skipped file.
        if (c.answer == plat::kAnswerCancel) {
            EXPECT_TRUE(TempDrive::Exists(drive.OnC("Tree/Sub/z.txt")));  // nothing after the cancel
        }
        if (c.answer == plat::kAnswerNo) {
            EXPECT_FALSE(TempDrive::Exists(drive.OnC("Tree/Sub/z.txt")));
        }
        plat::SetPromptHandler(nullptr);
        // Clearing the attribute before the cleanup Delete empties the drive, so the next case
        // starts from the same state.
        SetFileAttributes("C:\\Tree\\Sub\\ro.txt", 0);
        FileOperations cleanup;
        cleanup.Delete("C:\\Tree");
    }
}

TEST(FileOperations, RenameReportsTheSystemText)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("a.txt"), "a");
    TempDrive::Write(drive.OnC("b.txt"), "b");
    FileOperations ops;
    // The first rename moves a.txt to the free name c.txt. The second targets b.txt, which already
    // exists, and fails.
    EXPECT_TRUE(ops.Rename("C:\\a.txt", "C:\\c.txt"));
    EXPECT_FALSE(ops.Rename("C:\\c.txt", "C:\\b.txt"));
    // A failed rename carries the system's own code and message, unlike the refusals in
    // FolderCopiesAndTheirRefusals, which keep code 0.
    EXPECT_EQ(ops.GetLastErrorCode(), 183);
    EXPECT_EQ(ops.GetLastErrorText(), "Cannot create a file when that file already exists.");
    // Reset returns true and puts the error back to "No error" with code 0.
    EXPECT_TRUE(ops.Reset());
    EXPECT_EQ(ops.GetLastErrorText(), "No error");
    EXPECT_EQ(ops.GetLastErrorCode(), 0);
}

}  // namespace
