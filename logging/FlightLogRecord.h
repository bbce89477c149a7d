#pragma once
// One record of the flight log as it lies in the file, and the vocabulary of record types that
// the writer fills and the reader decodes. Every flight is kept in this form; other programs
// that read our logs rely on it byte for byte.
//
// Frame: sync 0xA5, length L of the whole frame (5 to 255), record type, check byte, then
// L - 4 data bytes. The check byte makes the XOR of all L bytes 0. Numbers are little-endian,
// floats IEEE single, doubles IEEE double; text fields hold 8-bit code page 1252.
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/STime.h"

enum FlightLogRecordType : uint8_t {
    FLRT_POSITION = 1,
    FLRT_COMPACT_POSITION = 2,  // read only
    FLRT_TOTAL_AREA = 5,
    FLRT_GPS_STATUS = 10,
    FLRT_SWATH = 20,
    FLRT_ACTUAL_FLOW = 30,
    FLRT_DUAL_ACTUAL_FLOWS = 31,
    FLRT_TARGET_RATE = 32,
    FLRT_DUAL_TARGET_RATES = 33,
    FLRT_BOOM_EXTENT = 35,
    FLRT_GATE_STATE = 37,
    FLRT_SINGLE_VALUE = 40,  // read only
    FLRT_LASER_HEIGHT = 42,
    FLRT_CONTROLLER_TYPE = 46,
    FLRT_WIND = 50,
    FLRT_POINT = 60,
    FLRT_JOB_HEADER = 100,
    FLRT_JOB_TEXTS = 101,  // read only
    FLRT_SETTINGS = 102,
    FLRT_WEATHER = 110,
    FLRT_PATTERN = 120,
    FLRT_CORRECTION_SOURCE = 130,  // read only
    FLRT_STATUS_BITS = 132,        // read only
    FLRT_FLOW_SETTINGS = 140,
    FLRT_TEXT = 141,
    FLRT_DUAL_FLOW_SETTINGS = 143,
    FLRT_JOB = 151,
    FLRT_EVENT_FIRST = 250,  // events 0 to 4, read only
    FLRT_EVENT_LAST = 254,
};

// One row per record type (the events share one row).
struct FlightLogRecordLayout {
    uint8_t firstType;
    uint8_t lastType;
    const char* name;
    int dataBytes;  // the whole data, or its fixed part when variable
    bool variable;  // a count or a text follows the fixed part
    bool written;   // our writer produces it
};

class FlightLogRecord {
public:
    static constexpr uint8_t kSync = 0xA5;
    static constexpr int kFrameHeaderSize = 4;
    static constexpr int kMinFrameSize = 5;
    static constexpr int kMaxFrameSize = 255;
    static constexpr int kMaxDataSize = kMaxFrameSize - kFrameHeaderSize;
    static constexpr int kPackedTimeSize = 5;

    static constexpr int kLayoutCount = 28;
    static const FlightLogRecordLayout kLayouts[kLayoutCount];
    // The row of a type, or null for a type the format does not define.
    static const FlightLogRecordLayout* FindLayout(int type);

    // A record of that type with dataSize zero bytes (cut to 0..251).
    FlightLogRecord(uint8_t type, int dataSize);

    uint8_t GetType() const { return m_type; }
    int GetDataSize() const { return m_size; }
    const uint8_t* GetData() const { return m_data; }

    // Field writers at data offsets; a field that would not fit inside the data is not written.
    void PutU8(int offset, uint8_t value);
    void PutI16(int offset, int16_t value);
    void PutI32(int offset, int32_t value);
    void PutFloat(int offset, float value);
    void PutDouble(int offset, double value);
    // At most width - 1 characters (code page 1252) and a NUL; the rest of the field stays 0.
    void PutText(int offset, int width, const std::string& utf8);
    void PutTime(int offset, const STime& time);

    // The whole frame into out; returns its length (4 + data size).
    int BuildFrame(uint8_t out[kMaxFrameSize]) const;
    // XOR of the frame's first three bytes and the data: the check byte that makes the frame's
    // XOR 0.
    static uint8_t CheckByte(uint8_t length, uint8_t type, const uint8_t* data, int dataSize);
    // A frame is good when it starts with the sync byte, its length is at least 5 and the XOR
    // of its length bytes is 0. The caller has at least frame[1] bytes at frame.
    static bool IsGoodFrame(const uint8_t* frame);

    // The 5-byte packed time: byte 0 holds the low four bits of year - 1993 and the month;
    // bytes 1 to 4 one word with the year's high three bits, day, hour, minute, whole seconds
    // and hundredths.
    static void PackTime(const STime& time, uint8_t out[kPackedTimeSize]);
    // Decoded and normalised (an hour of 24 or more carries into the day).
    static STime UnpackTime(const uint8_t in[kPackedTimeSize]);

    // Field readers over a data buffer; the caller makes sure the bytes exist. Inline: the log
    // playback reads millions of them.
    static uint8_t GetU8(const uint8_t* data, int offset) { return data[offset]; }
    static uint16_t GetU16(const uint8_t* data, int offset)
    {
        return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
    }
    static int16_t GetI16(const uint8_t* data, int offset) { return static_cast<int16_t>(GetU16(data, offset)); }
    static uint32_t GetU32(const uint8_t* data, int offset)
    {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(data[offset + i]) << (8 * i);
        return u;
    }
    static int32_t GetI32(const uint8_t* data, int offset) { return static_cast<int32_t>(GetU32(data, offset)); }
    static float GetFloat(const uint8_t* data, int offset)
    {
        const uint32_t bits = GetU32(data, offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    static double GetDouble(const uint8_t* data, int offset)
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(data[offset + i]) << (8 * i);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Up to maxChars bytes, ending early at a NUL, converted to UTF-8.
    static std::string GetText(const uint8_t* data, int offset, int maxChars);

private:
    bool Fits(int offset, int width) const { return offset >= 0 && width >= 0 && offset + width <= m_size; }

    uint8_t m_type;
    int m_size;
    uint8_t m_data[kMaxDataSize] = {};
};
