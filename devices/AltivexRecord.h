#pragma once
// One height record of the laser altimeter as it arrives on the wire: exactly nine characters
// of a decimal number and a carriage return. Bytes are pushed one at a time; a record of any
// other length is dropped, and a complete one is held until it is taken and the record cleared.
#include <array>
#include <cstddef>
#include <cstdint>

enum AltivexParserState : int {
    ALTIVEX_COLLECTING = 0,
    ALTIVEX_RECORD_COMPLETE = 1,  // held until taken
    ALTIVEX_IDLE = 2,             // the port is closed: bytes are ignored
};

class AltivexRecord {
public:
    static constexpr size_t kSize = 10;  // nine characters and CR
    static constexpr uint8_t kEnd = 13;

    // The state after the byte; a byte that comes while the state is not collecting is ignored.
    AltivexParserState PushByte(uint8_t byte);
    // The record's number as the C library reads a number in the C locale: leading blanks
    // skipped, up to the first character that cannot continue it; 0 when there is none.
    double Reading() const;
    // Empty and collecting.
    void Clear();
    // Empty and ignoring bytes.
    void SetIdle();

    AltivexParserState State() const { return m_state; }
    size_t Length() const { return m_length; }
    const uint8_t* Bytes() const { return m_bytes.data(); }

private:
    std::array<uint8_t, kSize> m_bytes{};
    size_t m_length = 0;
    AltivexParserState m_state = ALTIVEX_IDLE;
};
