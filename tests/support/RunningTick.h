#pragma once
// The kernel's tick count under a test's hand, running on by itself: a thread moves it on by
// `step` milliseconds every real millisecond, so the program's waits on the tick count (seconds
// of valve pulses, retries, listening) pass in a fraction of the time while their order and
// their tick counts stay those of the program. Every thread sees the same count.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/support/InjectedTick.h"

class RunningTick {
public:
    explicit RunningTick(uint32_t step = 10, uint32_t start = 1000000) : m_tick(start), m_step(step)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                m_tick.Advance(m_step);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~RunningTick()
    {
        m_stop = true;
        m_thread.join();
    }
    RunningTick(const RunningTick&) = delete;
    RunningTick& operator=(const RunningTick&) = delete;

    uint32_t Get() const { return m_tick.Get(); }

private:
    InjectedTick m_tick;
    const uint32_t m_step;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
