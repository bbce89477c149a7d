/*
 * Holds the table of record layouts, builds records whose field writers silently skip anything
 * outside the data size, frames them with sync byte, length, type and XOR check byte, and packs
 * and unpacks the 5-byte time stamp. A record starts all zero and the Put methods fill its fields
 * little-endian. BuildFrame then copies the header and the data into the caller's buffer. Readers
 * go the other way with IsGoodFrame and the static Get helpers.
 */
#include "logging/FlightLogRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kernel/CodePage.h"

const FlightLogRecordLayout FlightLogRecord::kLayouts[kLayoutCount] = {
    {FLRT_POSITION, FLRT_POSITION, "Position", 39, false, true},
    {FLRT_COMPACT_POSITION, FLRT_COMPACT_POSITION, "CompactPosition", 18, false, false},
    {FLRT_TOTAL_AREA, FLRT_TOTAL_AREA, "TotalArea", 44, false, true},
    {FLRT_GPS_STATUS, FLRT_GPS_STATUS, "GpsStatus", 7, false, true},
    {FLRT_SWATH, FLRT_SWATH, "Swath", 2, false, true},
    {FLRT_ACTUAL_FLOW, FLRT_ACTUAL_FLOW, "ActualFlow", 6, false, true},
    {FLRT_DUAL_ACTUAL_FLOWS, FLRT_DUAL_ACTUAL_FLOWS, "DualActualFlows", 12, false, true},
    {FLRT_TARGET_RATE, FLRT_TARGET_RATE, "TargetRate", 5, false, true},
    {FLRT_DUAL_TARGET_RATES, FLRT_DUAL_TARGET_RATES, "DualTargetRates", 10, false, true},
    {FLRT_BOOM_EXTENT, FLRT_BOOM_EXTENT, "BoomExtent", 1, true, true},
    {FLRT_GATE_STATE, FLRT_GATE_STATE, "GateState", 26, false, true},
    {FLRT_SINGLE_VALUE, FLRT_SINGLE_VALUE, "SingleValue", 4, false, false},
    {FLRT_LASER_HEIGHT, FLRT_LASER_HEIGHT, "LaserHeight", 4, false, true},
    {FLRT_CONTROLLER_TYPE, FLRT_CONTROLLER_TYPE, "ControllerType", 21, false, true},
    {FLRT_WIND, FLRT_WIND, "Wind", 6, false, true},
    {FLRT_POINT, FLRT_POINT, "Point", 23, true, true},
    {FLRT_JOB_HEADER, FLRT_JOB_HEADER, "JobHeader", 39, false, true},
    {FLRT_JOB_TEXTS, FLRT_JOB_TEXTS, "JobTexts", 44, false, false},
    {FLRT_SETTINGS, FLRT_SETTINGS, "Settings", 16, false, true},
    {FLRT_WEATHER, FLRT_WEATHER, "Weather", 13, false, true},
    {FLRT_PATTERN, FLRT_PATTERN, "Pattern", 17, false, true},
    {FLRT_CORRECTION_SOURCE, FLRT_CORRECTION_SOURCE, "CorrectionSource", 28, false, false},
    {FLRT_STATUS_BITS, FLRT_STATUS_BITS, "StatusBits", 8, false, false},
    {FLRT_FLOW_SETTINGS, FLRT_FLOW_SETTINGS, "FlowSettings", 19, false, true},
    {FLRT_TEXT, FLRT_TEXT, "Text", 2, true, true},
    {FLRT_DUAL_FLOW_SETTINGS, FLRT_DUAL_FLOW_SETTINGS, "DualFlowSettings", 33, false, true},
    {FLRT_JOB, FLRT_JOB, "Job", 40, false, true},
    {FLRT_EVENT_FIRST, FLRT_EVENT_LAST, "Event", 1, true, false},
};

// This is a linear scan in which the first row whose range holds the type wins, so types 250 to
// 254 all get the Event row.
const FlightLogRecordLayout* FlightLogRecord::FindLayout(int type)
{
    for (const FlightLogRecordLayout& row : kLayouts) {
        if (type >= row.firstType && type <= row.lastType)
            return &row;
    }
    return nullptr;
}

// The clamp keeps a frame length of 4 + size within one byte, at most 255.
FlightLogRecord::FlightLogRecord(uint8_t type, int dataSize)
    : m_type(type), m_size(std::clamp(dataSize, 0, kMaxDataSize))
{
}

void FlightLogRecord::PutU8(int offset, uint8_t value)
{
    if (Fits(offset, 1))
        m_data[offset] = value;
}

// The low byte comes first: -2 is stored as 0xFE, 0xFF.
void FlightLogRecord::PutI16(int offset, int16_t value)
{
    if (!Fits(offset, 2))
        return;
    const uint16_t u = static_cast<uint16_t>(value);
    m_data[offset] = static_cast<uint8_t>(u);
    m_data[offset + 1] = static_cast<uint8_t>(u >> 8);
}

void FlightLogRecord::PutI32(int offset, int32_t value)
{
    if (!Fits(offset, 4))
        return;
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_data[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void FlightLogRecord::PutFloat(int offset, float value)
{
    // The float's bit pattern goes through PutI32, so it shares that method's byte order and fit
    // check.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutI32(offset, static_cast<int32_t>(bits));
}

void FlightLogRecord::PutDouble(int offset, double value)
{
    if (!Fits(offset, 8))
        return;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        m_data[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

void FlightLogRecord::PutText(int offset, int width, const std::string& utf8)
{
    if (width < 1 || !Fits(offset, width))
        return;
    const std::string bytes = plat::Utf8ToCp1252(utf8);
    // One byte of the field is always left for the terminator. Width 4 and "ABCDE" write "ABC" and
    // leave the fourth byte as it was, which is 0 in a fresh record. A NUL inside the converted
    // text ends the copy there.
    const size_t n = std::min<size_t>(bytes.size(), static_cast<size_t>(width - 1));
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\0')
            break;
        m_data[offset + static_cast<int>(i)] = static_cast<uint8_t>(bytes[i]);
    }
}

void FlightLogRecord::PutTime(int offset, const STime& time)
{
    if (!Fits(offset, kPackedTimeSize))
        return;
    PackTime(time, m_data + offset);
}

int FlightLogRecord::BuildFrame(uint8_t out[kMaxFrameSize]) const
{
    // m_size is at most 251, so the length fits in out[1] and the frame fits in kMaxFrameSize
    // bytes.
    const int length = kFrameHeaderSize + m_size;
    out[0] = kSync;
    out[1] = static_cast<uint8_t>(length);
    out[2] = m_type;
    out[3] = CheckByte(static_cast<uint8_t>(length), m_type, m_data, m_size);
    std::memcpy(out + kFrameHeaderSize, m_data, static_cast<size_t>(m_size));
    return length;
}

uint8_t FlightLogRecord::CheckByte(uint8_t length, uint8_t type, const uint8_t* data, int dataSize)
{
    // The sync byte is folded in as well, so this check byte makes the XOR of every frame byte,
    // sync included, zero.
    uint8_t x = static_cast<uint8_t>(kSync ^ length ^ type);
    for (int i = 0; i < dataSize; ++i)
        x ^= data[i];
    return x;
}

bool FlightLogRecord::IsGoodFrame(const uint8_t* frame)
{
    // A length below 5 is no frame: lengths 0 to 3 would check fewer bytes than the header and
    // a length of 0 would pass any frame.
    const int length = frame[1];
    if (frame[0] != kSync || length < kMinFrameSize)
        return false;
    // The check byte is among the bytes XORed, so a good frame cancels to 0.
    uint8_t x = 0;
    for (int i = 0; i < length; ++i)
        x ^= frame[i];
    return x == 0;
}

void FlightLogRecord::PackTime(const STime& time, uint8_t out[kPackedTimeSize])
{
    // Seven bits of the year offset are kept, four in byte 0 and three in the word, so the years
    // 1993 to 2120 round-trip.
    const uint32_t y = static_cast<uint32_t>(time.m_year - 1993);
    const double seconds = time.m_seconds;
    const double whole = std::floor(seconds);
    // The seconds arrive as a float: 8.3 is held as 8.2999997, which a plain floor would log as
    // 8.29. The small allowance keeps such values on their own hundredth.
    int hundredths = 0;
    // Non-finite seconds store 0 hundredths and 0 whole seconds. The clamp keeps the hundredths
    // within the word's low seven bits.
    if (std::isfinite(seconds))
        hundredths = std::clamp(static_cast<int>(std::floor((seconds - whole) * 100.0 + 1e-3)), 0, 99);
    const uint32_t wholeSeconds = std::isfinite(whole) ? static_cast<uint32_t>(static_cast<int64_t>(whole)) : 0;
    out[0] = static_cast<uint8_t>(((y & 0x0F) << 4) | (static_cast<uint32_t>(time.m_month) & 0x0F));
    // The word's layout from the top is: year high bits 29–31, day 24–28, hour 19–23, minute
    // 13–18, whole seconds 7–12, hundredths 0–6. Each field is masked to its width.
    const uint32_t word = ((y >> 4) & 7u) << 29 | (static_cast<uint32_t>(time.m_day) & 0x1Fu) << 24 |
                          (static_cast<uint32_t>(time.m_hour) & 0x1Fu) << 19 |
                          (static_cast<uint32_t>(time.m_minute) & 0x3Fu) << 13 | (wholeSeconds & 0x3Fu) << 7 |
                          static_cast<uint32_t>(hundredths);
    // The word is stored low byte first, as GetU32 reads it back.
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<uint8_t>(word >> (8 * i));
}

STime FlightLogRecord::UnpackTime(const uint8_t in[kPackedTimeSize])
{
    const uint32_t word = GetU32(in, 1);
    STime time;
    time.m_year = static_cast<int>(((word >> 29) & 7u) * 16 + (in[0] >> 4) + 1993);
    time.m_month = in[0] & 0x0F;
    time.m_day = static_cast<int>((word >> 24) & 0x1F);
    time.m_hour = static_cast<int>((word >> 19) & 0x1F);
    time.m_minute = static_cast<int>((word >> 13) & 0x3F);
    // The hundredths come back as a fraction: 8 whole seconds and 30 hundredths give 8.3.
    time.m_seconds = static_cast<float>(((word >> 7) & 0x3F) + (word & 0x7F) / 100.0);
    time.Normalize();
    return time;
}

std::string FlightLogRecord::GetText(const uint8_t* data, int offset, int maxChars)
{
    std::string bytes;
    // The copy stops at the first NUL or after maxChars bytes, whichever comes first.
    for (int i = 0; i < maxChars && data[offset + i] != 0; ++i)
        bytes += static_cast<char>(data[offset + i]);
    return plat::Cp1252ToUtf8(bytes);
}
