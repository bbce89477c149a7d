#pragma once
// A framing: turns one data object into the bytes of one telemetry message, the payload with
// the headers of the link in front. A framing keeps nothing between two builds, so two threads
// may build with it at once.
#include <cstddef>
#include <cstdint>
#include <vector>

class CDataObj;

class CBasePrototype {
public:
    CBasePrototype() = default;
    CBasePrototype(const CBasePrototype&) = delete;
    CBasePrototype& operator=(const CBasePrototype&) = delete;
    virtual ~CBasePrototype() = default;

    // Replaces `message` by the framed message of `object` (packed as it stands, not updated);
    // its length.
    uint32_t Build(CDataObj& object, std::vector<uint8_t>& message) const;

protected:
    // Puts this framing's headers in front of the payload. `typeByte` is the build's own
    // accumulator of the leading type byte.
    virtual void AddHeader(std::vector<uint8_t>& message, CDataObj& object, uint8_t& typeByte) const;

    // n bytes in front of the message.
    static void Prepend(std::vector<uint8_t>& message, const uint8_t* bytes, size_t n);
};
