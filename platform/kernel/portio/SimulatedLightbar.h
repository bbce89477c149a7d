#pragma once
// The printer port with a simulated lightbar on it, for development, the simulator and tests:
// every byte written to the data register is recorded with the time of the interval timer
// (VirtualPit counts), and the byte stream is decoded into the lightbar's four-byte frames
// (command with bit 7, command, value, value with bit 7). The status register gives whatever
// the test or the simulator sets, as the remote switches would.
//
// Only the latest writes and frames are kept (kKept of each), so a long simulated flight costs
// a fixed amount of memory; the counts go on counting.
//
// Threads: any; one lock guards the record.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/kernel/portio/ParallelPortBackend.h"

namespace plat {

class SimulatedLightbar : public ParallelPortBackend {
public:
    static constexpr size_t kKept = 8192;

    struct Write {
        uint8_t byte = 0;
        uint64_t time = 0;  // timer counts
    };
    struct Frame {
        int command = 0;
        int value = 0;
        uint64_t time = 0;  // of its first byte
    };

    void WriteData(uint8_t value) override;
    uint8_t ReadStatus() override { return m_status; }
    void SetStatus(uint8_t status) { m_status = status; }

    std::vector<Write> Writes() const;
    std::vector<Frame> Frames() const;
    // Whole frames decoded since the last Clear, including those no longer kept.
    size_t FrameCount() const;
    // Byte runs since the last Clear that were no whole frame: a frame cut into by another, or
    // a byte out of its place.
    size_t BrokenFrames() const;
    // Forgets the record and starts decoding afresh; the status stays.
    void Clear();
    // Waits until FrameCount() reaches count; false when timeoutMs passed first.
    bool WaitForFrames(size_t count, uint32_t timeoutMs) const;

private:
    void Decode(uint8_t byte, uint64_t time);
    void StartFrame(uint8_t byte, uint64_t time);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::deque<Write> m_writes;
    std::deque<Frame> m_frames;
    size_t m_frameCount = 0;
    size_t m_broken = 0;
    // The frame being decoded: how many of its bytes came, those bytes, when it began.
    int m_have = 0;
    uint8_t m_bytes[3] = {};
    uint64_t m_start = 0;
    std::atomic<uint8_t> m_status{0};
};

}  // namespace plat
