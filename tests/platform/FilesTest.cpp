/*
 * Runs the Windows-named file calls (attributes, copy, move, delete, folders, find, free space)
 * against a scratch drive whose C: is a native folder, and checks both the return value and
 * GetLastError case by case. Each test builds a TempDrive and lays out native files through
 * TempDrive::Write and drive.OnC. It then calls the Windows-named functions with backslash paths,
 * often in a different case from the files on disk. Native stat calls confirm what reached the
 * real file, such as permission bits, modification time or inode. Where a test expects a
 * particular error it calls SetLastError(0) first, so a code left over from an earlier call cannot
 * make the check pass.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <vector>

#include "platform/kernel/Files.h"
#include "platform/kernel/WinError.h"
#include "tests/support/TempDrive.h"

namespace {

// True only when stat succeeds and the owner-write bit is clear, so a missing file counts as not
// read-only and the caller must know the file exists.
bool IsReadOnlyNative(const std::string& native)
{
    struct stat st{};
    return stat(native.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// Collects every name the find calls yield for a pattern, in the order they come; an invalid first
// handle gives an empty list. The loop stops when FindNextFile fails, so the last error must then
// be ERROR_NO_MORE_FILES: a listing cut short by any other error fails the test instead of passing
// with fewer names.
std::vector<std::string> Listing(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
    return names;
}

TEST(Files, AttributesOfFilesFoldersAndMissingPaths)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Data/a.txt"), "x");
    TempDrive::Write(drive.OnC("Data/.hidden"), "x");
    // The name is matched without regard to case, so "data\\A.TXT" finds the native Data/a.txt; a
    // plain file reports only ARCHIVE.
    EXPECT_EQ(GetFileAttributes("C:\\data\\A.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributes("C:\\Data"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(GetFileAttributes("C:\\Data\\.hidden") & FILE_ATTRIBUTE_HIDDEN, 0u);
    // A named pipe is neither a regular file nor a folder, and it must come back as ARCHIVE plus
    // SYSTEM.
    ASSERT_EQ(mkfifo(drive.OnC("Data/pipe").c_str(), 0600), 0);
    EXPECT_EQ(GetFileAttributes("C:\\Data\\pipe"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_TRUE(SetFileAttributes("C:\\Data\\a.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes("C:\\Data\\a.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    // Setting NORMAL must give the owner-write bit back on the native file, not merely stop
    // reporting READONLY.
    ASSERT_TRUE(SetFileAttributes("C:\\Data\\a.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(IsReadOnlyNative(drive.OnC("Data/a.txt")));

    // A missing last component gives ERROR_FILE_NOT_FOUND, while a missing folder on the way gives
    // ERROR_PATH_NOT_FOUND; SetFileAttributes is only required to fail for both.
    const struct {
        const char* path;
        uint32_t error;
    } missing[] = {
        {"C:\\Data\\b.txt", ERROR_FILE_NOT_FOUND},
        {"C:\\Nowhere\\b.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& m : missing) {
        EXPECT_EQ(GetFileAttributes(m.path), INVALID_FILE_ATTRIBUTES) << m.path;
        EXPECT_EQ(GetLastError(), m.error) << m.path;
        EXPECT_FALSE(SetFileAttributes(m.path, 0));
    }
}

TEST(Files, CopyKeepsContentsReadOnlyAndTimeAndRefusesWhatWindowsRefuses)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("src.dat"), "source");
    TempDrive::Write(drive.OnC("old.dat"), "old");
    // The source is named in another case, and with failIfExists true the copy succeeds because no
    // target exists yet.
    ASSERT_TRUE(CopyFile("C:\\SRC.DAT", "C:\\copy.dat", true));
    EXPECT_EQ(TempDrive::Read(drive.OnC("copy.dat")), "source");

    SetLastError(0);
    // The target exists under another case, so failIfExists refuses it and "old.dat" keeps its
    // contents.
    EXPECT_FALSE(CopyFile("C:\\src.dat", "C:\\OLD.DAT", true));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(TempDrive::Read(drive.OnC("old.dat")), "old");
    // Overwriting writes into the existing native "old.dat"; the next checks show no second file
    // named "OLD.DAT" appears.
    ASSERT_TRUE(CopyFile("C:\\src.dat", "C:\\OLD.DAT", false));
    EXPECT_EQ(TempDrive::Read(drive.OnC("old.dat")), "source");  // same name, replaced
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("OLD.DAT")));

    // A read-only source yields a read-only copy whose modification time matches to the second;
    // only tv_sec is compared.
    ASSERT_TRUE(SetFileAttributes("C:\\src.dat", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CopyFile("C:\\src.dat", "C:\\ro.dat", false));
    EXPECT_TRUE(IsReadOnlyNative(drive.OnC("ro.dat")));
    struct stat a{}, b{};
    stat(drive.OnC("src.dat").c_str(), &a);
    stat(drive.OnC("ro.dat").c_str(), &b);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);

    const struct {
        const char* from;
        const char* to;
        uint32_t error;
    } refused[] = {
        {"C:\\src.dat", "C:\\ro.dat", ERROR_ACCESS_DENIED},      // read-only target
        {"C:\\none.dat", "C:\\x.dat", ERROR_FILE_NOT_FOUND},
        {"C:\\src.dat", "C:\\No\\x.dat", ERROR_PATH_NOT_FOUND},
        {"C:\\src.dat", "c:\\SRC.dat", ERROR_SHARING_VIOLATION},  // onto itself
        {"C:\\", "C:\\x.dat", ERROR_ACCESS_DENIED},               // a folder
    };
    for (const auto& r : refused) {
        SetLastError(0);
        EXPECT_FALSE(CopyFile(r.from, r.to, false)) << r.from << " -> " << r.to;
        EXPECT_EQ(GetLastError(), r.error) << r.from << " -> " << r.to;
    }
    EXPECT_EQ(TempDrive::Read(drive.OnC("src.dat")), "source");
}

TEST(Files, MoveRenamesRefusesAnExistingTargetAndChangesCase)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("a.txt"), "a");
    TempDrive::Write(drive.OnC("b.txt"), "b");
    TempDrive::Write(drive.OnC("Folder/in.txt"), "i");
    SetLastError(0);
    // MoveFile never replaces, and a target differing only in case counts as existing, giving
    // ERROR_ALREADY_EXISTS rather than the ERROR_FILE_EXISTS that CopyFile reports.
    EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\B.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFile("C:\\a.txt", "C:\\Folder\\moved.txt"));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Folder/moved.txt")), "a");
    // Renaming onto the file's own name in another case is allowed and changes the case on disk:
    // afterwards only "B.TXT" exists natively.
    ASSERT_TRUE(MoveFile("C:\\b.txt", "C:\\B.TXT"));
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("B.TXT")));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("b.txt")));
    // A folder moves with its contents, and its source is named here in lower case.
    ASSERT_TRUE(MoveFile("C:\\folder", "C:\\Renamed"));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Renamed/in.txt")), "i");
    // Making the folder current is what blocks the move that follows.
    ASSERT_TRUE(SetCurrentDirectory("C:\\Renamed"));
    EXPECT_FALSE(MoveFile("C:\\Renamed", "C:\\Other"));  // in use as the current directory
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

// Replacing moves the new file over the old in one rename, so a reader finds one or the other.
TEST(Files, MoveWithReplaceSwapsInOneStepAndRefusesWhatWindowsRefuses)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("new.txt"), "new");
    TempDrive::Write(drive.OnC("old.txt"), "old");
    // With flags 0, MoveFileEx refuses an existing target just as MoveFile does.
    EXPECT_FALSE(MoveFileEx("C:\\new.txt", "C:\\old.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    struct stat before{}, after{};
    // The inode is read before the move and compared after it, which proves the file was renamed
    // and not copied and deleted.
    ASSERT_EQ(stat(drive.OnC("new.txt").c_str(), &before), 0);
    ASSERT_TRUE(MoveFileEx("C:\\new.txt", "C:\\old.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    ASSERT_EQ(stat(drive.OnC("old.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "renamed, not copied";
    EXPECT_EQ(TempDrive::Read(drive.OnC("old.txt")), "new");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("new.txt")));
    // REPLACE_EXISTING with no existing target is a plain rename.
    ASSERT_TRUE(MoveFileEx("C:\\old.txt", "C:\\fresh.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(TempDrive::Read(drive.OnC("fresh.txt")), "new");

    TempDrive::Write(drive.OnC("a.txt"), "a");
    TempDrive::Write(drive.OnC("Folder/in.txt"), "i");
    TempDrive::Write(drive.OnC("locked.txt"), "l");
    // Both a folder target and a read-only file target are refused with ERROR_ACCESS_DENIED, and
    // neither the source nor the locked file changes.
    ASSERT_TRUE(SetFileAttributes("C:\\locked.txt", FILE_ATTRIBUTE_READONLY));
    for (const char* target : {"C:\\Folder", "C:\\locked.txt"}) {
        SetLastError(0);
        EXPECT_FALSE(MoveFileEx("C:\\a.txt", target, MOVEFILE_REPLACE_EXISTING)) << target;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << target;
    }
    EXPECT_EQ(TempDrive::Read(drive.OnC("a.txt")), "a");
    EXPECT_EQ(TempDrive::Read(drive.OnC("locked.txt")), "l");
}

// A rewrite killed before its rename leaves ".name.tmp<pid>-<n>": those of processes that no
// longer run go; those of running ones (this one, another), and anything else, stay.
TEST(Files, LeftoverTemporariesOfEndedProcessesAreRemoved)
{
    TempDrive drive;
    // The child exits at once and is reaped, so its pid is one the test knows has ended.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child), own = std::to_string(getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // Only names that have a leading dot, a non-empty name before ".tmp", the ended pid and a
    // "-<n>" suffix are removed: the two true rows. The rows that are kept lack the dot, lack the
    // suffix, have a non-numeric pid or an empty name, or name this process or pid 1.
    const Case cases[] = {
        {".Ornwell.ini.tmp" + ended + "-0", true},
        {".OrnwellHQ.ini.tmp" + ended + "-17", true},
        {".Ornwell.ini.tmp" + own + "-3", false},
        {".Ornwell.ini.tmp1-0", false},  // init runs
        {"Ornwell.ini.tmp" + ended + "-0", false},
        {".Ornwell.ini.tmp" + ended, false},
        {".Ornwell.ini.tmpx-0", false},
        {".tmp" + ended + "-0", false},
        {"Ornwell.ini", false},
        {"12.job", false},
    };
    for (const Case& c : cases)
        TempDrive::Write(drive.OnC("Data/" + c.name), "x");
    // The return value counts the files removed, here 2.
    EXPECT_EQ(plat::RemoveLeftoverTemporaries("C:\\Data"), 2);
    for (const Case& c : cases)
        EXPECT_EQ(TempDrive::Exists(drive.OnC("Data/" + c.name)), !c.removed) << c.name;
    // A missing folder gives 0 rather than an error.
    EXPECT_EQ(plat::RemoveLeftoverTemporaries("C:\\Missing"), 0);
}

TEST(Files, DeleteRefusesReadOnlyFilesAndFolders)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("ro.txt"), "r");
    TempDrive::Write(drive.OnC("rw.txt"), "w");
    TempDrive::Write(drive.OnC("Dir/x"), "");
    SetFileAttributes("C:\\ro.txt", FILE_ATTRIBUTE_READONLY);
    const struct {
        const char* path;
        bool ok;
        uint32_t error;
    } cases[] = {
        {"C:\\RW.txt", true, 0},
        {"C:\\rw.txt", false, ERROR_FILE_NOT_FOUND},
        {"C:\\ro.txt", false, ERROR_ACCESS_DENIED},
        {"C:\\Dir", false, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(DeleteFile(c.path), c.ok) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("ro.txt")));
}

TEST(Files, FoldersAreCreatedOneAtATimeAndRemovedWhenEmptyAndNotCurrent)
{
    TempDrive drive;
    const struct {
        const char* path;
        bool ok;
        uint32_t error;
    } creates[] = {
        {"C:\\Corvane", true, 0},
        {"C:\\CORVANE", false, ERROR_ALREADY_EXISTS},
        {"C:\\Corvane\\Data\\Deep", false, ERROR_PATH_NOT_FOUND},
        {"C:\\Corvane\\Data", true, 0},
    };
    for (const auto& c : creates) {
        SetLastError(0);
        EXPECT_EQ(CreateDirectory(c.path), c.ok) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    TempDrive::Write(drive.OnC("Corvane/Data/f"), "");
    // A folder holding a file is refused with ERROR_DIR_NOT_EMPTY before any other check.
    EXPECT_FALSE(RemoveDirectory("C:\\Corvane\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    ASSERT_TRUE(DeleteFile("C:\\Corvane\\Data\\f"));
    ASSERT_TRUE(SetCurrentDirectory("C:\\Corvane\\Data"));
    EXPECT_FALSE(RemoveDirectory("C:\\Corvane\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    EXPECT_TRUE(RemoveDirectory("c:\\corvane\\data"));
    // Removing it a second time reports ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(RemoveDirectory("C:\\Corvane\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FindFirstFile, ListsMatchesInNameOrderWithTheWindowsDotEntries)
{
    TempDrive drive;
    // Every file holds the same 5 bytes, which the size check below relies on; "Sub/x.job" also
    // creates the folder Sub.
    for (const char* name : {"b.job", "A.JOB", "c.log", "README", "Sub/x.job"})
        TempDrive::Write(drive.OnC(std::string("Jobs/") + name), "12345");
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\jobs\\*.job", {"A.JOB", "b.job"}},
        {"C:\\Jobs\\*.*", {".", "..", "A.JOB", "b.job", "c.log", "README", "Sub"}},
        {"C:\\Jobs\\*", {".", "..", "A.JOB", "b.job", "c.log", "README", "Sub"}},
        {"C:\\*", {"Jobs"}},  // no dot entries at a drive root
        {"C:\\Jobs\\readme", {"README"}},
        {"C:\\Jobs\\?.log", {"c.log"}},
        {"C:\\Jobs", {"Jobs"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Listing(c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile("C:\\Jobs\\A.job", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The last write time must exceed the Unix epoch expressed as a FILETIME, which shows a real
    // timestamp was converted, not left at zero.
    EXPECT_GT(plat::FileTimeToUint64(data.ftLastWriteTime), plat::kUnixEpochAsFileTime);
    FindClose(find);

    EXPECT_EQ(FindFirstFile("C:\\Jobs\\*.pmd", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile("C:\\Nowhere\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(WriteFileAtomically, ReplacesTheFileUnderItsExistingName)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Data/MARKS.DAT"), "old marks");
    // The file already exists as "MARKS.DAT", so the write must land under that native name and
    // create no "Marks.dat"; reading it back in lower case finds the same bytes.
    ASSERT_TRUE(plat::WriteFileAtomically("C:\\Data\\Marks.dat", "new marks"));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Data/MARKS.DAT")), "new marks");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Data/Marks.dat")));
    std::string bytes;
    ASSERT_TRUE(plat::ReadWholeFile("c:\\data\\marks.dat", bytes));
    EXPECT_EQ(bytes, "new marks");
    // No temporary is left behind.
    EXPECT_EQ(Listing("C:\\Data\\*.*"), (std::vector<std::string>{".", "..", "MARKS.DAT"}));
}

TEST(WriteFileAtomically, AReadOnlyFolderOrFileLeavesTheOldFileWhole)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Locked/a.ini"), "old");
    TempDrive::Write(drive.OnC("ro.ini"), "old");
    // Mode 0555 removes the write bits from the folder, so nothing new can be created in it.
    chmod(drive.OnC("Locked").c_str(), 0555);
    SetFileAttributes("C:\\ro.ini", FILE_ATTRIBUTE_READONLY);
    const struct {
        const char* path;
        uint32_t error;
    } cases[] = {
        {"C:\\Locked\\a.ini", ERROR_ACCESS_DENIED},
        {"C:\\ro.ini", ERROR_ACCESS_DENIED},
        {"C:\\Missing\\a.ini", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // The lambda returns true only when the write fails with the expected error, and the test
        // passes when RunUnprivileged yields true.
        EXPECT_TRUE(drive.RunUnprivileged([&] {
            SetLastError(0);
            return !plat::WriteFileAtomically(c.path, "new") && GetLastError() == c.error;
        })) << c.path;
    }
    EXPECT_EQ(TempDrive::Read(drive.OnC("Locked/a.ini")), "old");
    EXPECT_EQ(TempDrive::Read(drive.OnC("ro.ini")), "old");
    // A failure on a missing folder must not create that folder, and the locked folder must hold
    // no leftover temporary.
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Missing")));
    EXPECT_EQ(Listing("C:\\Locked\\*.*"), (std::vector<std::string>{".", "..", "a.ini"}));
}

TEST(GetDiskFreeSpaceEx, ReportsTheVolumeOrTheInjectedFigure)
{
    TempDrive drive;
    uint64_t free = 0, total = 0, totalFree = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\", &free, &total, &totalFree));
    EXPECT_GT(total, 0u);
    // Space free to the caller can never exceed the total free space of the volume.
    EXPECT_LE(free, totalFree);
    // Outputs that are not wanted may be null.
    EXPECT_FALSE(GetDiskFreeSpaceEx("C:\\Nowhere\\x", &free, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // The injected source answers 51199 for every path except "C:\\full", for which nullopt makes
    // the call fail.
    plat::SetFreeSpaceSource([](const std::string& path) -> std::optional<uint64_t> {
        if (path == "C:\\full")
            return std::nullopt;
        return 51199;
    });
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\", &free, nullptr, nullptr));
    EXPECT_EQ(free, 51199u);
    EXPECT_FALSE(GetDiskFreeSpaceEx("C:\\full", &free, nullptr, nullptr));
    // Clearing the source with nullptr lets later tests see the real volume again.
    plat::SetFreeSpaceSource(nullptr);
}

}  // namespace
