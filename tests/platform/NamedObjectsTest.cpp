/*
 * Tests named file mappings. While one handle holds a name, a later CreateFileMapping for it, in
 * this process or in a forked child, returns a handle with ERROR_ALREADY_EXISTS. Once every handle
 * is closed, the name is free again. Names are scoped by the drive C folder that TempDrive sets
 * up, so the same name under another TempDrive creates a new mapping. InChild forks, runs the
 * probe in the child and hands its exit code back to the parent.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/NamedClaim.h"
#include "platform/kernel/WinError.h"
#include "tests/support/TempDrive.h"

namespace {

// Runs `probe` in a child process and gives its exit status.
template <typename Probe>
int InChild(Probe probe)
{
    // The child ends with _exit, so it skips atexit handlers and the test framework's shutdown,
    // and only the probe's result comes back.
    const pid_t child = fork();
    if (child == 0)
        _exit(probe());
    int status = 0;
    waitpid(child, &status, 0);
    // -1 when the child did not exit normally, for example when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CreateFileMapping, ASecondHolderOfTheNameSeesItTaken)
{
    TempDrive drive;
    const char* name = "VelmoraSingleProcessProbe";
    HANDLE first = CreateFileMapping(name, 5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_NE(MapViewOfFile(first), nullptr);
    // A new mapping reads as zeros; index 4 is the last of its 5 bytes.
    EXPECT_EQ(static_cast<unsigned char*>(MapViewOfFile(first))[4], 0);

    auto seenByOtherProcess = [&] {
        return InChild([&] {
            HANDLE h = CreateFileMapping(name, 5);
            return h && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
        });
    };
    EXPECT_EQ(seenByOtherProcess(), 0);
    HANDLE second = CreateFileMapping(name, 5);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    CloseHandle(first);
    // With the name free, the child creates it anew with ERROR_SUCCESS, so its probe returns 1.
    EXPECT_EQ(seenByOtherProcess(), 1);  // free once every handle is closed
}

TEST(CreateFileMapping, NamesAreScopedByTheFolderOfDriveC)
{
    const char* name = "VelmoraScopeProbe";
    std::string firstScope;
    HANDLE held;
    {
        TempDrive one;
        firstScope = plat::ScopedObjectName(name);
        held = CreateFileMapping(name, 5);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    }
    TempDrive two;
    EXPECT_NE(plat::ScopedObjectName(name), firstScope);
    HANDLE other = CreateFileMapping(name, 5);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(other);
    CloseHandle(held);
    // A size of 0 is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(CreateFileMapping(name, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
