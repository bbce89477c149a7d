#include "telemetry/CDirectIPPrototype.h"

#include <bit>
#include <cstring>

#include "app/HqSettings.h"
#include "telemetry/PayloadFields.h"

// The swapped values are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// Header offsets; every field not written here stays 0.
constexpr size_t kOverallLength = 1;
constexpr size_t kCallReference = 6;
constexpr size_t kIdentity = 10;
constexpr size_t kTime = 30;
constexpr size_t kPayloadLength = 35;
constexpr size_t kPayloadLengthHigh = 37;
// The bytes after the overall length field, less the message's own.
constexpr uint16_t kBytesAfterLength = 35;

}  // namespace

uint16_t SwapBytes16(uint16_t value)
{
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

uint32_t SwapBytes32(uint32_t value)
{
    return (value << 24) | ((value << 8) & 0x00FF0000u) | ((value >> 8) & 0x0000FF00u) | (value >> 24);
}

CDirectIPPrototype::CDirectIPPrototype()
{
    TakeIdentity();
}

CDirectIPPrototype::CDirectIPPrototype(const SLogOut& writer) : CAirPrototype(writer)
{
    TakeIdentity();
}

void CDirectIPPrototype::TakeIdentity()
{
    // A longer setting is cut: the field holds 15 characters and its NUL.
    PutTextField(m_identity.data(), m_identity.size(), g_HqSettings.m_identity, kIdentityChars);
}

void CDirectIPPrototype::AddHeader(std::vector<uint8_t>& message, CDataObj& object, uint8_t& typeByte) const
{
    CAirPrototype::AddHeader(message, object, typeByte);
    AddDirectIpHeader(message);
}

void CDirectIPPrototype::AddDirectIpHeader(std::vector<uint8_t>& message) const
{
    uint8_t header[kHeaderSize] = {};
    const auto length = static_cast<uint16_t>(message.size());
    const uint16_t overall = SwapBytes16(static_cast<uint16_t>(length + kBytesAfterLength));
    const uint16_t payload = SwapBytes16(length);
    const uint32_t zero = SwapBytes32(0);
    std::memcpy(&header[kOverallLength], &overall, sizeof overall);
    std::memcpy(&header[kCallReference], &zero, sizeof zero);
    std::memcpy(&header[kIdentity], m_identity.data(), kIdentityChars);
    std::memcpy(&header[kTime], &zero, sizeof zero);
    std::memcpy(&header[kPayloadLength], &payload, sizeof payload);
    header[kPayloadLengthHigh] = static_cast<uint8_t>(length >> 8);
    Prepend(message, header, sizeof header);
}
