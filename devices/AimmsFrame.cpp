/*
 * Reads the probe's frame one byte at a time and writes whole frames for the test probe. Feed has
 * one state per field. Every byte from the start byte to the last payload byte is added into a
 * 16-bit running sum. A bad id or complement drops the frame and returns to looking for a start
 * byte. The two sum bytes are compared with the running sum only after the last one arrives.
 * Encode builds the same layout, using the same Checksum.
 */
#include "devices/AimmsFrame.h"

#include <algorithm>

bool AimmsFrame::Feed(uint8_t byte)
{
    switch (m_state) {
    case WAIT_START:
        if (byte == kStart) {
            m_sum = kStart;
            m_state = WAIT_ID;
        }
        return false;
    case WAIT_ID:
        // Only ids 0 to 2 pass. A byte that fails here or at the complement is not itself taken as
        // a new start byte.
        if (byte > kMaxId) {
            m_state = WAIT_START;
            return false;
        }
        m_id = byte;
        m_sum = static_cast<uint16_t>(m_sum + byte);
        m_state = WAIT_COMPLEMENT;
        return false;
    case WAIT_COMPLEMENT:
        // For id 1 the complement must be 0xFE.
        if (byte != static_cast<uint8_t>(0xFF - m_id)) {
            m_state = WAIT_START;
            return false;
        }
        m_sum = static_cast<uint16_t>(m_sum + byte);
        m_state = WAIT_LENGTH;
        return false;
    case WAIT_LENGTH:
        m_length = byte;
        m_index = 0;
        m_sum = static_cast<uint16_t>(m_sum + byte);
        // A frame without payload goes straight to its sum.
        m_state = m_length > 0 ? IN_PAYLOAD : WAIT_SUM_LOW;
        return false;
    case IN_PAYLOAD:
        m_payload[m_index++] = byte;
        m_sum = static_cast<uint16_t>(m_sum + byte);
        if (m_index >= m_length)
            m_state = WAIT_SUM_LOW;
        return false;
    case WAIT_SUM_LOW:
        m_received = byte;
        m_state = WAIT_SUM_HIGH;
        return false;
    case WAIT_SUM_HIGH:
        // Low byte first: low 0x34 then high 0x12 gives 0x1234.
        m_received = static_cast<uint16_t>(m_received + byte * 256);
        m_state = WAIT_START;
        // The state returns to waiting for a start whether or not the sums match, so a mismatch
        // simply drops the frame.
        return m_received == m_sum;
    }
    m_state = WAIT_START;
    return false;
}

void AimmsFrame::Reset()
{
    // The sum is not cleared here; the next start byte seeds it afresh.
    m_state = WAIT_START;
    m_length = 0;
    m_index = 0;
}

uint16_t AimmsFrame::Checksum(std::span<const uint8_t> bytes)
{
    uint16_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint16_t>(sum + b);
    return sum;
}

std::vector<uint8_t> AimmsFrame::Encode(uint8_t id, std::span<const uint8_t> payload)
{
    const size_t n = std::min(payload.size(), kMaxPayload);
    // Sized once: growing a four-byte vector by insert makes g++ 12 report a false overrun.
    std::vector<uint8_t> frame(4 + n + 2);
    frame[0] = kStart;
    frame[1] = id;
    frame[2] = static_cast<uint8_t>(0xFF - id);
    frame[3] = static_cast<uint8_t>(n);
    std::copy_n(payload.begin(), n, frame.begin() + 4);
    // The sum covers the header and payload, not the sum bytes. For id 0 with no payload the frame
    // is 01 00 FF 00, which sums to 0x0100 and is written as 00 01.
    const uint16_t sum = Checksum(std::span<const uint8_t>(frame).first(4 + n));
    frame[4 + n] = static_cast<uint8_t>(sum & 0xFF);
    frame[5 + n] = static_cast<uint8_t>(sum >> 8);
    return frame;
}
