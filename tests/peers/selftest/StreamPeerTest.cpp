// The altimeter and probe peers on their own, read through a plain port: records and frames
// at their rates, injected bytes between two messages, the line settings the port sets, and
// a peer that goes away.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <numeric>
#include <string>

#include "devices/AimmsFrame.h"
#include "tests/peers/AltimeterPeer.h"
#include "tests/peers/ProbePeer.h"
#include "tests/peers/selftest/RawPort.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The peer sends a record at 50 Hz, and bytes injected with SendRaw land between two records.
TEST(AltimeterPeer, SendsRecordsAtItsRateAndInjectedBytesBetweenThem)
{
    peers::AltimeterPeer::Options options;
    options.hz = 50.0;
    options.height = 123.45;
    peers::AltimeterPeer peer(options);
    peers::RawPort port(peer.DevicePath());
    ASSERT_TRUE(port.IsOpen());
    // The record is the height to three decimals, padded with spaces to nine characters here and
    // closed by a carriage return.
    EXPECT_EQ(peers::AltimeterPeer::Record(123.45), "  123.450\r");
    EXPECT_TRUE(port.Contains("  123.450\r  123.450\r", 5s));

    peer.SendRaw("<garble>");
    // The injected text sits between one record's closing return and the next whole record, never
    // inside a record.
    EXPECT_TRUE(port.Contains("\r<garble>  123.450\r", 5s)) << "whole records around the injection";
    // Rate zero stops the records, but the count may still grow by one record already under way,
    // hence sent + 1.
    peer.SetRate(0.0);
    const uint64_t sent = peer.MessagesSent();
    peer.SendRaw("!");
    ASSERT_TRUE(peer.WaitUntilSent(5s));
    EXPECT_LE(peer.MessagesSent(), sent + 1) << "silent";
}

TEST(AltimeterPeer, RecordsTheLineSettingsThePortSets)
{
    peers::AltimeterPeer peer;
    peers::RawPort port(peer.DevicePath());
    // Without the second argument the port sets one stop bit and with it two, as the 8N1 and 8N2
    // expected here show.
    port.SetSpeed(B9600);
    EXPECT_TRUE(peer.WaitForSettings({9600, 8, 'N', 1}, 5s)) << peer.SettingsSeen().back().Text();
    port.SetSpeed(B19200, true);
    EXPECT_TRUE(peer.WaitForSettings({19200, 8, 'N', 2}, 5s)) << peer.SettingsSeen().back().Text();
    EXPECT_EQ(peer.SettingsSeen().back().Text(), "19200 8N2");
}

TEST(AltimeterPeer, AfterItHangsUpThePortReadsAnError)
{
    peers::AltimeterPeer peer;
    peers::RawPort port(peer.DevicePath());
    ASSERT_TRUE(port.Contains("\r", 5s));
    peer.HangUp();
    uint8_t buffer[64];
    ssize_t n;
    const auto end = std::chrono::steady_clock::now() + 5s;
    // The reads drain what the peer sent before hanging up and pass over EAGAIN. The loop ends at
    // end of file, at any other error, or after five seconds.
    do {
        n = port.ReadOnce(buffer, sizeof buffer);
    } while ((n > 0 || (n < 0 && errno == EAGAIN)) && std::chrono::steady_clock::now() < end);
    // A hung-up peer is seen as end of file or EIO.
    EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << n;
}

// An independent look at a probe frame: start, id, complement, length, sum.
struct Frame {
    bool startOk, complementOk, sumOk;
    int id;
    size_t length;
};

// Byte 0 must be 1, byte 2 must be 255 minus the id in byte 1, and byte 3 is the length. The last
// two bytes hold, low byte first, the sum of all earlier bytes kept to 16 bits. For id 0 the
// complement byte is 255.
Frame Look(const Bytes& f)
{
    const unsigned sum = std::accumulate(f.begin(), f.end() - 2, 0u) & 0xFFFF;
    return {f[0] == 1, f[2] == 255 - f[1], (f[f.size() - 2] | f[f.size() - 1] << 8) == int(sum), f[1], f[3]};
}

TEST(ProbePeer, BuildsAirDataFramesAndSpoilsEachInOneWayOnly)
{
    peers::ProbeAirData air{.temperature = -0.01, .humidity = 65.5, .halfPressure = 500,
                            .windSpeed = 12.34, .windDirection = 270.0, .windValid = true};
    const Bytes payload = peers::ProbePeer::AirDataPayload(air);
    // Fields are little-endian in fixed units. -0.01 becomes -1, stored as 0xFF, 0xFF. Humidity
    // 65.5 becomes 655 (0x8F, 0x02), and pressure 500 is 0xF4, 0x01. Wind speed 12.34 is 1234
    // (0xD2, 0x04), direction 270.0 is 27000 (0x78, 0x69), and windValid is the last byte, 1.
    EXPECT_EQ(payload, (Bytes{0, 0, 0, 0xFF, 0xFF, 0x8F, 0x02, 0xF4, 0x01, 0, 0, 0, 0, 0xD2, 0x04, 0x78, 0x69, 1}));
    const Bytes frame = peers::ProbePeer::AirDataFrame(air);
    const Frame good = Look(frame);
    EXPECT_TRUE(good.startOk && good.complementOk && good.sumOk);
    EXPECT_EQ(good.id, 0);
    EXPECT_EQ(good.length, 18u);

    // Each spoiling breaks one check only. BadComplement keeps the sum right, IdAboveTwo sets id 3
    // with complement and sum made to match, and BadSum leaves the complement right.
    const Frame badComplement = Look(peers::ProbePeer::Spoil(frame, peers::Spoiled::BadComplement));
    EXPECT_FALSE(badComplement.complementOk);
    EXPECT_TRUE(badComplement.sumOk);
    const Frame idAboveTwo = Look(peers::ProbePeer::Spoil(frame, peers::Spoiled::IdAboveTwo));
    EXPECT_EQ(idAboveTwo.id, 3);
    EXPECT_TRUE(idAboveTwo.complementOk && idAboveTwo.sumOk);
    const Frame badSum = Look(peers::ProbePeer::Spoil(frame, peers::Spoiled::BadSum));
    EXPECT_TRUE(badSum.complementOk);
    EXPECT_FALSE(badSum.sumOk);
}

TEST(ProbePeer, SendsItsAirDataAtItsRate)
{
    peers::ProbePeer::Options options;
    options.hz = 20.0;
    peers::ProbePeer peer(options);
    peers::RawPort port(peer.DevicePath());
    peers::ProbeAirData air;
    air.temperature = 30.0;
    peer.SetAirData(air);
    const Bytes frame = peers::ProbePeer::AirDataFrame(air);
    // The frame built statically from the same air data must appear in the stream byte for byte.
    EXPECT_TRUE(port.Contains(std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()), 5s));
    // At 20 Hz there is ample time for three frames within five seconds.
    EXPECT_TRUE(peer.WaitForMessages(3, 5s));
}

}  // namespace
