/*
 * Checks CKorTime, which holds an instant as milliseconds from 1980-01-06 (the GPS epoch), against
 * calendar records, GPS week and time-of-week pairs, and the computer's clock. Calendar cases
 * convert both ways through the constructor, SystemTime and GetSystemTime. Expected values come
 * from std::chrono, so they do not depend on the code under test. The ReceiverTime fixture routes
 * the platform clock to a held value, which pins the "now" that PutGPSTime uses to choose among
 * 1024-week periods.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "cv_util1/CKorTime.h"
#include "platform/kernel/SysTime.h"

namespace {

// Fills the seven date and time fields, narrowing each int to the record's 16-bit fields; hour
// through milliseconds default to midnight.
SYSTEMTIME Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME t;
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    t.wMilliseconds = static_cast<uint16_t>(ms);
    return t;
}

// Milliseconds in a day (86400 × 1000) and in a week (7 × 86400000).
constexpr double kDay = 86400000.0;
constexpr double kWeek = 604800000.0;
// 1024 weeks, the span after which the GPS week number wraps: 1024 × 604800000 = 619315200000.
constexpr double kRollover = 619315200000.0;

// Days from the GPS epoch by the standard library's calendar, an independent reference.
double GpsDays(int y, int m, int d)
{
    using namespace std::chrono;
    const sys_days date{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
    const sys_days epoch{year{1980} / January / 6};
    // Subtracting two sys_days gives whole days: 2000-01-01 minus 1980-01-06 is 7300, which
    // matches the 630720000000 ms case below.
    return static_cast<double>((date - epoch).count());
}

void ExpectSameRecord(const SYSTEMTIME& got, const SYSTEMTIME& want, const char* what)
{
    EXPECT_EQ(got.wYear, want.wYear) << what;
    EXPECT_EQ(got.wMonth, want.wMonth) << what;
    EXPECT_EQ(got.wDay, want.wDay) << what;
    EXPECT_EQ(got.wHour, want.wHour) << what;
    EXPECT_EQ(got.wMinute, want.wMinute) << what;
    EXPECT_EQ(got.wSecond, want.wSecond) << what;
    EXPECT_EQ(got.wMilliseconds, want.wMilliseconds) << what;
    // GetSystemTime must write 0 to wDayOfWeek; the round-trip test presets it to 5, so a field
    // left untouched would show up here.
    EXPECT_EQ(got.wDayOfWeek, 0) << what;
}

TEST(CKorTime, CalendarRecordsAndMilliseconds)
{
    struct Case {
        SYSTEMTIME date;
        double ms;
    };
    // 1980-03-01 lies 25 days of January plus 29 of leap February after the epoch: 55 × 86400000 =
    // 4752000000. 1975-01-01 lies 1826 days (five years, with 1976 a leap year) plus 5 days before
    // it.
    const Case cases[] = {
        {Date(1980, 1, 6), 0},
        {Date(1980, 1, 6, 1), 3600000},
        {Date(2000, 1, 1), 630720000000},
        {Date(1980, 3, 1), 4752000000},
        {Date(1980, 2, 29, 12), 54 * kDay + 43200000},
        {Date(1984, 2, 29, 23, 59, 59, 999), GpsDays(1984, 2, 29) * kDay + 86399999},
        {Date(2024, 7, 15, 13, 45, 30, 250), GpsDays(2024, 7, 15) * kDay + 49530250},
        {Date(2099, 12, 31), GpsDays(2099, 12, 31) * kDay},
        // Beyond 1980 to 2099 the calendar stays Gregorian.
        {Date(1980, 1, 5, 23, 59, 59, 999), -1},
        {Date(1979, 12, 31), -6 * kDay},
        {Date(1975, 1, 1), -1831 * kDay},
        {Date(2100, 3, 1), GpsDays(2100, 3, 1) * kDay},
        {Date(2400, 2, 29), GpsDays(2400, 2, 29) * kDay},
    };
    for (const auto& c : cases) {
        SYSTEMTIME d = c.date;
        CKorTime t(&d);
        EXPECT_EQ(t.GetTime(), c.ms) << d.wYear << "-" << d.wMonth << "-" << d.wDay;
        // Starting u at 123 shows that SystemTime replaces the held value rather than adding to
        // it.
        CKorTime u(123.0);
        u.SystemTime(&d);
        EXPECT_EQ(u.GetTime(), c.ms);
        SYSTEMTIME back;
        back.wDayOfWeek = 5;
        t.GetSystemTime(&back);
        ExpectSameRecord(back, d, "round trip");
    }
}

TEST(CKorTime, EveryDayFrom1601To2400MatchesTheCalendar)
{
    using namespace std::chrono;
    const sys_days epoch{year{1980} / January / 6};
    // Walks all 292194 days of two 400-year cycles, so every month length and every leap rule
    // (1700, 1800 and 1900 not leap; 2000 and 2400 leap) is exercised in both directions.
    for (sys_days day = sys_days{year{1601} / January / 1}; day <= sys_days{year{2400} / December / 31}; day += days{1}) {
        const year_month_day ymd{day};
        SYSTEMTIME d = Date(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                            static_cast<int>(static_cast<unsigned>(ymd.day())), 6, 7, 8, 9);
        CKorTime t(&d);
        // The time 06:07:08.009 adds 6 × 3600000 + 7 × 60000 + 8000 + 9 = 22028009 ms to each
        // midnight.
        const double expected = static_cast<double>((day - epoch).count()) * kDay + 22028009;
        if (t.GetTime() != expected) {
            ADD_FAILURE() << d.wYear << "-" << d.wMonth << "-" << d.wDay << " gives " << t.GetTime();
            // Stops at the first mismatch, so a systematic error reports one failure instead of
            // thousands.
            return;
        }
        SYSTEMTIME back;
        t.GetSystemTime(&back);
        if (back.wYear != d.wYear || back.wMonth != d.wMonth || back.wDay != d.wDay || back.wHour != 6 ||
            back.wMilliseconds != 9) {
            ADD_FAILURE() << d.wYear << "-" << d.wMonth << "-" << d.wDay << " comes back as " << back.wYear << "-"
                          << back.wMonth << "-" << back.wDay;
            return;
        }
    }
}

TEST(CKorTime, FieldsBeyondTheirRangeAddAndBadMonthsChangeNothing)
{
    // Days, hours and minutes beyond their range simply add, as the arithmetic always did.
    SYSTEMTIME overflow = Date(1980, 1, 6, 25, 61);
    // 25 hours and 61 minutes past the epoch count as 90000000 + 3660000 ms; the fields are summed
    // without being normalised.
    EXPECT_EQ(CKorTime(&overflow).GetTime(), 25 * 3600000.0 + 61 * 60000.0);
    SYSTEMTIME dayZero = Date(1980, 2, 0);
    // Day 0 of February lands one day before February 1, which is January 31.
    EXPECT_EQ(CKorTime(&dayZero).GetTime(), GpsDays(1980, 1, 31) * kDay);

    // Month 0, month 13 and the largest 16-bit value are out of range: PutSystemTime keeps the
    // held 777, while the constructor yields 0.
    for (int month : {0, 13, 65535}) {
        SYSTEMTIME bad = Date(2000, month, 1);
        CKorTime t(777.0);
        t.PutSystemTime(&bad);
        EXPECT_EQ(t.GetTime(), 777.0) << month;
        EXPECT_EQ(CKorTime(&bad).GetTime(), 0.0) << month;
    }
    CKorTime t(5.0);
    t.PutSystemTime(nullptr);
    EXPECT_EQ(t.GetTime(), 5.0);
}

TEST(CKorTime, TimesBeyondAnyRecordGiveZeros)
{
    // -63e12 ms is about 729000 days before 1980, which is earlier than year 1. Every value here
    // makes GetSystemTime write zeros over the preset 2000-01-01.
    for (double ms : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                      -1e300, -63e12 /* before year 1 */}) {
        CKorTime t(ms);
        SYSTEMTIME out = Date(2000, 1, 1, 1, 1, 1, 1);
        t.GetSystemTime(&out);
        EXPECT_EQ(out.wYear, 0) << ms;
        EXPECT_EQ(out.wMonth, 0) << ms;
        EXPECT_EQ(out.wDay, 0) << ms;
    }
}

TEST(CKorTime, WeekNumberAndTimeOfWeek)
{
    struct Row {
        SYSTEMTIME date;
        uint16_t week;
        double towMs;
    };
    // 2000-01-01 lies 7300 days after the epoch, which is 1042 weeks and 6 days. The week comes
    // back as 1042 − 1024 = 18 and the time of week as 6 × 86400000 = 518400000 ms.
    const Row rows[] = {
        {Date(2000, 1, 1), 18, 518400000},  // week 1042 counted modulo 1024
        {Date(1980, 1, 6), 0, 0},
        {Date(1980, 1, 12, 23, 59, 59, 999), 0, kWeek - 1},
        {Date(1980, 1, 13), 1, 0},
        {Date(1999, 8, 21, 23, 59, 59), 1023, kWeek - 1000},  // the last second before the first rollover
        {Date(1999, 8, 22), 0, 0},
        {Date(2019, 4, 7), 0, 0},  // the second rollover
        {Date(2019, 4, 6, 12), 1023, 6 * kDay + 43200000},
    };
    for (const auto& r : rows) {
        SYSTEMTIME d = r.date;
        CKorTime t(&d);
        double tow = -1;
        uint16_t week = 9999;
        t.GetGPSTime(&tow, &week);
        EXPECT_EQ(week, r.week) << d.wYear << "-" << d.wMonth << "-" << d.wDay;
        EXPECT_EQ(tow, r.towMs) << d.wYear << "-" << d.wMonth << "-" << d.wDay;
    }
    // A time before the epoch still gives a week of 0 to 1023 and a time of week from 0.
    CKorTime before(-1.0);
    double tow = 0;
    uint16_t week = 0;
    before.GetGPSTime(&tow, &week);
    // -1 ms falls in week −1, which wraps to 1023, one millisecond before that week's end.
    EXPECT_EQ(week, 1023);
    EXPECT_EQ(tow, kWeek - 1);
    CKorTime unknown(std::numeric_limits<double>::quiet_NaN());
    unknown.GetGPSTime(&tow, &week);
    // NaN gives week 0 and passes through unchanged as the time of week.
    EXPECT_EQ(week, 0);
    EXPECT_TRUE(std::isnan(tow));
}

// The computer's UTC clock as the receiver-time code reads it, held still by the test.
uint64_t g_clock = 0;
uint64_t HeldClock()
{
    // Returns the held value in the same 100 ns FILETIME ticks that SetClockToGpsMs writes.
    return g_clock;
}

class ReceiverTime : public ::testing::Test {
protected:
    // Points the platform's clock reads at HeldClock, so each test decides what "now" is through
    // g_clock.
    void SetUp() override { plat::SetClockSource(&HeldClock); }
    void TearDown() override { plat::SetClockSource(nullptr); }
};

// Holds the computer's clock at `ms` after the GPS epoch.
void SetClockToGpsMs(double ms)
{
    SYSTEMTIME epoch = Date(1980, 1, 6);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    // FILETIME counts 100 ns ticks, so a millisecond is 10000 ticks and one day past the epoch
    // adds 864000000000. The cast drops any fraction of a millisecond.
    g_clock = plat::FileTimeToUint64(ft) + static_cast<uint64_t>(ms) * 10000;
}

TEST_F(ReceiverTime, WeekNumberSettlesAgainstTheClock)
{
    struct Case {
        const char* what;
        double clockMs;
        double towSeconds;
        uint16_t week;
        float offsetSeconds;
        double expectedMs;
    };
    // In the first case the clock is in week 1044 (day 7314), so week 18 could mean 18, 1042 or
    // 2066; 1042 is nearest. For 1985 the clock is in week 260, and the nearer alias −24 would
    // fall before the epoch, so 1000 holds. In the tie case the clock is at week 1112, and weeks
    // 600 and 1624 are both 512 away; 600 is chosen.
    const Case cases[] = {
        {"clock in January 2000", GpsDays(2000, 1, 15) * kDay, 518400, 18, 0, 630720000000},
        {"the offset adds to the time of week", GpsDays(2000, 1, 15) * kDay, 518400, 18, -13.5f,
         630720000000 - 13500},
        {"a full week number", GpsDays(2000, 1, 15) * kDay, 518400, 1042, 0, 630720000000},
        {"week just before the clock's rollover", GpsDays(2019, 6, 1) * kDay, 3600, 1020, 0,
         2044 * kWeek + 3600000},
        {"week just after the clock's rollover", GpsDays(2019, 6, 1) * kDay, 3600, 8, 0, 2056 * kWeek + 3600000},
        {"late in a period, the next one is nearer", 2 * kRollover + 0.9 * kRollover, 0, 5, 0, 3077 * kWeek},
        {"late in a period, its own week", 2 * kRollover + 0.9 * kRollover, 0, 900, 0, 2948 * kWeek},
        {"never before the epoch", GpsDays(1985, 1, 1) * kDay, 0, 1000, 0, 1000 * kWeek},
        {"a tie goes to the other period", 1112 * kWeek, 0, 600, 0, 600 * kWeek},
    };
    for (const auto& c : cases) {
        SetClockToGpsMs(c.clockMs);
        CKorTime t;
        t.PutGPSTime(c.towSeconds, c.week, c.offsetSeconds);
        EXPECT_EQ(t.GetTime(), c.expectedMs) << c.what;
    }
}

TEST_F(ReceiverTime, RolloverRoundTripsForEveryWeekOfAPeriod)
{
    // Whatever week of the period around the clock the receiver reports, the instant comes back.
    const double now = 2 * kRollover + 100 * kWeek;
    SetClockToGpsMs(now);
    // The clock sits at week 2148. An offset of at most 511 weeks keeps the true week strictly
    // nearer than its alias 1024 weeks away, so every reported week maps back to one instant.
    for (int w = -511; w <= 511; ++w) {
        const double truth = now + w * kWeek + 12345000;
        CKorTime original(truth);
        double towMs = 0;
        uint16_t week = 0;
        original.GetGPSTime(&towMs, &week);
        CKorTime received;
        // PutGPSTime takes seconds; 12345000 ms divides exactly to 12345 s, so the comparison can
        // be exact.
        received.PutGPSTime(towMs / 1000, week, 0.0f);
        ASSERT_EQ(received.GetTime(), truth) << "week offset " << w;
    }
}

TEST(CKorTime, CopiesCarryTheTime)
{
    CKorTime a(42.5);
    CKorTime b(a);
    CKorTime c;
    c = a;
    // Changing a after the copies are made shows that b and c keep their own value.
    a.PutTime(1.0);
    EXPECT_EQ(b.GetTime(), 42.5);
    EXPECT_EQ(c.GetTime(), 42.5);
    // A default-constructed time is 0, the epoch itself.
    EXPECT_EQ(CKorTime().GetTime(), 0.0);
}

}  // namespace
