#pragma once
// How the auxiliary devices (laser altimeter, weather probe) open their port: a few attempts,
// pausing after each failed one, the last included, so that a caller that tries again at once
// still leaves the port a rest. The pause can be taken over by a test.
#include <cstdint>
#include <functional>

#include "devices/SComm.h"

class PortOpenRetry {
public:
    PortOpenRetry(int attempts, uint32_t pauseMs) : m_attempts(attempts), m_pauseMs(pauseMs) {}

    // The result of the last attempt: SCOMM_OK once one succeeded.
    SCommError Open(SComm& port, int number, int baud, char16_t parity, int dataBits, int stopBits) const;

    // Test seam: called with the pause in place of Sleep; empty restores Sleep.
    void SetSleep(std::function<void(uint32_t)> sleep) { m_sleep = std::move(sleep); }

private:
    int m_attempts;
    uint32_t m_pauseMs;
    std::function<void(uint32_t)> m_sleep;
};
