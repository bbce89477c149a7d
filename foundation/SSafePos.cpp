/*
 * Guards one stored fix with m_semaphore. Every getter and setter goes through Locked, which runs
 * its copy only while the lock is held and reports a timeout without touching either side.
 */
#include "foundation/SSafePos.h"

SSafePos::SSafePos() = default;

template <typename Access>
int SSafePos::Locked(uint32_t waitMs, Access access)
{
    if (!m_semaphore.Lock(waitMs))
        return ERR_LOCK_TIMEOUT;
    // The guard releases the semaphore whenever the function leaves, even if the copy throws, so
    // one failed access cannot leave the fix locked.
    struct Release {
        CSemaphore& semaphore;
        ~Release() { semaphore.Unlock(); }
    } release{m_semaphore};
    access();
    return 0;
}

int SSafePos::Get(SPosGps& out, uint32_t waitMs)
{
    return Locked(waitMs, [&] { out = m_fix; });
}

int SSafePos::Set(const SPosGps& fix, uint32_t waitMs)
{
    return Locked(waitMs, [&] { m_fix = fix; });
}

int SSafePos::GetLoc3(tagLOC3& out, uint32_t waitMs)
{
    // The cast picks the tagLOC3 slice of the fix, so only the location is copied out.
    return Locked(waitMs, [&] { out = static_cast<const tagLOC3&>(m_fix); });
}

int SSafePos::GetLoc2(tagLOC2& out, uint32_t waitMs)
{
    return Locked(waitMs, [&] { out = static_cast<const tagLOC2&>(m_fix); });
}

int SSafePos::GetGpsTime(double& out, uint32_t waitMs)
{
    return Locked(waitMs, [&] { out = m_fix.gpsTime; });
}

int SSafePos::GetHeading(double& out, uint32_t waitMs)
{
    return Locked(waitMs, [&] { out = m_fix.heading; });
}

int SSafePos::GetSpeed(double& out, uint32_t waitMs)
{
    return Locked(waitMs, [&] { out = m_fix.speed; });
}

int SSafePos::GetAltitude(double& out, uint32_t waitMs)
{
    return Locked(waitMs, [&] { out = m_fix.altitude; });
}

int SSafePos::SetLoc3(const tagLOC3& loc, uint32_t waitMs)
{
    // Assigning a tagLOC3 to the fix keeps its heading, speed and times.
    return Locked(waitMs, [&] { m_fix = loc; });
}

int SSafePos::SetLoc2(const tagLOC2& loc, uint32_t waitMs)
{
    return Locked(waitMs, [&] { m_fix = loc; });
}
