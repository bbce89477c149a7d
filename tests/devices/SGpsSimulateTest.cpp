// The simulated aircraft: the drive's dead reckoning on an injected tick count and its GPS week
// from the calendar, the position block it has built (as the receiver's splitter and decoder
// take it), and the simulated GPS device's fixes with their quality.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "devices/CBin1Simulator.h"
#include "devices/CGPSDataReader.h"
#include "devices/CGpsDrive.h"
#include "devices/GpsBinBlock.h"
#include "devices/SGpsSerial.h"
#include "devices/SGpsSimulate.h"
#include "platform/kernel/SysTime.h"
#include "tests/peers/ComMapping.h"
#include "tests/support/InjectedTick.h"

namespace {

// The calendar clock at a test's date for as long as the object lives.
class InjectedDate {
public:
    // Turns the calendar fields into the FILETIME count the platform clock reads, then routes
    // every clock read through Read until destruction; the expectation fails the test if the
    // fields cannot be converted.
    explicit InjectedDate(SYSTEMTIME utc)
    {
        FILETIME ft;
        EXPECT_TRUE(SystemTimeToFileTime(&utc, &ft));
        Value() = plat::FileTimeToUint64(ft);
        plat::SetClockSource(&Read);
    }
    // Restores the default clock source, so one InjectedDate must end before another begins; each
    // loop iteration below ends its own before the next one starts.
    ~InjectedDate() { plat::SetClockSource(nullptr); }

private:
    // The value sits in a function-local static because the clock source is a plain function
    // pointer and cannot carry an object; every instance shares it.
    static uint64_t& Value()
    {
        static uint64_t value = 0;
        return value;
    }
    static uint64_t Read() { return Value(); }
};

// Only the date and time-of-day fields are filled; wDayOfWeek is left unset.
SYSTEMTIME Utc(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0, uint16_t minute = 0,
               uint16_t second = 0, uint16_t ms = 0)
{
    SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

// The drive's step in degrees for a speed (mph) and a time (s).
double Step(double mph, double seconds)
{
    // Repeats the drive's own formula so expected positions can be checked to 1e-9; the result is
    // linear in speed and time, e.g. 50 mph for 10 s gives about 0.00194 degrees.
    return mph / 2.23 * 1.639675422970672 * 0.5798446016467587 / 110000 * seconds;
}

class TestSerial : public SGpsSerial {
public:
    explicit TestSerial(const Timing& timing) : SGpsSerial(timing) {}
};

}  // namespace

TEST(CGpsDrive, StartsAtFiftyMphHeadingNorthInTheCalendarsGpsWeek)
{
    InjectedTick tick;
    struct Case {
        const char* name;
        SYSTEMTIME utc;
        uint16_t week;
        double timeOfWeek;
    };
    // The expected week is the full count, not reduced modulo 1024, and the time of week runs from
    // Sunday 00:00 with no leap-second offset: 2024-02-07 is a Wednesday, so 3 days, 12 h and 0.5
    // s.
    const Case cases[] = {
        {"2010, inside the second 1024-week period", Utc(2010, 6, 15, 8, 30), 1588, 2 * 86400 + 8.5 * 3600},
        {"the day of the second rollover", Utc(2019, 4, 7, 0, 0, 1), 2048, 1},
        {"2024, after it", Utc(2024, 2, 7, 12, 0, 0, 500), 2300, 3 * 86400 + 12 * 3600 + 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InjectedDate date(c.utc);
        CGpsDrive drive(33.47, -111.49, 123);
        EXPECT_EQ(drive.GetWeek(), c.week);
        EXPECT_DOUBLE_EQ(drive.GetTimeOfWeek(), c.timeOfWeek);
        double lat, lon, alt;
        drive.GetPosition(lat, lon, alt);
        EXPECT_EQ(lat, 33.47);
        EXPECT_EQ(lon, -111.49);
        EXPECT_EQ(alt, 123);
        // A new drive defaults to 50 mph at heading 360, with no advances yet.
        EXPECT_EQ(drive.GetSpeed(), 50.0);
        EXPECT_EQ(drive.GetHeading(), 360.0);
        EXPECT_EQ(drive.GetAdvanceCount(), 0);
    }
}

TEST(CGpsDrive, HeadingStaysWithinZeroToThreeHundredSixty)
{
    InjectedTick tick;
    CGpsDrive drive(0, 0, 0);
    struct Case {
        bool add;
        double degrees;
        double heading;
    };
    // Traced in order: set 0 gives 360; adding -370 to 360 gives -10, wrapped to 350; set 450
    // gives 90; set -90 gives 270; adding 100 gives 370, wrapped to 10; adding -10 gives 0, shown
    // as 360, so headings fall in (0, 360].
    const Case cases[] = {
        {false, 0, 360}, {true, -370, 350}, {false, 450, 90}, {false, -90, 270}, {true, 100, 10}, {true, -10, 360},
    };
    for (const Case& c : cases) {
        if (c.add)
            drive.AddHeading(c.degrees);
        else
            drive.SetHeading(c.degrees);
        EXPECT_DOUBLE_EQ(drive.GetHeading(), c.heading) << (c.add ? "add " : "set ") << c.degrees;
    }
    drive.SetSpeed(10);
    drive.AddSpeed(2.5);
    EXPECT_EQ(drive.GetSpeed(), 12.5);
}

TEST(CGpsDrive, DeadReckonsAlongItsHeadingClampingLatitudeAndWrappingLongitude)
{
    struct Case {
        const char* name;
        double latitude, longitude;
        double heading, mph, seconds;
        double expectLatitude, expectLongitude;
    };
    // Latitude stops at ±89 instead of crossing a pole, and longitude wraps by 360: 179.99 plus
    // about 0.0194 degrees (50 mph for 100 s) is 180.0094, reported as -179.9906.
    const Case cases[] = {
        {"east along the equator", 0, 10, 90, 50, 10, 0, 10 + Step(50, 10)},
        {"north", 10, 10, 360, 50, 10, 10 + Step(50, 10), 10},
        {"standing", 10, 10, 45, 0, 10, 10, 10},
        {"north past 89", 88.9, 0, 360, 500, 100, 89, 0},
        {"south past -89", -88.9, 0, 180, 500, 100, -89, 0},
        {"east past 180", 0, 179.99, 90, 50, 100, 0, -180 + (179.99 + Step(50, 100) - 180)},
        {"west past -180", 0, -179.99, 270, 50, 100, 0, 180 - (179.99 + Step(50, 100) - 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InjectedTick tick;
        CGpsDrive drive(c.latitude, c.longitude, 100);
        drive.SetHeading(c.heading);
        drive.SetSpeed(c.mph);
        drive.Advance();  // the first advance only starts the clock
        EXPECT_EQ(drive.GetAdvanceCount(), 1);
        // Elapsed time comes only from the injected tick; the second advance moves the drive by
        // its speed over this interval.
        tick.Advance(static_cast<uint32_t>(c.seconds * 1000));
        drive.Advance();
        EXPECT_EQ(drive.GetAdvanceCount(), 2);
        double lat, lon, alt;
        drive.GetPosition(lat, lon, alt);
        EXPECT_NEAR(lat, c.expectLatitude, 1e-9);
        EXPECT_NEAR(lon, c.expectLongitude, 1e-9);
        EXPECT_EQ(alt, 100);
    }
}

TEST(CBin1Simulator, BuildsTheReceiversPositionBlockForTheDrive)
{
    InjectedTick tick;
    InjectedDate date(Utc(2024, 2, 7, 12));
    CGpsDrive drive(-33.5, 151.25, 80);
    drive.SetHeading(90);
    // Two advances with no time passing leave the position where it is but raise the advance
    // count, which the block's time of week reflects.
    drive.Advance();
    drive.Advance();
    CBin1Simulator simulator;
    CBin1Simulator::Block block;
    simulator.Build(block, drive);

    // The header takes the first 8 bytes, the payload runs from offset 8 to 59, a 16-bit sum of
    // those payload bytes is stored low byte first at 60 and 61, and CR LF ends the block at 62
    // and 63.
    EXPECT_EQ(std::memcmp(block.data(), "$BIN\x01\x00\x34\x00", 8), 0);
    EXPECT_EQ(block[62], '\r');
    EXPECT_EQ(block[63], '\n');
    const uint16_t sum = static_cast<uint16_t>(std::accumulate(block.begin() + 8, block.begin() + 60, 0));
    EXPECT_EQ(block[60] | block[61] << 8, sum);

    GpsBin1 m;
    // The decoder is handed the 62 bytes before CR LF.
    ASSERT_TRUE(GpsBinBlock::ReadBin1(block.data(), 62, m));
    EXPECT_EQ(m.age, 5);
    EXPECT_EQ(m.satellites, 9);
    EXPECT_EQ(m.week, 2300);
    // The expected time of week adds 0.0631 s for each advance the drive has made, two here.
    EXPECT_DOUBLE_EQ(m.timeOfWeek, drive.GetTimeOfWeek() + 2 * 0.0631);
    EXPECT_EQ(m.latitude, -33.5);
    EXPECT_EQ(m.longitude, 151.25);
    EXPECT_EQ(m.height, 80.0f);
    // The default 50 mph is divided by 2.23 to give metres per second, and heading 90 puts all of
    // it east.
    EXPECT_NEAR(m.velocityEast, 50 / 2.23, 1e-5);
    EXPECT_NEAR(m.velocityNorth, 0.0, 1e-5);
    EXPECT_EQ(m.velocityUp, 0.01f);
    EXPECT_EQ(m.residual, 0.54f);
    EXPECT_EQ(m.extendedAge, 0);

    // The receiver's splitter takes it as one whole block.
    CGPSDataReader::BinarySplitter splitter;
    int blocks = 0;
    // Every byte, CR LF included, goes through the splitter, and it must report exactly one
    // complete block.
    for (uint8_t b : block)
        blocks += splitter.Feed(b) == CGPSDataReader::BinarySplitter::Result::Block;
    EXPECT_EQ(blocks, 1);
}

TEST(CBin1Simulator, FixModeFollowsTheSpeedAndTimeRunsIntoTheNextWeek)
{
    InjectedTick tick;
    struct Case {
        double mph;
        int mode;
    };
    // Navigation mode follows speed: zero or negative gives 0, above zero and below 4 mph gives 2,
    // and 4 mph or more gives 4.
    const Case cases[] = {{0, 0}, {-1, 0}, {0.1, 2}, {3, 2}, {3.99, 2}, {4, 4}, {50, 4}};
    InjectedDate date(Utc(2024, 2, 10, 23, 59, 59, 990));  // the last 10 ms of week 2300
    CGpsDrive drive(0, 0, 0);
    CBin1Simulator simulator;
    for (const Case& c : cases) {
        drive.SetSpeed(c.mph);
        EXPECT_EQ(simulator.Message(drive).navMode, c.mode) << c.mph << " mph";
    }
    EXPECT_EQ(simulator.Message(drive).week, 2300);
    // The Message calls above did not advance the drive; this one advance adds 0.0631 s to
    // 604799.99, giving 604800.0531, which the message carries as week 2301 and 0.0531 s, and the
    // last check confirms the absolute time runs on across the rollover.
    drive.Advance();
    const GpsBin1 next = simulator.Message(drive);
    EXPECT_EQ(next.week, 2301);
    EXPECT_NEAR(next.timeOfWeek, 0.0531, 1e-9);
    EXPECT_NEAR(next.week * 604800.0 + next.timeOfWeek, 2300 * 604800.0 + 604799.99 + 0.0631, 1e-6);
}

TEST(SGpsSimulate, QualityFollowsTheSpeed)
{
    InjectedTick tick;
    struct Case {
        double mph;
        int quality;
        int differentialType;
    };
    // Quality 3 with differential type 2 at 4 mph and above, quality 3 with type 1 below 4 mph,
    // quality 1 with type 1 when standing; the last case returns to 4 mph to show the quality
    // comes back.
    const Case cases[] = {{50, 3, 2}, {3, 3, 1}, {0, 1, 1}, {4, 3, 2}};
    CGpsDrive drive(40, -100, 300);
    SGpsSimulate gps(&drive);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mph << " mph");
        drive.SetSpeed(c.mph);
        tick.Advance(50);
        EXPECT_EQ(gps.ReadFix(0), GPSFIX_OK) << "every request finds a fix";
        EXPECT_EQ(gps.GetFixQuality(), c.quality);
        EXPECT_EQ(gps.GetDifferentialType(), c.differentialType);
        // A fix counts as valid only from quality 2 up, so standing is never valid.
        EXPECT_EQ(gps.IsFixValid(), c.quality >= 2);
    }
}

TEST(SGpsSimulate, StandingStillRepeatsTheLastPositionAndFromTheStartHasNoFix)
{
    InjectedTick tick;
    {
        CGpsDrive drive(40, -100, 300);
        drive.SetHeading(90);
        SGpsSimulate gps(&drive);
        gps.ReadFix(0);
        tick.Advance(1000);
        // One second at the default 50 mph, heading east, moves the published longitude past the
        // start.
        gps.ReadFix(0);
        SPosGps moving;
        ASSERT_TRUE(gps.GetProjectedFix(moving));
        EXPECT_GT(moving.longitude, -100.0);

        drive.SetSpeed(0);
        tick.Advance(1000);
        // At zero speed the request yields quality 1; the projected fix is refused but still
        // filled with the last moving position and zero speed.
        gps.ReadFix(0);
        SPosGps standing;
        EXPECT_FALSE(gps.GetProjectedFix(standing)) << "quality 1 is no fix";
        EXPECT_EQ(standing.latitude, moving.latitude);
        EXPECT_EQ(standing.longitude, moving.longitude);
        EXPECT_EQ(standing.speed, 0.0f);
    }
    {
        // Standing from the first request on: no position was ever decoded.
        CGpsDrive drive(40, -100, 300);
        drive.SetSpeed(0);
        SGpsSimulate gps(&drive);
        for (int i = 0; i < 3; ++i) {
            tick.Advance(50);
            gps.ReadFix(0);
        }
        EXPECT_FALSE(gps.IsFixValid());
        EXPECT_EQ(gps.GetFixQuality(), 1);
        EXPECT_EQ(gps.GetFixRing().Count(), 0u);
        SPosGps fix;
        EXPECT_FALSE(gps.GetProjectedFix(fix));
        // Refusing because there is no valid fix leaves the status at 0 and the output at its zero
        // defaults.
        EXPECT_EQ(gps.GetStatus(), 0);
        EXPECT_EQ(fix.latitude, 0.0);
    }
}

TEST(SGpsSimulate, EveryRequestDecodesTheDrivesBlockWithTheDrivesHeading)
{
    InjectedTick tick;
    InjectedDate date(Utc(2024, 2, 7, 12));
    CGpsDrive drive(40, -100, 300);
    drive.SetHeading(135);
    drive.SetSpeed(1);  // 0.45 m/s: the receiver would hold its old heading and report 0
    SGpsSimulate gps(&drive);
    gps.SetDelayCompMs(2000);  // not applied by the simulator

    double previousGpsTime = 0;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gps.ReadFix(0), GPSFIX_OK);  // no time passes: still a new fix each time
        EXPECT_EQ(gps.GetFixRing().Count(), static_cast<size_t>(i));
        SPosGps published;
        ASSERT_TRUE(gps.GetProjectedFix(published));
        // Absolute GPS time is week × 604800 s plus time of week; each request adds another 0.0631
        // s step, so the i-th publishes i steps after the drive's own time.
        EXPECT_DOUBLE_EQ(published.gpsTime, 2300 * 604800.0 + drive.GetTimeOfWeek() + i * 0.0631);
        EXPECT_EQ(published.heading, 135.0f);
        EXPECT_NEAR(published.speed, 1 / 2.23, 1e-6);
        double lat, lon, alt;
        drive.GetPosition(lat, lon, alt);
        EXPECT_EQ(published.latitude, lat);
        EXPECT_EQ(published.longitude, lon);
        // The current fix is the decode before this one.
        EXPECT_EQ(gps.GetFixGpsTime(), previousGpsTime);
        previousGpsTime = published.gpsTime;
    }

    // The receiver's decoding of the same block: the same place and time, its own course rule.
    peers::ComMapping missing(2, "/nonexistent/velmora-tty");
    SGpsSerial::Timing timing;
    // A 10 ms open retry keeps the failed open attempts short.
    timing.reader.openRetryMs = 10;
    TestSerial serial(timing);
    ASSERT_EQ(serial.Close(), 1);
    CBin1Simulator::Block block;
    // The block is built from the drive as it stands after the three requests.
    CBin1Simulator().Build(block, drive);
    for (uint8_t b : block)
        serial.GetReader()->SplitByte(b);
    const std::vector<SPosGps> received = serial.GetFixRing().Snapshot();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_FALSE(gps.GetFixRing().Snapshot().empty());
    EXPECT_EQ(received[0].latitude, gps.GetFixRing().Snapshot().back().latitude);
    EXPECT_EQ(received[0].gpsTime, gps.GetFixRing().Snapshot().back().gpsTime);
    // At 1 mph the receiver's own rule reports zero speed and heading, where the simulator
    // published 1/2.23 m/s and 135.
    EXPECT_EQ(received[0].speed, 0.0f);
    EXPECT_EQ(received[0].heading, 0.0f);

    // The receiver's last position is its own: a simulator standing from the start has none.
    CGpsDrive standing(40, -100, 300);
    standing.SetSpeed(0);
    SGpsSimulate still(&standing);
    // The request succeeds, but standing gives quality 1, so nothing enters the ring.
    EXPECT_EQ(still.ReadFix(0), GPSFIX_OK);
    EXPECT_FALSE(still.IsFixValid());
    EXPECT_EQ(still.GetFixRing().Count(), 0u);
}

TEST(SGpsSimulate, CommandsGoNowhere)
{
    InjectedTick tick;
    CGpsDrive drive(40, -100, 300);
    SGpsSimulate gps(&drive);
    // The simulated device has no port, reader or command channel: name and status text are empty,
    // commands are refused, and opening, closing and restarting report success.
    EXPECT_EQ(gps.GetTypeName(), "");
    EXPECT_EQ(gps.CheckStartup(), 0);
    EXPECT_FALSE(gps.SendCommand("$JSAVE\r\n", 8, true, true));
    EXPECT_FALSE(gps.QueueCommand(nullptr, false, false));
    std::string reply;
    EXPECT_FALSE(gps.GetReplyText(reply));
    EXPECT_EQ(gps.GetReader(), nullptr);
    EXPECT_TRUE(gps.IsConfigured());
    EXPECT_TRUE(gps.RestartReader());
    EXPECT_EQ(gps.GetStatusText(), "");
    EXPECT_EQ(gps.Open(), 1);
    EXPECT_EQ(gps.Close(), 1);
}
