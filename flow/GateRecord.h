#pragma once
// One framed binary record of the gate controllers that spread dry material. The driver sends
// its configuration, per-fix, swath, cancel and version records in this frame and takes the
// gate's state, version and acknowledgement records out of it; a test's gate peer builds and
// checks the same frames from the gate's side.
//
// Frame: a sync pair by family (A5 11 the first family, A6 23 the second), a direction letter
// ('G' to the gate, 'D' or 'F' from it), the record's whole length (16-bit), the record id, the
// fields, and a 16-bit sum of every byte before it. Numbers are little-endian, floats IEEE
// single.
#include <cstddef>
#include <cstdint>
#include <string>

class GateRecord {
public:
    enum Family : int {
        FIRST_FAMILY = 0,   // SLUICOR
        SECOND_FAMILY = 1,  // PWX2
    };
    static constexpr size_t kHeaderSize = 6;  // sync, direction, length, id
    static constexpr size_t kChecksumSize = 2;
    static constexpr size_t kMinSize = kHeaderSize + kChecksumSize;
    // The receive side drops longer units; nothing sends one.
    static constexpr size_t kMaxSize = 200;
    static constexpr size_t kLengthOffset = 3;
    static constexpr size_t kIdOffset = 5;
    static constexpr char kToGate = 'G';

    static uint8_t SyncByte(Family family, int index);

    // A record of that length (kMinSize to kMaxSize) whose fields are zero.
    GateRecord(Family family, uint8_t id, size_t length, char direction = kToGate);

    // Field writers at offsets of the record; a field that would reach into the header or the
    // checksum is not written.
    void PutU8(size_t offset, uint8_t value);
    void PutU16(size_t offset, uint16_t value);
    void PutU32(size_t offset, uint32_t value);
    void PutFloat(size_t offset, float value);
    // At most width bytes of the text; the rest of the field stays zero.
    void PutText(size_t offset, size_t width, const std::string& text);

    size_t Size() const { return m_bytes.size(); }
    // The whole record with its checksum.
    std::string Bytes() const;

    // The 16-bit sum of the bytes.
    static uint16_t Sum(const uint8_t* data, size_t count);
    // A record from the gate is whole when it has the family's sync, the direction letter 'D'
    // or 'F', at least the header and the checksum and at most kMaxSize bytes, a length field
    // equal to its size, and the sum of the bytes before the checksum equal to it.
    static bool IsWhole(const uint8_t* data, size_t size, Family family);
    // The same for a record to the gate (direction 'G').
    static bool IsWholeToGate(const uint8_t* data, size_t size, Family family);

    // Field readers; the caller makes sure the bytes exist.
    static uint16_t GetU16(const uint8_t* data, size_t offset);
    static int16_t GetI16(const uint8_t* data, size_t offset) { return static_cast<int16_t>(GetU16(data, offset)); }
    static uint32_t GetU32(const uint8_t* data, size_t offset);
    static float GetFloat(const uint8_t* data, size_t offset);

private:
    bool Fits(size_t offset, size_t width) const
    {
        return offset >= kHeaderSize && width <= m_bytes.size() && offset + width <= m_bytes.size() - kChecksumSize;
    }
    static bool IsWholeFrom(const uint8_t* data, size_t size, Family family, const char* directions);

    std::string m_bytes;
};
