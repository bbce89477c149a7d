#pragma once
// What a GPS receiver puts on the wire, as bytes: "$BIN" blocks (id, length, payload, 16-bit
// sum, all little-endian), the position and satellite payloads, and NMEA sentences. Peers, fuzz
// seeds and benchmarks build their streams from these.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

using Bytes = std::vector<uint8_t>;

// The position message (id 1) as the receiver fills it.
struct Bin1Fix {
    uint8_t age = 1;          // differential age, s
    uint16_t week = 2300;
    double timeOfWeek = 300000.0;  // s
    double latitude = 46.5;   // degrees
    double longitude = -117.25;
    float height = 250.0f;    // m
    float velocityNorth = 0.0f;  // m/s
    float velocityEast = 0.0f;
    uint16_t navMode = 2;     // bits 0-2: fix mode
    uint16_t extendedAge = 0;
};

// The satellite message (id 2).
struct Bin2Sats {
    uint32_t satelliteMask = 0x00F0F00Fu;
    uint16_t hdopX10 = 9;
    uint16_t vdopX10 = 14;
};

inline constexpr size_t kBin1PayloadSize = 52;
inline constexpr size_t kBin2PayloadSize = 16;

// The 16-bit sum of the payload bytes.
uint16_t BinChecksum(std::span<const uint8_t> payload);
// "$BIN", id, length, payload, checksum. No CR LF: the receiver sends that after the block.
Bytes EncodeBin(uint16_t id, std::span<const uint8_t> payload);
// The same with the CR LF the receiver adds.
Bytes EncodeBinLine(uint16_t id, std::span<const uint8_t> payload);
Bytes Bin1Payload(const Bin1Fix& fix);
Bytes Bin2Payload(const Bin2Sats& sats);

// "$" body "*" two hex digits of the XOR of the body, CR LF.
std::string NmeaSentence(std::string_view body);
std::string GgaSentence(const Bin1Fix& fix, int satellites, double hdop);
std::string VtgSentence(const Bin1Fix& fix);
std::string RmcSentence(const Bin1Fix& fix);

// Moves the fix on by seconds: time of week (rolling into the next week) and position along
// its velocity.
void Advance(Bin1Fix& fix, double seconds);

}  // namespace peers
