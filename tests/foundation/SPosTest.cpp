/*
 * Checks SPos, a position with latitude, longitude, altitude, heading and speed, and SPosGps, a
 * fix with the same fields plus receipt, GPS and week times. Each validity case starts from a
 * position with known values, so a refused SetLoc or SetSpeedHeading can be seen to leave the old
 * fields untouched. Equality is checked around a fixed tolerance on latitude and longitude only,
 * and Extrapolate as movement along the stored heading. SPosGps is checked for its defaults, Clear
 * and IsValid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/SPos.h"
#include "foundation/SPosGps.h"

namespace {

// Every comparison with NaN is false, so these cases show that the range checks don't let NaN
// through for any coordinate.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct LocCase {
    double lat, lon, alt;
    bool valid;
};

TEST(SPos, LocationValidityBoundsAreInclusiveForLatLonAndExclusiveForAltitude)
{
    // Latitude ±90 and longitude ±180 pass, and 0.0001 beyond fails; altitude accepts -999.9 and
    // 29999.9 but not -1000 or 30000.
    const LocCase cases[] = {
        {90, 180, 0, true},       {-90, -180, 0, true},     {90.0001, 0, 0, false}, {0, 180.0001, 0, false},
        {0, 0, -1000, false},     {0, 0, -999.9, true},     {0, 0, 30000, false},   {0, 0, 29999.9, true},
        {kNaN, 0, 0, false},      {0, kNaN, 0, false},      {0, 0, kNaN, false},    {0, 0, 0, true},
    };
    for (const auto& c : cases) {
        // The constructor order is latitude, longitude, altitude, heading, speed, so 1, 2 and 3
        // are what a refused SetLoc must leave in place.
        SPos p(1, 2, 3, 4, 5);
        EXPECT_EQ(SPos::IsValidLoc(c.lat, c.lon, c.alt), c.valid) << c.lat << " " << c.lon << " " << c.alt;
        EXPECT_EQ(p.SetLoc(c.lat, c.lon, c.alt), c.valid);
        if (!c.valid) {
            EXPECT_EQ(p.latitude, 1);
            EXPECT_EQ(p.longitude, 2);
            EXPECT_EQ(p.altitude, 3);
        }
    }
}

struct MotionCase {
    double speed, heading;
    bool valid;
};

TEST(SPos, MotionValidity)
{
    // Speed must be at least 0 and below 500; heading is accepted from -360 to 360 inclusive.
    const MotionCase cases[] = {
        {0, -360, true}, {0, 360, true},  {499.9, 0, true},  {500, 0, false}, {-0.1, 0, false},
        {0, 360.1, false}, {kNaN, 0, false}, {0, kNaN, false},
    };
    for (const auto& c : cases) {
        // Heading is 7 and speed is 8 here, in that argument order, and the failing cases expect
        // both to stay.
        SPos p(0, 0, 0, 7, 8);
        EXPECT_EQ(p.SetSpeedHeading(c.speed, c.heading), c.valid) << c.speed << " " << c.heading;
        if (!c.valid) {
            EXPECT_EQ(p.speed, 8);
            EXPECT_EQ(p.heading, 7);
        }
    }
}

TEST(SPos, EqualityWithinOneTenMillionthOfADegree)
{
    const SPos a(45.0, -93.0, 100, 0, 0);
    // 5e-8 degrees is half the tolerance, so a equals c even though altitude, heading and speed
    // all differ.
    const SPos c(45.0 + 5e-8, -93.0, 999, 90, 3);
    EXPECT_TRUE(a == c);  // altitude and motion are not compared
    EXPECT_FALSE(a != c);
    const SPos d(45.0 + 2e-7, -93.0, 100, 0, 0);
    EXPECT_FALSE(a == d);
    EXPECT_TRUE(a != d);
}

TEST(SPos, ExactlyOneTenMillionthApartIsNeitherEqualNorUnequal)
{
    SPos a;
    SPos b;
    b.latitude = 1e-7;  // a.latitude is 0, so the difference is exactly the literal 1e-7
    // At exactly the tolerance both operators are false, so != is not simply the negation of ==.
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a != b);
}

TEST(SPos, ExtrapolateIsDeadReckoningAlongOwnHeading)
{
    SPos p(45, -93, 200, 0, 10);
    SPos still = p;
    still.Extrapolate(0);
    EXPECT_EQ(still.latitude, 45);
    EXPECT_EQ(still.longitude, -93);

    // Heading 0 at speed 10 for 1 second moves 10 m north: 10 / 6378137 radians, about
    // 0.0000898315 degrees, with longitude, altitude and speed unchanged.
    p.Extrapolate(1);
    EXPECT_NEAR(p.latitude - 45, 0.0000898315, 1e-10);
    EXPECT_DOUBLE_EQ(p.longitude, -93);
    EXPECT_EQ(p.altitude, 200);
    EXPECT_EQ(p.speed, 10);

    SPos stopped(10, 20, 0, 45, 0);
    stopped.Extrapolate(100);
    EXPECT_EQ(stopped.latitude, 10);
    EXPECT_EQ(stopped.longitude, 20);

    SPos east(0, 0, 0, 90, 10);
    east.Extrapolate(-1);  // backwards
    // Heading 90 moves the position east, so a negative time moves it west by 10 m of longitude at
    // the equator.
    EXPECT_NEAR(east.longitude, -10 / 6378137.0 * 57.29577951308232, 1e-12);
    EXPECT_NEAR(east.latitude, 0, 1e-15);
}

TEST(SPos, AssignmentFromPlainRecordsKeepsTheRest)
{
    SPos p(1, 2, 3, 4, 5);
    // Assigning a tagLOC2 replaces only latitude and longitude, and a tagLOC3 also replaces
    // altitude; heading and speed keep their values.
    tagLOC2 loc2{10, 20};
    p = loc2;
    EXPECT_EQ(p.latitude, 10);
    EXPECT_EQ(p.altitude, 3);
    EXPECT_EQ(p.heading, 4);
    tagLOC3 loc3;
    loc3.latitude = 7;
    loc3.longitude = 8;
    loc3.altitude = 9;
    p = loc3;
    EXPECT_EQ(p.altitude, 9);
    EXPECT_EQ(p.speed, 5);
    // Constructing from a tagLOC3 takes its three fields and leaves heading at 0.
    const SPos fromLoc3(loc3);
    EXPECT_EQ(fromLoc3.heading, 0);
    EXPECT_EQ(fromLoc3.altitude, 9);
}

TEST(SPosGps, DefaultIsAllZeroAndValid)
{
    const SPosGps fix;
    EXPECT_EQ(fix.latitude, 0);
    EXPECT_EQ(fix.gpsTime, 0);
    EXPECT_EQ(fix.timeOfWeek, 0);
    EXPECT_TRUE(fix.IsValid());
}

TEST(SPosGps, ClearKeepsTimeOfWeek)
{
    SPosGps fix;
    fix.SetLoc(45, -93, 300);
    fix.SetSpeedHeading(20, 90);
    fix.receiptTime = 12.5;
    fix.gpsTime = 1e9;
    // timeOfWeek survives Clear, while every other field set here returns to 0.
    fix.timeOfWeek = 345600.25;
    fix.Clear();
    EXPECT_EQ(fix.latitude, 0);
    EXPECT_EQ(fix.speed, 0);
    EXPECT_EQ(fix.receiptTime, 0);
    EXPECT_EQ(fix.gpsTime, 0);
    EXPECT_EQ(fix.timeOfWeek, 345600.25);
}

TEST(SPosGps, IsValidLooksOnlyAtLatitudeAndLongitude)
{
    SPosGps fix;
    // Out-of-range altitude and speed don't affect IsValid, which only looks at latitude and
    // longitude.
    fix.altitude = 1e6f;
    fix.speed = 1e4f;
    EXPECT_TRUE(fix.IsValid());
    fix.latitude = 91;
    EXPECT_FALSE(fix.IsValid());
    fix.latitude = kNaN;
    EXPECT_FALSE(fix.IsValid());
}

}  // namespace
