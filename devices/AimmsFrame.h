#pragma once
// The AIMMS20 weather probe's frame on the wire, read byte by byte as it arrives and written
// whole by the test probe. All multi-byte values are little-endian:
//
//   offset  size  field
//   0       1     start byte 0x01
//   1       1     message id, 0 to 2
//   2       1     the id's complement (255 - id)
//   3       1     payload length n
//   4       n     payload
//   4 + n   2     16-bit sum of every byte from the start byte to the payload's last
//
// A frame with a bad complement, an id above 2 or a wrong sum is dropped; the reader then
// looks for the next start byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class AimmsFrame {
public:
    static constexpr uint8_t kStart = 0x01;
    static constexpr uint8_t kMaxId = 2;
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kMaxPayload = 255;
    static constexpr size_t kBufferSize = 262;

    // Message 0, the air data: payload offsets of the values read; the other bytes are unused.
    static constexpr uint8_t kAirDataId = 0;
    static constexpr size_t kTemperatureAt = 3;    // signed, x 100, degrees Celsius
    static constexpr size_t kHumidityAt = 5;       // unsigned, x 10, per cent
    static constexpr size_t kPressureAt = 7;       // unsigned, half the raw pressure
    static constexpr size_t kWindSpeedAt = 13;     // signed, x 100, metres per second
    static constexpr size_t kWindDirectionAt = 15; // unsigned, x 100, degrees
    static constexpr size_t kWindValidAt = 17;     // non-zero: the wind is valid
    static constexpr size_t kAirDataSize = 18;     // the bytes an air-data payload must carry

    // The reader's states, one per field of the frame.
    enum State : int {
        WAIT_START = 0,
        WAIT_ID = 1,
        WAIT_COMPLEMENT = 2,
        WAIT_LENGTH = 3,
        IN_PAYLOAD = 4,
        WAIT_SUM_LOW = 5,
        WAIT_SUM_HIGH = 6,
    };

    // True when the byte ended a frame whose sum matches; its id and payload stay readable
    // until the next frame's payload begins.
    bool Feed(uint8_t byte);
    void Reset();

    State GetState() const { return m_state; }
    uint8_t Id() const { return m_id; }
    std::span<const uint8_t> Payload() const { return {m_payload.data(), m_length}; }

    // The 16-bit sum of the bytes.
    static uint16_t Checksum(std::span<const uint8_t> bytes);
    // A whole frame: header, payload (cut at kMaxPayload) and sum.
    static std::vector<uint8_t> Encode(uint8_t id, std::span<const uint8_t> payload);

private:
    State m_state = WAIT_START;
    uint8_t m_id = 0;
    std::array<uint8_t, kBufferSize> m_payload{};
    size_t m_length = 0;
    size_t m_index = 0;
    uint16_t m_sum = 0;
    uint16_t m_received = 0;
};
