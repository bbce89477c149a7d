// The receiver's binary messages: what the encoder writes reads back field for field, and the
// reader refuses what is not a whole message of its id.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "devices/CGPSDataReader.h"
#include "devices/GpsBinBlock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every field holds a distinct non-zero value, so a field read from the wrong offset shows up. In
// navMode 0xFF04 the upper bits are set, and FixMode must ignore them, giving 4.
GpsBin1 Sample()
{
    GpsBin1 m;
    m.age = 7;
    m.satellites = 11;
    m.week = 2345;
    m.timeOfWeek = 432101.25;
    m.latitude = -33.8688123456789;
    m.longitude = 151.2092987654321;
    m.height = 58.5f;
    m.velocityNorth = -1.25f;
    m.velocityEast = 3.5f;
    m.velocityUp = 0.01f;
    m.residual = 0.54f;
    m.navMode = 0xFF04;  // bits above the fix mode are the receiver's own
    m.extendedAge = 300;
    return m;
}

}  // namespace

TEST(GpsBinBlock, PositionMessageReadsBackFieldForField)
{
    const GpsBin1 sent = Sample();
    const Bytes block = GpsBinBlock::Encode(1, GpsBinBlock::Bin1Payload(sent));
    // 62 bytes are an 8-byte header ("$BIN", id 1 as two bytes, payload length 0x34 = 52 as two
    // bytes), the 52-byte payload and a 2-byte checksum: 8 + 52 + 2 = 62.
    ASSERT_EQ(block.size(), 62u);
    GpsBin1 got;
    ASSERT_TRUE(GpsBinBlock::ReadBin1(block.data(), block.size(), got));
    EXPECT_EQ(got.age, 7);
    EXPECT_EQ(got.satellites, 11);
    EXPECT_EQ(got.week, 2345);
    EXPECT_EQ(got.timeOfWeek, 432101.25);
    EXPECT_EQ(got.latitude, sent.latitude);
    EXPECT_EQ(got.longitude, sent.longitude);
    EXPECT_EQ(got.height, 58.5f);
    EXPECT_EQ(got.velocityNorth, -1.25f);
    EXPECT_EQ(got.velocityEast, 3.5f);
    EXPECT_EQ(got.velocityUp, 0.01f);
    EXPECT_EQ(got.residual, 0.54f);
    EXPECT_EQ(got.navMode, 0xFF04);
    EXPECT_EQ(got.FixMode(), 4);
    EXPECT_EQ(got.extendedAge, 300);

    // The offsets of the receiver's layout, little-endian.
    EXPECT_EQ(std::memcmp(block.data(), "$BIN\x01\x00\x34\x00", 8), 0);
    EXPECT_EQ(block[8], 7);
    // The two bytes are joined low byte first. 2345 is 0x0929, so block[10] holds 0x29 and
    // block[11] holds 0x09.
    EXPECT_EQ(block[10] | block[11] << 8, 2345);
    double tow;
    std::memcpy(&tow, &block[12], 8);
    EXPECT_EQ(tow, 432101.25);
    EXPECT_EQ(block[56] | block[57] << 8, 0xFF04);
    // The checksum covers only the 52 payload bytes starting at offset 8. It is stored
    // little-endian in the last two bytes, 60 and 61.
    EXPECT_EQ(block[60] | block[61] << 8, GpsBinBlock::Checksum(std::span(block).subspan(8, 52)));
}

TEST(GpsBinBlock, SatelliteMessageReadsBack)
{
    GpsBin2 sent;
    sent.satelliteMask = 0x80000001u;
    sent.hdopX10 = 12;
    sent.vdopX10 = 345;
    // EncodeLine adds CR LF after the block. The 16-byte satellite payload gives 8 + 16 + 2 = 26
    // bytes, plus 2 for the line end, making 28. ReadBin2 is given the length without the CR LF.
    const Bytes block = GpsBinBlock::EncodeLine(2, GpsBinBlock::Bin2Payload(sent));
    ASSERT_EQ(block.size(), 28u);
    EXPECT_EQ(block[26], '\r');
    EXPECT_EQ(block[27], '\n');
    GpsBin2 got;
    ASSERT_TRUE(GpsBinBlock::ReadBin2(block.data(), block.size() - 2, got));
    EXPECT_EQ(got.satelliteMask, 0x80000001u);
    EXPECT_EQ(got.hdopX10, 12);
    EXPECT_EQ(got.vdopX10, 345);
}

TEST(GpsBinBlock, ReaderRefusesWhatIsNotAWholeMessageOfItsId)
{
    const Bytes bin1 = GpsBinBlock::Encode(1, GpsBinBlock::Bin1Payload(Sample()));
    const Bytes bin2 = GpsBinBlock::Encode(2, GpsBinBlock::Bin2Payload({}));
    struct Case {
        const char* name;
        Bytes block;
        size_t length;
    };
    // The cases are a block of the other id, a 51-byte payload whose 61-byte block is one short of
    // a position block, a correct block passed with length 40, a broken first tag byte, and an
    // empty input with a null pointer.
    const Case cases[] = {
        {"a satellite block", bin2, bin2.size()},
        {"51 payload bytes", GpsBinBlock::Encode(1, Bytes(51, 0)), 61},
        {"length shorter than the block says", bin1, 40},
        {"no tag", [&] { Bytes b = bin1; b[0] = '#'; return b; }(), bin1.size()},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpsBin1 got;
        // week is preset to 99, so the check after the call shows that a refused block leaves the
        // output untouched.
        got.week = 99;
        EXPECT_FALSE(GpsBinBlock::ReadBin1(c.block.empty() ? nullptr : c.block.data(), c.length, got));
        EXPECT_EQ(got.week, 99);
    }
    GpsBin2 sats;
    EXPECT_FALSE(GpsBinBlock::ReadBin2(bin1.data(), bin1.size(), sats));
    // A 13-byte payload gives 8 + 13 + 2 = 23 bytes, which is not the size of a satellite block.
    EXPECT_FALSE(GpsBinBlock::ReadBin2(GpsBinBlock::Encode(2, Bytes(13, 0)).data(), 23, sats));
}

TEST(GpsBinBlock, WritesIntoABufferOnlyWhenItFits)
{
    const Bytes payload = GpsBinBlock::Bin1Payload(Sample());
    // A line of kBin1LineSize holds the 62-byte block plus CR LF, 64 in all. Write returns the
    // bytes written, or 0 when they do not fit. Passing true asks for the line end, so 63 bytes
    // are too few. With false, 62 bytes are enough.
    std::array<uint8_t, GpsBinBlock::kBin1LineSize> line{};
    EXPECT_EQ(GpsBinBlock::Write(1, payload, line, true), 64u);
    EXPECT_EQ(Bytes(line.begin(), line.end() - 2), GpsBinBlock::Encode(1, payload));
    EXPECT_EQ(GpsBinBlock::Write(1, payload, std::span(line).first(63), true), 0u);
    EXPECT_EQ(GpsBinBlock::Write(1, payload, std::span(line).first(62), false), 62u);
}

TEST(GpsBinBlock, TheReceiversSplitterTakesEveryEncodedBlock)
{
    // One splitter is fed every block byte by byte, so it must start over after each block it
    // reports. Each block must be reported exactly once, with the bytes of the block minus its CR
    // LF. The 502-byte payload of 0xFF tests a long block full of bytes that are not text.
    CGPSDataReader::BinarySplitter splitter;
    const Bytes payloads[] = {GpsBinBlock::Bin1Payload(Sample()), GpsBinBlock::Bin2Payload({}), Bytes(502, 0xFF)};
    for (const Bytes& payload : payloads) {
        const Bytes block = GpsBinBlock::EncodeLine(payload.size() == 16 ? 2 : 1, payload);
        int blocks = 0;
        for (uint8_t b : block)
            if (splitter.Feed(b) == CGPSDataReader::BinarySplitter::Result::Block) {
                ++blocks;
                EXPECT_EQ(Bytes(splitter.Data(), splitter.Data() + splitter.Size()),
                          Bytes(block.begin(), block.end() - 2));
            }
        EXPECT_EQ(blocks, 1) << payload.size();
    }
}
