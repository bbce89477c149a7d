#include "telemetry/CBasePrototype.h"

#include "telemetry/CDataObj.h"

uint32_t CBasePrototype::Build(CDataObj& object, std::vector<uint8_t>& message) const
{
    // The accumulator belongs to this build alone: two threads may build with one framing.
    uint8_t typeByte = 0;
    message.clear();
    // Pack replaces the buffer. Each AddHeader layer then prepends its bytes in front, so the
    // outermost header is added last.
    object.Pack(message);
    AddHeader(message, object, typeByte);
    return static_cast<uint32_t>(message.size());
}

void CBasePrototype::AddHeader(std::vector<uint8_t>& message, CDataObj& object, uint8_t& typeByte) const
{
    // The type goes in the high nibble and 3 in the low nibble: type 2 gives 0x23, and type 4
    // gives 0x43.
    typeByte |= static_cast<uint8_t>((static_cast<uint32_t>(object.GetType()) << 4) | 3);
    Prepend(message, &typeByte, 1);
}

void CBasePrototype::Prepend(std::vector<uint8_t>& message, const uint8_t* bytes, size_t n)
{
    message.insert(message.begin(), bytes, bytes + n);
}
