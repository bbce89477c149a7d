/*
 * Checks the time functions through their seams: a replaceable tick source with an added offset, a
 * replaceable clock, and conversions between SYSTEMTIME records and FILETIME counts of
 * 100-nanosecond units. The fake sources read atomics, so the test can set values while the
 * library reads them. A guard object resets every seam when its scope ends, even when an assertion
 * returns early.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/kernel/SysTime.h"

namespace {

std::atomic<uint32_t> g_fakeTick{0};
uint32_t FakeTick()
{
    return g_fakeTick.load();
}

std::atomic<uint64_t> g_fakeClock{0};
uint64_t FakeClock()
{
    return g_fakeClock.load();
}

struct SeamReset {
    ~SeamReset()
    {
        plat::SetTickSource(nullptr);
        plat::SetTickOffset(0);
        plat::SetClockSource(nullptr);
    }
};

TEST(GetTickCount, SourceAndOffsetComposeAndWrapAsUnsigned)
{
    SeamReset reset;
    plat::SetTickSource(FakeTick);
    g_fakeTick = 1000;
    EXPECT_EQ(GetTickCount(), 1000u);
    plat::SetTickOffset(0xFFFFFFFFu - 499u);
    EXPECT_EQ(GetTickCount(), 500u);  // 1000 + 2^32 - 500 wraps to 500
    // With a tick of 400, the sum 400 + 2^32 - 500 stays below 2^32 and so does not wrap: it is
    // 2^32 - 100.
    g_fakeTick = 400;
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 99u);
}

TEST(GetTickCount, TheRealClockAdvancesInMilliseconds)
{
    const uint32_t start = GetTickCount();
    Sleep(15);
    // Unsigned subtraction gives the right elapsed count even if the tick count wraps during the
    // sleep.
    const uint32_t elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 15u);
}

TEST(SystemTime, ConvertsBothWaysAtKnownInstants)
{
    const struct {
        SYSTEMTIME time;
        uint64_t fileTime;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, plat::kUnixEpochAsFileTime},
        {{1980, 1, 0, 6, 0, 0, 0, 0}, plat::kUnixEpochAsFileTime + 315964800ull * 10000000ull},
        {{2016, 2, 1, 29, 23, 59, 59, 999},
         plat::kUnixEpochAsFileTime + 1456790399999ull * 10000ull},
        {{2100, 3, 1, 1, 12, 0, 0, 0}, plat::kUnixEpochAsFileTime + 4107585600ull * 10000000ull},
    };
    // Each record gives year, month, day of week, day, hour, minute, second and millisecond; each
    // file time is the epoch's file time plus seconds times 10,000,000, or milliseconds times
    // 10,000. Day of week is checked only on the way back.
    for (const auto& c : cases) {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft)) << c.time.wYear;
        EXPECT_EQ(plat::FileTimeToUint64(ft), c.fileTime) << c.time.wYear;
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.time.wDayOfWeek) << c.time.wYear;
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMinute, c.time.wMinute);
        EXPECT_EQ(back.wSecond, c.time.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
    }
}

TEST(SystemTime, RecordsOutsideTheCalendarAreRefused)
{
    const SYSTEMTIME bad[] = {
        {2017, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
        {2016, 13, 0, 1, 0, 0, 0, 0},  {2016, 0, 0, 1, 0, 0, 0, 0},
        {2016, 1, 0, 0, 0, 0, 0, 0},   {2016, 1, 0, 1, 24, 0, 0, 0},
        {2016, 1, 0, 1, 0, 60, 0, 0},  {2016, 1, 0, 1, 0, 0, 60, 0},
        {2016, 1, 0, 1, 0, 0, 0, 1000}, {1600, 12, 0, 31, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& t : bad) {
        // Preset to 7, so the check below shows that a refused record leaves the output untouched.
        FILETIME ft{7, 7};
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(ft.dwLowDateTime, 7u);
    }
}

TEST(SystemTime, UtcAndLocalClockFollowTheInjectedClockAndTheTimeZone)
{
    SeamReset reset;
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    // A POSIX offset is what is added to local time to give UTC, so -2 means local time is UTC
    // plus two hours.
    setenv("TZ", "XST-2", 1);  // two hours east of UTC, no daylight saving
    tzset();

    SYSTEMTIME noon{2017, 9, 0, 5, 12, 3, 7, 250};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &ft));
    // The fake clock returns this record's file time, so GetSystemTime must give the record back
    // field for field.
    g_fakeClock = plat::FileTimeToUint64(ft);
    plat::SetClockSource(FakeClock);

    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_EQ(utc.wHour, 12);
    EXPECT_EQ(utc.wMilliseconds, 250);
    EXPECT_EQ(utc.wDayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(local.wHour, 14);
    EXPECT_EQ(local.wMinute, 3);

    FILETIME localFt, backToUtc;
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &localFt));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &backToUtc));
    // Two hours is 2 × 3600 × 10,000,000 = 72,000,000,000 units of 100 ns.
    EXPECT_EQ(plat::FileTimeToUint64(localFt) - plat::FileTimeToUint64(ft), 2ull * 3600 * 10000000);
    EXPECT_EQ(plat::FileTimeToUint64(backToUtc), plat::FileTimeToUint64(ft));

    // TZ is set back to its old value, or removed if it was unset, and tzset reads it again.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
