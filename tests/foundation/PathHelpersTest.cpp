/*
 * Checks the path helpers against a temporary drive. It covers joining paths and changing
 * extensions, names and titles from paths, size texts, drive roots and folder containment,
 * stepping out of the current folder, wildcard matches, shell-style copy, move, rename and delete,
 * overwrite prompts and free-space checks. The prompt handler and the free-space source are
 * process-wide hooks, so the tests that set them reset them to null at the end.
 */
#include <gtest/gtest.h>

#include "foundation/PathHelpers.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/UserPrompt.h"
#include "platform/kernel/WinError.h"
#include "tests/support/TempDrive.h"

namespace {

TEST(PathHelpers, JoinPathAndExtensions)
{
    // A backslash is added only when the folder lacks one, and a null folder gives the name alone.
    EXPECT_EQ(JoinPath("C:\\Data\\", "a.txt"), "C:\\Data\\a.txt");
    EXPECT_EQ(JoinPath("C:\\Data", "a.txt"), "C:\\Data\\a.txt");
    EXPECT_EQ(JoinPath(nullptr, "a.txt"), "a.txt");
    EXPECT_EQ(JoinPath(std::string("C:\\Corvane\\Velmora"), "English.msg"), "C:\\Corvane\\Velmora\\English.msg");
    // Two results are independent values, not one shared buffer.
    const std::string first = JoinPath("C:\\A", "x");
    const std::string second = JoinPath("C:\\B", "y");
    EXPECT_EQ(first, "C:\\A\\x");
    EXPECT_EQ(second, "C:\\B\\y");

    // The result is also written back into the path. A dot is added when the new extension lacks
    // one. An old extension after a dot is removed, except from paths of four characters or fewer
    // and when the dot lies before the last backslash.
    const struct {
        const char* path;
        const char* extension;
        const char* result;
    } changes[] = {
        {"English", "msg", "English.msg"},
        {"12.job", ".bak", "12.bak"},
        {"a.tx", "msg", "a.tx.msg"},     // four characters or fewer: nothing removed
        {".job", "bak", ".job.bak"},
        {"C:\\Jobs\\12.job", ".bak", "C:\\Jobs\\12.bak"},
        {"name.html", ".msg", "name.msg"},  // a four-letter extension goes whole
        {"a.b\\html", ".msg", "a.b\\html.msg"},  // not when the dot belongs to a folder
        {"x", "", "x."},
    };
    for (const auto& c : changes) {
        std::string path = c.path;
        EXPECT_EQ(ChangeExtension(path, c.extension), c.result) << c.path;
        EXPECT_EQ(path, c.result);
    }
    // Drops the last four characters whatever they are, so texts of four characters or fewer
    // become empty.
    const struct {
        const char* path;
        const char* result;
    } strips[] = {{"12.job", "12"}, {"abcd", ""}, {"ab", ""}, {"", ""}};
    for (const auto& s : strips) {
        std::string path = s.path;
        EXPECT_EQ(StripExtension(path), s.result) << s.path;
    }
}

TEST(PathHelpers, NamesAndTitlesFromPaths)
{
    // The name follows the last backslash or drive colon. The title ends at the first dot anywhere
    // in the path, as the My.Folder case shows, and a path with no separator comes back whole.
    const struct {
        const char* path;
        const char* name;
        const char* title;
    } cases[] = {
        {"C:\\Jobs\\12.job", "12.job", "12"},
        {"12.job", "12.job", "12.job"},  // a bare name from a listing comes back whole
        {"D:file.txt", "file.txt", "file"},
        {"C:\\RVFlow\\rvflow.exe", "rvflow.exe", "rvflow"},
        {"C:\\My.Folder\\a.txt", "a.txt", "My"},  // the first dot of the whole text ends the title
        {"C:\\Jobs\\", "", ""},
    };
    for (const auto& c : cases) {
        std::string name, title;
        EXPECT_EQ(FileNameFromPath(c.path, name), c.name) << c.path;
        EXPECT_EQ(FileTitleFromPath(title, c.path), c.title) << c.path;
    }
}

TEST(PathHelpers, SizeTexts)
{
    // Below 1024 bytes the size shows in KB with one decimal, so 1023 rounds to 1.0. From 1024
    // bytes it shows whole KB, and from 1,048,576 bytes MB with one decimal. Each text is
    // right-aligned to seven characters, which 4096.0MB exceeds.
    const struct {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {512, "  0.5KB"}, {0, "  0.0KB"}, {1023, "  1.0KB"}, {1024, "    1KB"}, {10240, "   10KB"},
        {1048575, " 1024KB"}, {1048576, "  1.0MB"}, {1572864, "  1.5MB"}, {4294967295u, "4096.0MB"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(SizeText(text, c.bytes), c.text) << c.bytes;
    }
}

TEST(PathHelpers, DriveRootsAndInsideFolders)
{
    const struct {
        const char* path;
        int result;
    } roots[] = {
        {"C:", 'C'}, {"c:\\", 'c'}, {"D:\\x", 0}, {"C", 0}, {"1:", 0}, {"C:/", 0}, {"", 0}, {"CD:", 0},
    };
    for (const auto& r : roots)
        EXPECT_EQ(IsDriveRoot(r.path), r.result) << r.path;

    const struct {
        const char* folder;
        const char* path;
        bool inside;
    } cases[] = {
        {"C:\\A", "C:\\A\\B", true},  {"C:\\A", "c:\\a\\b", true}, {"C:\\A", "C:\\AX", false},
        {"C:\\A", "C:\\A\\", false},  {"C:\\A", "C:\\A", false},    {"C:\\A\\B", "C:\\A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideFolder(c.folder, c.path), c.inside) << c.folder << " " << c.path;
}

TEST(PathHelpers, StepOutOfFolderNeverMakesADriveRootCurrent)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("A/B/C/x"), "");
    ASSERT_TRUE(SetCurrentDirectory("C:\\A\\B\\C"));
    // Moves the current directory to its parent and returns 1. When the parent is a drive root, it
    // leaves the current directory alone, writes "C:" and returns 0.
    std::string out;
    EXPECT_EQ(StepOutOfFolder(&out), 1);
    EXPECT_EQ(out, "C:\\A\\B");
    EXPECT_EQ(GetCurrentDirectory(), "C:\\A\\B");
    EXPECT_EQ(StepOutOfFolder(&out), 1);
    EXPECT_EQ(GetCurrentDirectory(), "C:\\A");
    EXPECT_EQ(StepOutOfFolder(&out), 0);
    EXPECT_EQ(out, "C:");
    EXPECT_EQ(GetCurrentDirectory(), "C:\\A");
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    // A null output pointer is accepted.
    EXPECT_EQ(StepOutOfFolder(nullptr), 0);
}

TEST(PathHelpers, FindMatchKindAndFolders)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Mix/adir/x"), "");
    TempDrive::Write(drive.OnC("Mix/afile"), "");
    TempDrive::Write(drive.OnC("Dirs/a1/x"), "");
    TempDrive::Write(drive.OnC("Dirs/a2/x"), "");
    // FindMatchKind gives 0 for no match, 1 when every match is a folder, and 2 once any file
    // matches.
    const struct {
        const char* pattern;
        int kind;
    } cases[] = {
        {"C:\\Mix\\a*", 2}, {"C:\\Dirs\\a*", 1}, {"C:\\Dirs\\z*", 0}, {"C:\\Mix\\afile", 2}, {"C:\\Mix", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindMatchKind(c.pattern), c.kind) << c.pattern;
    // Folder names match regardless of case, and neither a file nor a missing path counts as a
    // folder.
    EXPECT_TRUE(IsShellFolder("C:\\mix"));
    EXPECT_FALSE(IsShellFolder("C:\\Mix\\afile"));
    EXPECT_FALSE(IsShellFolder("C:\\None"));
    EXPECT_TRUE(CreateFolder("C:\\New"));
    // Creating a folder that already exists fails.
    EXPECT_FALSE(CreateFolder("C:\\New"));
    EXPECT_TRUE(RemoveFolder("C:\\new"));
    EXPECT_EQ(GetPathAttributes("C:\\None"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(SetPathAttributes("C:\\Mix\\afile", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetPathAttributes("C:\\Mix\\afile") & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(PathHelpers, FilesOnlyOperationsRefuseAFolderWithoutCallingTheShell)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Logs/1.log"), "1");
    TempDrive::Write(drive.OnC("Logs/2.log"), "2");
    TempDrive::Write(drive.OnC("Out/x"), "");
    // Cleared first, so the error code read below can come only from the refused call.
    SetLastError(0);
    // Given a folder rather than files, each files-only call fails with ERROR_FILES_ONLY_FOLDER
    // before copying, deleting or renaming anything.
    EXPECT_FALSE(CopyFilesOnly("C:\\Logs", "C:\\Out", true));
    EXPECT_EQ(GetLastError(), ERROR_FILES_ONLY_FOLDER);
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Out/Logs")));
    EXPECT_FALSE(DeleteFilesOnly("C:\\Logs", true));
    EXPECT_EQ(GetLastError(), ERROR_FILES_ONLY_FOLDER);
    EXPECT_FALSE(RenameFilesOnly("C:\\Logs", "C:\\Logs2", true));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Logs/1.log")));

    // With a wildcard only the matching files are handled, and other entries in the target, such
    // as x, stay.
    EXPECT_TRUE(CopyFilesOnly("C:\\Logs\\*.log", "C:\\Out", true));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Out/2.log")), "2");
    EXPECT_TRUE(RenameFilesOnly("C:\\Out\\2.log", "C:\\Out\\3.log", true));
    EXPECT_TRUE(DeleteFilesOnly("C:\\Out\\*.log", true));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Out/1.log")));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Out/3.log")));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Out/x")));
}

TEST(PathHelpers, FolderOperationsStepOutOfTheCurrentDirectoryFirst)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("A/B/f"), "f");
    TempDrive::Write(drive.OnC("Keep/B/C/g"), "g");
    ASSERT_TRUE(SetCurrentDirectory("C:\\Keep\\B\\C"));
    // Moving a folder that holds the current directory first moves the current directory to that
    // folder's parent.
    EXPECT_TRUE(MoveFilesAndFolders("C:\\Keep\\B", "C:\\Moved", true));
    EXPECT_EQ(GetCurrentDirectory(), "C:\\Keep");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Moved/C/g")), "g");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Keep/B")));

    ASSERT_TRUE(SetCurrentDirectory("C:\\A\\B"));
    // C:\A stays current (a drive root is never made current), so the folder itself cannot go,
    // as on Windows; what is inside it goes.
    EXPECT_FALSE(DeleteFilesAndFolders("C:\\A", true));
    EXPECT_EQ(GetCurrentDirectory(), "C:\\A");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("A/B")));
    // For the same reason, moving C:\A fails and the folder stays.
    EXPECT_FALSE(MoveFilesAndFolders("C:\\A", "C:\\Elsewhere", true));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("A")));
    EXPECT_TRUE(CopyFilesAndFolders("C:\\Moved", "C:\\Copy", true));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Copy/C/g")), "g");
}

TEST(PathHelpers, ShellPathsAreCutAt260Characters)
{
    TempDrive drive;
    const std::string folder(200, 'F');
    const std::string name(56, 'n');  // "C:\" + folder + "\" + name is 260 characters
    TempDrive::Write(drive.OnC(folder + "/" + name), "long");
    TempDrive::Write(drive.OnC("Out/x"), "");
    const std::string path = "C:\\" + folder + "\\" + name;
    ASSERT_EQ(path.size(), 260u);
    // Anything past 260 characters is dropped before the shell call. The tail is ignored and the
    // file named by the first 260 characters is copied.
    EXPECT_TRUE(CopyFilesAndFolders(path + "-and-more-that-is-cut-off", "C:\\Out", true));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Out/" + name)), "long");
}

TEST(PathHelpers, ConfirmOverwriteAsksOnlyForAnExistingFile)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("there.job"), "");
    std::string asked;
    uint32_t askedType = 0;
    int answer = plat::kAnswerNo;
    // Records the question and returns the scripted answer, so the test sees what would have been
    // asked.
    plat::SetPromptHandler([&](const std::string& text, const std::string&, uint32_t type) {
        asked = text;
        askedType = type;
        return answer;
    });
    EXPECT_TRUE(ConfirmOverwrite("C:\\missing.job"));
    EXPECT_EQ(asked, "");
    // An existing file matches regardless of case. The question names the path as given, and a No
    // answer makes the call return false.
    EXPECT_FALSE(ConfirmOverwrite("C:\\There.job"));
    EXPECT_EQ(asked, "The file \"C:\\There.job\" already exists.\nDo you want to continue?");
    EXPECT_EQ(askedType, 0x24u);
    answer = plat::kAnswerYes;
    EXPECT_TRUE(ConfirmOverwrite("C:\\there.job"));
    plat::SetPromptHandler(nullptr);
    EXPECT_FALSE(ConfirmOverwrite("C:\\there.job"));  // nobody to ask: no
}

TEST(PathHelpers, CheckDiskSpaceAgainstItsTwoSizes)
{
    TempDrive drive;
    // A fixed 100,000 bytes free makes each result depend only on the two sizes.
    plat::SetFreeSpaceSource([](const std::string&) -> std::optional<uint64_t> { return 100000; });
    // Free space below the minimum gives TOO_LOW, below the warning size gives WARNING, and equal
    // counts as enough. Negative sizes stay negative when widened, so nothing is below them.
    const struct {
        const char* path;
        int32_t warn;
        int32_t min;
        int result;
    } cases[] = {
        {"C:\\", 512000, 51200, DISK_SPACE_WARNING},
        {"C:\\", 100000, 51200, DISK_SPACE_OK},      // not below
        {"C:\\", 512000, 100001, DISK_SPACE_TOO_LOW},
        {"C:\\", -1, -1, DISK_SPACE_OK},              // widened with the sign
        {"C:\\Nowhere", 1, 1, DISK_SPACE_NO_PATH},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDiskSpace(c.path, c.warn, c.min), c.result) << c.warn << " " << c.min;
    plat::SetFreeSpaceSource([](const std::string&) -> std::optional<uint64_t> { return std::nullopt; });
    // When the source has no answer, the call returns ERROR_NOT_READY.
    EXPECT_EQ(CheckDiskSpace("C:\\", 1, 1), static_cast<int>(ERROR_NOT_READY));
    plat::SetFreeSpaceSource(nullptr);
    // With the source removed, zero sizes still report OK.
    EXPECT_EQ(CheckDiskSpace("C:\\", 0, 0), DISK_SPACE_OK);
}

}  // namespace
