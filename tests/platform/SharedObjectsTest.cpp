/*
 * Tests named kernel objects that other processes can open: file mappings, mutexes, events and
 * semaphores, used through Win32-style calls and error codes. Each test makes a TempDrive first.
 * OtherProcess runs a lambda in a separate process; StepSucceeded reports the lambda's result, and
 * that process stays alive, keeping what it opened, until Kill. The tests check what one process
 * sees of another's changes, what is left of an object once its holder dies, and the rules on
 * sizes, counts, kinds and ownership.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/SharedMutex.h"
#include "platform/kernel/SharedSignal.h"
#include "platform/kernel/WinError.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/TempDrive.h"

namespace {

TEST(SharedMapping, AnotherProcessSeesTheSameMemoryAndTheViewOutlivesTheHandle)
{
    TempDrive drive;
    // 64 bytes under a name another process can open.
    HANDLE mapping = CreateFileMapping("SharedProbe", 64);
    ASSERT_NE(mapping, nullptr);
    auto* mine = static_cast<char*>(MapViewOfFile(mapping));
    ASSERT_NE(mine, nullptr);
    std::strcpy(mine, "from the creator");

    OtherProcess other([] {
        HANDLE h = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "SharedProbe");
        // The five-argument form maps 64 bytes at offset 0 with write access.
        auto* theirs = h ? static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 64)) : nullptr;
        if (!theirs || std::strcmp(theirs, "from the creator") != 0)
            return false;
        std::strcpy(theirs, "from the opener");
        return true;
    });
    // The opener's write must show through the creator's view, as both map the same memory.
    ASSERT_TRUE(other.StepSucceeded());
    EXPECT_STREQ(mine, "from the opener");

    // Closing the mapping handle leaves the view usable until it is unmapped; a second unmap of
    // the same address fails.
    CloseHandle(mapping);
    std::strcpy(mine, "still mapped");
    EXPECT_STREQ(mine, "still mapped");
    EXPECT_TRUE(UnmapViewOfFile(mine));
    EXPECT_FALSE(UnmapViewOfFile(mine));
}

TEST(SharedMapping, OpeningFindsOnlyWhatALivingCreatorHolds)
{
    TempDrive drive;
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "NeverMade"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    OtherProcess creator([] {
        HANDLE h = CreateFileMapping("CreatorDies", 16);
        if (!h)
            return false;
        std::memset(MapViewOfFile(h), 0x5A, 16);
        return true;
    });
    ASSERT_TRUE(creator.StepSucceeded());
    // Opens only because the creator is alive and still holds the mapping.
    HANDLE whileAlive = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "CreatorDies");
    ASSERT_NE(whileAlive, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(MapViewOfFile(whileAlive))[15], 0x5A);
    CloseHandle(whileAlive);

    // What the killed creator left is neither opened nor handed to the next creator.
    creator.Kill();
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "CreatorDies"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The mapping under the old name is created, not reopened: no ERROR_ALREADY_EXISTS, and byte
    // 15, which was 0x5A, now reads 0.
    HANDLE fresh = CreateFileMapping("CreatorDies", 16);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(static_cast<unsigned char*>(MapViewOfFile(fresh))[15], 0);
    CloseHandle(fresh);
}

TEST(SharedMapping, AViewMustFitInsideTheMapping)
{
    TempDrive drive;
    HANDLE mapping = CreateFileMapping("Small", 100);
    ASSERT_NE(mapping, nullptr);
    struct Case {
        uint32_t offset;
        size_t bytes;
        bool fits;
    };
    // A view fits when offset plus bytes is at most 100: 40 + 60 = 100 fits, 40 + 61 = 101 does
    // not, and offset 101 fails even with no bytes.
    const Case cases[] = {{0, 0, true}, {0, 100, true}, {40, 60, true}, {0, 101, false}, {40, 61, false}, {101, 0, false}};
    for (const Case& c : cases) {
        void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, c.offset, c.bytes);
        EXPECT_EQ(view != nullptr, c.fits) << c.offset << "+" << c.bytes;
        if (view)
            UnmapViewOfFile(view);
        else
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    CloseHandle(mapping);
}

TEST(SharedObjects, ANameBelongsToOneKindOfObject)
{
    TempDrive drive;
    HANDLE mutex = CreateMutex(false, "OneName");
    ASSERT_NE(mutex, nullptr);
    // Creating an existing mutex name opens it, returning a handle along with
    // ERROR_ALREADY_EXISTS.
    HANDLE again = CreateMutex(false, "OneName");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // A name a mutex holds is refused to an event, whether created or opened, and to a semaphore
    // or mapping.
    EXPECT_EQ(CreateEvent(false, false, "OneName"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, false, "OneName"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenSemaphore(SEMAPHORE_ALL_ACCESS, false, "OneName"), nullptr);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "OneName"), nullptr);
    // The handle's kind is checked as well: a mutex handle cannot be set like an event.
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(again);
    CloseHandle(mutex);
}

TEST(SharedMutex, AHolderThatDiesHandsItOverAbandoned)
{
    TempDrive drive;
    HANDLE mutex = CreateMutex(false, "HeldByTheDead");
    ASSERT_NE(mutex, nullptr);
    // The holder process takes the mutex and keeps holding it while it lives.
    OtherProcess holder([] {
        HANDLE h = OpenMutex(MUTEX_ALL_ACCESS, false, "HeldByTheDead");
        return h && WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0;
    });
    ASSERT_TRUE(holder.StepSucceeded());
    // Neither an immediate nor a 20 ms wait gets a mutex another process holds.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);

    std::atomic<uint32_t> result{WAIT_FAILED};
    // result starts at WAIT_FAILED so an unwritten value shows; the waiter releases what it got so
    // the main thread can take the mutex afterward.
    std::thread waiter([&] { result = WaitForSingleObject(mutex, INFINITE); if (result != WAIT_FAILED) ReleaseMutex(mutex); });
    // Killing the holder hands the mutex to the blocked waiter as abandoned.
    holder.Kill();
    waiter.join();
    EXPECT_EQ(result, WAIT_ABANDONED_0);
    // After the hand-over it is an ordinary mutex again.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(SharedMutex, TheOwnerTakesItAgainAndOnlyTheOwnerReleasesIt)
{
    TempDrive drive;
    // Created owned by this thread; the wait below takes it a second time, so it needs two
    // releases.
    HANDLE mutex = CreateMutex(true, "Recursive");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);

    std::thread other([&] {
        // Another thread can neither take nor release a mutex this thread owns.
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    other.join();

    EXPECT_TRUE(ReleaseMutex(mutex));  // the second take
    // After one release the count is 1, so the mutex is still held.
    std::thread stillHeld([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT); });
    stillHeld.join();
    EXPECT_TRUE(ReleaseMutex(mutex));  // the first
    // A third release finds no ownership left.
    EXPECT_FALSE(ReleaseMutex(mutex));
    // Fully released, the mutex can now be taken by any thread.
    std::thread free([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
    });
    free.join();
    CloseHandle(mutex);
}

TEST(SharedEvent, ASetInAnotherProcessWakesTheWaiter)
{
    TempDrive drive;
    struct Case {
        bool manualReset;
        uint32_t secondWait;  // right after the first one was woken
    };
    // An auto-reset event is cleared by waking its waiter, so the second wait times out; a
    // manual-reset one stays set until ResetEvent.
    const Case cases[] = {{false, WAIT_TIMEOUT}, {true, WAIT_OBJECT_0}};
    for (const Case& c : cases) {
        const char* name = c.manualReset ? "ManualEvent" : "AutoEvent";
        HANDLE event = CreateEvent(c.manualReset, false, name);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        std::atomic<uint32_t> result{WAIT_FAILED};
        std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
        // The event is set from another process through a handle opened with modify access only.
        OtherProcess setter([name] {
            HANDLE h = OpenEvent(EVENT_MODIFY_STATE, false, name);
            return h && SetEvent(h);
        });
        EXPECT_TRUE(setter.StepSucceeded());
        waiter.join();
        EXPECT_EQ(result, WAIT_OBJECT_0) << name;
        EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait) << name;
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << name;
        CloseHandle(event);
    }
}

TEST(SharedSemaphore, CountsUpToItsMaximum)
{
    TempDrive drive;
    // Initial count 1 and maximum 2, as the checks below bear out.
    HANDLE semaphore = CreateSemaphore(1, 2, "Counted");
    ASSERT_NE(semaphore, nullptr);
    HANDLE opened = OpenSemaphore(SEMAPHORE_ALL_ACCESS, false, "Counted");
    ASSERT_NE(opened, nullptr);
    // Both handles share one count: taking through opened leaves nothing for semaphore.
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    int32_t previous = -1;
    // Raises the count from 0 to 2 and reports 0 as the count before.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(opened, 1, nullptr));  // would make 3 of 2
    // A release of zero is refused too.
    EXPECT_FALSE(ReleaseSemaphore(opened, 0, nullptr));
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    // An initial count above the maximum is an invalid parameter.
    EXPECT_EQ(CreateSemaphore(3, 2, "Bad"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(opened);
    CloseHandle(semaphore);
}

TEST(SharedObjects, AreWaitedOnAlone)
{
    TempDrive drive;
    // Both events are manual-reset and already set, so successful waits do not consume them.
    HANDLE shared = CreateEvent(true, true, "Alone");
    HANDLE local = CreateEvent(true, true, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(local, nullptr);
    const HANDLE both[] = {shared, local};
    // A named object cannot be waited on together with another handle; with a count of 1 the same
    // array waits on the named event alone.
    EXPECT_EQ(WaitForMultipleObjects(2, both, false, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(WaitForMultipleObjects(1, both, false, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(local, 0), WAIT_OBJECT_0);
    CloseHandle(local);
    CloseHandle(shared);
}

}  // namespace
