/*
 * Tests STime, a calendar date and time with fractional seconds. It converts to and from GPS
 * seconds, carries overflowing fields through Normalize, formats itself in numbered styles and
 * serializes through CArchive. Conversions are checked against timegm as an independent calendar,
 * over every day of the range that SetGpsSeconds accepts, from 0 up to 3155760000. Other tests
 * cover AddSeconds and operator+, DaysInMonth for any month number, the IsValid bounds, separators
 * and which copies keep them, and the layout of a stored value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/STime.h"
#include "platform/kernel/CArchive.h"
#include "platform/kernel/CFile.h"
#include "tests/support/TempDrive.h"

namespace {

// Set stores fields as given, even out-of-range ones such as month 14 or hour 72000, so tests can
// normalize them later; negative arguments keep the current field.
STime Make(int year, int month, int day, int hour = 0, int minute = 0, double seconds = 0)
{
    STime t;
    t.Set(year, month, day, hour, minute, seconds);
    return t;
}

// GPS seconds of a UTC date by the C library's calendar, as an independent reference.
double ReferenceGpsSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // broken is zeroed so tm_isdst and the other fields add nothing; timegm reads it as UTC, and
    // subtracting the constant turns Unix seconds into GPS seconds, with no leap seconds on either
    // side.
    struct tm broken {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    return static_cast<double>(timegm(&broken)) - 315964800.0;
}

// Seconds come from floating-point arithmetic and are compared within a millisecond; every other
// field must match exactly.
void ExpectFields(const STime& t, int year, int month, int day, int hour, int minute, double seconds,
                  const std::string& what)
{
    EXPECT_EQ(t.m_year, year) << what;
    EXPECT_EQ(t.m_month, month) << what;
    EXPECT_EQ(t.m_day, day) << what;
    EXPECT_EQ(t.m_hour, hour) << what;
    EXPECT_EQ(t.m_minute, minute) << what;
    EXPECT_NEAR(t.m_seconds, seconds, 1e-3) << what;
}

TEST(STime, GpsSecondsGiveTheCalendarDateBeforeAndAfterTheTableYears)
{
    // 432000 seconds is 5 days of 86400, giving January 11, and 86399.5 is half a second before
    // the next midnight; the other cases sit on leap days, year ends and both sides of 2028,
    // compared with timegm.
    const struct {
        double gps;
        int year, month, day, hour, minute;
        double seconds;
    } cases[] = {
        {0, 1980, 1, 6, 0, 0, 0},
        {432000, 1980, 1, 11, 0, 0, 0},
        {86399.5, 1980, 1, 6, 23, 59, 59.5},
        {86400, 1980, 1, 7, 0, 0, 0},
        {ReferenceGpsSeconds(1980, 2, 29, 12), 1980, 2, 29, 12, 0, 0},
        {ReferenceGpsSeconds(1999, 12, 31, 23, 59, 59), 1999, 12, 31, 23, 59, 59},
        {ReferenceGpsSeconds(2019, 4, 6, 23, 59, 42), 2019, 4, 6, 23, 59, 42},
        {ReferenceGpsSeconds(2027, 12, 31, 23, 59, 59), 2027, 12, 31, 23, 59, 59},
        {ReferenceGpsSeconds(2028, 2, 29, 6, 30), 2028, 2, 29, 6, 30, 0},
        {ReferenceGpsSeconds(2028, 3, 1), 2028, 3, 1, 0, 0, 0},
        {ReferenceGpsSeconds(2055, 7, 14, 9, 1, 2), 2055, 7, 14, 9, 1, 2},
        {3155760000.0, 2080, 1, 6, 0, 0, 0},
    };
    for (const auto& c : cases) {
        STime t;
        t.SetGpsSeconds(c.gps);
        ExpectFields(t, c.year, c.month, c.day, c.hour, c.minute, c.seconds, std::to_string(c.gps));
        // Each conversion must also round-trip to the same GPS seconds.
        EXPECT_NEAR(t.GetGpsSeconds(), c.gps, 1e-3) << c.gps;
    }
}

TEST(STime, EveryDayOfTheRangeRoundTripsAndMatchesTheCalendar)
{
    STime t;
    // Steps one day at a time while the time of day stays within the range, so days 0 to 36524 are
    // covered.
    for (double day = 0; day * 86400 + 45296.25 <= 3155760000.0; day += 1) {
        const double gps = day * 86400 + 45296.25;  // 12:34:56.25
        t.SetGpsSeconds(gps);
        // Exact equality, not a tolerance: 0.25 is exact in binary and must survive both
        // conversions.
        ASSERT_EQ(t.GetGpsSeconds(), gps) << day;
        ASSERT_EQ(t.GetGpsSeconds(), ReferenceGpsSeconds(t.m_year, t.m_month, t.m_day, 12, 34, 56) + 0.25) << day;
        ASSERT_TRUE(t.IsValid()) << day;
    }
}

TEST(STime, GpsSecondsOutsideTheRangeLeaveTheValueAlone)
{
    STime t = Make(2016, 2, 29, 1, 2, 3);
    // Negative, past the top, NaN and infinity are each ignored, leaving the 2016-02-29 value in
    // every field.
    for (double gps : {-1.0, 3155760001.0, std::nan(""), double(INFINITY)}) {
        t.SetGpsSeconds(gps);
        ExpectFields(t, 2016, 2, 29, 1, 2, 3, std::to_string(gps));
    }
    // GetGpsSeconds also works before the epoch: January 1, 1980 is 5 days before January 6, so
    // the result is -432000.
    EXPECT_EQ(Make(1980, 1, 1).GetGpsSeconds(), -432000);
    EXPECT_EQ(Make(1979, 12, 31).GetGpsSeconds(), ReferenceGpsSeconds(1979, 12, 31));
    EXPECT_EQ(Make(1972, 3, 1).GetGpsSeconds(), ReferenceGpsSeconds(1972, 3, 1));
    EXPECT_EQ(Make(2016, 2, 29).GetGpsSeconds(), ReferenceGpsSeconds(2016, 2, 29));
    // A month past 12 counts on into the next year.
    EXPECT_EQ(Make(2015, 14, 3).GetGpsSeconds(), ReferenceGpsSeconds(2016, 2, 3));
}

TEST(STime, TheDayCacheFollowsTheTimeBackwardsAndEachThreadHasItsOwn)
{
    STime t;
    // Going back one second across midnight, then forward by days, checks that a cached day is not
    // reused once the date changes in either direction.
    t.SetGpsSeconds(86400);
    t.SetGpsSeconds(86399);
    ExpectFields(t, 1980, 1, 6, 23, 59, 59, "back across midnight");
    t.SetGpsSeconds(86400 * 3 + 10);
    ExpectFields(t, 1980, 1, 9, 0, 0, 10, "days ahead");

    // Log writer, data fields and clock convert on different threads at once.
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int n = 0; n < 4; ++n) {
        // Each thread converts its own years and months with its own STime, so a day cached by one
        // thread and used by another would show up as that thread's failures.
        threads.emplace_back([n, &failures] {
            STime mine;
            for (int i = 0; i < 2000; ++i) {
                // Year 2000 + 7n and month 1 + n keep the four threads on distinct dates; days 1
                // to 28 exist in every month, and the seconds are 0, 7 or 14.
                const double gps = ReferenceGpsSeconds(2000 + 7 * n, 1 + n, 1 + (i % 28), 5) + (i % 3) * 7.0;
                mine.SetGpsSeconds(gps);
                const std::string expected = STime(Make(2000 + 7 * n, 1 + n, 1 + (i % 28), 5, 0, (i % 3) * 7.0))
                                                 .Format(0);
                if (mine.GetGpsSeconds() != gps || mine.Format(0) != expected)
                    ++failures[n];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(failures[n], 0) << n;
}

TEST(STime, AddingSecondsCarriesIntoMinutesHoursDaysMonthsAndYears)
{
    // For the ten-year case, 10 × 365.25 days is 3652.5 days; 2019 to 2028 hold 3653 days with the
    // leap days of 2020, 2024 and 2028, so the sum lands half a day before 2029, at 20:00 on
    // December 31, 2028.
    const struct {
        STime start;
        double add;
        STime expected;
    } cases[] = {
        {Make(2017, 5, 5, 10, 20, 45), 30, Make(2017, 5, 5, 10, 21, 15)},
        {Make(2016, 2, 28, 12), 86400, Make(2016, 2, 29, 12)},
        {Make(2017, 2, 28, 12), 86400, Make(2017, 3, 1, 12)},
        {Make(2015, 12, 31, 23, 59, 59.5), 0.5, Make(2016, 1, 1)},
        {Make(2027, 12, 31, 23), 3600 * 25.0, Make(2028, 1, 2)},
        {Make(2017, 5, 5, 0, 0, 30), -60, Make(2017, 5, 4, 23, 59, 30)},
        {Make(2019, 1, 1, 8), 10 * 365.25 * 86400, Make(2028, 12, 31, 20)},
        {Make(2000, 3, 1), 86400.0 * 36525, Make(2100, 3, 1)},
    };
    for (const auto& c : cases) {
        STime t = c.start;
        t.AddSeconds(c.add);
        // Results are compared as style 2 text, which includes hundredths of seconds, and
        // operator+ must agree with AddSeconds.
        EXPECT_EQ(t.Format(2), c.expected.Format(2)) << c.start.Format(2) << " + " << c.add;
        const STime sum = c.start + c.add;
        EXPECT_EQ(sum.Format(2), c.expected.Format(2));
    }
    // 59.9999999 seconds must not be stored as 60.
    STime t = Make(2017, 1, 1, 0, 0, 0);
    t.AddSeconds(59.99999999);
    EXPECT_TRUE(t.IsValid());
    EXPECT_EQ(t.m_minute, 0);
}

TEST(STime, NormalizeFoldsMonthsBeforeCarryingDays)
{
    // Month 14 of 2015 is February 2016 with 29 days, so day 31 becomes March 2. Hour 72000 is
    // 3000 days after January 1, 2016: 2922 days reach 2024, and 78 more pass January and February
    // to March 19.
    const struct {
        STime value;
        STime expected;
    } cases[] = {
        {Make(2015, 12, 31, 23, 59, 60), Make(2016, 1, 1)},
        {Make(2015, 14, 31), Make(2016, 3, 2)},  // February 2016 has 29 days
        {Make(2015, 13, 40), Make(2016, 2, 9)},
        {Make(2015, 25, 1), Make(2017, 1, 1)},
        {Make(2016, 1, 400), Make(2017, 2, 3)},
        {Make(2016, 1, 1, 24 * 3000), Make(2024, 3, 19)},
    };
    for (const auto& c : cases) {
        STime t = c.value;
        t.Normalize();
        EXPECT_EQ(t.Format(2), c.expected.Format(2)) << c.value.m_month << "/" << c.value.m_day;
    }
    // A day of 0 is not borrowed from the month before.
    STime zero = Make(2016, 3, 0, 5);
    zero.Normalize();
    EXPECT_EQ(zero.m_day, 0);
    EXPECT_EQ(zero.m_month, 3);

    // Field-by-field sums go through the same carry.
    STime sum = Make(2015, 11, 20, 22) + Make(0, 3, 15, 3);
    // Three months after November 2015 is February 2016, where day 35 is March 6 after February's
    // 29 days; hour 25 carries one more day, giving March 7 at 01:00.
    EXPECT_EQ(sum.Format(2), Make(2016, 3, 7, 1).Format(2));
}

TEST(STime, DaysInMonthHandlesEveryMonthNumber)
{
    // The value's own date only matters for year 0, which stands for its own year, 2016.
    STime t = Make(2016, 1, 1);
    // Month numbers outside 1 to 12 are folded into a year first: month -10 of 2017 is February
    // 2016, so 29 days.
    const struct {
        int month, year, days;
    } cases[] = {
        {2, 2016, 29}, {1, 2016, 31}, {2, 2100, 29}, {2, 2017, 28}, {4, 2017, 30}, {12, 2017, 31},
        {2, 0, 29},     // this value's year
        {13, 2015, 31}, // January 2016
        {14, 2015, 29}, // February 2016
        {0, 2016, 31},  // December 2015
        {-10, 2017, 29}, {1000000, 2016, 30}, {-2147483647, 2016, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.DaysInMonth(c.month, c.year), c.days) << c.month << " " << c.year;
}

TEST(STime, IsValidChecksEveryField)
{
    // Valid means year 1900 to 2100, month 1 to 12, a day that exists in the month, hour below 24,
    // minute below 60 and seconds below 60.0.
    const struct {
        STime value;
        bool valid;
    } cases[] = {
        {Make(2017, 9, 5, 14, 3, 7.25), true},  {Make(1900, 1, 1), true},
        {Make(2100, 12, 31, 23, 59, 59.9), true}, {Make(1899, 12, 31), false},
        {Make(2101, 1, 1), false},                {Make(2017, 13, 1), false},
        {Make(2017, 0, 1), false},                {Make(2017, 1, 32), false},
        {Make(2017, 1, 1, 24), false},            {Make(2017, 1, 1, 0, 60), false},
        {Make(2017, 1, 1, 0, 0, 60.0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.IsValid(), c.valid) << c.value.Format(2);
}

TEST(STime, FormatWritesEachStyle)
{
    STime t = Make(2017, 9, 5, 14, 3, 7.25);
    const struct {
        // Style 2 adds hundredths, style 6 prints seconds without a leading zero, 7 and 8 drop the
        // separators, and 9 or -1 give the same text as style 0.
        int style;
        const char* text;
    } cases[] = {
        {0, "09-05-2017 14:03:07"}, {1, "09-05-17 14:03:07"}, {2, "09-05-2017 14:03:07.25"},
        {3, "09-05-2017"},          {4, "09-05-17"},          {5, "14:03:07"},
        {6, "14:03:7.25"},          {7, "170905 140307.25"},  {8, "140307.25"},
        {9, "09-05-2017 14:03:07"}, {-1, "09-05-2017 14:03:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Format(c.style), c.text) << c.style;
    // The first character separates date fields and the second separates time fields.
    t.SetSeparators('/', '.');
    EXPECT_EQ(t.Format(1), "09/05/17 14.03.07");
    // The whole seconds are cut, not rounded.
    EXPECT_EQ(Make(2017, 9, 5, 14, 3, 59.75).Format(5), "14:03:59");
}

TEST(STime, CopiesTakeTheDateButNotTheSeparators)
{
    STime a = Make(2017, 9, 5, 14, 3, 7.25);
    a.SetSeparators('/', '.');
    // The copy constructor takes the fields but gets the default separators; assignment keeps the
    // target's own separators, here '.' and '-'.
    STime copy(a);
    EXPECT_EQ(copy.Format(1), "09-05-17 14:03:07");
    STime assigned = Make(2000, 1, 1);
    assigned.SetSeparators('.', '-');
    assigned = a;
    EXPECT_EQ(assigned.Format(1), "09.05.17 14-03-07");

    STime set = Make(2017, 9, 5, 14, 3, 7.25);
    // Every negative argument, the -5 hour included, keeps its field, so only the month and minute
    // change.
    set.Set(-1, 10, -1, -5, 30, -1.0);
    EXPECT_EQ(set.Format(2), "10-05-2017 14:30:07.25");

    SYSTEMTIME st;
    st.wYear = 2019;
    st.wMonth = 4;
    st.wDay = 7;
    st.wHour = 1;
    st.wMinute = 2;
    st.wSecond = 3;
    // Milliseconds become fractional seconds, so 500 shows as .50 in style 2.
    st.wMilliseconds = 500;
    STime fromSystem;
    fromSystem.SetFromSystemTime(st);
    EXPECT_EQ(fromSystem.Format(2), "04-07-2019 01:02:03.50");
    STime fromUnix;
    fromUnix.SetFromTime(1504620187);  // 2017-09-05 14:03:07 UTC
    EXPECT_EQ(fromUnix.Format(0), "09-05-2017 14:03:07");
}

TEST(STime, SerializeWritesTwentyFourLittleEndianBytesAndReadsBackByClass)
{
    TempDrive drive;
    STime t = Make(2019, 4, 7, 23, 59, 42.5);
    {
        // C: paths are written inside the TempDrive, and its OnC gives the host path of the same
        // file.
        CFile file("C:\\time.bin", CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        t.Serialize(archive);
        // WriteObject stores the value again with class information in front, so the file holds
        // the plain record, that information and a second record.
        archive.WriteObject(&t);
        archive.Close();
    }
    const std::string bytes = TempDrive::Read(drive.OnC("time.bin"));
    const std::string plain = bytes.substr(0, 24);
    const unsigned char expected[24] = {0xE3, 0x07, 0, 0, 4, 0, 0, 0, 7,  0,  0,    0,
                                        23,   0,    0, 0, 59, 0, 0, 0, 0, 0, 0x2A, 0x42};
    EXPECT_EQ(plain, std::string(reinterpret_cast<const char*>(expected), 24));
    EXPECT_EQ(bytes.size(), 24u + 6 + 5 + 24);

    CFile file("C:\\time.bin", CFile::modeRead);
    CArchive archive(&file, CArchive::load);
    STime plainBack;
    plainBack.Serialize(archive);
    EXPECT_EQ(plainBack.Format(2), t.Format(2));
    // ReadObject creates a new STime from the stored class, schema 0, and passes ownership to the
    // caller.
    std::unique_ptr<CObject> object = archive.ReadObject(RUNTIME_CLASS(STime));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(STime)));
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "STime");
    EXPECT_EQ(object->GetRuntimeClass()->m_wSchema, 0u);
    EXPECT_EQ(static_cast<STime*>(object.get())->Format(2), t.Format(2));
    // The file ends here: one more value is an error, not garbage.
    try {
        archive.ReadObject(RUNTIME_CLASS(STime));
        ADD_FAILURE() << "read past the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

}  // namespace
