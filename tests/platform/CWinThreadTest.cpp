/*
 * Tests AfxBeginThread and CWinThread with RunJob as the thread procedure and a Job as the state
 * it shares with the test. RunJob records its thread id and one run, then blocks on release before
 * it sets done and returns 42, so a test decides when the thread ends. Tests that keep the object
 * set m_bAutoDelete to false right after creation and delete the object themselves. The
 * auto-delete test instead watches the process's thread count to see the thread go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/kernel/CEvent.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinError.h"
#include "tests/support/WaitFor.h"

namespace {

struct Job {
    std::atomic<int> runs{0};
    std::atomic<uint32_t> threadId{0};
    // Both events start unsignalled and, being manual-reset, stay signalled once set, so a thread
    // started after release is set passes straight through.
    CEvent release{false, true};
    CEvent done{false, true};
};

int ThreadsOfTheProcess()
{
    int count = 0;
    // Each entry under /proc/self/task is one thread of this process.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

uint32_t RunJob(void* param)
{
    auto* job = static_cast<Job*>(param);
    job->threadId = GetCurrentThreadId();
    ++job->runs;
    job->release.Lock(INFINITE);
    job->done.SetEvent();
    return 42;
}

TEST(CWinThread, ASuspendedThreadRunsOnlyAfterResumeAndItsEndIsWaitable)
{
    Job job;
    CWinThread* thread = AfxBeginThread(RunJob, &job, THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = false;
    EXPECT_NE(thread->m_nThreadID, 0u);
    EXPECT_NE(thread->m_nThreadID, GetCurrentThreadId());
    // The 20 ms wait times out because a suspended thread has not run.
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 20), WAIT_TIMEOUT);
    EXPECT_EQ(job.runs, 0);

    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, and 0 once the thread has ended.
    EXPECT_EQ(thread->ResumeThread(), 1u);
    uint32_t code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    // The exit code reads STILL_ACTIVE while RunJob waits on release.
    EXPECT_EQ(code, STILL_ACTIVE);
    job.release.SetEvent();
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(job.threadId, thread->m_nThreadID);
    ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(thread->ResumeThread(), 0u);
    delete thread;
}

TEST(CWinThread, AnAutoDeleteThreadFreesItsOwnObject)
{
    // The leak checker of the test build finds the object if the thread does not delete it.
    Job job;
    job.release.SetEvent();
    // The count is taken before the thread starts, so it returning to this number means the new
    // thread has ended.
    const int before = ThreadsOfTheProcess();
    CWinThread* thread = AfxBeginThread(RunJob, &job);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(job.done, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(job.runs, 1);
    // The thread deletes its object before it ends: once it has gone the object has too.
    EXPECT_TRUE(WaitFor([&] { return ThreadsOfTheProcess() <= before; })) << "the thread ended";
}

TEST(CWinThread, DeletingASuspendedThreadMeansItNeverRuns)
{
    Job job;
    CWinThread* thread = AfxBeginThread(RunJob, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = false;
    // The thread is deleted before any resume; 20 ms later RunJob has still counted no run.
    delete thread;
    Sleep(20);
    EXPECT_EQ(job.runs, 0);
}

TEST(CWinThread, WaitingForSeveralThreadsToEnd)
{
    Job a, b;
    a.release.SetEvent();
    b.release.SetEvent();
    CWinThread* ta = AfxBeginThread(RunJob, &a, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    CWinThread* tb = AfxBeginThread(RunJob, &b, THREAD_PRIORITY_TIME_CRITICAL, 0, CREATE_SUSPENDED);
    ta->m_bAutoDelete = false;
    tb->m_bAutoDelete = false;
    ta->ResumeThread();
    tb->ResumeThread();
    HANDLE both[] = {ta->m_hThread, tb->m_hThread};
    // With wait-all true, WAIT_OBJECT_0 means both handles were signalled, so both threads have
    // ended.
    EXPECT_EQ(WaitForMultipleObjects(2, both, true, 5000), WAIT_OBJECT_0);
    delete ta;
    delete tb;
}

TEST(CWinThread, NoProcedureGivesNoThread)
{
    SetLastError(0);
    // A null procedure fails at once with a null result and sets ERROR_INVALID_PARAMETER as the
    // last error.
    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
