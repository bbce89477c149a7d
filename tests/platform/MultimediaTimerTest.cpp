/*
 * Exercises timeSetEvent and timeKillEvent through one shared Callback, which records its work
 * into a Probe passed as the user value. Callback counts finished calls and keeps the highest
 * number of calls running at once. It can also sleep to outlast the period and kill a timer from
 * inside itself. WaitFor polls a condition for up to 10 seconds, so the tests allow for late
 * scheduling. The tests check that periodic cycles never overlap and stop once killed, that a
 * one-shot timer fires once, that a timer can kill itself, and that bad arguments give id 0.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/kernel/MultimediaTimer.h"

namespace {

using namespace std::chrono_literals;

// What the callbacks saw: how many ran, and the most that ever ran at once.
struct Probe {
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::chrono::milliseconds work{0};
    // When nonzero, the next callback kills this timer id; exchange(0) lets only one callback take
    // it.
    std::atomic<uint32_t> killFromInside{0};
    // 99 is a sentinel that the test waits to see replaced by the in-callback kill's result.
    std::atomic<uint32_t> killResult{99};
};

void Callback(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t)
{
    auto* probe = reinterpret_cast<Probe*>(user);
    // Counted before the sleep, so a second call arriving during the work would see now equal to
    // 2.
    const int now = ++probe->inside;
    // The loop only raises mostInside: a failed compare_exchange reloads most, and the loop stops
    // once now is no longer above it, so concurrent calls never lower the maximum.
    int most = probe->mostInside;
    while (now > most && !probe->mostInside.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(probe->work);
    ++probe->calls;
    --probe->inside;
    if (const uint32_t id = probe->killFromInside.exchange(0))
        probe->killResult = timeKillEvent(id);
}

bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A cycle slower than its period never overlaps the next one, and once killed no cycle runs.
TEST(MultimediaTimer, PeriodicCallbacksNeverOverlapAndStopWhenKilled)
{
    // With 25 ms of work each cycle outlasts the 10 ms period, so an overlapping cycle would push
    // mostInside to 2; 0 ms is the quick case.
    const std::chrono::milliseconds works[] = {0ms, 25ms};
    for (auto work : works) {
        Probe probe;
        probe.work = work;
        const uint32_t id = timeSetEvent(10, 25, Callback, reinterpret_cast<uintptr_t>(&probe), TIME_PERIODIC);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(WaitFor([&] { return probe.calls >= 6; }));
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        // Killing waits for a cycle in progress: none is inside now, and none starts later.
        EXPECT_EQ(probe.inside, 0);
        // Snapshot after the kill; 60 ms covers several 10 ms periods, so any late cycle would
        // change the count.
        const int calls = probe.calls;
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(probe.calls, calls) << work.count();
        EXPECT_EQ(probe.mostInside, 1) << work.count();
        EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
    }
}

TEST(MultimediaTimer, OneShotFiresOnceAndATimerMayKillItself)
{
    Probe once;
    // A 5 ms delay with 1 ms resolution; TIME_ONESHOT must give exactly one call even after a
    // further 30 ms.
    const uint32_t id = timeSetEvent(5, 1, Callback, reinterpret_cast<uintptr_t>(&once), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return once.calls == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(once.calls, 1);
    // A fired one-shot timer is gone.
    EXPECT_TRUE(WaitFor([&] { return timeKillEvent(id) == MMSYSERR_INVALPARAM; }));

    Probe self;
    const uint32_t periodic = timeSetEvent(5, 1, Callback, reinterpret_cast<uintptr_t>(&self), TIME_PERIODIC);
    // Set after the timer starts; earlier callbacks find 0 and do nothing, so WaitFor waits for
    // the first one that sees the id.
    self.killFromInside = periodic;
    ASSERT_TRUE(WaitFor([&] { return self.killResult != 99u; }));
    EXPECT_EQ(self.killResult, TIMERR_NOERROR);
    const int calls = self.calls;
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(self.calls, calls);

    // A null callback and a zero delay are both refused with id 0.
    EXPECT_EQ(timeSetEvent(10, 1, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(0, 1, Callback, reinterpret_cast<uintptr_t>(&self), TIME_PERIODIC), 0u);
}

}  // namespace
