#pragma once
// Waits for something another thread or a peer makes happen: checks the condition every
// millisecond until it holds (true) or the limit passes (false). The limit is generous, so
// a loaded machine only makes a passing test slower.
#include <chrono>
#include <functional>
#include <thread>

inline constexpr std::chrono::milliseconds kWaitForLimit{10000};

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitForLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
