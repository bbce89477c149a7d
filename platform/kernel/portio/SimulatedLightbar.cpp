/*
 * Records each byte written to the data register with the timer's time in a bounded deque and
 * feeds it to a small state machine that assembles frames; finished frames are kept the same way
 * and wake any WaitForFrames caller. m_have is the machine's state: 0 idle, 1 or 2 inside a frame,
 * 3 waiting for the closing byte. All record state sits under m_lock; the status byte is atomic
 * and untouched here.
 */
#include "platform/kernel/portio/SimulatedLightbar.h"

#include <chrono>

#include "platform/kernel/portio/VirtualPit.h"

namespace plat {

void SimulatedLightbar::WriteData(uint8_t value)
{
    const uint64_t time = VirtualPit::Instance().Now();
    std::lock_guard lock(m_lock);
    m_writes.push_back({value, time});
    // Dropping the oldest once past kKept keeps the record bounded.
    if (m_writes.size() > kKept)
        m_writes.pop_front();
    Decode(value, time);
}

void SimulatedLightbar::StartFrame(uint8_t byte, uint64_t time)
{
    m_bytes[0] = byte;
    m_have = 1;
    m_start = time;
}

void SimulatedLightbar::Decode(uint8_t byte, uint64_t time)
{
    const bool marked = (byte & 0x80) != 0;
    if (m_have == 0) {
        // idle: only a marked byte begins a frame
        if (marked)
            StartFrame(byte, time);
        else
            ++m_broken;
        return;
    }
    if (m_have < 3) {
        // inside: the command again, then the value, both unmarked
        if (!marked) {
            m_bytes[m_have++] = byte;
        } else {
            ++m_broken;
            StartFrame(byte, time);
        }
        return;
    }
    // last: the value again, marked
    if (marked && (byte & 0x7F) == m_bytes[2] && m_bytes[1] == (m_bytes[0] & 0x7F)) {
        m_frames.push_back({m_bytes[1], m_bytes[2], m_start});
        if (m_frames.size() > kKept)
            m_frames.pop_front();
        ++m_frameCount;
        m_have = 0;
        m_changed.notify_all();
        return;
    }
    // A marked byte that fails as a closer may open the next frame, so it is not lost; an unmarked
    // one returns to idle.
    ++m_broken;
    if (marked)
        StartFrame(byte, time);
    else
        m_have = 0;
}

std::vector<SimulatedLightbar::Write> SimulatedLightbar::Writes() const
{
    std::lock_guard lock(m_lock);
    return {m_writes.begin(), m_writes.end()};
}

std::vector<SimulatedLightbar::Frame> SimulatedLightbar::Frames() const
{
    std::lock_guard lock(m_lock);
    return {m_frames.begin(), m_frames.end()};
}

size_t SimulatedLightbar::FrameCount() const
{
    std::lock_guard lock(m_lock);
    return m_frameCount;
}

size_t SimulatedLightbar::BrokenFrames() const
{
    std::lock_guard lock(m_lock);
    return m_broken;
}

void SimulatedLightbar::Clear()
{
    std::lock_guard lock(m_lock);
    m_writes.clear();
    m_frames.clear();
    m_frameCount = 0;
    m_broken = 0;
    // Any half-decoded frame is dropped; Clear does not notify waiters.
    m_have = 0;
}

bool SimulatedLightbar::WaitForFrames(size_t count, uint32_t timeoutMs) const
{
    std::unique_lock lock(m_lock);
    // The predicate is checked before waiting, so a count already reached returns at once, and
    // spurious wakeups wait again.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frameCount >= count; });
}

}  // namespace plat
