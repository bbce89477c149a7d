#pragma once
// The PC's 8254 interval timer as the lightbar's byte timing reads it: counter 0 counts down at
// 1.19318 MHz and wraps every 65536 counts; the program reads it through port 0x40 (counter 0's
// data) after control words on port 0x43. A Linux process reaches no timer chip, so the count is
// computed from the monotonic clock.
//
// A test drives the clock instead: every reading of the count then moves it on by a fixed
// number of counts, so a busy-wait on the timer sees exactly the time the test gives it (one
// step to start the wait, then one per reading), whatever the machine's load.
//
// Counter 0 alone is kept. Control words for counters 1 and 2 and the read-back command change
// nothing; a control word for counter 0 either latches its count or sets how its count is read
// (low byte, high byte, or low then high). Reading low then high takes the count once, at the
// low byte, so the two bytes always belong together (the chip would let them tear).
//
// Threads: any. The low/high order of the reads is one state, as on the chip: callers that read
// from several threads take the two bytes of a reading under a lock of their own.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace plat {

class VirtualPit {
public:
    static constexpr uint16_t kCounter0Port = 0x40;
    static constexpr uint16_t kControlPort = 0x43;
    // Counts per second of the timer's input clock.
    static constexpr uint64_t kFrequencyHz = 1193180;

    static VirtualPit& Instance();

    // A port of the timer (0x40 to 0x43); reads of counters 1 and 2 give 0xFF.
    uint8_t Read(uint16_t port);
    void Write(uint16_t port, uint8_t value);

    // The clock in counts since an arbitrary start, without taking a reading.
    uint64_t Now() const;

    // Test seams. Drive(n), n > 0: the clock stops and moves on by n counts at each reading of
    // the count; Drive(0) returns to the monotonic clock. Advance moves a driven clock on.
    void Drive(uint32_t countsPerReading);
    void Advance(uint64_t counts);

    VirtualPit();
    VirtualPit(const VirtualPit&) = delete;
    VirtualPit& operator=(const VirtualPit&) = delete;

private:
    // The count a reading gives now, moving a driven clock on.
    uint16_t TakeCount();
    static uint64_t MonotonicCounts();

    // How counter 0's count is read: 1 low byte, 2 high byte, 3 low then high.
    enum Access : uint8_t { LowByte = 1, HighByte = 2, LowThenHigh = 3 };

    std::mutex m_lock;
    Access m_access = LowThenHigh;
    bool m_highNext = false;
    bool m_latched = false;
    uint16_t m_held = 0;  // the latched count, or the count whose high byte comes next

    std::atomic<uint32_t> m_step{0};
    std::atomic<uint64_t> m_driven{0};
};

}  // namespace plat
