#pragma once
// One mobile-originated transfer of the Iridium modem: the oldest queued messages that fit
// together in 335 bytes, the step of the transfer it is at, and what the modem answered.
// The messages stay queued until the modem reports the transfer sent.
//
// Threads: built and freed by the modem's writer thread; its flags and state are read and
// changed by both modem threads under the modem lock.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "telemetry/CIrMsgState.h"

class CMsgQueue;

class SbdBundle {
public:
    // What one transfer may carry; with the 2 checksum bytes it stays below the modem's
    // 340-byte buffer.
    static constexpr size_t kMaxBytes = 335;

    // A bundle at the length command, empty until filled.
    explicit SbdBundle(const SbdTimeouts& timeouts = {});
    SbdBundle(const SbdBundle&) = delete;
    SbdBundle& operator=(const SbdBundle&) = delete;
    ~SbdBundle();

    // Appends the queued messages from the oldest on while the total stays within kMaxBytes;
    // stops at the first one that would pass it. The queue is not changed.
    void Fill(CMsgQueue& queue);

    std::vector<uint8_t> bytes;
    int messageCount = 0;   // queued messages taken, from the oldest
    bool sbdiSeen = false;  // the "+SBDI" answer came
    bool sent = false;      // it reported the message sent
    bool cleared = false;   // the modem's outgoing buffer was cleared
    SbdTimeouts timeouts;
    std::unique_ptr<CIrMsgState> state;
};

// The two bytes the modem expects after the message: the 16 low bits of the byte sum, high
// byte first.
std::array<uint8_t, 2> SbdChecksum(std::span<const uint8_t> bytes);
