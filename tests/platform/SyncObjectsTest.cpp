/*
 * Checks the kernel-style synchronisation objects: events in manual-reset and auto-reset mode,
 * waits on one or many handles, recursive and named mutexes, and critical sections. Each test
 * drives the objects from extra threads or, for named mutexes, from a forked child, and reads the
 * result from wait return values and GetLastError. A wait of 0 checks the state without blocking,
 * and a successful wait uses up an auto-reset event or one count of a semaphore, so any check that
 * follows sees it taken.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel/CCriticalSection.h"
#include "platform/kernel/CEvent.h"
#include "platform/kernel/CMutex.h"
#include "platform/kernel/CSemaphore.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinError.h"
#include "tests/support/WaitFor.h"

namespace {

TEST(CEvent, ManualResetStaysSignalledAndReleasesEveryWaiter)
{
    // As these tests show, the first argument is the initial state and the second chooses manual
    // reset.
    CEvent event(false, true);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    // These threads wait with INFINITE, so the joins below would hang if one set did not release
    // all three.
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0)
                ++woken;
        });
    event.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // still set
    event.ResetEvent();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(CEvent, AutoResetReleasesExactlyOneWaiterPerSet)
{
    CEvent event(false, false);
    event.SetEvent();
    event.SetEvent();  // sets do not add up
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // The 5000 ms limit makes a waiter that is never woken fail the test instead of
            // hanging it.
            if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0)
                ++woken;
        });
    // One set for each waiter; after each set, exactly the expected number must have woken, so a
    // set that woke two would show as one too many.
    for (int expected = 1; expected <= 3; ++expected) {
        event.SetEvent();
        EXPECT_TRUE(WaitFor([&] { return woken.load() >= expected; })) << "waiter " << expected << " woken";
        Sleep(10);  // room for a wrong second wake-up to show
        EXPECT_EQ(woken, expected);
    }
    for (auto& t : waiters)
        t.join();
    // Three sets, each taken by one waiter, leave nothing signalled.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(CEvent, InitiallySignalledAutoEventIsTakenByTheFirstWait)
{
    CEvent event(true, false);
    // The first zero-time Lock takes the initial signal, so the second finds the event reset.
    EXPECT_TRUE(event.Lock(0));
    EXPECT_FALSE(event.Lock(0));
}

TEST(WaitForMultipleObjects, AnyGivesTheLowestSignalledIndex)
{
    CEvent a(false, true), b(false, false), c(false, true);
    HANDLE handles[] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, false, 0), WAIT_TIMEOUT);
    c.SetEvent();
    b.SetEvent();
    // b and c are both set, and b has the lower index, so it is reported.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, false, 0), WAIT_OBJECT_0 + 1);
    // b was auto-reset and is taken; c is manual and stays.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, false, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, false, 0), WAIT_OBJECT_0 + 2);
}

TEST(WaitForMultipleObjects, AnyWakesWhenALaterObjectIsSignalledFromAnotherThread)
{
    CEvent stop(false, true), data(false, false);
    HANDLE handles[] = {stop, data};
    std::thread setter([&] {
        Sleep(10);
        data.SetEvent();
    });
    // The stop event at index 0 never gets set, so the wait must see index 1 being set while it is
    // already blocked.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, false, 5000), WAIT_OBJECT_0 + 1);
    setter.join();
}

TEST(WaitForMultipleObjects, AllTakesNothingUntilEveryObjectIsSignalled)
{
    CEvent a(false, false);
    CSemaphore s(0, 5);
    HANDLE handles[] = {a, s};
    a.SetEvent();
    // With the semaphore at 0, the all-wait must fail without taking the event, which the single
    // wait then still finds set.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, true, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);  // the all-wait did not take it
    a.SetEvent();
    // Count 2 out of a maximum of 5; the all-wait takes the event and one count, leaving one.
    s.Unlock(2);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, true, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);  // one count of two left
}

TEST(WaitForMultipleObjects, BadHandlesFailWithTheirError)
{
    CCriticalSection notWaitable;
    (void)notWaitable;
    CEvent e;
    // An object of the base kernel type that cannot be waited on, which the wait must refuse like
    // a bad handle.
    struct Plain : plat::KernelObject {
    } plain;
    const struct {
        const char* what;
        std::vector<HANDLE> handles;
        bool all;
        uint32_t error;
    } cases[] = {
        {"null handle", {nullptr}, false, ERROR_INVALID_HANDLE},
        {"invalid value", {INVALID_HANDLE_VALUE}, false, ERROR_INVALID_HANDLE},
        {"not waitable", {&plain}, false, ERROR_INVALID_HANDLE},
        {"same object twice in an all-wait", {e, e}, true, ERROR_INVALID_PARAMETER},
        {"no handles", {}, false, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Cleared so the error read below comes from this call.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<uint32_t>(c.handles.size()), c.handles.data(),
                                         c.all, 0),
                  WAIT_FAILED)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(CMutex, OwnerTakesItAgainAndOthersWaitUntilTheLastRelease)
{
    CMutex mutex;
    ASSERT_TRUE(mutex.Lock(0));
    // Each Lock by the owner adds one take, and another thread can get the mutex only once every
    // take is given back.
    ASSERT_TRUE(mutex.Lock(0));  // recursive
    std::atomic<bool> other{false};
    std::thread t([&] { other = mutex.Lock(0); });
    t.join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(mutex.Unlock());
    std::thread t2([&] { other = mutex.Lock(0); });
    t2.join();
    EXPECT_FALSE(other);  // one take still held
    EXPECT_TRUE(mutex.Unlock());
    SetLastError(0);
    // The Unlock before gave back the last take, so this one finds no owner.
    EXPECT_FALSE(mutex.Unlock());  // not owned any more
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    std::thread t3([&] {
        other = mutex.Lock(0);
        // Released before the thread ends, so the mutex is not left held by a thread that is gone.
        mutex.Unlock();
    });
    t3.join();
    EXPECT_TRUE(other);
}

TEST(CMutex, InitiallyOwnedBelongsToTheCreator)
{
    CMutex mutex(true);
    std::atomic<uint32_t> result{0};
    // The creator owns the mutex from construction, so the other thread times out after 10 ms.
    std::thread t([&] { result = WaitForSingleObject(mutex, 10); });
    t.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_TRUE(mutex.Unlock());
}

TEST(CMutex, ANamedMutexReportsAnExistingNameInThisProcessAndInAnother)
{
    const char* name = "VelmoraTestInstance";
    {
        CMutex first(false, name);
        // Making a named mutex sets the last error: ERROR_SUCCESS for a new name,
        // ERROR_ALREADY_EXISTS for one already in use.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        CMutex second(false, name);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        // Same name in one process: one lock.
        ASSERT_TRUE(first.Lock(0));
        std::atomic<bool> got{true};
        std::thread t([&] { got = second.Lock(0); });
        t.join();
        EXPECT_FALSE(got);
        first.Unlock();

        // The child checks the name from another process and reports through its exit status;
        // _exit skips the test framework's exit handlers in the child.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CMutex inChild(false, name);
            _exit(GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both gone: the name is free again.
    CMutex again(false, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(CMutex, TheNameIsReleasedWhenTheHoldingProcessDies)
{
    const char* name = "VelmoraTestCrash";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child makes the mutex and then blocks in pause until it is killed; the byte on the pipe
    // tells the parent the name exists before the parent checks it.
    if (child == 0) {
        CMutex held(false, name);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    {
        CMutex whileHeld(false, name);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    }
    // SIGKILL runs no destructors in the child, so the name can only be freed by the process
    // ending.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    CMutex afterCrash(false, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    close(ready[0]);
    close(ready[1]);
}

TEST(CCriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CCriticalSection cs;
    int counter = 0;
    // Taking the section twice on each step tests recursion, and the count of 2000 holds only if
    // the two threads never increment at the same time.
    auto work = [&] {
        for (int i = 0; i < 1000; ++i) {
            cs.Lock();
            cs.Lock();
            ++counter;
            cs.Unlock();
            cs.Unlock();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 2000);
}

TEST(CCriticalSection, TryLockFailsOnlyWhileAnotherThreadHoldsIt)
{
    CCriticalSection cs;
    ASSERT_TRUE(cs.TryLock());
    // A TryLock by the holder counts as another take, so two Unlocks are needed before another
    // thread can get it.
    EXPECT_TRUE(cs.TryLock()) << "the holder takes it again";
    bool otherGot = true;
    std::thread([&] { otherGot = cs.TryLock(); }).join();
    EXPECT_FALSE(otherGot);
    cs.Unlock();
    cs.Unlock();
    std::thread([&] {
        otherGot = cs.TryLock();
        if (otherGot)
            cs.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

}  // namespace
