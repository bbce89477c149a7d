#pragma once
// The polled interval timer of the whole program: armed for some milliseconds on the kernel's
// tick count, then asked whether it has run out. Time-outs of device waits and periodic work
// run on it. Belongs to one thread.
#include <cstdint>

class STimer {
public:
    STimer();  // expired at once
    explicit STimer(int milliseconds);
    explicit STimer(double seconds);
    explicit STimer(float seconds);
    virtual ~STimer() = default;

    // Arms for milliseconds from now (a negative time: expired at once); returns the deadline.
    uint32_t Set(int milliseconds);
    // Arms for the seconds, cut to whole milliseconds toward zero (0.0019 arms for 1 ms).
    void SetSeconds(double seconds);
    void SetSeconds(float seconds) { SetSeconds(static_cast<double>(seconds)); }
    bool IsExpired();
    // Milliseconds left, 0 once expired.
    uint32_t Remaining();

private:
    uint32_t m_deadline = 0;
    uint32_t m_lastTick = 0;
};
