// The GPS device base on an injected tick count: the fix request's codes and the 5 s rule, the
// fix flags, bringing the published fix forward (and refusing a stale or future one), the ring
// of recent fixes and the position at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/ReceiverlessGps.h"

namespace {

// A device whose receiver is the test: it says whether data are fresh, hands over the fix the
// test gives it, and has the quality the test sets.
class TestGps : public ReceiverlessGps {
public:
    // Takes the quality and differential type the test has set instead of deriving them from a
    // receiver.
    void ComputeFixQuality() override
    {
        m_fixQuality = quality;
        m_differentialType = differentialType;
    }
    // Freshness ignores the time-out argument and is whatever the test has set.
    bool HasFreshData(int) override { return fresh; }
    // Unless the test allows it, nothing is taken; otherwise the decoded fix becomes current and
    // is published.
    bool TakeLatestPosition() override
    {
        if (!takes)
            return false;
        SetCurrentFix(fix);
        Publish(fix);
        return true;
    }

    // A fix decoded now.
    void Decode(const SPosGps& decoded)
    {
        // The receipt time is the injected tick in seconds at the call, and it is also recorded as
        // the last receipt, which the 5 s rule measures from; the next request will both see fresh
        // data and take it.
        fix = decoded;
        fix.receiptTime = GetTickSeconds();
        m_lastFixReceiptTime = fix.receiptTime;
        fresh = true;
        takes = true;
    }
    // Hands the fix to OnNewFix without setting the current fix or the freshness flags.
    void Push(const SPosGps& f) { OnNewFix(f); }

    bool fresh = false;
    bool takes = false;
    // The defaults give a valid differential fix: quality 3, type 2.
    int quality = 3;
    int differentialType = 2;
    SPosGps fix;
};

SPosGps Fix(double lat, double lon, double heading, double speed, double gpsTime = 1.4e9)
{
    SPosGps f;
    f.SetLoc(lat, lon, 100);
    f.SetSpeedHeading(speed, heading);
    f.gpsTime = gpsTime;
    // Time of week is the GPS time modulo one week, 604800 s.
    f.timeOfWeek = std::fmod(gpsTime, 604800.0);
    return f;
}

}  // namespace

TEST(SGps, FixRequestCodes)
{
    InjectedTick tick;
    struct Case {
        const char* name;
        bool fresh;
        bool takes;
        int timeoutMs;
        int result;
    };
    // Only fresh data that are taken give OK; otherwise a zero time-out reports TIMED_OUT and a
    // 100 ms one NO_DATA.
    const Case cases[] = {
        {"fresh and taken", true, true, 0, GPSFIX_OK},
        {"fresh but not taken, no time-out", true, false, 0, GPSFIX_TIMED_OUT},
        {"nothing fresh, no time-out", false, true, 0, GPSFIX_TIMED_OUT},
        {"nothing fresh within the time-out", false, true, 100, GPSFIX_NO_DATA},
        {"not taken within the time-out", true, false, 100, GPSFIX_NO_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGps gps;
        gps.fresh = c.fresh;
        gps.takes = c.takes;
        EXPECT_EQ(gps.ReadFix(c.timeoutMs), c.result);
    }
}

TEST(SGps, FiveSecondsWithoutAFixTakeTheQualityAway)
{
    InjectedTick tick;
    TestGps gps;
    gps.Decode(Fix(45, -100, 90, 20));
    ASSERT_EQ(gps.ReadFix(0), GPSFIX_OK);
    EXPECT_TRUE(gps.IsFixValid());
    EXPECT_TRUE(gps.IsDifferential());

    gps.fresh = false;
    // Exactly 5000 ms after the last receipt the fix keeps quality 3; 1 ms more and quality and
    // differential type drop to 0, even though the test still sets 3 and 2.
    tick.Advance(5000);
    EXPECT_EQ(gps.ReadFix(0), GPSFIX_TIMED_OUT);
    EXPECT_TRUE(gps.IsFixValid()) << "exactly 5 s is not more than 5 s";
    EXPECT_EQ(gps.GetFixQuality(), 3);

    tick.Advance(1);
    EXPECT_EQ(gps.ReadFix(0), GPSFIX_TIMED_OUT);
    EXPECT_FALSE(gps.IsFixValid());
    EXPECT_FALSE(gps.IsDifferential());
    EXPECT_EQ(gps.GetFixQuality(), 0);
    EXPECT_EQ(gps.GetDifferentialType(), 0);

    // A device that never had a fix is invalid from its first request on.
    TestGps never;
    EXPECT_EQ(never.ReadFix(0), GPSFIX_TIMED_OUT);
    EXPECT_FALSE(never.IsFixValid());
}

TEST(SGps, FlagsFollowQualityAndDifferentialType)
{
    InjectedTick tick;
    struct Case {
        int quality;
        int differentialType;
        bool valid;
        bool differential;
    };
    // Valid only for quality 2 or 3, so quality 4 is not valid; in these cases the differential
    // flag follows type 2 whatever the quality.
    const Case cases[] = {
        {0, 2, false, true}, {1, 2, false, true}, {2, 1, true, false},
        {3, 0, true, false}, {3, 2, true, true},  {4, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", type " << c.differentialType);
        TestGps gps;
        gps.Decode(Fix(45, -100, 90, 20));
        gps.quality = c.quality;
        gps.differentialType = c.differentialType;
        gps.ReadFix(0);
        EXPECT_EQ(gps.IsFixValid(), c.valid);
        EXPECT_EQ(gps.IsDifferential(), c.differential);
    }
    // The I/O thread clears the flag when fixes stop; the next request derives it again.
    TestGps gps;
    gps.Decode(Fix(45, -100, 90, 20));
    gps.ReadFix(0);
    // Clearing the flag by hand lasts only until the next request derives it again from the
    // quality.
    gps.SetFixValid(false);
    EXPECT_FALSE(gps.IsFixValid());
    gps.ReadFix(0);
    EXPECT_TRUE(gps.IsFixValid());
}

TEST(SGps, ProjectedFixIsBroughtForwardUpToTenSecondsAndRefusedBeyondOrAhead)
{
    struct Case {
        const char* name;
        int32_t ageMs;  // negative: dated ahead of now
        bool projected;
    };
    const Case cases[] = {
        {"just taken", 0, true},
        {"10.0 s old", 10000, true},
        {"10.1 s old", 10100, false},
        {"dated 1 ms ahead", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tick starts at 2,000,000 ms so a case can step it back without going below zero.
        InjectedTick tick(2000000);
        TestGps gps;
        const SPosGps decoded = Fix(40, -90, 90, 10);  // east at 10 m/s
        gps.Decode(decoded);
        ASSERT_EQ(gps.ReadFix(0), GPSFIX_OK);
        // Casting -1 to uint32_t and adding it wraps the unsigned tick count to one less, dating
        // the fix 1 ms ahead of now.
        tick.Set(tick.Get() + static_cast<uint32_t>(c.ageMs));

        SPosGps out;
        // Up to 10 s inclusive the fix is carried forward; 10.1 s old or dated ahead, it is
        // refused with status GPSFIX_STALE.
        EXPECT_EQ(gps.GetProjectedFix(out), c.projected);
        EXPECT_EQ(gps.GetStatus(), c.projected ? 0 : GPSFIX_STALE);
        if (c.projected) {
            const double age = c.ageMs / 1000.0;
            EXPECT_DOUBLE_EQ(out.receiptTime, SGps::GetTickSeconds());
            // GPS time advances by the age, and at 10 m/s east a fix 10 s old moves 100 m, checked
            // within 0.5 m.
            EXPECT_DOUBLE_EQ(out.gpsTime, decoded.gpsTime + age);
            // Dead reckoning runs on a sphere, the distance on the ellipsoid: within 0.5 %.
            EXPECT_NEAR(LatLonDistance(decoded.latitude, decoded.longitude, out.latitude, out.longitude), 10 * age,
                        0.005 * 10 * age);
            EXPECT_GE(out.longitude, decoded.longitude);
        } else {
            // The published fix as it is.
            EXPECT_EQ(out.latitude, decoded.latitude);
            EXPECT_EQ(out.receiptTime, gps.GetCurrentFix().receiptTime);
        }
    }
}

TEST(SGps, StaleStatusStaysAndAnInvalidFixIsNotProjected)
{
    InjectedTick tick;
    TestGps gps;
    SPosGps out;
    // With no valid fix, the refusal does not set the stale status.
    EXPECT_FALSE(gps.GetProjectedFix(out)) << "no valid fix yet";
    EXPECT_EQ(gps.GetStatus(), 0);

    gps.Decode(Fix(40, -90, 0, 0));
    gps.ReadFix(0);
    // 11 s is past the 10 s limit.
    tick.Advance(11000);
    EXPECT_FALSE(gps.GetProjectedFix(out));
    EXPECT_EQ(gps.GetStatus(), GPSFIX_STALE);

    gps.Decode(Fix(40, -90, 0, 0));
    gps.ReadFix(0);
    // A new fix projects again, yet the status stays GPSFIX_STALE.
    EXPECT_TRUE(gps.GetProjectedFix(out));
    EXPECT_EQ(gps.GetStatus(), GPSFIX_STALE) << "the status word only goes one way";
}

TEST(SGps, RingKeepsTheTwentyNewestOldestFirst)
{
    InjectedTick tick;
    TestGps gps;
    // 21 fixes with GPS times 1001 to 1021; with room for 20, the one at 1001 is dropped.
    for (int i = 1; i <= 21; ++i)
        gps.Push(Fix(40, -90, 0, 0, 1000.0 + i));
    const std::vector<SPosGps> ring = gps.GetFixRing().Snapshot();
    ASSERT_EQ(ring.size(), 20u);
    EXPECT_EQ(gps.GetFixRing().Count(), 20u);
    EXPECT_EQ(ring.front().gpsTime, 1002.0) << "the 21st overwrote the first";
    EXPECT_EQ(ring.back().gpsTime, 1021.0);
    for (size_t i = 1; i < ring.size(); ++i)
        EXPECT_LT(ring[i - 1].gpsTime, ring[i].gpsTime);
}

TEST(SGps, PositionAtATimeInterpolatesBetweenTheFixesAroundIt)
{
    InjectedTick tick;
    TestGps gps;
    gps.Push(Fix(40.0, -90.0, 350, 10, 2000.0));
    gps.Push(Fix(40.2, -90.4, 10, 20, 2002.0));
    gps.Push(Fix(40.4, -90.8, 30, 30, 2004.0));

    struct Case {
        double time;
        bool found;
        double latitude, longitude, heading, speed;
    };
    // The time picks the two fixes around it and a linear fraction: 2003.5 is three quarters of
    // the way from 2002 to 2004, giving latitude 40.35, longitude -90.7, heading 25 and speed
    // 27.5; heading takes the short way round, so 350 and 10 meet at 0 rather than 180, and a time
    // before 2000 or after 2004 finds nothing.
    const Case cases[] = {
        {2001.0, true, 40.1, -90.2, 0.0, 15},   // across north: 350 and 10 meet at 0
        {2003.5, true, 40.35, -90.7, 25, 27.5},
        {2000.0, true, 40.0, -90.0, 350, 10},
        {2004.0, true, 40.4, -90.8, 30, 30},
        {1999.9, false, 0, 0, 0, 0},
        {2004.1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // The next fix is signalled while the request waits (until it has returned).
        std::atomic<bool> done{false};
        // Signals the fix event every millisecond until the request returns, because GetFixAtTime
        // waits for a new fix before it answers; the thread holds gps and done by reference, so it
        // is joined before the next case starts.
        std::thread next([&] {
            while (!done) {
                gps.GetFixEvent().SetEvent();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        SPosGps out;
        EXPECT_EQ(gps.GetFixAtTime(out, c.time, 10000), c.found);
        done = true;
        next.join();
        if (!c.found)
            continue;
        EXPECT_NEAR(out.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(out.longitude, c.longitude, 1e-9);
        EXPECT_NEAR(out.heading, c.heading, 1e-4);
        EXPECT_NEAR(out.speed, c.speed, 1e-4);
        EXPECT_EQ(out.gpsTime, c.time);
    }
    // No new fix within the wait: nothing.
    SPosGps out;
    // A zero wait with no signal answers false even though 2001 lies between stored fixes.
    EXPECT_FALSE(gps.GetFixAtTime(out, 2001.0, 0));
}

TEST(SGps, LocalTimeAndTheCommandsNoDeviceImplements)
{
    InjectedTick tick;
    TestGps gps;
    gps.Decode(Fix(40, -90, 0, 0, 1.3e9));
    gps.ReadFix(0);
    // The -7 h offset is added to the fix's GPS time of 1.3e9 s and to any time passed in.
    gps.SetLocalOffset(-7 * 3600.0);
    EXPECT_DOUBLE_EQ(gps.GetLocalFixTime(), 1.3e9 - 7 * 3600.0);
    EXPECT_DOUBLE_EQ(gps.AddLocalOffset(100.0), 100.0 - 7 * 3600.0);
    gps.SetDelayCompMs(250);
    // The delay compensation is set in milliseconds and read back in seconds: 250 ms gives 0.25.
    EXPECT_DOUBLE_EQ(gps.GetDelayComp(), 0.25);

    std::string reply = "old";
    // The base device has no command channel: the prompt wait returns -1 and empties the reply,
    // and every other command is refused or empty.
    EXPECT_EQ(gps.SendAndWaitPrompt("$JAPP\r\n", reply, 1000), -1);
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(gps.SendCommand("$JSHOW\r\n", 8, false, false));
    EXPECT_FALSE(gps.GetReplyText(reply));
    EXPECT_EQ(gps.CheckStartup(), 0);
    EXPECT_EQ(gps.GetTypeName(), "");
    EXPECT_FALSE(gps.UsesMasterConfig());
}
