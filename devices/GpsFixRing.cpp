/*
 * Uses a fixed array circularly: Push writes at the write index and advances it, the count stops
 * at the capacity, and Snapshot copies the fixes out oldest first, each under the lock.
 */
#include "devices/GpsFixRing.h"

#include <mutex>

void GpsFixRing::Push(const SPosGps& fix)
{
    std::lock_guard lock(m_lock);
    m_entries[m_writeIndex] = fix;
    m_writeIndex = (m_writeIndex + 1) % kCapacity;
    if (m_count < kCapacity)
        ++m_count;
}

std::vector<SPosGps> GpsFixRing::Snapshot() const
{
    std::lock_guard lock(m_lock);
    std::vector<SPosGps> out;
    out.reserve(m_count);
    // Full, the oldest is where the next one goes.
    const size_t oldest = m_count == kCapacity ? m_writeIndex : 0;
    // After 23 pushes the write index is 3, so the copy runs from index 3 round to index 2.
    for (size_t i = 0; i < m_count; ++i)
        out.push_back(m_entries[(oldest + i) % kCapacity]);
    return out;
}

size_t GpsFixRing::Count() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}
