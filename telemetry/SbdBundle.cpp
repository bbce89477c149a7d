/*
 * Gathers queued messages into one modem transfer, up to kMaxBytes, and computes the two checksum
 * bytes sent after it.
 */
#include "telemetry/SbdBundle.h"

#include "telemetry/CIrMsgStateSndLength.h"
#include "telemetry/CMsgQueue.h"

SbdBundle::SbdBundle(const SbdTimeouts& timeouts)
    : timeouts(timeouts), state(std::make_unique<CIrMsgStateSndLength>(timeouts))
{
}

SbdBundle::~SbdBundle() = default;

void SbdBundle::Fill(CMsgQueue& queue)
{
    // Only the writer thread pops, so the items peeked here stay in place.
    const int queued = queue.Count();
    for (int n = 0; n < queued; ++n) {
        const QueueItem* item = queue.PeekAt(n);
        // Stops at the first message that would pass kMaxBytes rather than skipping it. With 200
        // bytes held, a 150-byte message ends the fill.
        if (!item || bytes.size() + item->data.size() > kMaxBytes)
            break;
        bytes.insert(bytes.end(), item->data.begin(), item->data.end());
        ++messageCount;
    }
}

std::array<uint8_t, 2> SbdChecksum(std::span<const uint8_t> bytes)
{
    uint32_t sum = 0;
    for (const uint8_t b : bytes)
        sum += b;
    // Only the low 16 bits count: a byte sum of 0x11234 gives {0x12, 0x34}.
    return {static_cast<uint8_t>((sum >> 8) & 0xFF), static_cast<uint8_t>(sum & 0xFF)};
}
