/*
 * Encodes and decodes the receiver's binary blocks one byte at a time, so the wire stays
 * little-endian whatever the host's byte order. Write frames a payload with tag, id, length and
 * sum. The payload writers fill fixed-size payloads from the message structs at the offsets below,
 * and the vector helpers wrap both steps. ReadBin1 and ReadBin2 first check a whole block with
 * IsBlockOf, then read each field from just after the eight-byte header.
 */
#include "devices/GpsBinBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// The unsigned integer of T's size, so that bit_cast can carry a float or double (or a one-byte
// value) through integer shifts.
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 8, uint64_t,
                                std::conditional_t<sizeof(T) == 4, uint32_t,
                                                   std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;

template <typename T>
void Put(uint8_t* at, T value)
{
    // Lowest byte first: a uint16_t 0x1234 goes out as 0x34, then 0x12.
    const auto bits = std::bit_cast<Bits<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <typename T>
T Get(const uint8_t* at)
{
    Bits<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<Bits<T>>(bits | static_cast<Bits<T>>(at[i]) << (8 * i));
    return std::bit_cast<T>(bits);
}

// Payload offsets of the position message.
namespace bin1 {
// Packed with no gaps: the doubles sit at 4, 12 and 20, the floats from 28 to 44, and extendedAge
// at 50 ends the 52-byte payload.
constexpr size_t kAge = 0, kSatellites = 1, kWeek = 2, kTimeOfWeek = 4, kLatitude = 12, kLongitude = 20,
                 kHeight = 28, kVelocityNorth = 32, kVelocityEast = 36, kVelocityUp = 40, kResidual = 44,
                 kNavMode = 48, kExtendedAge = 50;
}
// And of the satellite message.
namespace bin2 {
// Bytes 4 to 9 and those from 14 on carry no field; WriteBin2Payload leaves them zero.
constexpr size_t kMask = 0, kHdop = 10, kVdop = 12;
}

bool IsBlockOf(const uint8_t* block, size_t length, uint16_t id, size_t payloadSize)
{
    // The buffer must hold the whole block at the expected payload size, so the reads at fixed
    // offsets stay inside it; a position block needs 52 + 10 = 62 bytes.
    if (!block || length < payloadSize + GpsBinBlock::kOverhead)
        return false;
    // The declared length may exceed payloadSize but may not fall short of it.
    return std::memcmp(block, "$BIN", 4) == 0 && Get<uint16_t>(block + 4) == id &&
           Get<uint16_t>(block + 6) >= payloadSize;
}

}  // namespace

uint16_t GpsBinBlock::Checksum(std::span<const uint8_t> payload)
{
    uint16_t sum = 0;
    // Wraps modulo 65536: the bytes 0xFF and 0x02 sum to 0x0101.
    for (uint8_t b : payload)
        sum = static_cast<uint16_t>(sum + b);
    return sum;
}

size_t GpsBinBlock::Write(uint16_t id, std::span<const uint8_t> payload, std::span<uint8_t> out, bool crlf)
{
    // A 52-byte position payload gives 62 bytes, or 64 with CR LF, which is kBin1LineSize.
    const size_t size = payload.size() + kOverhead + (crlf ? 2 : 0);
    // A longer payload would not fit the 16-bit length field.
    if (payload.size() > 0xFFFF || out.size() < size)
        return 0;
    std::memcpy(out.data(), "$BIN", 4);
    Put(out.data() + 4, id);
    Put(out.data() + 6, static_cast<uint16_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), out.begin() + kHeaderSize);
    // The sum follows the payload directly, at offset 8 plus the payload size.
    Put(out.data() + kHeaderSize + payload.size(), Checksum(payload));
    if (crlf) {
        out[size - 2] = '\r';
        out[size - 1] = '\n';
    }
    return size;
}

void GpsBinBlock::WriteBin1Payload(const GpsBin1& m, std::span<uint8_t, kBin1PayloadSize> out)
{
    uint8_t* p = out.data();
    Put(p + bin1::kAge, m.age);
    Put(p + bin1::kSatellites, m.satellites);
    Put(p + bin1::kWeek, m.week);
    Put(p + bin1::kTimeOfWeek, m.timeOfWeek);
    Put(p + bin1::kLatitude, m.latitude);
    Put(p + bin1::kLongitude, m.longitude);
    Put(p + bin1::kHeight, m.height);
    Put(p + bin1::kVelocityNorth, m.velocityNorth);
    Put(p + bin1::kVelocityEast, m.velocityEast);
    Put(p + bin1::kVelocityUp, m.velocityUp);
    Put(p + bin1::kResidual, m.residual);
    Put(p + bin1::kNavMode, m.navMode);
    Put(p + bin1::kExtendedAge, m.extendedAge);
}

void GpsBinBlock::WriteBin2Payload(const GpsBin2& m, std::span<uint8_t, kBin2PayloadSize> out)
{
    // Cleared first so that the bytes without a field go out as zero.
    std::fill(out.begin(), out.end(), uint8_t{0});
    Put(out.data() + bin2::kMask, m.satelliteMask);
    Put(out.data() + bin2::kHdop, m.hdopX10);
    Put(out.data() + bin2::kVdop, m.vdopX10);
}

std::vector<uint8_t> GpsBinBlock::Encode(uint16_t id, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out(payload.size() + kOverhead);
    // Write returns 0 for a payload longer than 0xFFFF, and the vector then comes back empty.
    out.resize(Write(id, payload, out, false));
    return out;
}

std::vector<uint8_t> GpsBinBlock::EncodeLine(uint16_t id, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out(payload.size() + kOverhead + 2);
    out.resize(Write(id, payload, out, true));
    return out;
}

std::vector<uint8_t> GpsBinBlock::Bin1Payload(const GpsBin1& message)
{
    std::vector<uint8_t> out(kBin1PayloadSize);
    WriteBin1Payload(message, std::span<uint8_t, kBin1PayloadSize>(out.data(), kBin1PayloadSize));
    return out;
}

std::vector<uint8_t> GpsBinBlock::Bin2Payload(const GpsBin2& message)
{
    std::vector<uint8_t> out(kBin2PayloadSize);
    WriteBin2Payload(message, std::span<uint8_t, kBin2PayloadSize>(out.data(), kBin2PayloadSize));
    return out;
}

bool GpsBinBlock::ReadBin1(const uint8_t* block, size_t length, GpsBin1& out)
{
    if (!IsBlockOf(block, length, kBin1Id, kBin1PayloadSize))
        return false;
    const uint8_t* p = block + kHeaderSize;
    out.age = Get<uint8_t>(p + bin1::kAge);
    out.satellites = Get<uint8_t>(p + bin1::kSatellites);
    out.week = Get<uint16_t>(p + bin1::kWeek);
    out.timeOfWeek = Get<double>(p + bin1::kTimeOfWeek);
    out.latitude = Get<double>(p + bin1::kLatitude);
    out.longitude = Get<double>(p + bin1::kLongitude);
    out.height = Get<float>(p + bin1::kHeight);
    out.velocityNorth = Get<float>(p + bin1::kVelocityNorth);
    out.velocityEast = Get<float>(p + bin1::kVelocityEast);
    out.velocityUp = Get<float>(p + bin1::kVelocityUp);
    out.residual = Get<float>(p + bin1::kResidual);
    out.navMode = Get<uint16_t>(p + bin1::kNavMode);
    out.extendedAge = Get<uint16_t>(p + bin1::kExtendedAge);
    return true;
}

bool GpsBinBlock::ReadBin2(const uint8_t* block, size_t length, GpsBin2& out)
{
    // The message's fields end at its fourteenth payload byte; receivers send a little more.
    constexpr size_t kRead = bin2::kVdop + 2;
    if (!IsBlockOf(block, length, kBin2Id, kRead))
        return false;
    const uint8_t* p = block + kHeaderSize;
    out.satelliteMask = Get<uint32_t>(p + bin2::kMask);
    out.hdopX10 = Get<uint16_t>(p + bin2::kHdop);
    out.vdopX10 = Get<uint16_t>(p + bin2::kVdop);
    return true;
}
