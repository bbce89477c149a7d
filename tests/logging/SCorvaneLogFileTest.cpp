/*
 * Tests for the flight-log reader SCorvaneLogFile. Each test writes bytes into a log file on a
 * temporary drive C:, opens it through its Windows path, and reads records with ReadNext, checking
 * result codes and the values GetValues keeps. Position and FlightFrames build records the way a
 * writer lays them down. FlightFile joins them after headers and notes each frame's byte span, and
 * FramesByteByByte is a slow reference search that the reader's block-wise results are compared
 * against. The later tests cut, change and pad the bytes, at every offset or near the read-block
 * boundaries, and check that only the records the damage reaches go missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "LogBytes.h"
#include "logging/SCorvaneLogFile.h"
#include "tests/support/TempDrive.h"

namespace {

using logbytes::Frame;
using logbytes::FramesOf;
using logbytes::Header;
using Values = SCorvaneLogFile::Values;

// Degrees-to-radians factor: the tests expect latitudes, longitudes and headings written in
// degrees to come back as the written value times this.
constexpr double kRad = 0.017453292519943295;

// Builds an STime through Set; the seconds are a double, so half-second steps such as 8.5 are
// kept.
STime MakeTime(int year, int month, int day, int hour, int minute, double seconds)
{
    STime t;
    t.Set(year, month, day, hour, minute, seconds);
    return t;
}

// Lays out a 39-byte position record: the time fills the first five bytes, latitude and longitude
// are doubles at 5 and 13, four floats run from 21 to 36, and the differential age and spray bytes
// sit at 37 and 38.
FlightLogRecord Position(const STime& t, double lat, double lon, float alt, float speed, float heading, float xtrack,
                         uint8_t age, uint8_t spray)
{
    FlightLogRecord r(FLRT_POSITION, 39);
    r.PutTime(0, t);
    r.PutDouble(5, lat);
    r.PutDouble(13, lon);
    r.PutFloat(21, alt);
    r.PutFloat(25, speed);
    r.PutFloat(29, heading);
    r.PutFloat(33, xtrack);
    r.PutU8(37, age);
    r.PutU8(38, spray);
    return r;
}

// A flight as the writer lays it down: opening records, a stretch of flying with flow and
// boom changes, points, weather, then a second session appended within the same minute.
std::vector<std::string> FlightFrames()
{
    std::vector<std::string> frames;
    // Each call lays down one session: pattern, job header and settings, then 24 positions half a
    // second apart from startSecond, then a point and a total area. Flow follows positions 2, 7,
    // 12, 17 and 22, and boom extent follows 3, 10 and 17, so a session is 3 + 24 + 5 + 3 + 2 = 37
    // frames.
    auto session = [&](int minute, double startSecond) {
        // Pattern data: the job name in an 11-byte slot, then a code byte, a direction letter and
        // a float swath width at 13.
        FlightLogRecord pattern(FLRT_PATTERN, 17);
        pattern.PutText(0, 11, "North 40");
        pattern.PutU8(11, 1);
        pattern.PutU8(12, 'R');
        pattern.PutFloat(13, 21.336f);
        frames.push_back(Frame(pattern));
        // Job header data: the time, pilot and aircraft in 11-byte slots, a byte at 27, a float at
        // 28, a byte at 32 and a signed 16-bit minute offset at 33.
        FlightLogRecord header(FLRT_JOB_HEADER, 39);
        header.PutTime(0, MakeTime(2023, 6, 14, 9, minute, 0.0));
        header.PutText(5, 11, "J. Ortega");
        header.PutText(16, 11, "N402AT");
        header.PutU8(27, 10);
        header.PutFloat(28, 20.0f);
        header.PutU8(32, 5);
        header.PutI16(33, -420);
        frames.push_back(Frame(header));
        FlightLogRecord settings(FLRT_SETTINGS, 16);
        settings.PutFloat(0, 0.5f);
        settings.PutFloat(4, 0.3f);
        frames.push_back(Frame(settings));
        // The first session's positions run from second 0 to 11.5 and the second's from 30 to
        // 41.5, all in minute 7; every third position carries spray state 2.
        for (int i = 0; i < 24; ++i) {
            const double s = startSecond + i * 0.5;
            frames.push_back(Frame(Position(MakeTime(2023, 6, 14, 9, minute, s), 46.2 + i * 1e-4, -119.1 - i * 2e-4,
                                            120.0f + i, 55.5f, 272.5f, -1.25f * i, 3, i % 3 == 0 ? 2 : 0)));
            if (i % 5 == 2) {
                FlightLogRecord flow(FLRT_ACTUAL_FLOW, 6);
                flow.PutFloat(0, 18.75f + i);
                flow.PutI16(4, static_cast<int16_t>(400 + i));
                frames.push_back(Frame(flow));
            }
            if (i % 7 == 3) {
                FlightLogRecord boom(FLRT_BOOM_EXTENT, 5);
                boom.PutU8(0, 1);
                boom.PutI16(1, static_cast<int16_t>(-1050 + i));
                boom.PutI16(3, 1050);
                frames.push_back(Frame(boom));
            }
        }
        // 23 fixed bytes plus the name: kind, latitude, longitude, altitude, a name length of 3 at
        // 21, and the name with its NUL from 22.
        FlightLogRecord point(FLRT_POINT, 23 + 2);
        point.PutU8(0, 1);
        point.PutDouble(1, 46.21);
        point.PutDouble(9, -119.12);
        point.PutFloat(17, 130.0f);
        point.PutU8(21, 3);
        point.PutText(22, 3, "M7");
        frames.push_back(Frame(point));
        FlightLogRecord area(FLRT_TOTAL_AREA, 44);
        area.PutFloat(0, 12.5f);
        frames.push_back(Frame(area));
    };
    // Two sessions in minute 7, 30 seconds apart, give 74 frames in all.
    session(7, 0.0);
    session(7, 30.0);
    return frames;
}

// Half-open byte range [begin, end) of one frame within the file bytes.
struct Span {
    size_t begin;
    size_t end;
};

// The file bytes of the flight (a header before each session) and where each frame lies.
std::string FlightFile(const std::vector<std::string>& frames, std::vector<Span>& spans)
{
    std::string bytes = Header();
    // With 74 frames, half is 37, the first frame of the second session, so the second header
    // lands exactly between the sessions.
    const size_t half = frames.size() / 2;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == half)
            bytes += Header(true);
        // The span is taken before the frame is appended, so it starts after any header just
        // added, and header bytes belong to no span.
        spans.push_back({bytes.size(), bytes.size() + frames[i].size()});
        bytes += frames[i];
    }
    return bytes;
}

// The frames of a log found byte by byte, as the format's rules find them: the sync byte, the
// length, the check over the length, after damage only frames of a defined type and length,
// and the search going on right after the sync byte of whatever was no frame.
std::vector<std::string> FramesByteByByte(const std::string& bytes)
{
    std::vector<std::string> frames;
    std::vector<uint8_t> again;  // searched again, the next on top
    size_t at = 0;
    // Takes the top of the re-search stack before any new byte, and returns -1 once both are used
    // up.
    auto next = [&]() -> int {
        if (!again.empty()) {
            const int b = again.back();
            again.pop_back();
            return b;
        }
        return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : -1;
    };
    // inStep holds while the search has gone from one accepted frame straight to the next sync
    // byte; a frame is then accepted on its check alone, otherwise its type and length must also
    // match a defined layout.
    bool inStep = true;
    // Bytes skipped before the first sync byte, such as the file header, do not count as damage;
    // once a frame has begun, any skipped byte clears inStep.
    bool begun = false;
    for (;;) {
        int b;
        while ((b = next()) >= 0 && b != FlightLogRecord::kSync)
            inStep = inStep && !begun;
        if (b < 0)
            return frames;
        begun = true;
        std::string frame(1, static_cast<char>(FlightLogRecord::kSync));
        // Collection starts at the header size and switches to the length byte only when that byte
        // is at least kMinFrameSize, so a too-small length still gathers a header's worth of bytes
        // to judge.
        size_t length = FlightLogRecord::kFrameHeaderSize;
        bool whole = true;
        while (frame.size() < length) {
            // A frame cut off by the end of the bytes is never accepted; its bytes after the sync
            // are searched again below.
            if ((b = next()) < 0) {
                whole = false;
                break;
            }
            frame += static_cast<char>(b);
            if (frame.size() == 2 && static_cast<uint8_t>(frame[1]) >= FlightLogRecord::kMinFrameSize)
                length = static_cast<uint8_t>(frame[1]);
        }
        const auto* f = reinterpret_cast<const uint8_t*>(frame.data());
        bool defined = false;
        // Only a frame with a type byte can be defined: a fixed layout needs exactly dataBytes of
        // data, a variable one at least that many.
        if (const FlightLogRecordLayout* layout = frame.size() > 2 ? FlightLogRecord::FindLayout(f[2]) : nullptr) {
            const int data = static_cast<int>(frame.size()) - FlightLogRecord::kFrameHeaderSize;
            defined = layout->variable ? data >= layout->dataBytes : data == layout->dataBytes;
        }
        // The check must pass, and after damage the frame must also be defined; accepting a frame
        // restores inStep.
        if (whole && frame.size() >= 2 && FlightLogRecord::IsGoodFrame(f) && (inStep || defined)) {
            frames.push_back(frame);
            inStep = true;
            continue;
        }
        // On rejection the bytes after the sync are pushed from last to first, so frame[1] is read
        // next and the search resumes right after the rejected sync byte; the stack never grows
        // past kRecordBufferSize.
        inStep = false;
        for (size_t i = frame.size() - 1; i >= 1 && again.size() < SCorvaneLogFile::kRecordBufferSize; --i)
            again.push_back(static_cast<uint8_t>(frame[i]));
    }
}

// Every kept value as text, to compare two readers' values whole.
std::string Describe(int result, const Values& v)
{
    std::ostringstream o;
    // Seventeen significant digits print each double in full, so values that differ only in their
    // last bits still show as different.
    o.precision(17);
    o << result << ' ' << v.time.m_year << '-' << v.time.m_month << '-' << v.time.m_day << ' ' << v.time.m_hour << ':'
      << v.time.m_minute << ':' << v.time.m_seconds << ' ' << v.latitude << ' ' << v.longitude << ' ' << v.altitude
      << ' ' << v.speed << ' ' << v.heading << ' ' << v.crossTrack << ' ' << v.differentialAge << ' ' << v.sprayState
      << ' ' << v.sprayFlagPresent << " |";
    // Every area slot is printed, but boom pairs only up to boomExtentCount, so entries past the
    // count stay out of the comparison.
    for (float a : v.areas)
        o << ' ' << a;
    o << " | " << v.dop << ' ' << v.satellitesHigh << ' ' << v.satellitesLow << ' ' << v.gpsReserved << ' '
      << v.swathNumber << ' ' << v.actualFlow << ' ' << v.boomExtentCount;
    for (int i = 0; i < v.boomExtentCount; ++i)
        o << ' ' << v.boomLeft[i] << '/' << v.boomRight[i];
    o << " | " << v.singleValue << ' ' << v.windDirection << ' ' << v.windSpeed << ' ' << v.pointKind << ' '
      << v.pointLatitude << ' ' << v.pointLongitude << ' ' << v.pointAltitude << " [" << v.pointName << "] "
      << v.jobTime.m_year << '-' << v.jobTime.m_month << '-' << v.jobTime.m_day << ' ' << v.jobTime.m_hour << ':'
      << v.jobTime.m_minute << ':' << v.jobTime.m_seconds << " [" << v.pilotName << "] [" << v.aircraftName << "] "
      << v.loggingInterval << ' ' << v.loggingSpeed << ' ' << v.maskAngle << ' ' << v.gmtNegative << ' '
      << v.gmtHours << ' ' << v.jobReserved;
    for (const std::string& t : v.jobTexts)
        o << " [" << t << ']';
    o << ' ' << v.leadTime << ' ' << v.temperatureF << ' ' << v.humidity << ' ' << v.pressure << " [" << v.jobName
      << "] [" << v.patternJobName << "] " << v.patternCode << ' ' << v.direction << ' ' << v.swathWidthFloat << ' '
      << v.swathWidth << ' ' << v.correctionFormat << " [" << v.correctionFormatName << "] ["
      << v.correctionLinkName << "] " << v.statusFlag << ' ' << v.statusHigh << ' ' << v.statusLow << ' '
      << v.statusDoubled << ' ' << v.statusWord;
    for (int b : v.statusBytes)
        o << ' ' << b;
    o << " | " << v.flowFlags << ' ' << v.previousSprayVolume << ' ' << v.desiredRate << ' ' << v.flowReserved << ' '
      << v.valveCal << ' ' << v.meterCal << ' ' << v.eventCode << " [" << v.eventText << ']';
    return o.str();
}

// Fixture for the reader tests: the reader reaches the log through its Windows path, and the test
// writes it through the matching native path on the temporary drive.
class LogReader : public ::testing::Test {
protected:
    TempDrive drive;
    const std::string path = "C:\\Data\\06140907.log";
    const std::string native = drive.OnC("Data/06140907.log");

    // Replaces the whole file with the given bytes and opens it, returning the Open result code.
    int OpenBytes(SCorvaneLogFile& reader, const std::string& bytes)
    {
        TempDrive::Write(native, bytes);
        return reader.Open(path);
    }

    // Each byte of the frames changed in turn by each of the changes: every record the change
    // does not reach reads back, in order. The record the change falls in is lost. A changed
    // length byte may also make the frame claim the records after it, and those are lost too
    // when the claimed bytes happen to pass the 8-bit check (whole frames XOR to 0, so one time
    // in 256 they do): the damage reaches as far as the length claims, never further.
    void ExpectEachChangeLosesOnlyWhatItHit(const std::vector<std::string>& frames, const std::vector<Span>& spans,
                                            const std::string& bytes, std::initializer_list<int> changes)
    {
        // Every offset after the first header is changed; the header itself is left alone.
        for (size_t at = Header().size(); at < bytes.size(); ++at) {
            for (const int change : changes) {
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(damaged[at] ^ change);
                // A byte outside every span, as in the second header, hits only itself and so
                // overlaps no record.
                Span hit{at, at + 1};
                for (const Span& s : spans) {
                    if (at >= s.begin && at < s.end) {
                        hit = s;
                        // A changed length byte stretches the hit to where the new length says the
                        // frame ends; a smaller length keeps the frame's own end. For a frame at
                        // 100 to 106 whose length becomes 40, any record starting before 140 may
                        // be lost.
                        if (at == s.begin + 1)
                            hit.end = std::max(hit.end, s.begin + static_cast<uint8_t>(damaged[at]));
                    }
                }
                SCorvaneLogFile reader;
                ASSERT_EQ(OpenBytes(reader, damaged), LFR_OK);
                const std::vector<std::string> found = FramesOf(reader);
                // The kept records must appear among the found frames in their order; extra frames
                // the reader finds inside the damage are allowed.
                size_t next = 0;
                for (size_t i = 0; i < frames.size(); ++i) {
                    // Records overlapping the hit range may be lost and are not looked for.
                    if (spans[i].end > hit.begin && spans[i].begin < hit.end)
                        continue;
                    while (next < found.size() && found[next] != frames[i])
                        ++next;
                    ASSERT_LT(next, found.size()) << "record " << i << " lost by a change at " << at << " by " << change;
                    ++next;
                }
            }
        }
    }
};

TEST_F(LogReader, OpenChecksTheMagicAndTheFormatVersion)
{
    struct Case {
        std::string bytes;
        int result;
    };
    // Each case's bytes make up the whole file: those that open hold no record, and those that
    // fail, down to a one-byte and an empty file, leave the reader closed.
    const Case cases[] = {
        {Header(), LFR_OK},
        {Header(true, "12.3.4.5567"), LFR_OK},
        {std::string("KW2", 3), LFR_OK},
        {std::string("KW1.0/VLK 1.0.0.0\0", 18), LFR_NOT_A_LOG},
        {std::string("KWx4.01\0", 8), LFR_NOT_A_LOG},
        {std::string("WK4.01/VLK\0", 11), LFR_NOT_A_LOG},
        {std::string("K"), LFR_NOT_A_LOG},
        {std::string(), LFR_NOT_A_LOG},
    };
    for (const Case& c : cases) {
        SCorvaneLogFile reader;
        EXPECT_EQ(OpenBytes(reader, c.bytes), c.result) << c.bytes;
        EXPECT_EQ(reader.IsOpen(), c.result == LFR_OK);
        if (c.result == LFR_OK) {
            EXPECT_EQ(reader.ReadNext(), LRR_END) << "a header alone holds no record";
        }
    }
    SCorvaneLogFile reader;
    // The version text comes back from the header that Header(true, ...) writes, with the given
    // version at its end.
    OpenBytes(reader, Header(true, "1.0.0.0") + Frame(FLRT_SWATH, {1, 0}));
    EXPECT_EQ(reader.GetVersionText(), "4.01/VLT 1.0.0.0");
    // A missing file and a folder give different errors, and a failed Open leaves the reader
    // closed.
    EXPECT_EQ(reader.Open("C:\\Data\\missing.log"), LFR_NOT_FOUND);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Open("C:\\Data"), LFR_ACCESS_DENIED);
    // ReadNext on a reader with no open file reports LRR_END.
    EXPECT_EQ(reader.ReadNext(), LRR_END);
}

TEST_F(LogReader, EachRecordTypeDecodesIntoItsKeptValues)
{
    struct Case {
        std::string name;
        std::string frame;
        int result;
        std::function<void(const Values&)> check;
    };
    // Copies a string into a byte vector at the given offset; the vector is taken and returned by
    // value so the calls can be nested.
    auto text = [](std::vector<uint8_t> d, size_t offset, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i)
            d[offset + i] = static_cast<uint8_t>(s[i]);
        return d;
    };
    // Four 11-byte text slots at 0, 11, 22 and 33; the ten letters at 33 leave the slot's last
    // byte zero.
    std::vector<uint8_t> jobTexts(44, 0);
    jobTexts = text(text(text(text(jobTexts, 0, "ONE"), 11, "TWO"), 22, "THREE"), 33, "ABCDEFGHIJ");
    const Case cases[] = {
        {"position", Frame(Position(MakeTime(2010, 3, 5, 6, 7, 8.5), 46.5, -119.25, 150.0f, 60.0f, 90.0f, -2.5f, 7, 0x06)),
         LRR_POSITION,
         [](const Values& v) {
             EXPECT_EQ(v.time.m_year, 2010);
             EXPECT_EQ(v.time.m_minute, 7);
             EXPECT_FLOAT_EQ(v.time.m_seconds, 8.5f);
             EXPECT_DOUBLE_EQ(v.latitude, 46.5 * kRad);
             EXPECT_DOUBLE_EQ(v.longitude, -119.25 * kRad);
             EXPECT_FLOAT_EQ(v.altitude, 150.0f);
             EXPECT_FLOAT_EQ(v.speed, 60.0f);
             EXPECT_FLOAT_EQ(v.heading, static_cast<float>(90.0 * kRad));
             EXPECT_FLOAT_EQ(v.crossTrack, -2.5f);
             EXPECT_EQ(v.differentialAge, 7);
             // The spray byte 0x06 reads as state 2 with the flag present, so that byte carries
             // more than the state alone.
             EXPECT_EQ(v.sprayState, 2);
             EXPECT_TRUE(v.sprayFlagPresent);
         }},
        {"compact position",
         // (46.5 + 210) * 1e7, (-119.25 + 210) * 1e7, (150 + 2500) * 8, 90 * 128, spray 2
         Frame(FLRT_COMPACT_POSITION, {0x13, 0x32, 0xE4, 0x30, 0x25, 0x40, 0xCB, 0xE2, 0x98, 0xE0, 0x59, 0x17, 0x36,
                                       0xD0, 0x52, 0x00, 0x2D, 0x02}),
         LRR_POSITION,
         [](const Values& v) {
             // Compact positions are checked to within 1e-9 radians rather than exactly.
             EXPECT_NEAR(v.latitude, 46.5 * kRad, 1e-9);
             EXPECT_NEAR(v.longitude, -119.25 * kRad, 1e-9);
             EXPECT_FLOAT_EQ(v.altitude, 150.0f);
             EXPECT_FLOAT_EQ(v.heading, static_cast<float>(90.0 * kRad));
             EXPECT_EQ(v.sprayState, 2);
             EXPECT_EQ(v.time.m_day, 5);
         }},
        {"total area", Frame(FLRT_TOTAL_AREA, [] { std::vector<uint8_t> d(44, 0); d[2] = 0x48; d[3] = 0x41; return d; }()),
         LRR_TOTAL_AREA, [](const Values& v) { EXPECT_FLOAT_EQ(v.areas[0], 12.5f); }},
        {"gps status", Frame(FLRT_GPS_STATUS, {0x00, 0x00, 0xC0, 0x3F, 0x9A, 0xFE, 0xFF}), LRR_GPS_STATUS,
         [](const Values& v) {
             EXPECT_FLOAT_EQ(v.dop, 1.5f);
             EXPECT_EQ(v.satellitesHigh, 9);
             EXPECT_EQ(v.satellitesLow, 10);
             EXPECT_EQ(v.gpsReserved, -2);
         }},
        {"swath", Frame(FLRT_SWATH, {0xF9, 0xFF}), LRR_SWATH, [](const Values& v) { EXPECT_EQ(v.swathNumber, -7); }},
        {"actual flow", Frame(FLRT_ACTUAL_FLOW, {0x00, 0x00, 0x96, 0x41, 0x90, 0x01}), LRR_FLOW,
         [](const Values& v) { EXPECT_FLOAT_EQ(v.actualFlow, 18.75f); }},
        {"target rate", Frame(FLRT_TARGET_RATE, {0x00, 0x00, 0x20, 0x41, 0x01}), LRR_FLOW,
         [](const Values& v) { EXPECT_FLOAT_EQ(v.actualFlow, 0.0f); }},
        {"boom extent", Frame(FLRT_BOOM_EXTENT, {0x01, 0xE6, 0xFB, 0x1A, 0x04}), LRR_BOOM_EXTENT,
         [](const Values& v) {
             // Boom data: a pair count byte, then signed 16-bit left and right extents for each
             // pair.
             EXPECT_EQ(v.boomExtentCount, 1);
             EXPECT_EQ(v.boomLeft[0], -1050);
             EXPECT_EQ(v.boomRight[0], 1050);
         }},
        {"single value", Frame(FLRT_SINGLE_VALUE, {0x00, 0x00, 0x80, 0xBF}), LRR_SINGLE_VALUE,
         [](const Values& v) { EXPECT_FLOAT_EQ(v.singleValue, -1.0f); }},
        {"wind", Frame(FLRT_WIND, {0x0E, 0x01, 0x00, 0x00, 0x40, 0x40}), LRR_WIND,
         [](const Values& v) {
             // Wind direction is a 16-bit integer, and speed is the float after it.
             EXPECT_EQ(v.windDirection, 270);
             EXPECT_FLOAT_EQ(v.windSpeed, 3.0f);
         }},
        {"point", Frame([&] {
             FlightLogRecord r(FLRT_POINT, 25);
             r.PutU8(0, 5);
             r.PutDouble(1, 46.25);
             r.PutDouble(9, -119.5);
             r.PutFloat(17, 130.0f);
             r.PutU8(21, 2);
             r.PutText(22, 3, "A");
             return r;
         }()),
         LRR_POINT,
         [](const Values& v) {
             EXPECT_EQ(v.pointKind, 5);
             EXPECT_DOUBLE_EQ(v.pointLatitude, 46.25 * kRad);
             EXPECT_DOUBLE_EQ(v.pointLongitude, -119.5 * kRad);
             EXPECT_FLOAT_EQ(v.pointAltitude, 130.0f);
             EXPECT_EQ(v.pointName, "A");
         }},
        {"job header", Frame([&] {
             FlightLogRecord r(FLRT_JOB_HEADER, 39);
             r.PutTime(0, MakeTime(2023, 6, 14, 9, 7, 0.0));
             r.PutText(5, 11, "J. Ortega");
             r.PutText(16, 11, "N402AT");
             r.PutU8(27, 5);
             r.PutFloat(28, 20.0f);
             r.PutU8(32, 7);
             r.PutI16(33, -450);
             return r;
         }()),
         LRR_JOB_HEADER,
         [](const Values& v) {
             EXPECT_EQ(v.jobTime.m_hour, 9);
             EXPECT_EQ(v.pilotName, "J. Ortega");
             EXPECT_EQ(v.aircraftName, "N402AT");
             // The interval byte 5 written at 27 reads back as 0.5.
             EXPECT_DOUBLE_EQ(v.loggingInterval, 0.5);
             EXPECT_FLOAT_EQ(v.loggingSpeed, 20.0f);
             EXPECT_EQ(v.maskAngle, 7);
             // An offset of -450 minutes, that is 7.5 hours, keeps only its sign and 7 whole
             // hours.
             EXPECT_TRUE(v.gmtNegative);
             EXPECT_EQ(v.gmtHours, 7);
         }},
        {"job texts", Frame(FLRT_JOB_TEXTS, jobTexts), LRR_JOB_TEXTS,
         [](const Values& v) {
             EXPECT_EQ(v.jobTexts[0], "ONE");
             EXPECT_EQ(v.jobTexts[2], "THREE");
             EXPECT_EQ(v.jobTexts[3], "ABCDEFGHIJ");
         }},
        {"settings", Frame(FLRT_SETTINGS, {0x00, 0x00, 0x00, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), LRR_SETTINGS,
         [](const Values& v) { EXPECT_FLOAT_EQ(v.leadTime, 0.5f); }},
        {"weather", Frame(FLRT_WEATHER, {0x00, 0x00, 0xC8, 0x41, 0x2D, 0x00, 0x40, 0x7D, 0x44, 0, 0, 0, 0}), LRR_WEATHER,
         [](const Values& v) {
             EXPECT_EQ(v.temperatureF, 77);
             EXPECT_EQ(v.humidity, 45);
             EXPECT_FLOAT_EQ(v.pressure, 1013.0f);
         }},
        {"pattern", Frame(FLRT_PATTERN, text({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 'R', 0x00, 0x00, 0xA8, 0x41}, 0, "North 40")),
         LRR_PATTERN,
         [](const Values& v) {
             // The pattern's job name also becomes jobName, and its float width reads back as the
             // double swathWidth.
             EXPECT_EQ(v.jobName, "North 40");
             EXPECT_EQ(v.patternJobName, "North 40");
             EXPECT_EQ(v.patternCode, 20);
             EXPECT_EQ(v.direction, 'R');
             EXPECT_DOUBLE_EQ(v.swathWidth, 21.0);
         }},
        {"correction source", Frame(FLRT_CORRECTION_SOURCE, [] { std::vector<uint8_t> d(28, 0); d[0] = 5; d[3] = 9; return d; }()),
         LRR_CORRECTION_SOURCE,
         [](const Values& v) {
             EXPECT_EQ(v.correctionFormat, 5);
             EXPECT_EQ(v.correctionFormatName, "CORVANE");
             EXPECT_EQ(v.correctionLinkName, "???");
         }},
        {"status bits", Frame(FLRT_STATUS_BITS, {0xB5, 0x21, 0x34, 0x12, 1, 2, 3, 4}), LRR_STATUS_BITS,
         [](const Values& v) {
             EXPECT_TRUE(v.statusFlag);
             EXPECT_EQ(v.statusHigh, 3);
             EXPECT_EQ(v.statusLow, 5);
             EXPECT_EQ(v.statusDoubled, 0x42);
             EXPECT_EQ(v.statusWord, 0x1234);
             EXPECT_EQ(v.statusBytes[3], 4);
         }},
        {"flow settings", Frame([] {
             // Flow settings: a flag byte, a float at 1, a 16-bit valve value at 5, then floats at
             // 7 and 11.
             FlightLogRecord r(FLRT_FLOW_SETTINGS, 19);
             r.PutU8(0, 0x41);
             r.PutFloat(1, 200.0f);
             r.PutI16(5, 13);
             r.PutFloat(7, 125.0f);
             r.PutFloat(11, 46.75f);
             return r;
         }()),
         LRR_FLOW_SETTINGS,
         [](const Values& v) {
             EXPECT_EQ(v.flowFlags, 0x41);
             EXPECT_FLOAT_EQ(v.previousSprayVolume, 200.0f);
             EXPECT_EQ(v.valveCal, 13);
             EXPECT_FLOAT_EQ(v.meterCal, 125.0f);
             EXPECT_FLOAT_EQ(v.desiredRate, 46.75f);
         }},
        {"event", Frame(252, {0x03, 'O', 0, 'F', 0, 0xAC, 0x20}), LRR_EVENT,
         [](const Values& v) {
             // The code follows the record type, 252 giving 2 here as 251 gives 1 in the
             // short-record test. The first byte is the character count, and the text is two bytes
             // per character, returned as UTF-8.
             EXPECT_EQ(v.eventCode, 2);
             EXPECT_EQ(v.eventText, "OF€");
         }},
        {"text, not decoded", Frame(FLRT_TEXT, {3, 'a', 'b', 0}), LRR_UNKNOWN, nullptr},
        {"job, not decoded", Frame(FLRT_JOB, std::vector<uint8_t>(40, 0)), LRR_UNKNOWN, nullptr},
        {"type the format lacks", Frame(77, {1, 2, 3}), LRR_UNKNOWN, nullptr},
    };
    // Each case gets a fresh reader, so no value carries over from an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCorvaneLogFile reader;
        ASSERT_EQ(OpenBytes(reader, Header() + c.frame), LFR_OK);
        EXPECT_EQ(reader.ReadNext(), c.result);
        // Cases without a check test only the result code, as for types that are recognized but
        // not decoded.
        if (c.check)
            c.check(reader.GetValues());
        EXPECT_EQ(reader.ReadNext(), LRR_END);
    }
}

TEST_F(LogReader, ValuesStartAtTheirDefaultsAndStayUntilTheirTypeComesAgain)
{
    SCorvaneLogFile reader;
    ASSERT_EQ(OpenBytes(reader, Header() + Frame(FLRT_SWATH, {4, 0}) + Frame(FLRT_WIND, {90, 0, 0, 0, 0x80, 0x3F}) +
                                    Frame(FLRT_SWATH, {5, 0})),
              LFR_OK);
    // The reference stays bound to the reader's own values, so it is read after each ReadNext and
    // again after reopening.
    const Values& v = reader.GetValues();
    // The defaults are in place right after Open, before any record is read.
    EXPECT_DOUBLE_EQ(v.swathWidth, 20.0);
    EXPECT_FLOAT_EQ(v.swathWidthFloat, 20.0f);
    EXPECT_DOUBLE_EQ(v.loggingInterval, 1.0);
    EXPECT_FLOAT_EQ(v.leadTime, 0.2f);
    EXPECT_EQ(v.jobName, "???");
    EXPECT_EQ(v.jobTexts[1], "???");
    EXPECT_EQ(v.correctionFormatName, "???");
    EXPECT_EQ(v.correctionLinkName, "???");
    EXPECT_EQ(v.direction, 'L');
    EXPECT_EQ(v.patternCode, 0);
    EXPECT_EQ(reader.ReadNext(), LRR_SWATH);
    EXPECT_EQ(reader.ReadNext(), LRR_WIND);
    // Swath 4 is still held after the wind record, which does not touch it.
    EXPECT_EQ(v.swathNumber, 4);
    EXPECT_EQ(reader.ReadNext(), LRR_SWATH);
    EXPECT_EQ(v.swathNumber, 5);
    EXPECT_EQ(v.windDirection, 90);
    // Opening again starts from the defaults.
    ASSERT_EQ(reader.Open(path), LFR_OK);
    EXPECT_EQ(v.swathNumber, 0);
    EXPECT_EQ(v.windDirection, 0);
}

TEST_F(LogReader, ANonFiniteValueKeepsNothingAndAZeroPositionIsNotAPosition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const STime t = MakeTime(2023, 6, 14, 9, 7, 1.0);
    struct Case {
        std::string name;
        std::string frame;
        int result;
    };
    // Direction 45 sits next to an infinite speed, and the later windDirection check of 0 shows
    // that it is not kept either.
    FlightLogRecord wind(FLRT_WIND, 6);
    wind.PutI16(0, 45);
    wind.PutFloat(2, inf);
    FlightLogRecord weather(FLRT_WEATHER, 13);
    weather.PutFloat(0, 3e38f);  // finite: an absurd value, still no overflow
    // A position at exactly 0, 0 reads as unknown rather than not finite, and a huge but finite
    // temperature is still accepted.
    const Case cases[] = {
        {"speed NaN", Frame(Position(t, 46.0, -119.0, 1.0f, nan, 0.0f, 0.0f, 0, 2)), LRR_NOT_FINITE},
        {"latitude infinite", Frame(Position(t, std::numeric_limits<double>::infinity(), -119.0, 1.0f, 1.0f, 0.0f, 0.0f, 0, 2)),
         LRR_NOT_FINITE},
        {"wind speed infinite", Frame(wind), LRR_NOT_FINITE},
        {"at 0, 0", Frame(Position(t, 0.0, 0.0, 1.0f, 1.0f, 0.0f, 0.0f, 0, 2)), LRR_UNKNOWN},
        {"absurd temperature", Frame(weather), LRR_WEATHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCorvaneLogFile reader;
        ASSERT_EQ(OpenBytes(reader, Header() + c.frame), LFR_OK);
        EXPECT_EQ(reader.ReadNext(), c.result);
        // After a non-finite record the reader keeps nothing from it: time, altitude and wind
        // direction stay at their zero start.
        if (c.result == LRR_NOT_FINITE) {
            EXPECT_EQ(reader.GetValues().windDirection, 0);
            EXPECT_FLOAT_EQ(reader.GetValues().altitude, 0.0f);
            EXPECT_EQ(reader.GetValues().time.m_year, 0);
        }
    }
}

TEST_F(LogReader, ShortRecordsReadZerosAndCountsNeverReachPastTheFrame)
{
    // A 100-character name starting with P, longer than the 80 characters the reader keeps.
    std::string name(100, 'n');
    name[0] = 'P';
    // Kind 1, a name length of 101 and a 100-character name with its NUL.
    std::vector<uint8_t> point(22 + name.size() + 1, 0);
    point[0] = 1;
    point[21] = 101;
    std::copy(name.begin(), name.end(), point.begin() + 22);
    // Twelve pairs, claimed and present, which is more than the reader keeps.
    std::vector<uint8_t> twelvePairs = {12};
    for (int i = 0; i < 12; ++i)
        twelvePairs.insert(twelvePairs.end(), {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(100 + i), 0});
    // Each frame claims more than it holds or holds more than is kept. They are a two-byte wind, a
    // one-byte swath, three boom pairs with bytes for one, twelve full pairs, the long point name,
    // and an event claiming 100 characters with two present.
    const std::string bytes = Header() + Frame(FLRT_WIND, {0x5A, 0x00}) + Frame(FLRT_SWATH, {0x09}) +
                              Frame(FLRT_BOOM_EXTENT, {3, 0x10, 0x00, 0x20, 0x00}) + Frame(FLRT_BOOM_EXTENT, twelvePairs) +
                              Frame(FLRT_POINT, point) + Frame(251, {100, 'h', 0, 'i', 0});
    SCorvaneLogFile reader;
    ASSERT_EQ(OpenBytes(reader, bytes), LFR_OK);
    const Values& v = reader.GetValues();
    EXPECT_EQ(reader.ReadNext(), LRR_WIND);
    // Missing bytes read as zero, so the wind speed is 0 and the one-byte swath number is 9.
    EXPECT_EQ(v.windDirection, 90);
    EXPECT_FLOAT_EQ(v.windSpeed, 0.0f);
    EXPECT_EQ(reader.ReadNext(), LRR_SWATH);
    EXPECT_EQ(v.swathNumber, 9);
    EXPECT_EQ(reader.ReadNext(), LRR_BOOM_EXTENT);
    // The count is cut to the pairs the frame holds, and below to ten even when all twelve are
    // present.
    EXPECT_EQ(v.boomExtentCount, 1);
    EXPECT_EQ(v.boomRight[0], 0x20);
    EXPECT_EQ(reader.ReadNext(), LRR_BOOM_EXTENT);
    EXPECT_EQ(v.boomExtentCount, 10);
    EXPECT_EQ(v.boomLeft[9], 9);
    EXPECT_EQ(v.boomRight[9], 109);
    EXPECT_EQ(reader.ReadNext(), LRR_POINT);
    // The name is cut to 80 characters although its length byte claims 101.
    EXPECT_EQ(v.pointName, name.substr(0, 80));
    EXPECT_EQ(reader.ReadNext(), LRR_EVENT);
    // Type 251 gives event code 1, and the text stops at the two characters the frame holds.
    EXPECT_EQ(v.eventCode, 1);
    EXPECT_EQ(v.eventText, "hi");
    EXPECT_EQ(reader.ReadNext(), LRR_END);
}

TEST_F(LogReader, LengthsBelowFiveAreNoFrameAndTheSearchGoesOnAfterTheirSyncByte)
{
    // Each junk piece goes both before and between two swath frames, and the reader must find
    // exactly the two swaths.
    const std::string swath = Frame(FLRT_SWATH, {2, 0});
    const std::vector<std::string> junk = {
        std::string("\xA5\x00\x14\x00", 4),  // length 0: passes a check over no bytes
        std::string("\xA5\x01\x14\x00", 4),
        std::string("\xA5\x03\xA6\x00", 4),
        std::string("\xA5\x04\x14\xB5", 4),
        std::string("\xA5", 1),  // a lone sync byte right before a frame
    };
    for (const std::string& j : junk) {
        SCorvaneLogFile reader;
        ASSERT_EQ(OpenBytes(reader, Header() + j + swath + j + swath), LFR_OK);
        // The failure message prints the junk's length byte, or -1 for the lone sync byte.
        EXPECT_EQ(FramesOf(reader), (std::vector<std::string>{swath, swath})) << int(j.size() > 1 ? j[1] : -1);
    }
    // A one-byte record is a frame.
    SCorvaneLogFile reader;
    // With four bytes around its data, a frame with one data byte has length 5, the smallest
    // accepted.
    ASSERT_EQ(OpenBytes(reader, Header() + Frame(FLRT_SWATH, {7})), LFR_OK);
    EXPECT_EQ(reader.ReadNext(), LRR_SWATH);
    EXPECT_EQ(reader.GetValues().swathNumber, 7);
}

TEST_F(LogReader, ATornTailBeforeAnAppendedSessionLosesOnlyTheTornRecord)
{
    // The power failed in the middle of a position record; a new log was opened in the same
    // minute and appended. The torn record claims 43 bytes, reaching into the new session.
    const std::string before = Frame(FLRT_SWATH, {1, 0});
    // Cut to its first 12 bytes, so the rest of its claimed length falls on the next header and
    // pattern.
    const std::string torn =
        Frame(Position(MakeTime(2023, 6, 14, 9, 7, 3.0), 46.2, -119.1, 120.0f, 55.0f, 270.0f, 0.0f, 3, 2)).substr(0, 12);
    FlightLogRecord pattern(FLRT_PATTERN, 17);
    pattern.PutText(0, 11, "North 40");
    const std::vector<std::string> after = {Frame(pattern), Frame(FLRT_SWATH, {2, 0}), Frame(FLRT_SWATH, {3, 0})};
    SCorvaneLogFile reader;
    // A plain Header() starts the new session, and the reader must pick up again at the pattern
    // after it.
    ASSERT_EQ(OpenBytes(reader, Header() + before + torn + Header() + after[0] + after[1] + after[2]), LFR_OK);
    EXPECT_EQ(FramesOf(reader), (std::vector<std::string>{before, after[0], after[1], after[2]}));
}

TEST_F(LogReader, ALogCutAtAnyByteYieldsEveryWholeRecordBeforeTheCut)
{
    const std::vector<std::string> frames = FlightFrames();
    std::vector<Span> spans;
    const std::string bytes = FlightFile(frames, spans);
    // Every cut from the end of the header to the full length, including cuts inside the second
    // header and inside each frame.
    for (size_t cut = Header().size(); cut <= bytes.size(); ++cut) {
        SCorvaneLogFile reader;
        ASSERT_EQ(OpenBytes(reader, bytes.substr(0, cut)), LFR_OK);
        std::vector<std::string> expected;
        // Exactly the frames wholly before the cut are expected; a frame that ends at the cut
        // counts as whole.
        for (size_t i = 0; i < frames.size(); ++i)
            if (spans[i].end <= cut)
                expected.push_back(frames[i]);
        ASSERT_EQ(FramesOf(reader), expected) << "cut at " << cut;
        // Reading to the end reports the whole file read, even when it ends in the middle of a
        // frame.
        EXPECT_DOUBLE_EQ(reader.GetReadFraction(), 1.0);
    }
}

TEST_F(LogReader, OneChangedByteLosesAtMostTheRecordsItHit)
{
    const std::vector<std::string> frames = FlightFrames();
    std::vector<Span> spans;
    const std::string bytes = FlightFile(frames, spans);
    // Flipping the lowest bit and inverting the whole byte, at every offset after the first
    // header.
    ExpectEachChangeLosesOnlyWhatItHit(frames, spans, bytes, {0x01, 0xFF});
}

TEST_F(LogReader, SyncBytesInsideTextsNeverCostTheRecordsAfterADamagedOne)
{
    const char* const texts[] = {"Lot \u00A5+d(x*) \u00A5\u00A5\u00A5 north", "\u00A5<\u00A5#\u00A5\u00A5 drift 2",
                                 "\u00A5\u00A5\u00A5\u00A5\u00A5\u00A5\u00A5\u00A5", "Gate \u00A5\x1f\x8d\u00A5'\u00A5\x14 end",
                                 "\u00A5\x2b\x64\u00A5\x0a\x14\u00A5\x1b\x3c\u00A5\x09\x23 mixed"};
    std::vector<std::string> frames;
    // Six rounds of the five texts, each as a text record, a point whose name is the text, and a
    // swath record ending in 0xA5: 90 frames.
    for (int round = 0; round < 6; ++round) {
        for (const char* text : texts) {
            const int n = static_cast<int>(std::string(text).size());
            FlightLogRecord note(FLRT_TEXT, n + 2);
            // The text record's first byte counts the text and its NUL, n + 1.
            note.PutU8(0, static_cast<uint8_t>(n + 1));
            note.PutText(1, n + 1, text);
            frames.push_back(Frame(note));
            FlightLogRecord point(FLRT_POINT, 23 + n);
            point.PutU8(0, static_cast<uint8_t>(round));
            point.PutDouble(1, 46.21 + round * 1e-3);
            point.PutDouble(9, -119.12);
            point.PutFloat(17, 130.0f);
            point.PutU8(21, static_cast<uint8_t>(n));
            point.PutText(22, n, text);
            frames.push_back(Frame(point));
            // The swath's first data byte is the running frame count, wrapping at 256.
            frames.push_back(Frame(FLRT_SWATH, {static_cast<uint8_t>(frames.size()), 0xA5}));
        }
    }
    std::vector<Span> spans;
    // There is no second header here, so every byte after the first header lies in some span.
    std::string bytes = Header();
    for (const std::string& frame : frames) {
        spans.push_back({bytes.size(), bytes.size() + frame.size()});
        bytes += frame;
    }
    ExpectEachChangeLosesOnlyWhatItHit(frames, spans, bytes, {1, 38, 75, 112, 149, 186, 223});
}

TEST_F(LogReader, AFileOfWholeBlocksEndsCleanlyAfterItsLastFrame)
{
    std::string bytes = Header();
    std::vector<std::string> frames;
    // Fill to exactly two blocks with swath records, the last one sized to end on the boundary.
    while (bytes.size() + 6 <= 2 * SCorvaneLogFile::kReadBufferSize - 6) {
        frames.push_back(Frame(FLRT_SWATH, {static_cast<uint8_t>(frames.size()), 0}));
        bytes += frames.back();
    }
    // A text frame of left - 4 data bytes fills the rest exactly; with 9 bytes left, its data is 5
    // bytes.
    const size_t left = 2 * SCorvaneLogFile::kReadBufferSize - bytes.size();
    frames.push_back(Frame(FLRT_TEXT, std::vector<uint8_t>(left - 4, 'x')));
    bytes += frames.back();
    ASSERT_EQ(bytes.size(), 2u * SCorvaneLogFile::kReadBufferSize);
    SCorvaneLogFile reader;
    ASSERT_EQ(OpenBytes(reader, bytes), LFR_OK);
    // Before any read the fraction is 0; after the last frame it is 1, and the read past it
    // reports the end.
    EXPECT_DOUBLE_EQ(reader.GetReadFraction(), 0.0);
    EXPECT_EQ(FramesOf(reader), frames);
    EXPECT_DOUBLE_EQ(reader.GetReadFraction(), 1.0);
    EXPECT_EQ(reader.ReadNext(), LRR_END);
}

// A log of many blocks, damaged or cut in every way near the ends of the blocks it is read in
// and in its middle: the reader finds exactly the frames the byte-by-byte search finds.
TEST_F(LogReader, ALongLogReadsAsTheByteSearchReadsItWhateverTheDamage)
{
    const std::vector<std::string> flight = FlightFrames();
    std::string bytes = Header();
    // Repeats the flight, with a second header in the middle of each copy, until the file is at
    // least 16384 bytes longer than one read block.
    while (bytes.size() < static_cast<size_t>(SCorvaneLogFile::kReadBlockSize) + 16384) {
        for (size_t i = 0; i < flight.size(); ++i) {
            if (i == flight.size() / 2)
                bytes += Header(true);
            bytes += flight[i];
        }
    }
    // The reader must find exactly the frames the byte-by-byte reference finds, and still report
    // the whole file read.
    auto check = [&](const std::string& damaged, const std::string& what) {
        SCorvaneLogFile reader;
        ASSERT_EQ(OpenBytes(reader, damaged), LFR_OK);
        ASSERT_EQ(FramesOf(reader), FramesByteByByte(damaged)) << what;
        EXPECT_DOUBLE_EQ(reader.GetReadFraction(), 1.0) << what;
    };
    check(bytes, "whole");
    // The block is read on where fewer than a fraction block and a frame are left, and around
    // its end.
    const size_t block = SCorvaneLogFile::kReadBlockSize;
    const size_t readOn = block - SCorvaneLogFile::kReadBufferSize - SCorvaneLogFile::kRecordBufferSize;
    // Forty bytes on each side of both points are changed one at a time, and the file is also cut
    // at each of them.
    for (size_t around : {readOn, block}) {
        for (size_t at = around - 40; at < around + 40; ++at) {
            // Flipping the low bit, or XOR with 0xA5 ^ the byte so that the byte becomes 0xA5; a
            // byte that is already 0xA5 is left as it is by the second change.
            for (const int change : {0x01, 0xA5 ^ static_cast<uint8_t>(bytes[at])}) {
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(damaged[at] ^ change);
                check(damaged, "byte " + std::to_string(at) + " changed by " + std::to_string(change));
            }
            // Cutting here lets the file end just before, at or after the read-on point and the
            // block end.
            check(bytes.substr(0, at), "cut at " + std::to_string(at));
        }
    }
}

// Records are decoded where they lie in the block only when they hold every byte their
// decoder reads: what follows a record never shows in its values, at any length.
TEST_F(LogReader, ARecordsValuesNeverDependOnTheBytesAfterIt)
{
    // Every type the reader decodes, including event type 252.
    const uint8_t types[] = {FLRT_POSITION,  FLRT_COMPACT_POSITION, FLRT_TOTAL_AREA, FLRT_GPS_STATUS,
                             FLRT_SWATH,     FLRT_ACTUAL_FLOW,      FLRT_TARGET_RATE, FLRT_BOOM_EXTENT,
                             FLRT_SINGLE_VALUE, FLRT_WIND,          FLRT_POINT,       FLRT_JOB_HEADER,
                             FLRT_JOB_TEXTS, FLRT_SETTINGS,         FLRT_WEATHER,     FLRT_PATTERN,
                             FLRT_CORRECTION_SOURCE, FLRT_STATUS_BITS, FLRT_FLOW_SETTINGS, 252};
    for (const uint8_t type : types) {
        const FlightLogRecordLayout* layout = FlightLogRecord::FindLayout(type);
        ASSERT_NE(layout, nullptr);
        // Data sizes from 1 to three past the layout's size, so records shorter than, equal to and
        // longer than their layout are all tried.
        for (int size = 1; size <= layout->dataBytes + 3; ++size) {
            // Small values that decode as finite numbers, a point's name length of 60.
            std::vector<uint8_t> data(static_cast<size_t>(size));
            // 0x3F at every fifth byte from the fourth and 7 + i elsewhere, so floats and doubles
            // decode as finite numbers; size 4 gives 7, 8, 9, 0x3F.
            for (int i = 0; i < size; ++i)
                data[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 5 == 3 ? 0x3F : 7 + i);
            // A name length byte of 60 claims more name than most of these sizes hold.
            if (type == FLRT_POINT && size > 21)
                data[21] = 60;
            std::string described[2];
            for (int after = 0; after < 2; ++after) {
                // The next frame is 200 text bytes of all 0x00 or all 0x55, so the two reads
                // differ only in what follows the record.
                const std::string next = Frame(FLRT_TEXT, std::vector<uint8_t>(200, after ? 0x55 : 0x00));
                SCorvaneLogFile reader;
                ASSERT_EQ(OpenBytes(reader, Header() + Frame(type, data) + next), LFR_OK);
                const int result = reader.ReadNext();
                described[after] = Describe(result, reader.GetValues());
            }
            // Equal descriptions show that no value was taken from the following frame's bytes.
            EXPECT_EQ(described[0], described[1]) << "type " << int(type) << " of " << size << " bytes";
        }
    }
}

}  // namespace
