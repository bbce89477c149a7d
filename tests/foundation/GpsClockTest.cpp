/*
 * Checks the GPS clock conversions against fixed values and the C library's calendar: dates to and
 * from milliseconds since 6 January 1980, GPS week plus time of week to and from that count, days
 * since 1970, and the leap-year rule. Each forward conversion sets the one clock value that
 * GetGpsMs reads. Each reverse conversion reads that same value back, so every case converts first
 * and checks afterwards. The fixture resets the clock after each test so that no value carries
 * into the next one.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "foundation/GpsClock.h"

namespace {

// A day is 24 × 3600 × 1000 ms. The week below is seven of them, 604,800,000 ms.
constexpr double kDay = 86400000.0;
constexpr double kWeek = 7 * kDay;

// Leaves wDayOfWeek unset, so the round trip can show that the reverse conversion writes that
// field itself.
SYSTEMTIME Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    SYSTEMTIME t;
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    t.wSecond = static_cast<uint16_t>(second);
    t.wMilliseconds = static_cast<uint16_t>(ms);
    return t;
}

// Milliseconds since the GPS epoch by the C library's calendar.
double Reference(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    struct tm broken {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    // 315,964,800 s is 3657 days of 86,400 s, the span from 1970-01-01 to the GPS epoch.
    // Subtracting it turns timegm's Unix seconds into GPS seconds. timegm reads the fields as UTC,
    // so no local time zone enters.
    return (static_cast<double>(timegm(&broken)) - 315964800.0) * 1000.0;
}

class GpsClockTest : public ::testing::Test {
protected:
    // Resets the shared clock after every test in this fixture, so a later test never starts from
    // a value left here.
    ~GpsClockTest() override { SetGpsMs(0); }
};

TEST_F(GpsClockTest, DatesConvertBothWaysAcrossTheCenturies)
{
    const struct {
        SYSTEMTIME date;
        double ms;
    } cases[] = {
        {Date(1980, 1, 6), 0},
        {Date(1980, 3, 1), 55 * kDay},
        {Date(1984, 1, 1), 1456 * kDay},
        {Date(1999, 8, 22), 1024 * kWeek},  // first week rollover
        {Date(1999, 12, 31, 23, 59, 59, 999), Reference(1999, 12, 31, 23, 59, 59) + 999},
        {Date(2019, 4, 7), 2048 * kWeek},  // second week rollover
        {Date(2019, 6, 30, 12, 0, 1, 250), Reference(2019, 6, 30, 12, 0, 1) + 250},
        {Date(2028, 2, 29, 8, 9, 10), Reference(2028, 2, 29, 8, 9, 10)},
        {Date(2100, 2, 28), Reference(2100, 2, 28)},
        {Date(2100, 3, 1), Reference(2100, 3, 1)},  // 2100 has no 29 February
        {Date(2400, 2, 29, 1), Reference(2400, 2, 29, 1)},
    };
    for (const auto& c : cases) {
        GpsTimeFromDate(c.date);
        EXPECT_EQ(GetGpsMs(), c.ms) << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay;
        SYSTEMTIME back;
        // Seeded with 3 to show that DateFromGpsTime overwrites the field. The test expects 0 for
        // every date, whatever its real weekday.
        back.wDayOfWeek = 3;
        DateFromGpsTime(back);
        EXPECT_EQ(back.wYear, c.date.wYear);
        EXPECT_EQ(back.wMonth, c.date.wMonth);
        EXPECT_EQ(back.wDay, c.date.wDay);
        EXPECT_EQ(back.wHour, c.date.wHour);
        EXPECT_EQ(back.wMinute, c.date.wMinute);
        EXPECT_EQ(back.wSecond, c.date.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.date.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, 0);
    }
}

TEST_F(GpsClockTest, WeekAndTimeOfWeekRollOverEvery1024Weeks)
{
    const struct {
        double tow, correction;
        uint16_t week, rollovers;
        uint16_t usedRollovers;
        double ms;
        uint16_t weekBack;
        double towBackMs;
    } cases[] = {
        {100.5, 0, 1, 0, 0, kWeek + 100500, 1, 100500},
        {0, 0, 1024, 3, 0, 1024 * kWeek, 0, 0},          // a full week number ignores the rollovers
        {3600, 18, 5, 2, 2, 2053 * kWeek + 3582000, 5, 3582000},
        {604799.5, 0, 1023, 1, 1, 2047 * kWeek + 604799500, 1023, 604799500},
        {0, 0, 2100, 0, 0, 2100 * kWeek, 2100 - 2048, 0},
    };
    for (const auto& c : cases) {
        // The clock becomes (rollovers × 1024 + week) weeks plus (tow − correction) seconds, in
        // milliseconds. For example, week 5 with 2 rollovers and 3600 − 18 s gives 2053 weeks +
        // 3,582,000 ms. A week of 1024 or more is taken as complete, and 0 rollovers are reported
        // used.
        EXPECT_EQ(GpsTimeFromWeek(c.tow, c.week, c.correction, c.rollovers), c.usedRollovers) << c.week;
        EXPECT_EQ(GetGpsMs(), c.ms) << c.week;
        double tow = -1;
        uint16_t week = 9999;
        // Returns the week modulo 1024 and the time of week in milliseconds, not seconds, so 2100
        // weeks comes back as week 52.
        GpsWeekFromTime(tow, week);
        EXPECT_EQ(week, c.weekBack) << c.week;
        EXPECT_DOUBLE_EQ(tow, c.towBackMs) << c.week;
    }
    // Before the epoch: the last week of the period before, never a negative week.
    SetGpsMs(-1000);
    // −1000 ms lands one second before the end of week 1023, so the time of week is 604,799,000
    // ms.
    double tow = 0;
    uint16_t week = 0;
    GpsWeekFromTime(tow, week);
    EXPECT_EQ(week, 1023);
    EXPECT_EQ(tow, kWeek - 1000);
}

TEST_F(GpsClockTest, UnixDaysCountFrom1970)
{
    const struct {
        SYSTEMTIME date;
        uint16_t day;
    } cases[] = {
        {Date(1970, 1, 1), 0}, {Date(1980, 1, 6), 3657}, {Date(2000, 3, 1), 11017},
        {Date(2019, 4, 7), 17993}, {Date(2100, 3, 1), 47541},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnixDayFromDate(c.date), c.day) << c.date.wYear;
        // The second argument counts tenths of a millisecond, so 5 adds 0.5 ms. Day 3657 is the
        // GPS epoch, so (day − 3657) days give the clock.
        GpsTimeFromUnixDay(c.day, 5);
        EXPECT_DOUBLE_EQ(GetGpsMs(), (c.day - 3657) * kDay + 0.5) << c.date.wYear;
    }
    // 864,000,000 tenths of a millisecond make one day. Ten fewer leave the clock 1 ms short of
    // the day after 2019-04-07, which is week 2048.
    GpsTimeFromUnixDay(17993, 864000000u - 10u);
    EXPECT_EQ(GetGpsMs(), 2048 * kWeek + kDay - 1);
}

TEST_F(GpsClockTest, LeapYearsFollowTheGregorianRule)
{
    const struct {
        uint16_t year;
        bool leap;
    } cases[] = {{1980, true}, {1900, false}, {2000, true}, {2016, true}, {2017, false}, {2100, false},
                 {2400, true}};
    // 1900 and 2100 are not leap years under the century rule, while 2000 and 2400 are under the
    // 400-year rule.
    for (const auto& c : cases)
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

}  // namespace
