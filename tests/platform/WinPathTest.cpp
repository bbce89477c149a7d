/*
 * Checks the translation between Windows-form paths and native paths over a temporary drive
 * layout. FullWindowsPath folds a text against the current directory, NativePath finds the on-disk
 * file for a Windows path, WindowsPath turns a native path back into drive form, and
 * SetCurrentDirectory and GetCurrentDirectory keep the current directory in Windows form. Drive C,
 * and D when asked for, are folders that TempDrive sets up, while Z: stands for the native root.
 * Module file names and Windows wildcard matching are checked as well.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"
#include "tests/support/TempDrive.h"

namespace {

TEST(FullWindowsPath, FoldsTextsAgainstTheCurrentDirectory)
{
    TempDrive drive;
    // The file makes its folder exist, so the current directory can be set to that folder.
    TempDrive::Write(drive.OnC("Corvane/Data/x"), "");
    ASSERT_TRUE(SetCurrentDirectory("C:\\Corvane\\Data"));
    // Worked cases: c:/jobs//12.job gets an upper-case drive, backslashes and a single separator
    // while the rest keeps its case; a trailing backslash goes except at a root; C: alone and
    // C:marks.dat use C's current directory, while D: has none set and falls back to its root; ..
    // never climbs above the root; a leading backslash takes the current drive; a device name and
    // an empty text both give an empty result.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\Jobs\\12.job", "C:\\Jobs\\12.job"},
        {"c:/jobs//12.job", "C:\\jobs\\12.job"},
        {"C:\\Corvane\\Data\\", "C:\\Corvane\\Data"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\Corvane\\Data"},
        {"C:marks.dat", "C:\\Corvane\\Data\\marks.dat"},
        {"D:marks.dat", "D:\\marks.dat"},
        {"marks.dat", "C:\\Corvane\\Data\\marks.dat"},
        {".\\RVFlow\\..\\a.ini", "C:\\Corvane\\Data\\a.ini"},
        {"..\\..\\..\\..", "C:\\"},
        {"\\Corvane", "C:\\Corvane"},
        {"Z:\\usr\\bin", "Z:\\usr\\bin"},
        {"\\\\.\\COM2", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::FullWindowsPath(c.in), c.out) << c.in;
}

// A process that first asks for a relative path (a message file named without its folder)
// learns its current directory then; that must not wait on the lock it already holds.
TEST(FullWindowsPathDeathTest, TheFirstRelativePathOfAProcessResolves)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process that asked nothing yet
    // The child exits 0 only if the relative name resolves to a nonempty path; std::_Exit leaves
    // at once without running exit handlers, so the exit code is the call's result alone.
    EXPECT_EXIT(
        {
            alarm(30);  // a hang ends the child instead of the suite
            std::_Exit(plat::FullWindowsPath("ENGLISH.MSG").empty() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NativePath, ResolvesExistingComponentsWithoutRegardToCase)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Corvane/Data/MARKS.DAT"), "m");
    TempDrive::Write(drive.OnC("Corvane/Data/Jobs/12.job"), "j");
    // Each folder is matched to its on-disk spelling regardless of case, so DATA resolves to Data;
    // New and Fresh.txt do not exist and are appended exactly as written. Z:\tmp maps straight to
    // the native /tmp.
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"C:\\Corvane\\Data\\marks.dat", drive.OnC("Corvane/Data/MARKS.DAT")},
        {"c:\\CORVANE\\data\\Marks.Dat", drive.OnC("Corvane/Data/MARKS.DAT")},
        {"C:\\corvane\\data\\jobs\\12.JOB", drive.OnC("Corvane/Data/Jobs/12.job")},
        // What does not exist is kept as written, below the resolved part.
        {"C:\\corvane\\DATA\\New\\Fresh.txt", drive.OnC("Corvane/Data/New/Fresh.txt")},
        {"C:\\", drive.C()},
        {"Z:\\tmp", "/tmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::NativePath(c.in), c.out) << c.in;
}

TEST(NativePath, TheExactSpellingWinsOverAnotherCase)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("ENGLISH.MSG"), "upper");
    TempDrive::Write(drive.OnC("English.msg"), "mixed");
    // Both spellings exist on disk, so each request gets the file whose name matches it exactly
    // rather than the one differing only in case.
    EXPECT_EQ(plat::NativePath("C:\\English.msg"), drive.OnC("English.msg"));
    EXPECT_EQ(plat::NativePath("C:\\ENGLISH.MSG"), drive.OnC("ENGLISH.MSG"));
}

TEST(NativePath, DriveDIsThereOnlyWhenItsFolderIs)
{
    TempDrive withD(true);
    EXPECT_TRUE(plat::IsDrivePresent('D'));
    EXPECT_EQ(plat::NativePath("D:\\Logs"), withD.D() + "/Logs");
    // Bit n of the drive mask stands for the letter A plus n, so bit 3 is D and bit 2 is C.
    EXPECT_NE(GetLogicalDrives() & (1u << 3), 0u);
    // Pointing D at a folder that does not exist makes the drive absent: it leaves the mask, its
    // paths translate to nothing and the error is ERROR_NOT_READY, while C stays. A letter with no
    // root at all, such as Q, also gives an empty path.
    plat::SetDriveRoot('D', withD.D() + "/missing");
    EXPECT_FALSE(plat::IsDrivePresent('D'));
    EXPECT_EQ(GetLogicalDrives() & (1u << 3), 0u);
    EXPECT_EQ(plat::NativePath("D:\\Logs"), "");
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    EXPECT_NE(GetLogicalDrives() & (1u << 2), 0u);
    EXPECT_EQ(plat::NativePath("Q:\\x"), "");
}

TEST(NativePath, AMountedFolderIsRequiredForDriveDUnlessTestsSayOtherwise)
{
    TempDrive drive(true);
    // With this setting a folder only counts as drive D when it is a mount point, so the plain
    // folder TempDrive made is refused and /proc is accepted.
    plat::SetRequireMountedD(true);
    EXPECT_FALSE(plat::IsDrivePresent('D'));  // a plain folder is no medium
    plat::SetDriveRoot('D', "/proc");           // a mount point
    EXPECT_TRUE(plat::IsDrivePresent('D'));
}

TEST(WindowsPath, NativePathsBecomeDriveTexts)
{
    TempDrive drive(true);
    // The reverse direction: a drive's folder, with or without a trailing slash, becomes its root
    // text, anything under it keeps its relative path with backslashes, and any other native path
    // goes under Z:.
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {drive.OnC("Corvane/Data"), "C:\\Corvane\\Data"},
        {drive.C(), "C:\\"},
        {drive.C() + "/", "C:\\"},
        {drive.D() + "/x.log", "D:\\x.log"},
        {"/usr/share", "Z:\\usr\\share"},
        {"/", "Z:\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::WindowsPath(c.in), c.out) << c.in;
}

TEST(CurrentDirectory, SetAndReadBackInWindowsForm)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Corvane/Velmora/x"), "");
    // The folder is found regardless of case, yet the directory reads back in the spelling given,
    // with only the drive letter raised, while the process's real directory is the on-disk
    // spelling.
    EXPECT_TRUE(SetCurrentDirectory("c:\\corvane\\velmora"));
    EXPECT_EQ(GetCurrentDirectory(), "C:\\corvane\\velmora");
    char native[PATH_MAX];
    ASSERT_TRUE(getcwd(native, sizeof native));
    EXPECT_EQ(std::string(native), drive.OnC("Corvane/Velmora"));
    // .. is taken from the Windows-form directory, giving C:\corvane.
    EXPECT_TRUE(SetCurrentDirectory(".."));
    EXPECT_EQ(GetCurrentDirectory(), "C:\\corvane");
    SetLastError(0);
    // A missing folder fails with ERROR_FILE_NOT_FOUND and a file fails with ERROR_DIRECTORY;
    // neither failure changes the current directory, as the last check shows.
    EXPECT_FALSE(SetCurrentDirectory("C:\\Nowhere"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectory("C:\\Corvane\\Velmora\\x"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_EQ(GetCurrentDirectory(), "C:\\corvane");
}

TEST(GetModuleFileName, NamesTheProgramInWindowsForm)
{
    const std::string path = GetModuleFileName();
    ASSERT_GE(path.size(), 3u);
    // A Windows-form path starts with a drive letter followed by a colon and a backslash.
    EXPECT_EQ(path.substr(1, 2), ":\\");
    EXPECT_NE(path.find("platform_tests"), std::string::npos);
    // Given an address inside the program, the call names the same module as the form without an
    // argument.
    static const int inProgram = 0;
    EXPECT_EQ(GetModuleFileName(&inProgram), path);
}

TEST(WildcardMatch, FollowsWindowsRulesWithoutRegardToCase)
{
    // Matching covers the whole name and ignores case, accented letters included: *.* matches a
    // name with no dot, abc.* matches abc but not abcd, ? takes exactly one character, and *.job
    // rejects 12.jobs because the pattern must reach the end of the name.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},   {"*.*", "a.b.c", true},     {"*", ".hidden", true},
        {"*.job", "12.job", true}, {"*.job", "12.JOB", true},  {"*.job", "12.jobs", false},
        {"*.job", "job", false},   {"*.msg", "English.msg", true},
        {"CorvaneQV*", "corvaneqv_0042", true}, {"CorvaneQV*", "Corvane", false},
        {"?.txt", "a.txt", true},  {"?.txt", "ab.txt", false}, {"a?c", "abc", true},
        {"*.PMH", "field.pmh", true}, {"abc.*", "abc", true},  {"abc.*", "abcd", false},
        {"*a*b*c", "xxaxxbxxc", true}, {"*a*b*c", "xxaxxcxxb", false},
        {"\u00C9t\u00E9.txt", "\u00E9T\u00C9.TXT", true},
        {"marks.dat", "MARKS.DAT", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

}  // namespace
