#pragma once
// The second-generation controller's 8-byte message, exactly as it goes on the line: a
// big-endian header (class in bits 15-12, identifier in bits 11-0) and six data bytes, multi-byte
// fields big-endian, unused bytes 0xFF. Offsets of the field accessors count from the header's
// first byte, so a field "in bytes 2-3" is read with U16(2).
#include <cstddef>
#include <cstdint>
#include <span>

// What one message of the set starts as: its identifier, class and the six data bytes.
struct RV2MessageDef {
    uint16_t id = 0;
    uint8_t cls = 0;
    uint8_t data[6] = {};
};

class RV2Message {
public:
    static constexpr size_t kSize = 8;
    static constexpr size_t kDataOffset = 2;

    // The classes: replies and acknowledgements come from the controller, requests and
    // commands go to it. An acknowledgement's identifier is its command's plus kAckOffset.
    static constexpr int kReply = 4;
    static constexpr int kRequest = 5;
    static constexpr int kCommand = 6;
    static constexpr int kAcknowledgement = 7;
    static constexpr int kAckOffset = 0x0E;

    // A cleared record.
    RV2Message() { Clear(); }
    // The record of a message: its header, then its initial data.
    RV2Message(int cls, int id, const uint8_t (&initial)[6]);
    explicit RV2Message(const RV2MessageDef& def) : RV2Message(def.cls, def.id, def.data) {}

    // Header 0, data 0xFF.
    void Clear();
    uint16_t Header() const { return U16(0); }
    void SetHeader(int cls, int id);
    int Class() const { return Header() >> 12; }
    int Id() const { return Header() & 0x0FFF; }

    uint8_t U8(size_t offset) const;
    void SetU8(size_t offset, uint8_t value);
    uint16_t U16(size_t offset) const;
    void SetU16(size_t offset, uint16_t value);
    uint32_t U32(size_t offset) const;
    void SetU32(size_t offset, uint32_t value);
    int16_t S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
    void SetS16(size_t offset, int16_t value) { SetU16(offset, static_cast<uint16_t>(value)); }

    const uint8_t* Bytes() const { return m_bytes; }
    uint8_t* Bytes() { return m_bytes; }
    bool operator==(const RV2Message&) const = default;

    // The whole message set, each message once per class it has a record of.
    static std::span<const RV2MessageDef> MessageSet();

    // The machine state of status reply 0x36A's byte 7: above 14 it is undefined (15).
    static constexpr int kStateUndefined = 15;
    static int MachineState(uint8_t value) { return value > 14 ? kStateUndefined : value; }
    // "INIT" to "MODE_UNDEFINED"; a state outside 0..15 reads as undefined.
    static const char* MachineStateName(int state);

private:
    // A field that would reach past the message is not touched (reads give 0).
    static bool Fits(size_t offset, size_t width) { return offset <= kSize && width <= kSize - offset; }

    uint8_t m_bytes[kSize];
};
