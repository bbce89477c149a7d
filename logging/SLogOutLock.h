#pragma once
// Holds the flight-log writer's lock for the length of an operation, releasing it on the way
// out only when it was taken.
#include <cstdint>

#include "logging/SLogOut.h"

class SLogOutLock {
public:
    SLogOutLock(SLogOut& writer, uint32_t timeoutMs) : m_writer(writer), m_held(writer.Lock(timeoutMs)) {}
    ~SLogOutLock()
    {
        if (m_held)
            m_writer.Unlock(false);
    }
    SLogOutLock(const SLogOutLock&) = delete;
    SLogOutLock& operator=(const SLogOutLock&) = delete;

    bool IsHeld() const { return m_held; }

private:
    SLogOut& m_writer;
    bool m_held;
};
