#include "foundation/STimer.h"

#include <climits>
#include <cmath>

#include "platform/kernel/SysTime.h"

// The tick count wraps after about 49.7 days. Comparing the signed difference keeps a timer
// right across the wrap, for spans up to 24 days, where a plain unsigned comparison would end
// a wait at once or stretch it by weeks.

STimer::STimer()
{
    Set(0);
}

STimer::STimer(int milliseconds)
{
    Set(milliseconds);
}

STimer::STimer(double seconds)
{
    SetSeconds(seconds);
}

STimer::STimer(float seconds)
{
    SetSeconds(seconds);
}

void STimer::SetSeconds(double seconds)
{
    // Spans beyond the signed range of the tick difference are taken as the longest one.
    const double ms = std::trunc(seconds * 1000.0);
    if (std::isnan(ms))
        Set(0);
    else
        Set(ms >= INT_MAX ? INT_MAX : ms <= INT_MIN ? INT_MIN : static_cast<int>(ms));
}

uint32_t STimer::Set(int milliseconds)
{
    m_lastTick = GetTickCount();
    m_deadline = m_lastTick + static_cast<uint32_t>(milliseconds > 0 ? milliseconds : 0);
    return m_deadline;
}

bool STimer::IsExpired()
{
    m_lastTick = GetTickCount();
    return static_cast<int32_t>(m_lastTick - m_deadline) >= 0;
}

uint32_t STimer::Remaining()
{
    m_lastTick = GetTickCount();
    const int32_t left = static_cast<int32_t>(m_deadline - m_lastTick);
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}
