#pragma once
// The published current fix: the GPS device writes it on the UI thread's tick and every other
// thread (view, document, flow cycle) reads a consistent copy out. Each access waits for the
// lock up to its own time in milliseconds.
#include <cstdint>

#include "foundation/SPosGps.h"
#include "platform/kernel/CSemaphore.h"

constexpr int ERR_LOCK_TIMEOUT = 460;

class SSafePos {
public:
    SSafePos();
    SSafePos(const SSafePos&) = delete;
    SSafePos& operator=(const SSafePos&) = delete;
    virtual ~SSafePos() = default;

    // 0, or ERR_LOCK_TIMEOUT with nothing read or written.
    int Get(SPosGps& out, uint32_t waitMs);
    int Set(const SPosGps& fix, uint32_t waitMs);
    int GetLoc3(tagLOC3& out, uint32_t waitMs);
    int GetLoc2(tagLOC2& out, uint32_t waitMs);
    int GetGpsTime(double& out, uint32_t waitMs);
    int GetHeading(double& out, uint32_t waitMs);
    int GetSpeed(double& out, uint32_t waitMs);
    int GetAltitude(double& out, uint32_t waitMs);
    int SetLoc3(const tagLOC3& loc, uint32_t waitMs);
    int SetLoc2(const tagLOC2& loc, uint32_t waitMs);

protected:
    CSemaphore m_semaphore{1, 1};

private:
    template <typename Access>
    int Locked(uint32_t waitMs, Access access);

    SPosGps m_fix;
};
