#pragma once
// The receiver's binary messages as they travel on the wire: a "$BIN" block (tag, id, payload
// length, payload, 16-bit sum of the payload bytes, all little-endian) carrying the position
// message (id 1) or the satellite message (id 2). The receiver driver reads blocks with it;
// the simulator writes the blocks a receiver would send, and so does the test receiver.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The position message.
struct GpsBin1 {
    uint8_t age = 0;          // differential age, s
    uint8_t satellites = 0;   // satellites used
    uint16_t week = 0;        // GPS week
    double timeOfWeek = 0.0;  // s
    double latitude = 0.0;    // degrees
    double longitude = 0.0;
    float height = 0.0f;      // m
    float velocityNorth = 0.0f;  // m/s
    float velocityEast = 0.0f;
    float velocityUp = 0.0f;
    float residual = 0.0f;    // standard deviation of the residuals
    uint16_t navMode = 0;     // bits 0-2: the fix mode
    uint16_t extendedAge = 0;  // differential age, s, when not 0

    int FixMode() const { return navMode & 7; }
};

// The satellite message.
struct GpsBin2 {
    uint32_t satelliteMask = 0;  // one bit per satellite used
    uint16_t hdopX10 = 0;
    uint16_t vdopX10 = 0;
};

class GpsBinBlock {
public:
    static constexpr uint16_t kBin1Id = 1;
    static constexpr uint16_t kBin2Id = 2;
    static constexpr size_t kHeaderSize = 8;  // "$BIN", id, length
    static constexpr size_t kOverhead = 10;   // header and sum
    static constexpr size_t kBin1PayloadSize = 52;
    static constexpr size_t kBin2PayloadSize = 16;
    // A position block with the CR LF the receiver sends after every block.
    static constexpr size_t kBin1LineSize = kBin1PayloadSize + kOverhead + 2;

    static uint16_t Checksum(std::span<const uint8_t> payload);

    // Writes the block into out (payload.size() + kOverhead bytes, or + 2 more with the CR LF);
    // the bytes written, 0 when out is too small or the payload longer than a length can say.
    static size_t Write(uint16_t id, std::span<const uint8_t> payload, std::span<uint8_t> out, bool crlf);
    static void WriteBin1Payload(const GpsBin1& message, std::span<uint8_t, kBin1PayloadSize> out);
    static void WriteBin2Payload(const GpsBin2& message, std::span<uint8_t, kBin2PayloadSize> out);

    // The same as new byte vectors.
    static std::vector<uint8_t> Encode(uint16_t id, std::span<const uint8_t> payload);
    static std::vector<uint8_t> EncodeLine(uint16_t id, std::span<const uint8_t> payload);
    static std::vector<uint8_t> Bin1Payload(const GpsBin1& message);
    static std::vector<uint8_t> Bin2Payload(const GpsBin2& message);

    // The message of a whole block as the splitter hands it on (header first). False when the
    // block is not of that id or its payload is too short to hold the message.
    static bool ReadBin1(const uint8_t* block, size_t length, GpsBin1& out);
    static bool ReadBin2(const uint8_t* block, size_t length, GpsBin2& out);
};
