/*
 * Checks the per-thread last-error value, the Windows numbers the error constants keep, the
 * mapping from errno values to those codes, and the system message text for a code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/kernel/WinError.h"

namespace {

TEST(LastError, BelongsToEachThread)
{
    SetLastError(ERROR_ALREADY_EXISTS);
    // Starts at 1 so that a thread which read nothing fails the check for 0: a new thread begins
    // with no error, and its own SetLastError does not reach this thread.
    uint32_t seenThere = 1;
    std::thread other([&] {
        seenThere = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    other.join();
    EXPECT_EQ(seenThere, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(LastError, KeepsTheWindowsNumbers)
{
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, 2u);
    EXPECT_EQ(ERROR_ACCESS_DENIED, 5u);
    EXPECT_EQ(ERROR_ALREADY_EXISTS, 183u);
    EXPECT_EQ(ERROR_IO_PENDING, 997u);
    EXPECT_EQ(ERROR_OPERATION_ABORTED, 995u);
}

TEST(LastError, ErrnoMapsToTheCodesTheProgramTests)
{
    const struct {
        int err;
        uint32_t code;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},  {EROFS, ERROR_WRITE_PROTECT},
        {EEXIST, ERROR_ALREADY_EXISTS}, {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {ENOSPC, ERROR_DISK_FULL},      {EXDEV, ERROR_NOT_SAME_DEVICE},
        {EIO, ERROR_GEN_FAILURE},
    };
    // Each errno value must give the one Windows code listed beside it; the errno is streamed on
    // failure to show which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(plat::Win32ErrorFromErrno(c.err), c.code) << c.err;
}

TEST(FormatSystemMessage, GivesTheSystemTextOrNothing)
{
    // Known codes give the standard Windows sentence, closing full stop included.
    EXPECT_EQ(FormatSystemMessage(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.");
    EXPECT_EQ(FormatSystemMessage(ERROR_ALREADY_EXISTS), "Cannot create a file when that file already exists.");
    // A code with no known message gives an empty string rather than a placeholder text.
    EXPECT_EQ(FormatSystemMessage(0x10000000u), "");
}

}  // namespace
