/*
 * Checks the flight-log record code: times packed into five bytes and back, frames with a length
 * and a check byte, fixed-width text fields, little-endian fields and the table of record layouts,
 * plus log file names, header text and version parsing. The helpers build times and byte vectors
 * for the expectations to compare against. Each test calls the record and file functions directly,
 * with no file, page or fixture involved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "logging/FlightLogFile.h"
#include "logging/FlightLogRecord.h"

namespace {

// Builds an STime through Set, which takes the seconds as a fraction, so the cases can give
// hundredths.
STime MakeTime(int year, int month, int day, int hour, int minute, double seconds)
{
    STime t;
    t.Set(year, month, day, hour, minute, seconds);
    return t;
}

std::vector<uint8_t> Packed(const STime& t)
{
    // Packs into a buffer of exactly kPackedTimeSize bytes and returns those bytes as a vector to
    // compare with a case.
    uint8_t bytes[FlightLogRecord::kPackedTimeSize];
    FlightLogRecord::PackTime(t, bytes);
    return {bytes, bytes + sizeof bytes};
}

std::vector<uint8_t> WordBytes(uint8_t first, uint32_t word)
{
    // A lead byte followed by word, low byte first: word 0x01020304 gives {first, 0x04, 0x03,
    // 0x02, 0x01}.
    return {first, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

TEST(FlightLogRecord, PackedTimeHasItsBitLayoutAndDecodesToTheSameTime)
{
    struct Case {
        STime time;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {MakeTime(2010, 3, 5, 6, 7, 8.5), {0x13, 0x32, 0xE4, 0x30, 0x25}},
        // 2009 is year 16: its high bit sits in bit 29, beside the day, not in it.
        {MakeTime(2009, 12, 31, 23, 59, 59.99),
         WordBytes(0x0C, 1u << 29 | 31u << 24 | 23u << 19 | 59u << 13 | 59u << 7 | 99)},
        {MakeTime(1993, 1, 1, 0, 0, 0.0), WordBytes(0x01, 1u << 24)},
        {MakeTime(2120, 6, 30, 12, 30, 30.25), WordBytes(0xF6, 7u << 29 | 30u << 24 | 12u << 19 | 30u << 13 | 30u << 7 | 25)},
        // 10 Hz fixes: the float seconds 7.3 is 7.2999997, still logged as .30.
        {MakeTime(2024, 2, 29, 18, 0, 7.3), WordBytes(0xF2, 1u << 29 | 29u << 24 | 18u << 19 | 0u << 13 | 7u << 7 | 30)},
    };
    for (const Case& c : cases) {
        // The formatted time labels each case, so a failure names the time that failed.
        SCOPED_TRACE(c.time.Format(2));
        EXPECT_EQ(Packed(c.time), c.bytes);
        const STime back = FlightLogRecord::UnpackTime(c.bytes.data());
        EXPECT_EQ(back.m_year, c.time.m_year);
        EXPECT_EQ(back.m_month, c.time.m_month);
        EXPECT_EQ(back.m_day, c.time.m_day);
        EXPECT_EQ(back.m_hour, c.time.m_hour);
        EXPECT_EQ(back.m_minute, c.time.m_minute);
        // Seconds are compared to within about a hundredth, because the packing keeps hundredths;
        // for example, 8.5 unpacks as 8.50.
        EXPECT_NEAR(back.m_seconds, c.time.m_seconds, 0.0051);
    }
}

TEST(FlightLogRecord, DecodedTimesOutsideTheCalendarAreNormalised)
{
    // An hour of 24 to 31 fits its five bits: it carries into the next day, and February's end
    // into March.
    const STime t = FlightLogRecord::UnpackTime(WordBytes(0x72, 28u << 24 | 25u << 19 | 0u << 13 | 5u << 7).data());
    // Day 28 at hour 25 becomes day 29 at 01:00. 2000 is a leap year, so the 29th is still in
    // February.
    EXPECT_EQ(t.m_year, 2000);
    EXPECT_EQ(t.m_month, 2);
    EXPECT_EQ(t.m_day, 29);
    EXPECT_EQ(t.m_hour, 1);
    EXPECT_FLOAT_EQ(t.m_seconds, 5.0f);
}

TEST(FlightLogRecord, FrameCarriesLengthTypeAndACheckByteThatZeroesTheXor)
{
    FlightLogRecord swath(FLRT_SWATH, 2);
    swath.PutI16(0, -3);
    uint8_t frame[FlightLogRecord::kMaxFrameSize];
    // Two data bytes give a six-byte frame, four bytes of framing around the data; -3 as a 16-bit
    // field appears in it as FD FF.
    ASSERT_EQ(swath.BuildFrame(frame), 6);
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + 6), (std::vector<uint8_t>{0xA5, 0x06, 0x14, 0xB5, 0xFD, 0xFF}));
    EXPECT_TRUE(FlightLogRecord::IsGoodFrame(frame));

    struct Size {
        int data;
        int length;
    };
    // Pairs of data size and expected frame length: the length is the data plus four, capped at
    // 255, so 251 and 300 data bytes both give 255.
    for (const Size& s : {Size{1, 5}, Size{251, 255}, Size{300, 255}, Size{0, 4}}) {
        FlightLogRecord r(FLRT_TEXT, s.data);
        for (int i = 0; i < r.GetDataSize(); ++i)
            r.PutU8(i, static_cast<uint8_t>(i * 7));
        EXPECT_EQ(r.BuildFrame(frame), s.length);
        EXPECT_EQ(frame[1], s.length);
        // The XOR of every byte of the frame, the check byte included, must come out zero.
        uint8_t x = 0;
        for (int i = 0; i < s.length; ++i)
            x ^= frame[i];
        EXPECT_EQ(x, 0);
    }
}

TEST(FlightLogRecord, FramesShorterThanFiveBytesAreNeverGood)
{
    // Each of these XORs to 0 over the length it claims; a length of 0 claims nothing at all.
    const std::vector<std::vector<uint8_t>> frames = {
        {0xA5, 0x00, 0x14, 0x00},
        {0xA5, 0x01, 0x14, 0x00},
        {0xA5, 0x02, 0x14, 0x00},
        {0xA5, 0x03, 0xA6, 0x00},
        {0xA5, 0x04, 0x14, 0xB5},
    };
    // Each frame that is too short is rejected, even though its bytes XOR to zero over the length
    // it claims.
    for (const auto& f : frames)
        EXPECT_FALSE(FlightLogRecord::IsGoodFrame(f.data())) << int(f[1]);
    // The shortest good frame has five bytes. Its fourth byte is set so that A5 ^ 05 ^ 14 = B4
    // cancels against the data byte 0x07 and the five bytes XOR to zero.
    const std::vector<uint8_t> one = {0xA5, 0x05, 0x14, 0xB4 ^ 0x07, 0x07};
    EXPECT_TRUE(FlightLogRecord::IsGoodFrame(one.data()));
    std::vector<uint8_t> bad = one;
    // Flipping one bit of the data byte breaks the XOR, so the frame is no longer good.
    bad[4] ^= 0x10;
    EXPECT_FALSE(FlightLogRecord::IsGoodFrame(bad.data()));
}

TEST(FlightLogRecord, TextFieldsHoldWidthLessOneCharactersOfCodePage1252AndZeros)
{
    struct Case {
        std::string text;
        std::vector<uint8_t> field;
    };
    const Case cases[] = {
        {"Zoë", {'Z', 'o', 0xEB, 0, 0, 0}},
        {"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 0}},
        {"", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Bytes 0 and 7 are set around the field at 1 to 6, to show that PutText writes nothing
        // outside its field.
        FlightLogRecord r(FLRT_PATTERN, 8);
        r.PutU8(0, 0x55);
        r.PutU8(7, 0x77);
        // A six-byte field takes at most five characters and pads with zeros. "Zoë" is stored with
        // ë as the single byte 0xEB, and "ABCDEFGH" is cut to ABCDE.
        r.PutText(1, 6, c.text);
        EXPECT_EQ(std::vector<uint8_t>(r.GetData() + 1, r.GetData() + 7), c.field) << c.text;
        EXPECT_EQ(r.GetData()[0], 0x55);
        EXPECT_EQ(r.GetData()[7], 0x77);
        // GetText reads up to five characters back, so the expected text is the input cut to five
        // characters.
        EXPECT_EQ(FlightLogRecord::GetText(r.GetData(), 1, 5), c.text.size() > 5 ? c.text.substr(0, 5) : c.text);
    }
}

TEST(FlightLogRecord, FieldsAreLittleEndianAndNeverWrittenPastTheData)
{
    FlightLogRecord r(FLRT_POSITION, 16);
    r.PutDouble(0, 1.5);
    r.PutFloat(8, -2.0f);
    r.PutI32(12, 0x01020304);
    // Eight bytes from offset 12 would end at 20, past the 16 data bytes. Neither this write nor
    // the two-byte write at 15 changes anything, so bytes 12 to 15 keep 04 03 02 01.
    r.PutDouble(12, 7.0);  // would run past the end
    r.PutI16(15, 9);
    // Bytes 6 and 7 are the high end of the double 1.5, and bytes 8 to 11 are the float -2.0, each
    // stored low byte first.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0xC0, 4, 3, 2, 1};
    EXPECT_EQ(std::vector<uint8_t>(r.GetData(), r.GetData() + 16), expected);
    EXPECT_EQ(FlightLogRecord::GetDouble(r.GetData(), 0), 1.5);
    EXPECT_EQ(FlightLogRecord::GetFloat(r.GetData(), 8), -2.0f);
    EXPECT_EQ(FlightLogRecord::GetI32(r.GetData(), 12), 0x01020304);
    // Reading two bytes at 12 gets the low half of the 32-bit value.
    EXPECT_EQ(FlightLogRecord::GetI16(r.GetData(), 12), 0x0304);
}

TEST(FlightLogRecord, EveryRecordTypeHasOneRow)
{
    const int types[] = {1, 2, 5, 10, 20, 30, 31, 32, 33, 35, 37, 40, 42, 46, 50, 60, 100, 101, 102, 110, 120, 130, 132, 140,
                         141, 143, 151, 250, 251, 252, 253, 254};
    // Each listed type must fall inside the first-to-last range of the row found for it.
    for (int type : types) {
        const FlightLogRecordLayout* row = FlightLogRecord::FindLayout(type);
        ASSERT_NE(row, nullptr) << type;
        EXPECT_LE(row->firstType, type);
        EXPECT_GE(row->lastType, type);
    }
    // These types fall outside every row and find no layout.
    for (int type : {0, 3, 36, 121, 249, 255})
        EXPECT_EQ(FlightLogRecord::FindLayout(type), nullptr) << type;
    EXPECT_EQ(FlightLogRecord::FindLayout(FLRT_POSITION)->dataBytes, 39);
    EXPECT_EQ(FlightLogRecord::FindLayout(FLRT_JOB)->dataBytes, 40);
    EXPECT_FALSE(FlightLogRecord::FindLayout(FLRT_COMPACT_POSITION)->written);
}

TEST(FlightLogFile, NameHeaderAndVersion)
{
    // A name is the month, day, hour and minute, two digits each. Seconds are dropped, so
    // 19:05:59.9 stays 1905 and does not round up.
    EXPECT_EQ(FlightLogFile::BaseNameFor(MakeTime(2024, 7, 14, 19, 5, 59.9)), "07141905");
    EXPECT_EQ(FlightLogFile::BaseNameFor(MakeTime(2024, 12, 1, 0, 0, 0)), "12010000");
    EXPECT_EQ(FlightLogFile::HeaderText(true, "1.0.0.0"), "KW4.01/VLT 1.0.0.0");
    EXPECT_EQ(FlightLogFile::HeaderText(false, "3.2.1.7"), "KW4.01/VLK 3.2.1.7");

    struct Case {
        const char* text;
        double version;
    };
    // Only a leading number is read. Text after it is ignored, and text that does not start with a
    // digit gives 0.
    for (const Case& c : {Case{"4.01/VLK 1.0.0.0", 4.01}, Case{"1.0", 1.0}, Case{"2", 2.0}, Case{"12.5x", 12.5},
                          Case{"v4.01", 0.0}, Case{"", 0.0}, Case{".5", 0.0}})
        EXPECT_DOUBLE_EQ(FlightLogFile::ParseVersion(c.text), c.version) << c.text;
}

}  // namespace
