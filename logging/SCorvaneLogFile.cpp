#include "logging/SCorvaneLogFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/NumericHelpers.h"
#include "logging/FlightLogFile.h"
#include "logging/FlightLogRecord.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/ui/UiMessageBox.h"
#include "platform/ui/WinUser.h"

namespace {

using R = FlightLogRecord;
using Values = SCorvaneLogFile::Values;

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int kHeaderBytes = 30;
constexpr const char* kCaption = "Velmora";

bool AnyNotFiniteFloat(const uint8_t* d, std::initializer_list<int> offsets)
{
    for (int offset : offsets) {
        const float value = R::GetFloat(d, offset);
        if (IsNotFiniteFloat(&value))
            return true;
    }
    return false;
}

bool AnyNotFiniteDouble(const uint8_t* d, std::initializer_list<int> offsets)
{
    for (int offset : offsets) {
        const double value = R::GetDouble(d, offset);
        if (IsNotFiniteDouble(&value))
            return true;
    }
    return false;
}

// Each decoder gets the data of a good frame inside a zeroed 256-byte buffer, so a record shorter
// than its layout reads zeros past its end, and the data size the frame claimed.
using Decoder = int (*)(const uint8_t* d, int size, Values& v);

void KeepSpray(uint8_t flag, Values& v)
{
    v.sprayState = flag & 3;
    v.sprayFlagPresent = flag != 0;
}

int DecodePosition(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteDouble(d, {5, 13}) || AnyNotFiniteFloat(d, {21, 25, 29, 33}))
        return LRR_NOT_FINITE;
    const double lat = R::GetDouble(d, 5);
    const double lon = R::GetDouble(d, 13);
    v.time = R::UnpackTime(d);
    v.latitude = lat * kDegreesToRadians;
    v.longitude = lon * kDegreesToRadians;
    v.altitude = R::GetFloat(d, 21);
    v.speed = R::GetFloat(d, 25);
    v.heading = static_cast<float>(R::GetFloat(d, 29) * kDegreesToRadians);
    v.crossTrack = R::GetFloat(d, 33);
    v.differentialAge = d[37];
    KeepSpray(d[38], v);
    return (lat == 0.0 && lon == 0.0) ? LRR_UNKNOWN : LRR_POSITION;
}

int DecodeCompactPosition(const uint8_t* d, int, Values& v)
{
    v.time = R::UnpackTime(d);
    v.latitude = (R::GetU32(d, 5) / 1e7 - 210.0) * kDegreesToRadians;
    v.longitude = (R::GetU32(d, 9) / 1e7 - 210.0) * kDegreesToRadians;
    v.altitude = static_cast<float>(R::GetU16(d, 13) / 8.0 - 2500.0);
    v.heading = static_cast<float>(R::GetU16(d, 15) / 128.0 * kDegreesToRadians);
    KeepSpray(d[17], v);
    return LRR_POSITION;
}

int DecodeTotalArea(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {0, 4}))
        return LRR_NOT_FINITE;
    for (int i = 0; i < 11; ++i)
        v.areas[i] = R::GetFloat(d, 4 * i);
    return LRR_TOTAL_AREA;
}

int DecodeGpsStatus(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {0}))
        return LRR_NOT_FINITE;
    v.dop = R::GetFloat(d, 0);
    v.satellitesHigh = d[4] >> 4;
    v.satellitesLow = d[4] & 0x0F;
    v.gpsReserved = R::GetI16(d, 5);
    return LRR_GPS_STATUS;
}

int DecodeSwath(const uint8_t* d, int, Values& v)
{
    v.swathNumber = R::GetI16(d, 0);
    return LRR_SWATH;
}

// A record of one float, at its start.
template <float Values::*Field, int Result>
int DecodeOneFloat(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {0}))
        return LRR_NOT_FINITE;
    v.*Field = R::GetFloat(d, 0);
    return Result;
}

int DecodeTargetRate(const uint8_t* d, int, Values&)
{
    return AnyNotFiniteFloat(d, {0}) ? LRR_NOT_FINITE : LRR_FLOW;
}

int DecodeBoomExtent(const uint8_t* d, int size, Values& v)
{
    // The count says how many pairs were meant; only the pairs the frame holds are kept, so the
    // count kept is never more than the pairs stored.
    const int held = std::max(0, (size - 1) / 4);
    const int count = std::min({static_cast<int>(d[0]), SCorvaneLogFile::kMaxBoomExtents, held});
    v.boomExtentCount = count;
    for (int i = 0; i < count; ++i) {
        v.boomLeft[i] = R::GetI16(d, 1 + 4 * i);
        v.boomRight[i] = R::GetI16(d, 3 + 4 * i);
    }
    return LRR_BOOM_EXTENT;
}

int DecodeWind(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {2}))
        return LRR_NOT_FINITE;
    v.windDirection = R::GetI16(d, 0);
    v.windSpeed = R::GetFloat(d, 2);
    return LRR_WIND;
}

int DecodePoint(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteDouble(d, {1, 9}) || AnyNotFiniteFloat(d, {17}))
        return LRR_NOT_FINITE;
    v.pointKind = d[0];
    v.pointLatitude = R::GetDouble(d, 1) * kDegreesToRadians;
    v.pointLongitude = R::GetDouble(d, 9) * kDegreesToRadians;
    v.pointAltitude = R::GetFloat(d, 17);
    v.pointName = R::GetText(d, 22, std::min(static_cast<int>(d[21]), SCorvaneLogFile::kMaxPointName));
    return LRR_POINT;
}

int DecodeJobHeader(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {28, 35}))
        return LRR_NOT_FINITE;
    v.jobTime = R::UnpackTime(d);
    v.pilotName = R::GetText(d, 5, SCorvaneLogFile::kNameChars);
    v.aircraftName = R::GetText(d, 16, SCorvaneLogFile::kNameChars);
    v.loggingInterval = d[27] / 10.0;
    v.loggingSpeed = R::GetFloat(d, 28);
    v.maskAngle = d[32];
    const int gmtMinutes = R::GetI16(d, 33);
    v.gmtNegative = gmtMinutes < 0;
    v.gmtHours = std::abs(gmtMinutes) / 60;
    v.jobReserved = R::GetFloat(d, 35);
    return LRR_JOB_HEADER;
}

int DecodeJobTexts(const uint8_t* d, int, Values& v)
{
    for (int i = 0; i < 4; ++i)
        v.jobTexts[i] = R::GetText(d, 11 * i, SCorvaneLogFile::kNameChars);
    return LRR_JOB_TEXTS;
}

int DecodeWeather(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {0, 5}))
        return LRR_NOT_FINITE;
    // A finite but absurd temperature must not overflow the integer it is kept in.
    const double fahrenheit = R::GetFloat(d, 0) * 1.8 + 32.0;
    v.temperatureF = static_cast<int>(std::clamp(fahrenheit, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    v.humidity = d[4];
    v.pressure = R::GetFloat(d, 5);
    return LRR_WEATHER;
}

int DecodePattern(const uint8_t* d, int, Values& v)
{
    v.jobName = R::GetText(d, 0, SCorvaneLogFile::kNameChars);
    v.patternJobName = v.jobName;
    v.patternCode = d[11];
    v.direction = static_cast<char>(d[12]);
    v.swathWidthFloat = R::GetFloat(d, 13);
    v.swathWidth = v.swathWidthFloat;
    return LRR_PATTERN;
}

const char* const kCorrectionFormats[] = {"DCSA", "RTCM 6CR", "RTCM 6SF", "RTCM 6", "RTCM 8", "CORVANE"};
const char* const kCorrectionLinks[] = {"UHF", "SSD", "FM", "300 KHz", "OMNISTAR +", "L-BAND"};

template <size_t N>
std::string TableName(const char* const (&table)[N], int index)
{
    if (index < 0 || index >= static_cast<int>(N))
        return "???";
    return std::string(table[index]).substr(0, SCorvaneLogFile::kNameChars);
}

int DecodeCorrectionSource(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteDouble(d, {4, 12}) || AnyNotFiniteFloat(d, {20, 24}))
        return LRR_NOT_FINITE;
    v.correctionFormat = d[0];
    v.correctionFormatName = TableName(kCorrectionFormats, d[0]);
    v.correctionLinkName = TableName(kCorrectionLinks, d[3]);
    return LRR_CORRECTION_SOURCE;
}

int DecodeStatusBits(const uint8_t* d, int, Values& v)
{
    v.statusFlag = (d[0] & 0x80) != 0;
    v.statusHigh = (d[0] >> 4) & 7;
    v.statusLow = d[0] & 0x0F;
    v.statusDoubled = d[1] * 2;
    v.statusWord = R::GetI16(d, 2);
    for (int i = 0; i < 4; ++i)
        v.statusBytes[i] = d[4 + i];
    return LRR_STATUS_BITS;
}

int DecodeFlowSettings(const uint8_t* d, int, Values& v)
{
    if (AnyNotFiniteFloat(d, {1, 7, 11, 15}))
        return LRR_NOT_FINITE;
    v.flowFlags = d[0];
    v.previousSprayVolume = R::GetFloat(d, 1);
    v.desiredRate = R::GetFloat(d, 11);
    v.flowReserved = R::GetFloat(d, 15);
    v.valveCal = R::GetI16(d, 5);
    v.meterCal = R::GetFloat(d, 7);
    return LRR_FLOW_SETTINGS;
}

int DecodeEvent(const uint8_t* d, int size, Values& v)
{
    const int held = std::max(0, (size - 1) / 2);
    const int count = std::min(static_cast<int>(d[0]), held);
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char16_t>(R::GetU16(d, 1 + 2 * i));
    v.eventText = plat::Utf16ToUtf8(text);
    return LRR_EVENT;
}

struct DecoderRow {
    uint8_t firstType;
    uint8_t lastType;
    Decoder decode;
    // The data bytes the decoder reads at most; a record holding that many is decoded where it
    // lies, a shorter one from a zero-padded copy. Point names run as far as their length byte
    // says, so points are always copied.
    int reads;
};

constexpr int kAlwaysCopied = SCorvaneLogFile::kRecordBufferSize;

constexpr DecoderRow kDecoders[] = {
    {FLRT_POSITION, FLRT_POSITION, &DecodePosition, 39},
    {FLRT_COMPACT_POSITION, FLRT_COMPACT_POSITION, &DecodeCompactPosition, 18},
    {FLRT_TOTAL_AREA, FLRT_TOTAL_AREA, &DecodeTotalArea, 44},
    {FLRT_GPS_STATUS, FLRT_GPS_STATUS, &DecodeGpsStatus, 7},
    {FLRT_SWATH, FLRT_SWATH, &DecodeSwath, 2},
    {FLRT_ACTUAL_FLOW, FLRT_ACTUAL_FLOW, &DecodeOneFloat<&Values::actualFlow, LRR_FLOW>, 4},
    {FLRT_TARGET_RATE, FLRT_TARGET_RATE, &DecodeTargetRate, 4},
    {FLRT_BOOM_EXTENT, FLRT_BOOM_EXTENT, &DecodeBoomExtent, 1},
    {FLRT_SINGLE_VALUE, FLRT_SINGLE_VALUE, &DecodeOneFloat<&Values::singleValue, LRR_SINGLE_VALUE>, 4},
    {FLRT_WIND, FLRT_WIND, &DecodeWind, 6},
    {FLRT_POINT, FLRT_POINT, &DecodePoint, kAlwaysCopied},
    {FLRT_JOB_HEADER, FLRT_JOB_HEADER, &DecodeJobHeader, 39},
    {FLRT_JOB_TEXTS, FLRT_JOB_TEXTS, &DecodeJobTexts, 44},
    {FLRT_SETTINGS, FLRT_SETTINGS, &DecodeOneFloat<&Values::leadTime, LRR_SETTINGS>, 4},
    {FLRT_WEATHER, FLRT_WEATHER, &DecodeWeather, 9},
    {FLRT_PATTERN, FLRT_PATTERN, &DecodePattern, 17},
    {FLRT_CORRECTION_SOURCE, FLRT_CORRECTION_SOURCE, &DecodeCorrectionSource, 28},
    {FLRT_STATUS_BITS, FLRT_STATUS_BITS, &DecodeStatusBits, 8},
    {FLRT_FLOW_SETTINGS, FLRT_FLOW_SETTINGS, &DecodeFlowSettings, 19},
    {FLRT_EVENT_FIRST, FLRT_EVENT_LAST, &DecodeEvent, 1},
};

}  // namespace

SCorvaneLogFile::SCorvaneLogFile()
{
    Reset();
}

SCorvaneLogFile::~SCorvaneLogFile()
{
    Close();
}

void SCorvaneLogFile::Reset()
{
    m_values = Values();
    m_versionText.clear();
}

int SCorvaneLogFile::Open(const std::string& path)
{
    Close();
    Reset();
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return LFR_NOT_FOUND;
    CFileException error;
    if (!m_file.Open(path, CFile::modeRead | CFile::typeBinary, &error)) {
        switch (error.m_cause) {
        case CFileException::fileNotFound:
            return LFR_NOT_FOUND;
        case CFileException::accessDenied:
            return LFR_ACCESS_DENIED;
        case CFileException::endOfFile:
            return LFR_END_OF_FILE;
        default:
            return LFR_OPEN_FAILED;
        }
    }
    try {
        m_fileLength = m_file.GetLength();
    } catch (const CFileException&) {
        m_fileLength = 0;
    }
    const int result = ReadHeader();
    // A file that is not a readable log is not kept open.
    if (result != LFR_OK)
        Close();
    return result;
}

void SCorvaneLogFile::Close()
{
    if (m_file.IsOpen())
        m_file.Abort();
    m_fileLength = 0;
    ResetReading();
}

void SCorvaneLogFile::ResetReading()
{
    m_blockCount = 0;
    m_blockIndex = 0;
    m_blockStart = 0;
    m_endOfFile = false;
    m_readFailed = false;
    m_readError = 0;
    m_failureShown = false;
    m_againCount = 0;
    m_inStep = true;
    m_framesBegun = false;
}

int SCorvaneLogFile::ReadHeader()
{
    Reset();
    if (!m_file.IsOpen())
        return LFR_NOT_OPEN;
    uint8_t head[kHeaderBytes] = {};
    try {
        m_file.SeekToBegin();
        m_file.Read(head, kHeaderBytes);
    } catch (const CFileException& e) {
        plat::MessageBoxOnUiThread(e.GetErrorMessage(), kCaption, MB_OK | MB_ICONEXCLAMATION);
        return LFR_HEADER_READ_FAILED;
    }
    if (head[0] != 'K' || head[1] != 'W')
        return LFR_NOT_A_LOG;
    m_versionText = FlightLogRecord::GetText(head, 2, FlightLogFile::kVersionTextSize);
    if (FlightLogFile::ParseVersion(m_versionText) < FlightLogFile::kLowestReadableVersion)
        return LFR_NOT_A_LOG;
    // The records are searched from the start: the header holds no sync byte.
    try {
        m_file.SeekToBegin();
    } catch (const CFileException& e) {
        plat::MessageBoxOnUiThread(e.GetErrorMessage(), kCaption, MB_OK | MB_ICONEXCLAMATION);
        return LFR_HEADER_READ_FAILED;
    }
    ResetReading();
    return LFR_OK;
}

void SCorvaneLogFile::TopUp()
{
    // A frame's worth beyond a fraction block: a frame taken from here still leaves a whole
    // fraction block read ahead (or the end of the file seen).
    constexpr int kKeepAhead = kReadBufferSize + kRecordBufferSize;
    const int left = m_blockCount - m_blockIndex;
    if (left >= kKeepAhead || m_endOfFile || m_readFailed || !m_file.IsOpen())
        return;
    if (!m_block)
        m_block = std::make_unique<uint8_t[]>(kReadBlockSize);
    std::memmove(m_block.get(), m_block.get() + m_blockIndex, static_cast<size_t>(left));
    m_blockStart += static_cast<uint64_t>(m_blockIndex);
    m_blockIndex = 0;
    m_blockCount = left;
    const uint32_t want = static_cast<uint32_t>(kReadBlockSize - left);
    try {
        const uint32_t got = m_file.Read(m_block.get() + left, want);
        m_blockCount += static_cast<int>(got);
        m_endOfFile = got < want;
    } catch (const CFileException& e) {
        // Told when the reading reaches it: the bytes before it are the log's.
        m_readFailed = true;
        m_readError = static_cast<uint32_t>(e.m_lOsError);
    }
}

int SCorvaneLogFile::ReadByte()
{
    if (m_againCount > 0)
        return m_again[--m_againCount];
    if (m_blockIndex >= m_blockCount)
        TopUp();
    if (m_blockIndex < m_blockCount) {
        const int b = m_block[static_cast<size_t>(m_blockIndex++)];
        TopUp();
        return b;
    }
    if (m_readFailed) {
        if (!m_failureShown) {
            m_failureShown = true;
            plat::MessageBoxOnUiThread(plat::Format("Error during file read: %d", static_cast<int32_t>(m_readError)),
                                       kCaption, MB_OK | MB_ICONEXCLAMATION);
        }
        return -2;
    }
    return -1;
}

namespace {

// After damage a sync byte inside a record's data can start a false frame whose check byte
// passes by chance (one time in 256) and that would swallow the records after it: until the
// reader is in step again, a frame counts only with a type the format defines, of that type's
// length where it has a fixed one.
bool IsDefinedFrame(const uint8_t* frame)
{
    const FlightLogRecordLayout* layout = FlightLogRecord::FindLayout(frame[2]);
    if (!layout)
        return false;
    const int dataSize = frame[1] - FlightLogRecord::kFrameHeaderSize;
    return layout->variable ? dataSize >= layout->dataBytes : dataSize == layout->dataBytes;
}

}  // namespace

namespace {

bool XorIsZero(const uint8_t* bytes, int length)
{
    uint64_t x = 0;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        x ^= word;
    }
    uint8_t folded = 0;
    for (int k = 0; k < 8; ++k)
        folded ^= static_cast<uint8_t>(x >> (8 * k));
    for (; i < length; ++i)
        folded ^= bytes[i];
    return folded == 0;
}

}  // namespace

const uint8_t* SCorvaneLogFile::NextFrame(uint8_t assembled[kRecordBufferSize])
{
    if (m_againCount == 0) {
        TopUp();
        // The search starts on a good frame that lies whole in the block: it is taken where it
        // lies, as the byte search would take it.
        const int left = m_blockCount - m_blockIndex;
        if (left >= FlightLogRecord::kMinFrameSize) {
            const uint8_t* at = m_block.get() + m_blockIndex;
            const int length = at[1];
            if (at[0] == FlightLogRecord::kSync && length >= FlightLogRecord::kMinFrameSize && length <= left &&
                XorIsZero(at, length) && (m_inStep || IsDefinedFrame(at))) {
                m_blockIndex += length;
                m_framesBegun = true;
                m_inStep = true;
                return at;
            }
        }
    }
    return AssembleFrame(assembled) ? assembled : nullptr;
}

bool SCorvaneLogFile::ReadFrame(uint8_t frame[kRecordBufferSize])
{
    const uint8_t* found = NextFrame(frame);
    if (!found)
        return false;
    const int length = found[1];
    if (found != frame)
        std::memcpy(frame, found, static_cast<size_t>(length));
    std::memset(frame + length, 0, static_cast<size_t>(kRecordBufferSize - length));
    return true;
}

bool SCorvaneLogFile::AssembleFrame(uint8_t frame[kRecordBufferSize])
{
    for (;;) {
        // Searching: skip to the next sync byte.
        int b;
        for (;;) {
            b = ReadByte();
            if (b < 0)
                return false;
            if (b == FlightLogRecord::kSync)
                break;
            if (m_framesBegun)  // the header before the first frame is no gap
                m_inStep = false;
        }
        m_framesBegun = true;
        frame[0] = FlightLogRecord::kSync;
        int taken = 1;
        bool whole = true;
        // Collecting: length, type and check byte, then the data the length claims.
        int length = FlightLogRecord::kFrameHeaderSize;
        while (taken < length) {
            b = ReadByte();
            if (b == -2)
                return false;
            if (b < 0) {
                whole = false;
                break;
            }
            frame[taken++] = static_cast<uint8_t>(b);
            if (taken == 2 && frame[1] >= FlightLogRecord::kMinFrameSize)
                length = frame[1];
        }
        if (whole && FlightLogRecord::IsGoodFrame(frame) && (m_inStep || IsDefinedFrame(frame))) {
            std::memset(frame + length, 0, static_cast<size_t>(kRecordBufferSize - length));
            m_inStep = true;
            return true;
        }
        m_inStep = false;
        // Not a frame: a torn tail, a length below 5 or a wrong check byte. The search goes on
        // right after its sync byte, so a good frame among the bytes it claimed (the first
        // record of a session appended after a torn one) is still found.
        for (int i = taken - 1; i >= 1 && m_againCount < kRecordBufferSize; --i)
            m_again[m_againCount++] = frame[i];
    }
}

int SCorvaneLogFile::ReadNext()
{
    uint8_t assembled[kRecordBufferSize];
    const uint8_t* frame = NextFrame(assembled);
    if (!frame)
        return LRR_END;
    const uint8_t type = frame[2];
    const int length = frame[1];
    const int dataSize = length - FlightLogRecord::kFrameHeaderSize;
    for (const DecoderRow& row : kDecoders) {
        if (type >= row.firstType && type <= row.lastType) {
            if (dataSize < row.reads && frame != assembled) {
                // A record shorter than its layout reads zeros past its end.
                std::memcpy(assembled, frame, static_cast<size_t>(length));
                std::memset(assembled + length, 0, static_cast<size_t>(kRecordBufferSize - length));
                frame = assembled;
            }
            const int result = row.decode(frame + FlightLogRecord::kFrameHeaderSize, dataSize, m_values);
            if (result == LRR_EVENT)
                m_values.eventCode = type - FLRT_EVENT_FIRST;
            return result;
        }
    }
    return LRR_UNKNOWN;
}

double SCorvaneLogFile::GetReadFraction() const
{
    if (m_fileLength == 0)
        return 1.0;
    // The bytes taken in whole fraction blocks, as far as the file had them. A whole block
    // beyond the bytes taken is always read ahead unless the end (or a failure) came first.
    const uint64_t taken = m_blockStart + static_cast<uint64_t>(m_blockIndex);
    const uint64_t read = m_blockStart + static_cast<uint64_t>(m_blockCount);
    const uint64_t blocks = (taken + kReadBufferSize - 1) / kReadBufferSize * kReadBufferSize;
    return static_cast<double>(std::min(blocks, read)) / static_cast<double>(m_fileLength);
}
