#pragma once
// The kernel's tick count under a test's hand for as long as the object lives: it stands
// still until the test moves it. Every thread sees the same count.
#include <atomic>
#include <cstdint>

#include "platform/kernel/SysTime.h"

class InjectedTick {
public:
    explicit InjectedTick(uint32_t start = 1000000)
    {
        Now() = start;
        plat::SetTickSource(&Read);
    }
    ~InjectedTick() { plat::SetTickSource(nullptr); }
    InjectedTick(const InjectedTick&) = delete;
    InjectedTick& operator=(const InjectedTick&) = delete;

    void Set(uint32_t tick) { Now() = tick; }
    void Advance(uint32_t milliseconds) { Now() += milliseconds; }
    uint32_t Get() const { return Now(); }

private:
    static std::atomic<uint32_t>& Now()
    {
        static std::atomic<uint32_t> now{0};
        return now;
    }
    static uint32_t Read() { return Now(); }
};
