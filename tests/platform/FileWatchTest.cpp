// The change notices that spare a settings file's re-reading: every way a file can change is
// told, within the same tick of the file clock, and a child process does not take the
// parent's notices.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/kernel/FileWatch.h"
#include "tests/support/TempDrive.h"

namespace {

// Every test watches the same file, Data/Test.ini on the temporary drive.
class FileWatchTest : public ::testing::Test {
protected:
    std::string File() const { return drive.OnC("Data/Test.ini"); }
    TempDrive drive;
    plat::FileWatch watch;
};

TEST_F(FileWatchTest, EveryChangeOfTheFileIsToldAndNothingElse)
{
    struct Case {
        const char* change;
        std::function<void(const std::string&)> make;
        bool told;
    };
    const Case cases[] = {
        {"none", [](const std::string&) {}, false},
        {"read", [](const std::string& f) { (void)TempDrive::Read(f); }, false},
        {"another file in the folder written", [](const std::string& f) { TempDrive::Write(f + ".other", "x"); }, false},
        {"rewritten in place, same size", [](const std::string& f) { TempDrive::Write(f, "[S]\r\nk=2\r\n"); }, true},
        {"its times set back", [](const std::string& f) {
             // Sets both access and modification times to a fixed moment in the past, so the
             // change is a time going back.
             const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
             utimensat(AT_FDCWD, f.c_str(), old, 0);
         }, true},
        {"written through a hard link", [](const std::string& f) {
             std::filesystem::create_hard_link(f, f + ".link");
             TempDrive::Write(f + ".link", "[S]\r\nk=3\r\n");
         }, true},
        {"renamed over", [](const std::string& f) {
             TempDrive::Write(f + ".new", "[S]\r\nk=4\r\n");
             std::filesystem::rename(f + ".new", f);
         }, true},
        {"removed", [](const std::string& f) { std::filesystem::remove(f); }, true},
        {"its folder renamed", [](const std::string& f) {
             const std::filesystem::path folder = std::filesystem::path(f).parent_path();
             std::filesystem::rename(folder, folder.string() + ".old");
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case starts from a fresh Data folder. The folder-rename case leaves Data.old
        // behind, so that is removed too.
        std::filesystem::remove_all(drive.OnC("Data"));
        std::filesystem::remove_all(drive.OnC("Data.old"));
        TempDrive::Write(File(), "[S]\r\nk=1\r\n");
        ASSERT_TRUE(watch.Watch(File()));
        EXPECT_TRUE(watch.IsUnchanged(File()));
        c.make(File());
        EXPECT_EQ(watch.IsUnchanged(File()), !c.told);
        // Asking again still reports the change, and this holds until Watch is called again.
        EXPECT_EQ(watch.IsUnchanged(File()), !c.told) << "told until watched again";
    }
}

TEST_F(FileWatchTest, AMissingFileIsNotWatched)
{
    EXPECT_FALSE(watch.Watch(File()));
    // A file that is not being watched always counts as changed.
    EXPECT_FALSE(watch.IsUnchanged(File()));
}

// A child shares the parent's notice queue when it starts: had it read from it, the parent
// would never learn of the change.
TEST_F(FileWatchTest, AChildDoesNotTakeItsParentsNotices)
{
    TempDrive::Write(File(), "[S]\r\nk=1\r\n");
    ASSERT_TRUE(watch.Watch(File()));
    // The parent's file changes before fork, so a notice is already pending when the child starts.
    TempDrive::Write(File(), "[S]\r\nk=2\r\n");
    const pid_t child = fork();
    if (child == 0) {
        TempDrive::Write(File() + ".child", "x");
        const bool watched = watch.Watch(File() + ".child");
        // The child reports success only if its own file is unchanged and the parent's file is
        // seen as changed. _exit skips the test framework's teardown in the child.
        _exit(watched && watch.IsUnchanged(File() + ".child") && !watch.IsUnchanged(File()) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child watches files of its own";
    // The child's reading did not take the parent's pending notice.
    EXPECT_FALSE(watch.IsUnchanged(File()));
}

}  // namespace
