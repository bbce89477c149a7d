/*
 * Builds and checks the gate controllers' framed records. A record starts zero-filled with its
 * sync pair, direction, length and id already in place, and the Put writers fill fields between
 * the header and the checksum. Bytes returns a copy with the checksum worked out at that call, so
 * fields may still change after any earlier call. The static IsWhole checks and Get readers work
 * on raw received bytes, with no record object.
 */
#include "flow/GateRecord.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSync[2][2] = {{0xA5, 0x11}, {0xA6, 0x23}};

}  // namespace

uint8_t GateRecord::SyncByte(Family family, int index)
{
    // Any family other than the second picks the first pair, and any index but 0 picks the pair's
    // second byte.
    return kSync[family == SECOND_FAMILY ? 1 : 0][index == 0 ? 0 : 1];
}

// The length is clamped first, so 5 gives an 8-byte record and 300 a 200-byte one; the length
// field then holds the clamped size, little-endian, so 40 is stored as 28 00.
GateRecord::GateRecord(Family family, uint8_t id, size_t length, char direction)
    : m_bytes(std::clamp(length, kMinSize, kMaxSize), '\0')
{
    m_bytes[0] = static_cast<char>(SyncByte(family, 0));
    m_bytes[1] = static_cast<char>(SyncByte(family, 1));
    m_bytes[2] = direction;
    m_bytes[kLengthOffset] = static_cast<char>(m_bytes.size() & 0xFF);
    m_bytes[kLengthOffset + 1] = static_cast<char>(m_bytes.size() >> 8);
    m_bytes[kIdOffset] = static_cast<char>(id);
}

void GateRecord::PutU8(size_t offset, uint8_t value)
{
    if (Fits(offset, 1))
        m_bytes[offset] = static_cast<char>(value);
}

void GateRecord::PutU16(size_t offset, uint16_t value)
{
    if (!Fits(offset, 2))
        return;
    m_bytes[offset] = static_cast<char>(value & 0xFF);
    m_bytes[offset + 1] = static_cast<char>(value >> 8);
}

void GateRecord::PutU32(size_t offset, uint32_t value)
{
    if (!Fits(offset, 4))
        return;
    for (size_t i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void GateRecord::PutFloat(size_t offset, float value)
{
    uint32_t bits;
    // memcpy takes the float's bit pattern without aliasing it, and PutU32 lays those bits out
    // little-endian.
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(offset, bits);
}

void GateRecord::PutText(size_t offset, size_t width, const std::string& text)
{
    if (!Fits(offset, width))
        return;
    // Longer text is cut at width with no terminator; shorter text leaves the rest of the field as
    // it was.
    std::copy_n(text.begin(), std::min(width, text.size()), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string GateRecord::Bytes() const
{
    std::string out = m_bytes;
    const size_t at = out.size() - kChecksumSize;
    // The sum wraps at 16 bits and covers every byte before the checksum, header included.
    const uint16_t sum = Sum(reinterpret_cast<const uint8_t*>(out.data()), at);
    out[at] = static_cast<char>(sum & 0xFF);
    out[at + 1] = static_cast<char>(sum >> 8);
    return out;
}

uint16_t GateRecord::Sum(const uint8_t* data, size_t count)
{
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

bool GateRecord::IsWholeFrom(const uint8_t* data, size_t size, Family family, const char* directions)
{
    if (!data || size < kMinSize || size > kMaxSize)
        return false;
    // strchr also matches the terminating zero of directions, so a zero direction byte would pass
    // without the separate check.
    if (data[0] != SyncByte(family, 0) || data[1] != SyncByte(family, 1) || !std::strchr(directions, data[2]) ||
        data[2] == '\0')
        return false;
    if (GetU16(data, kLengthOffset) != size)
        return false;
    return Sum(data, size - kChecksumSize) == GetU16(data, size - kChecksumSize);
}

bool GateRecord::IsWhole(const uint8_t* data, size_t size, Family family)
{
    return IsWholeFrom(data, size, family, "DF");
}

bool GateRecord::IsWholeToGate(const uint8_t* data, size_t size, Family family)
{
    return IsWholeFrom(data, size, family, "G");
}

uint16_t GateRecord::GetU16(const uint8_t* data, size_t offset)
{
    // Little-endian: bytes 28 00 read as 40.
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

uint32_t GateRecord::GetU32(const uint8_t* data, size_t offset)
{
    return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
           static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
}

float GateRecord::GetFloat(const uint8_t* data, size_t offset)
{
    const uint32_t bits = GetU32(data, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
