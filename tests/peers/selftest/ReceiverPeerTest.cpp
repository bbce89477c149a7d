/*
 * Checks the receiver peer against a block parser of its own. It covers binary block layout and
 * sums, NMEA checksums and dates, streamed position blocks across a week rollover, scripted and
 * default command replies, the baud recorded per command, output commands, and lines injected
 * between blocks. Each peer test reaches the pseudo-terminal through RawPort, so only the peer's
 * code is exercised.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "devices/GpsBinBlock.h"
#include "tests/peers/ReceiverPeer.h"
#include "tests/peers/selftest/RawPort.h"

namespace {

using namespace std::chrono_literals;
using peers::Bytes;
using Port = peers::RawPort;

// One parsed block: its id and its payload, with the header and sum stripped.
struct Block {
    uint16_t id;
    Bytes payload;
};

// Independent parse: every well-formed block in the stream, in order.
std::vector<Block> ParseBlocks(const Bytes& s)
{
    std::vector<Block> blocks;
    // A block is "$BIN", a little-endian id and length, the payload and a 16-bit little-endian
    // sum: ten bytes around the payload.
    for (size_t i = 0; i + 10 <= s.size(); ++i) {
        if (std::memcmp(&s[i], "$BIN", 4) != 0)
            continue;
        // The bytes are unsigned, so the shifts build the 16-bit values without sign extension.
        const uint16_t id = uint16_t(s[i + 4] | s[i + 5] << 8);
        const size_t n = size_t(s[i + 6] | s[i + 7] << 8);
        // A block cut off at the end of what has been read stops the parse. A later read that
        // holds the rest parses it whole.
        if (i + 10 + n > s.size())
            break;
        uint32_t sum = 0;
        for (size_t k = 0; k < n; ++k)
            sum += s[i + 8 + k];
        const uint16_t stored = uint16_t(s[i + 8 + n] | s[i + 9 + n] << 8);
        // A wrong sum fails the test, but the block is still kept so later checks go on.
        EXPECT_EQ(uint16_t(sum), stored) << "block at " << i;
        blocks.push_back({id, Bytes(s.begin() + long(i) + 8, s.begin() + long(i + 8 + n))});
        // Skipping 9 + n lets the loop's ++i land just past the sum. For example, an empty block
        // at 0 resumes the scan at 10.
        i += 9 + n;
    }
    return blocks;
}

double TimeOfWeek(const Block& b)
{
    double tow;
    // The time of week sits at payload bytes 4 to 11 as a native double. memcpy avoids an
    // unaligned read.
    std::memcpy(&tow, &b.payload[4], 8);
    return tow;
}

TEST(ReceiverStream, BlockLayoutIsLittleEndianWithSixteenBitSum)
{
    struct Case {
        uint16_t id;
        Bytes payload;
        uint16_t sum;
    };
    const Case cases[] = {
        {1, {}, 0},
        {2, {'$', '\r', '\n', 'B'}, uint16_t('$' + '\r' + '\n' + 'B')},
        {0x0162, Bytes(300, 0xFF), 10964},  // 76500 wraps
    };
    for (const Case& c : cases) {
        const Bytes b = GpsBinBlock::Encode(c.id, c.payload);
        ASSERT_EQ(b.size(), c.payload.size() + 10);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "$BIN");
        EXPECT_EQ(b[4] | b[5] << 8, c.id);
        EXPECT_EQ(size_t(b[6] | b[7] << 8), c.payload.size());
        EXPECT_TRUE(std::equal(c.payload.begin(), c.payload.end(), b.begin() + 8));
        EXPECT_EQ(b[8 + c.payload.size()] | b[9 + c.payload.size()] << 8, c.sum);
    }
}

TEST(ReceiverStream, NmeaChecksumAndFields)
{
    // The sentence gains "$", a two-hex-digit XOR checksum after "*", and CR LF.
    EXPECT_EQ(peers::NmeaSentence("GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,"),
              "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n");

    peers::Bin1Fix fix;
    fix.week = 2300;
    // Day 3 at 12:00 plus 18 s comes out as "120000.50", so the GGA time has those 18 s taken off.
    // -33.5 becomes 33 degrees and 0.5 × 60 = 30.00000 minutes, S. 151.25 becomes 151 degrees 15
    // minutes, E.
    fix.timeOfWeek = 3 * 86400 + 12 * 3600 + 18 + 0.5;  // Wednesday 12:00:00.5 UTC
    fix.latitude = -33.5;
    fix.longitude = 151.25;
    const std::string gga = peers::GgaSentence(fix, 8, 0.9);
    EXPECT_EQ(gga.rfind("$GPGGA,120000.50,3330.00000,S,15115.00000,E,", 0), 0u) << gga;
    // Week 2300 starts 2024-02-04; its Wednesday is 2024-02-07.
    EXPECT_NE(peers::RmcSentence(fix).find(",070224,"), std::string::npos) << peers::RmcSentence(fix);
}

TEST(ReceiverPeer, StreamsPositionBlocksWithAdvancingTimeOfWeek)
{
    peers::ReceiverPeer::Options options;
    // 50 Hz makes the position blocks 20 ms apart, which the step check below relies on.
    options.output = {.bin1Hz = 50, .bin2Hz = 10};
    // The start is 0.1 s before the week's 604800 s end, so about five steps later time of week
    // wraps and the week count rises.
    options.fix.timeOfWeek = 604799.9;  // rolls into the next week
    peers::ReceiverPeer peer(options);
    Port port(peer.DevicePath());
    ASSERT_TRUE(port.IsOpen());

    const Bytes stream = port.ReadUntil(
        [](const Bytes& b) {
            auto blocks = ParseBlocks(b);
            return std::count_if(blocks.begin(), blocks.end(), [](auto& x) { return x.id == 1; }) >= 6 &&
                   std::count_if(blocks.begin(), blocks.end(), [](auto& x) { return x.id == 2; }) >= 1;
        },
        5s);
    const auto blocks = ParseBlocks(stream);
    std::vector<Block> positions;
    for (const Block& b : blocks) {
        // Only block ids 1 and 2 may appear, each with its fixed payload size.
        ASSERT_TRUE(b.id == 1 || b.id == 2);
        ASSERT_EQ(b.payload.size(), b.id == 1 ? GpsBinBlock::kBin1PayloadSize : GpsBinBlock::kBin2PayloadSize);
        if (b.id == 1)
            positions.push_back(b);
    }
    ASSERT_GE(positions.size(), 6u);
    // Consecutive fixes 20 ms apart, across the week boundary.
    for (size_t i = 1; i < positions.size(); ++i) {
        const double prev = TimeOfWeek(positions[i - 1]);
        // Adding 604800 when time falls back turns the wrap into an ordinary step: 0.0 - 604799.98
        // + 604800 = 0.02.
        const double step = TimeOfWeek(positions[i]) - prev + (TimeOfWeek(positions[i]) < prev ? 604800 : 0);
        EXPECT_NEAR(step, 0.02, 1e-6) << i;
    }
    EXPECT_GE(peer.LastBin1().week, 2301);
}

TEST(ReceiverPeer, AnswersCommandsFromItsScript)
{
    peers::ReceiverPeer::Options options;
    // Without streaming, the port carries only replies, so the whole read can be compared exactly
    // at the end.
    options.streaming = false;
    peers::ReceiverPeer peer(options);
    // A rule with no replies silences matching commands: "$JAIR,AUTO" gets nothing and has no
    // repliedAt.
    peer.AddRule({.match = "$JAIR", .prefix = true, .replies = {}});  // silence
    // Two rules share a match. The once-only first answers the first "$JAPP", and the delayed
    // second answers the next.
    peer.AddRule({.match = "$JAPP", .replies = {"$>JAPP,WAAS,AUTODIFF"}, .times = 1});
    peer.AddRule({.match = "$JAPP", .replies = {"$>JAPP,AUTODIFF"}, .delay = 150ms});
    Port port(peer.DevicePath());

    // Unscripted commands get the peer's default replies, "$> Save Complete" here and "$>" for
    // "$JMASK".
    port.Write("$JSAVE\r\n");
    EXPECT_TRUE(port.Contains("$> Save Complete\r\n", 2s));
    port.Write("$JAIR,AUTO\r\n$JMASK,5.0\r\n");
    EXPECT_TRUE(port.Contains("$>\r\n", 2s));
    port.Write("$JAPP\r\n");
    EXPECT_TRUE(port.Contains("$>JAPP,WAAS,AUTODIFF\r\n", 2s));
    // A bare LF still ends a command, and the reply still ends in CR LF.
    port.Write("$JAPP\n");
    EXPECT_TRUE(port.Contains("$>JAPP,AUTODIFF\r\n", 2s));

    ASSERT_TRUE(peer.WaitForCommands(5, 1s));
    const auto commands = peer.Commands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[1].text, "$JAIR,AUTO");
    EXPECT_FALSE(commands[1].repliedAt.has_value());
    EXPECT_EQ(commands[2].text, "$JMASK,5.0");
    ASSERT_TRUE(commands[4].repliedAt.has_value());
    // The 150 ms rule delay shows between a command's at and repliedAt times.
    EXPECT_GE(*commands[4].repliedAt - commands[4].at, 150ms);
    // Only the one "$>" of "$JMASK": the silent "$JAIR" added nothing.
    const Bytes got = port.ReadUntil([](auto&) { return false; }, 0ms);
    const std::string all(got.begin(), got.end());
    EXPECT_EQ(all, "$> Save Complete\r\n$>\r\n$>JAPP,WAAS,AUTODIFF\r\n$>JAPP,AUTODIFF\r\n");
}

// Unscripted, a rate change gets the receiver's confirmation, which the program's bring-up
// waits for; a rule still speaks first, and a peer told not to confirm gives its default.
TEST(ReceiverPeer, ConfirmsARateChangeAsTheReceiverDoes)
{
    const struct {
        const char* name;
        bool confirm;
        std::vector<peers::CommandRule> rules;
        const char* command;
        const char* reply;
    } cases[] = {
        {"unscripted", true, {}, "$JBAUD,57600", "$>JBAUD,57600,OK\r\n"},
        {"another rate", true, {}, "$JBAUD,19200", "$>JBAUD,19200,OK\r\n"},
        {"for the other port", true, {}, "$JBAUD,19200,OTHER", "$>\r\n"},
        {"scripted", true, {{.match = "$JBAUD,", .prefix = true, .replies = {"$>JBAUD"}}}, "$JBAUD,57600", "$>JBAUD\r\n"},
        {"not confirming", false, {}, "$JBAUD,57600", "$>\r\n"},
    };
    // Each case gets a fresh peer and port, so replies from one case cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::ReceiverPeer::Options options;
        options.streaming = false;
        options.confirmBaud = c.confirm;
        for (const peers::CommandRule& rule : c.rules)
            options.rules.push_back(rule);
        peers::ReceiverPeer peer(options);
        Port port(peer.DevicePath());
        port.Write(std::string(c.command) + "\r\n");
        // The next command's reply marks the end of this one's.
        port.Write("$JSAVE\r\n");
        const Bytes got = port.ReadUntil(
            [](const Bytes& b) {
                const std::string text(b.begin(), b.end());
                return text.find("$> Save Complete\r\n") != std::string::npos;
            },
            10s);
        // Comparing the whole read proves each command drew exactly its one reply and nothing
        // else.
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string(c.reply) + "$> Save Complete\r\n");
    }
}

TEST(ReceiverPeer, RecordsTheRateTheirPortWasSetToForEachCommand)
{
    peers::ReceiverPeer::Options options;
    options.streaming = false;
    peers::ReceiverPeer peer(options);
    Port port(peer.DevicePath());
    const struct {
        speed_t speed;
        uint32_t baud;
    } rates[] = {{B4800, 4800}, {B57600, 57600}, {B115200, 115200}};
    for (size_t i = 0; i < std::size(rates); ++i) {
        // Each command is sent at a new port speed, and the peer must record that speed for it.
        // The replies are never read.
        port.SetSpeed(rates[i].speed);
        port.Write("$JBAUD,57600\r\n");
        ASSERT_TRUE(peer.WaitForCommands(i + 1, 2s));
        EXPECT_EQ(peer.Commands()[i].baud, rates[i].baud);
    }
}

TEST(ReceiverPeer, OutputFollowsOffAndRateCommands)
{
    peers::ReceiverPeer::Options options;
    options.output = {.bin1Hz = 50, .bin2Hz = 0};
    peers::ReceiverPeer peer(options);
    Port port(peer.DevicePath());

    port.Write("$JOFF\r\n");
    ASSERT_TRUE(peer.WaitForCommands(1, 2s));
    EXPECT_EQ(peer.Output().bin1Hz, 0);
    // Commands ending in OTHER leave this port's output alone. "$JOFF,OTHER" keeps bin2 at 0 for
    // "$JBIN" to set to 0.2, and the RMC rate stays 0.
    port.Write("$JOFF,OTHER\r\n$JBIN,2,0.2\r\n$JASC,GPGGA,5.0\r\n$JASC,GPRMC,5.0,OTHER\r\n");
    ASSERT_TRUE(peer.WaitForCommands(4, 2s));
    const peers::ReceiverOutput out = peer.Output();
    EXPECT_EQ(out.bin1Hz, 0);
    EXPECT_DOUBLE_EQ(out.bin2Hz, 0.2);
    EXPECT_DOUBLE_EQ(out.ggaHz, 5.0);
    EXPECT_EQ(out.rmcHz, 0);
    // The GGA rate just set shows up as sentences on the port.
    EXPECT_TRUE(port.Contains("$GPGGA,", 2s));
}

TEST(ReceiverPeer, InjectionNeverSplitsABlock)
{
    peers::ReceiverPeer::Options options;
    // At 200 Hz the blocks come often enough that injected lines must fall between them.
    options.output = {.bin1Hz = 200, .bin2Hz = 0};
    peers::ReceiverPeer peer(options);
    Port port(peer.DevicePath());
    for (int i = 0; i < 40; ++i) {
        peer.SendLine("$PTEST," + std::to_string(i));
        std::this_thread::sleep_for(1ms);
    }
    // All forty lines must be out before reading, so the check below can find every one.
    ASSERT_TRUE(peer.WaitUntilSent(2s));
    const Bytes stream = port.ReadUntil([](const Bytes& b) { return b.size() > 3000; }, 3s);
    // Every "$BIN" in the stream starts a whole, correctly summed block (ParseBlocks checks),
    // and every injected line arrived whole, in order.
    const auto blocks = ParseBlocks(stream);
    EXPECT_GT(blocks.size(), 10u);
    const std::string text(stream.begin(), stream.end());
    size_t at = 0;
    for (int i = 0; i < 40; ++i) {
        // Searching on from the last match makes the lines appear in order as well as whole.
        at = text.find("$PTEST," + std::to_string(i) + "\r\n", at);
        ASSERT_NE(at, std::string::npos) << i;
    }
    EXPECT_EQ(peer.DroppedBytes(), 0u);
}

}  // namespace
