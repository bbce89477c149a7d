/*
 * Emulates counter 0 of the PC interval timer. Time in counts comes from the steady clock scaled
 * to kFrequencyHz, or, in driven mode, from an internal counter that each reading advances by a
 * fixed step, giving reproducible timing. Reads of the counter port follow the access mode and
 * latch set by control writes. m_lock guards mode, latch and byte order; the time fields are
 * atomics.
 */
#include "platform/kernel/portio/VirtualPit.h"

#include <chrono>

namespace plat {

namespace {

constexpr uint64_t kNanosPerSecond = 1000000000;

}  // namespace

VirtualPit& VirtualPit::Instance()
{
    static VirtualPit pit;
    return pit;
}

VirtualPit::VirtualPit() = default;

uint64_t VirtualPit::MonotonicCounts()
{
    const auto ns = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    // Split so that the product stays inside 64 bits for any uptime.
    return ns / kNanosPerSecond * kFrequencyHz + ns % kNanosPerSecond * kFrequencyHz / kNanosPerSecond;
}

uint64_t VirtualPit::Now() const
{
    // Driven mode holds whenever a step is set; Now() reads without advancing.
    return m_step.load() ? m_driven.load() : MonotonicCounts();
}

void VirtualPit::Drive(uint32_t countsPerReading)
{
    // Seeding from the clock only when entering driven mode keeps the count continuous when the
    // step changes; Drive(0) returns to the clock.
    if (countsPerReading && !m_step.load())
        m_driven = MonotonicCounts();
    m_step = countsPerReading;
}

void VirtualPit::Advance(uint64_t counts)
{
    m_driven += counts;
}

uint16_t VirtualPit::TakeCount()
{
    uint64_t now;
    if (const uint32_t step = m_step.load())
        now = m_driven.fetch_add(step) + step;
    else
        now = MonotonicCounts();
    // Counting down from 65535 through 0, then round again.
    return static_cast<uint16_t>(0u - static_cast<uint16_t>(now));
}

uint8_t VirtualPit::Read(uint16_t port)
{
    if (port != kCounter0Port)
        return 0xFF;
    std::lock_guard lock(m_lock);
    uint16_t count;
    bool high;
    // The low read takes a fresh count unless latched and the high read reuses it, so both bytes
    // come from one count; the high read ends the latch.
    if (m_access == LowThenHigh) {
        high = m_highNext;
        if (!high && !m_latched)
            m_held = TakeCount();
        count = m_held;
        m_highNext = !m_highNext;
        if (high)
            m_latched = false;
    } else {
        // In the single-byte modes a latch lasts for one read only.
        high = m_access == HighByte;
        count = m_latched ? m_held : TakeCount();
        m_latched = false;
    }
    return static_cast<uint8_t>(high ? count >> 8 : count & 0xFF);
}

void VirtualPit::Write(uint16_t port, uint8_t value)
{
    if (port != kControlPort)
        return;  // counter 0's reload value: it keeps running round 65536 counts
    // Bits 7 and 6 select the counter; only counter 0 is served.
    if ((value >> 6) != 0)
        return;  // counters 1 and 2, or the read-back command
    std::lock_guard lock(m_lock);
    const uint8_t access = (value >> 4) & 3;
    // Access 0 is the latch command; a second latch while latched keeps the first value.
    if (access == 0) {
        if (!m_latched) {
            m_held = TakeCount();
            m_latched = true;
        }
        return;
    }
    // A new access mode restarts the byte order at the low byte and drops any latch.
    m_access = static_cast<Access>(access);
    m_highNext = false;
    m_latched = false;
}

}  // namespace plat
