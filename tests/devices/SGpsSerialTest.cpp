// The serial receiver against a receiver peer on a pseudo-terminal ("COM2"): position and
// satellite messages become fixes with the fix mode's quality and differential type, course
// and speed, DOPs and ages; freshness on an injected tick count; the commands with their save
// and wait flags; a recorded stream; the singleton.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/CVelmoraApp.h"
#include "devices/GpsBinBlock.h"
#include "devices/SGpsMqr.h"
#include "devices/SGpsSerial.h"
#include "foundation/Geodesy.h"
#include "platform/kernel/WinError.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ReceiverPeer.h"
#include "tests/support/InjectedTick.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::Bytes;

constexpr auto kLimit = 10s;

bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = Clock::now() + kLimit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

peers::ReceiverPeer::Options Quiet()
{
    peers::ReceiverPeer::Options o;
    o.streaming = false;
    return o;
}

// The receiver is never configured: what it hears comes from the test alone.
SGpsSerial::Timing Unconfigured()
{
    SGpsSerial::Timing t;
    t.reader.settleMs = 0xFFFFFFFFu;
    t.reader.openRetryMs = 10;
    t.reader.saveTimeoutMs = 5000;
    return t;
}

class TestSerial : public SGpsSerial {
public:
    explicit TestSerial(const Timing& timing) : SGpsSerial(timing) {}
};

// The tick count stands still unless a test moves it, so a position is fresh however long the
// machine takes to hand it over.
struct Rig {
    explicit Rig(const SGpsSerial::Timing& timing = Unconfigured()) : gps(std::make_unique<TestSerial>(timing))
    {
        // Open, and past the flush that starts the configuration: a command queued before that
        // flush would be dropped with it.
        EXPECT_TRUE(WaitFor([&] { return gps->GetReader()->IsPortOpen() && gps->GetReader()->GetConfigStep() >= 1; }));
    }
    ~Rig()
    {
        gps.reset();
        theApp.SetGpsPortName("");
    }

    // Sends a position message and waits until the device has decoded it: a satellite message
    // sent behind it, with a DOP of its own, shows up in the next fix request.
    int Send(const GpsBin1& message)
    {
        receiver.SendBlock(GpsBinBlock::kBin1Id, GpsBinBlock::Bin1Payload(message));
        return Sync();
    }
    int Sync()
    {
        GpsBin2 sats;
        sats.satelliteMask = 0x0F;
        sats.hdopX10 = static_cast<uint16_t>(++marks);
        receiver.SendBlock(GpsBinBlock::kBin2Id, GpsBinBlock::Bin2Payload(sats));
        int result = -1;
        EXPECT_TRUE(WaitFor([&] {
            result = gps->ReadFix(0);
            return gps->GetHdop() == marks / 10.0;
        }));
        return result;
    }

    InjectedTick tick;
    peers::ReceiverPeer receiver{Quiet()};
    peers::ComMapping com2{2, receiver.DevicePath()};
    std::unique_ptr<TestSerial> gps;
    int marks = 0;
};

// A message of the given mode, time and place.
peers::Bin1Fix Message(int mode, double timeOfWeek, double latitude = 46.5, double longitude = -117.25)
{
    peers::Bin1Fix m;
    m.navMode = static_cast<uint16_t>(mode);
    m.timeOfWeek = timeOfWeek;
    m.latitude = latitude;
    m.longitude = longitude;
    return m;
}

}  // namespace

TEST(SGpsSerial, FixModesGiveTheirQualityDifferentialTypeAndPosition)
{
    struct Case {
        int mode;
        int quality;
        int differentialType;
        bool positionFromMessage;  // else the last one that had a position
    };
    const Case cases[] = {
        {0, 1, 1, false}, {1, 2, 1, false}, {2, 3, 1, true}, {3, 2, 2, false},
        {4, 3, 2, true},  {5, 1, 2, true},  {6, 3, 2, true}, {7, 1, 1, false},
    };
    Rig rig;
    double time = 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fix mode " << c.mode);
        // A position first (height 250 m), then the mode under test somewhere else (300 m).
        rig.Send(Message(2, time += 1, 46.5, -117.25));
        peers::Bin1Fix m = Message(c.mode, time += 1, 47.0, -118.0);
        m.height = 300.0f;
        EXPECT_EQ(rig.Send(m), GPSFIX_OK);
        EXPECT_EQ(rig.gps->GetFixQuality(), c.quality);
        EXPECT_EQ(rig.gps->GetDifferentialType(), c.differentialType);
        EXPECT_EQ(rig.gps->IsFixValid(), c.quality >= 2);
        EXPECT_EQ(rig.gps->IsDifferential(), c.differentialType == 2);
        const SPosGps fix = rig.gps->GetCurrentFix();
        EXPECT_EQ(fix.latitude, c.positionFromMessage ? 47.0 : 46.5);
        EXPECT_EQ(fix.longitude, c.positionFromMessage ? -118.0 : -117.25);
        EXPECT_EQ(fix.altitude, c.positionFromMessage ? 300.0f : 250.0f);
        EXPECT_EQ(fix.gpsTime, 2300 * 604800.0 + time);
        EXPECT_EQ(fix.timeOfWeek, time);
        SPosGps projected;
        EXPECT_EQ(rig.gps->GetProjectedFix(projected), c.quality >= 2);
    }
}

TEST(SGpsSerial, NoFixIsValidBeforeAPositionWasDecoded)
{
    for (int mode : {1, 3, 0, 7}) {
        SCOPED_TRACE(testing::Message() << "fix mode " << mode);
        Rig rig;
        EXPECT_EQ(rig.Send(Message(mode, 5000.0)), GPSFIX_TIMED_OUT);
        EXPECT_FALSE(rig.gps->IsFixValid());
        EXPECT_LT(rig.gps->GetFixQuality(), 2);
        EXPECT_EQ(rig.gps->GetFixRing().Count(), 0u);
        EXPECT_EQ(rig.gps->GetCurrentFix().latitude, 0.0);
        SPosGps fix;
        EXPECT_FALSE(rig.gps->GetProjectedFix(fix));
        EXPECT_EQ(rig.gps->GetStatus(), 0);

        // The first position makes it a fix, and a later message of that mode repeats it.
        EXPECT_EQ(rig.Send(Message(2, 5001.0, 10.0, 20.0)), GPSFIX_OK);
        EXPECT_TRUE(rig.gps->IsFixValid());
        EXPECT_EQ(rig.Send(Message(mode, 5002.0)), GPSFIX_OK);
        EXPECT_EQ(rig.gps->GetCurrentFix().latitude, 10.0);
        EXPECT_EQ(rig.gps->IsFixValid(), mode == 1 || mode == 3);
    }
}

TEST(SGpsSerial, CourseAndSpeedFromTheVelocitiesHeldBelowHalfAMetrePerSecond)
{
    struct Case {
        const char* name;
        int mode;
        float north, east;
        double heading;
        double speed;
    };
    const Case cases[] = {
        {"north-east", 2, 1.0f, 1.0f, 45.0, std::sqrt(2.0)},
        {"south-west", 2, -1.0f, -1.0f, 225.0, std::sqrt(2.0)},
        {"0.36 m/s: the heading stays", 2, 0.3f, 0.2f, 225.0, 0.0},
        {"standing", 2, 0.0f, 0.0f, 225.0, 0.0},
        {"west, differential", 4, 0.0f, -3.0f, 270.0, 3.0},
        {"a mode without a position has no course", 1, 2.0f, 0.0f, 270.0, 0.0},
        {"exactly 0.5 m/s east", 2, 0.0f, 0.5f, 90.0, 0.5},
        {"north", 6, 12.0f, 0.0f, 0.0, 12.0},
    };
    Rig rig;
    double time = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peers::Bin1Fix m = Message(c.mode, time += 0.05);
        m.velocityNorth = c.north;
        m.velocityEast = c.east;
        ASSERT_EQ(rig.Send(m), GPSFIX_OK);
        const SPosGps fix = rig.gps->GetCurrentFix();
        EXPECT_NEAR(fix.heading, c.heading, 1e-4);
        EXPECT_NEAR(fix.speed, c.speed, 1e-6);
    }
}

TEST(SGpsSerial, TheSameTimeTwiceIsOneFixThatKeepsTheDataFresh)
{
    Rig rig;
    InjectedTick& tick = rig.tick;
    const peers::Bin1Fix first = Message(2, 7000.0);
    ASSERT_EQ(rig.Send(first), GPSFIX_OK);
    ASSERT_EQ(rig.gps->GetFixRing().Count(), 1u);

    tick.Advance(400);
    peers::Bin1Fix again = first;
    again.latitude = 47.0;  // a repeat is not decoded again
    rig.Send(again);
    EXPECT_EQ(rig.gps->GetFixRing().Count(), 1u);
    EXPECT_EQ(rig.gps->GetCurrentFix().latitude, 46.5);

    tick.Advance(400);  // 800 ms after the first, 400 after the repeat
    EXPECT_TRUE(rig.gps->HasFreshData(0));
    EXPECT_EQ(rig.gps->ReadFix(0), GPSFIX_OK);

    rig.Send(Message(2, 7000.05));
    EXPECT_EQ(rig.gps->GetFixRing().Count(), 2u);
}

TEST(SGpsSerial, FiveHundredMillisecondsOfSilenceIsNoLongerFresh)
{
    Rig rig;
    InjectedTick& tick = rig.tick;
    EXPECT_FALSE(rig.gps->HasFreshData(0)) << "nothing came yet";
    ASSERT_EQ(rig.Send(Message(2, 8000.0)), GPSFIX_OK);
    tick.Advance(500);
    EXPECT_EQ(rig.gps->ReadFix(0), GPSFIX_OK);
    tick.Advance(1);
    EXPECT_EQ(rig.gps->ReadFix(0), GPSFIX_TIMED_OUT);
    EXPECT_EQ(rig.gps->ReadFix(1000), GPSFIX_NO_DATA);
    EXPECT_TRUE(rig.gps->IsFixValid()) << "the fix is lost only after 5 s";
    tick.Advance(4500);
    rig.gps->ReadFix(0);
    EXPECT_FALSE(rig.gps->IsFixValid());

    // A receiver that went away is not fresh, whatever came last.
    ASSERT_EQ(rig.Send(Message(2, 8001.0)), GPSFIX_OK);
    rig.receiver.HangUp();
    ASSERT_TRUE(WaitFor([&] { return !rig.gps->GetReader()->IsPortOpen(); }));
    EXPECT_FALSE(rig.gps->HasFreshData(0));
    EXPECT_EQ(rig.gps->CheckStartup(), CGPSDataReader::kPortUnavailable);
}

TEST(SGpsSerial, SatelliteDataAgesAndDelayCompensation)
{
    Rig rig;
    peers::Bin1Fix m = Message(4, 9000.0);
    m.velocityNorth = 10.0f;
    m.age = 6;
    m.extendedAge = 0;
    rig.Send(m);
    EXPECT_EQ(rig.gps->GetDifferentialAge(), 6.0);

    m.timeOfWeek += 0.05;
    m.extendedAge = 1200;
    rig.receiver.SendBlock(1, GpsBinBlock::Bin1Payload(m));
    GpsBin2 sats;
    sats.satelliteMask = 0x00F0F00Fu;
    sats.hdopX10 = 9;
    sats.vdopX10 = 14;
    rig.receiver.SendBlock(2, GpsBinBlock::Bin2Payload(sats));
    ASSERT_TRUE(WaitFor([&] {
        rig.gps->ReadFix(0);
        return rig.gps->GetSatelliteCount() == 12;
    }));
    EXPECT_EQ(rig.gps->GetDifferentialAge(), 1200.0);
    EXPECT_DOUBLE_EQ(rig.gps->GetHdop(), 0.9);
    EXPECT_DOUBLE_EQ(rig.gps->GetVdop(), 1.4);
    EXPECT_DOUBLE_EQ(rig.gps->GetPdop(), std::sqrt(0.81 + 1.96));

    // A second of delay compensation publishes the fix a second further along (north at 10 m/s).
    rig.gps->SetDelayCompMs(1000);
    rig.Send(Message(4, 9001.0));  // standing: nothing to move
    m.timeOfWeek = 9002.0;
    m.extendedAge = 0;
    rig.Send(m);
    SPosGps published;
    ASSERT_TRUE(rig.gps->GetProjectedFix(published));
    const SPosGps current = rig.gps->GetCurrentFix();
    EXPECT_EQ(current.latitude, 46.5);
    EXPECT_NEAR(LatLonDistance(current.latitude, current.longitude, published.latitude, published.longitude), 10.0, 0.05);
    EXPECT_GT(published.latitude, current.latitude);
    EXPECT_EQ(published.gpsTime, current.gpsTime);
}

TEST(SGpsSerial, ALocationOrSpeedOutOfRangeLeavesThePreviousFix)
{
    Rig rig;
    ASSERT_EQ(rig.Send(Message(2, 300.0, 40.0, -100.0)), GPSFIX_OK);
    struct Case {
        const char* name;
        peers::Bin1Fix message;
    };
    peers::Bin1Fix tooFast = Message(2, 302.0);
    tooFast.velocityNorth = 600.0f;
    peers::Bin1Fix tooLow = Message(2, 303.0);
    tooLow.height = -1500.0f;
    const Case cases[] = {
        {"latitude 91", Message(2, 301.0, 91.0, -100.0)},
        {"600 m/s", tooFast},
        {"1500 m below the sea", tooLow},
        {"not a number", Message(2, 304.0, std::nan(""), -100.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.Send(c.message), GPSFIX_TIMED_OUT);
        EXPECT_EQ(rig.gps->GetCurrentFix().latitude, 40.0);
        EXPECT_EQ(rig.gps->GetFixRing().Count(), 1u);
    }
}

TEST(SGpsSerial, CommandsGoToTheReceiverWithSaveAfterThemWhenAsked)
{
    Rig rig;
    EXPECT_TRUE(rig.gps->SendCommand("$JMASK,7.5\r\n", 12, false, false));
    EXPECT_TRUE(rig.gps->SendCommand("$JASC,GPGGA,1.0\r\n", 17, true, false));
    auto object = std::make_unique<CGPSCommand>(rig.gps->GetReader(), "$JSHOW\r\n", 1000);
    EXPECT_TRUE(rig.gps->QueueCommand(std::move(object), true, false));
    ASSERT_TRUE(rig.receiver.WaitForCommands(5, kLimit));
    std::vector<std::string> texts;
    for (const auto& c : rig.receiver.Commands())
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"$JMASK,7.5", "$JASC,GPGGA,1.0", "$JSAVE", "$JSHOW", "$JSAVE"}));
    EXPECT_FALSE(rig.gps->QueueCommand(nullptr, false, false));
}

TEST(SGpsSerial, WaitFlagWaitsForTheReply)
{
    // A wait long enough for any machine to bring the late reply, and one that silence runs out.
    const struct {
        const char* name;
        uint32_t waitMs;
        const char* command;
        bool taken;
    } cases[] = {
        {"a reply 20 ms late", 10000, "$JSLOW\r\n", true},
        {"no reply", 100, "$JSILENT\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SGpsSerial::Timing timing = Unconfigured();
        timing.replyWaitMs = c.waitMs;
        Rig rig(timing);
        rig.receiver.AddRule({.match = "$JSILENT", .replies = {}});
        rig.receiver.AddRule({.match = "$JSLOW", .replies = {"$>"}, .delay = 20ms});
        EXPECT_EQ(rig.gps->SendCommand(c.command, 5000, false, true), c.taken);
        if (c.taken)
            EXPECT_EQ(rig.receiver.Commands().size(), 1u) << "the reply came before the call returned";
        else
            EXPECT_TRUE(rig.receiver.WaitForCommands(1, kLimit));
    }
}

TEST(SGpsSerial, ReplyCaptureStatusAndRestartForwardToTheReader)
{
    SGpsSerial::Timing timing = Unconfigured();
    timing.reader.settleMs = 0;
    Rig rig(timing);
    ASSERT_TRUE(WaitFor([&] { return rig.gps->IsConfigured(); }));
    const size_t configured = rig.receiver.Commands().size();
    EXPECT_EQ(rig.gps->GetStatusText().rfind("Configuring GPS... ", 0), 0u);

    rig.gps->SetReplyCapture(true);
    rig.receiver.SendLine("$>JSHOW,1");
    std::string reply;
    ASSERT_TRUE(WaitFor([&] { return rig.gps->GetReplyText(reply); }));
    EXPECT_EQ(reply, "$>JSHOW,1\r\n");
    rig.gps->ClearReply();
    EXPECT_FALSE(rig.gps->GetReplyText(reply));

    EXPECT_TRUE(rig.gps->RestartReader());
    ASSERT_TRUE(rig.receiver.WaitForCommands(2 * configured, kLimit));
    EXPECT_EQ(rig.receiver.Commands()[configured].text, "$JOFF");
    EXPECT_EQ(rig.gps->GetTypeName(), "SERIAL");
    EXPECT_EQ(rig.gps->GetName(), "GPS");
}

TEST(SGpsSerial, WithoutItsPortItReportsTheErrorAndRefusesCommandsOnceClosed)
{
    peers::ComMapping missing(2, "/nonexistent/velmora-tty");
    TestSerial gps(Unconfigured());
    EXPECT_EQ(gps.IsOpen(), 1);
    ASSERT_TRUE(WaitFor([&] { return gps.CheckStartup() == CGPSDataReader::kPortUnavailable; }));
    EXPECT_EQ(gps.ReadFix(0), GPSFIX_TIMED_OUT);
    EXPECT_TRUE(gps.SendCommand("$JSHOW\r\n", 8, false, false)) << "waits for the port";
    EXPECT_EQ(gps.Close(), 1);
    EXPECT_FALSE(gps.GetReader()->IsThreadRunning());
    EXPECT_FALSE(gps.SendCommand("$JSHOW\r\n", 8, false, false));
    EXPECT_EQ(gps.Open(), 1);
    EXPECT_TRUE(gps.GetReader()->IsThreadRunning());
}

// Asked at once, as the main frame asks while the program starts, the start-up check answers
// from the reader's first try of the port, with the port and the system's reason kept for the
// pilot; a pseudo-terminal that answers opens.
TEST(SGpsSerial, TheStartUpCheckAnswersFromTheFirstTryOfThePort)
{
    peers::ReceiverPeer receiver;
    const std::string plainFile = std::filesystem::temp_directory_path().string() + "/velmora-not-a-tty-" +
                                  std::to_string(getpid());
    std::ofstream(plainFile) << "";
    const struct {
        const char* name;
        std::string device;
        int error;
        uint32_t reason;
    } cases[] = {
        {"no such device", "/nonexistent/velmora-tty", CGPSDataReader::kPortUnavailable, ERROR_FILE_NOT_FOUND},
        {"a file, not a serial device", plainFile, CGPSDataReader::kPortUnavailable, ERROR_FILE_NOT_FOUND},
        {"a receiver", receiver.DevicePath(), CGPSDataReader::kPortOk, 0},
    };
    for (const auto& c : cases) {
        peers::ComMapping port(2, c.device);
        TestSerial gps(Unconfigured());
        EXPECT_EQ(gps.CheckStartup(), c.error) << c.name;
        const CGPSDataReader::OpenFailure failure = gps.GetReader()->GetOpenFailure();
        if (c.error != CGPSDataReader::kPortOk) {
            EXPECT_EQ(failure.port, "COM2") << c.name;
            EXPECT_EQ(failure.systemError, c.reason) << c.name;
        }
    }
    std::filesystem::remove(plainFile);
}

TEST(SGpsSerial, RecordedStreamGivesOneFixPerPositionBlockAndNothingFromACutOffFrame)
{
    // A receiver's output as recorded: position blocks among the other blocks it sends (those
    // the reader drops at their id, and those it checks and drops), satellite blocks, NMEA
    // lines, and a last position block cut off in the middle.
    Bytes stream;
    auto append = [&](const Bytes& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); };
    std::vector<double> times;
    peers::Bin1Fix fix = Message(4, 20000.0);
    fix.velocityEast = 30.0f;
    const uint16_t others[] = {80, 94, 95, 96, 97, 98, 99};
    for (int i = 0; i < 12; ++i) {
        append(GpsBinBlock::EncodeLine(1, GpsBinBlock::Bin1Payload(fix)));
        times.push_back(fix.week * 604800.0 + fix.timeOfWeek);
        peers::Advance(fix, 0.1);
        const uint16_t id = others[i % std::size(others)];
        append(GpsBinBlock::EncodeLine(id, Bytes(id, static_cast<uint8_t>(i))));
        if (i % 4 == 0)
            append(GpsBinBlock::EncodeLine(2, GpsBinBlock::Bin2Payload(peers::Bin2Sats())));
        const std::string gga = peers::GgaSentence(fix, 12, 0.9);
        append(Bytes(gga.begin(), gga.end()));
    }
    const Bytes last = GpsBinBlock::EncodeLine(1, GpsBinBlock::Bin1Payload(fix));
    stream.insert(stream.end(), last.begin(), last.begin() + 40);

    // Played into the device's reader with its thread stopped, byte by byte.
    peers::ComMapping missing(2, "/nonexistent/velmora-tty");
    TestSerial gps(Unconfigured());
    ASSERT_EQ(gps.Close(), 1);
    for (uint8_t b : stream)
        gps.GetReader()->SplitByte(b);

    const std::vector<SPosGps> ring = gps.GetFixRing().Snapshot();
    ASSERT_EQ(ring.size(), times.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i].gpsTime, times[i]) << i;
        EXPECT_NEAR(ring[i].heading, 90.0, 1e-9);
        EXPECT_NEAR(ring[i].speed, 30.0, 1e-6);
    }
}

TEST(SGpsMqr, ReadsTheReceiverButNeverYieldsAFix)
{
    peers::ReceiverPeer receiver(Quiet());
    peers::ComMapping com2(2, receiver.DevicePath());
    SGpsMqr gps(Unconfigured());
    EXPECT_EQ(gps.GetTypeName(), "MQR");
    ASSERT_TRUE(WaitFor([&] { return gps.GetReader()->IsPortOpen() && gps.GetReader()->GetConfigStep() >= 1; }));
    receiver.SendBlock(1, GpsBinBlock::Bin1Payload(Message(4, 100.0)));
    ASSERT_TRUE(WaitFor([&] { return gps.GetFixRing().Count() == 1; })) << "its reader decodes";
    EXPECT_EQ(gps.ReadFix(0), GPSFIX_TIMED_OUT);
    EXPECT_FALSE(gps.IsFixValid());
    std::string line = "x";
    EXPECT_EQ(gps.ReadLine(line, 100), 0);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(gps.SendCommand("$JSHOW\r\n", 8, false, false));
    ASSERT_TRUE(receiver.WaitForCommands(1, kLimit));
}

TEST(SGpsSerial, InstanceIsCreatedOnceAndReleasedGivesNull)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    peers::ReceiverPeer receiver(Quiet());
    peers::ComMapping com2(2, receiver.DevicePath());
    // In a child process each: the singleton lives once per process.
    EXPECT_EXIT(
        {
            std::vector<std::thread> threads;
            std::atomic<int> ready{0};
            SGpsSerial* seen[8] = {};
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&, i] {
                    ++ready;
                    while (ready < 8) {
                    }
                    seen[i] = SGpsSerial::Instance();
                });
            for (auto& t : threads)
                t.join();
            const std::set<SGpsSerial*> distinct(std::begin(seen), std::end(seen));
            if (distinct.size() != 1 || *distinct.begin() == nullptr)
                std::_Exit(1);
            SGpsSerial* gps = *distinct.begin();
            if (gps->GetName() != "GPS" || !gps->IsOpen() || !gps->GetReader()->IsThreadRunning())
                std::_Exit(2);
            gps->ReleaseInstance();
            std::_Exit(SGpsSerial::Instance() == nullptr ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    // The main frame deletes the device it was given: that too ends the singleton.
    EXPECT_EXIT(
        {
            delete SGpsSerial::Instance();
            std::_Exit(SGpsSerial::Instance() == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
