/*
 * Implements the tick count, Sleep and the calendar clock on POSIX clocks. Three atomics hold the
 * test seams: a tick source and an offset feed GetTickCount, and a clock source feeds ClockNow,
 * which GetSystemTime and GetLocalTime read. Calendar conversions split a file time into whole
 * days and the ticks within that day. The header's day-number functions then map those days to
 * dates, shifted by kDays1601 because they count from 1970. Local time adds the offset that
 * localtime_r reports for the instant, and the reverse conversion takes it away.
 */
#include "platform/kernel/SysTime.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Atomic, so a seam stored on one thread is read by clock calls on other threads without a data
// race; null selects CLOCK_MONOTONIC.
std::atomic<plat::TickSource> g_tickSource{nullptr};
// Added in uint32_t arithmetic, so the sum wraps modulo 2^32 just as the tick does.
std::atomic<uint32_t> g_tickOffset{0};
std::atomic<plat::ClockSource> g_clockSource{nullptr};

// One file-time unit is 100 ns, so a second holds 10,000,000 units and a day 864,000,000,000.
constexpr uint64_t kTicksPerSecond = 10000000ull;
constexpr uint64_t kTicksPerDay = kTicksPerSecond * 86400ull;

// Seconds times 10^7 plus nanoseconds / 100, shifted by the 1601-to-1970 gap; e.g. tv_sec 1 and
// tv_nsec 250 give kUnixEpochAsFileTime + 10,000,002, and the remaining 50 ns are dropped.
uint64_t SystemClockNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return plat::kUnixEpochAsFileTime + static_cast<uint64_t>(ts.tv_sec) * kTicksPerSecond +
           static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

uint64_t ClockNow()
{
    plat::ClockSource source = g_clockSource.load();
    return source ? source() : SystemClockNow();
}

// 1900 is not a leap year (divisible by 100 only), but 2000 is (divisible by 400).
bool IsLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Precondition: month lies in 1..12, because the table is indexed by month - 1.
int DaysInMonth(int64_t year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Day numbers count from 1970; file times from 1601-01-01.
constexpr int64_t kDays1601 = plat::DaysFromCivil(1601, 1, 1);

// Seconds east of UTC in force at a UTC instant, from the process's time zone.
int64_t LocalOffsetSecondsAt(int64_t unixSeconds)
{
    // tm_gmtoff already includes any daylight-saving shift in force at that instant.
    time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

}  // namespace

// The 64-bit millisecond count is cut to its low 32 bits before the offset is added; e.g. tick
// 0xFFFFFFF0 plus offset 0x20 gives 0x10.
uint32_t GetTickCount()
{
    plat::TickSource source = g_tickSource.load();
    uint32_t tick;
    if (source) {
        tick = source();
    } else {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        tick = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                     static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
    }
    return tick + g_tickOffset.load();
}

void Sleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Days are counted from 1601, so kDays1601 is added to turn them into the 1970-based day number
// CivilFromDays expects.
bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time)
{
    if (!fileTime || !time)
        return false;
    const uint64_t value = plat::FileTimeToUint64(*fileTime);
    if (value >= 0x8000000000000000ull)
        return false;
    // E.g. kTicksPerDay + 36,000,000,000 gives days 1 and one hour of rest, so the result is
    // 1601-01-02 01:00:00.000.
    const int64_t days = static_cast<int64_t>(value / kTicksPerDay);
    const uint64_t rest = value % kTicksPerDay;
    int64_t year;
    int month, day;
    plat::CivilFromDays(days + kDays1601, year, month, day);
    if (year > 30827)
        return false;
    SYSTEMTIME out;
    out.wYear = static_cast<uint16_t>(year);
    out.wMonth = static_cast<uint16_t>(month);
    out.wDay = static_cast<uint16_t>(day);
    // Sunday is 0 in the record, so day 6 (1601-01-07) gives (6 + 1) % 7 = 0.
    out.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    // Sub-millisecond units are dropped. Hours need no modulo because rest is always under one
    // day.
    const uint64_t ms = rest / 10000u;
    out.wHour = static_cast<uint16_t>(ms / 3600000u);
    out.wMinute = static_cast<uint16_t>(ms / 60000u % 60u);
    out.wSecond = static_cast<uint16_t>(ms / 1000u % 60u);
    out.wMilliseconds = static_cast<uint16_t>(ms % 1000u);
    *time = out;
    return true;
}

// DaysInMonth only ever sees a month in range, because || stops at the first failing test.
bool SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime)
{
    if (!time || !fileTime)
        return false;
    const SYSTEMTIME& t = *time;
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 ||
        t.wSecond > 59 || t.wMilliseconds > 999)
        return false;
    // Years before 1601 are already rejected, so this difference is never negative; e.g.
    // 1601-01-02 12:00 gives days 1 and ms 43,200,000, which is 864,000,000,000 + 432,000,000,000
    // units.
    const uint64_t days = static_cast<uint64_t>(plat::DaysFromCivil(t.wYear, t.wMonth, t.wDay) - kDays1601);
    const uint64_t ms = ((t.wHour * 60ull + t.wMinute) * 60ull + t.wSecond) * 1000ull + t.wMilliseconds;
    *fileTime = plat::FileTimeFromUint64(days * kTicksPerDay + ms * 10000ull);
    return true;
}

// The offset is looked up at the UTC instant and added in units; e.g. +3600 s adds 36,000,000,000.
// A result before 1601 is refused, and *local is left unchanged.
bool FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc || !local)
        return false;
    const uint64_t value = plat::FileTimeToUint64(*utc);
    const int64_t unixSeconds =
        (static_cast<int64_t>(value) - static_cast<int64_t>(plat::kUnixEpochAsFileTime)) /
        static_cast<int64_t>(kTicksPerSecond);
    const int64_t shifted = static_cast<int64_t>(value) +
                            LocalOffsetSecondsAt(unixSeconds) * static_cast<int64_t>(kTicksPerSecond);
    if (shifted < 0)
        return false;
    *local = plat::FileTimeFromUint64(static_cast<uint64_t>(shifted));
    return true;
}

bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local || !utc)
        return false;
    // The local reading is taken as UTC, stepped back by the offset found there, and the offset at
    // that adjusted instant is subtracted; e.g. with +3600 s, local 13:00 uses the offset at 12:00
    // UTC and gives 12:00.
    const int64_t value = static_cast<int64_t>(plat::FileTimeToUint64(*local));
    const int64_t asUnix = (value - static_cast<int64_t>(plat::kUnixEpochAsFileTime)) /
                           static_cast<int64_t>(kTicksPerSecond);
    // The offset at the local reading taken as UTC is right except within an hour of a change.
    const int64_t shifted =
        value - LocalOffsetSecondsAt(asUnix - LocalOffsetSecondsAt(asUnix)) *
                    static_cast<int64_t>(kTicksPerSecond);
    if (shifted < 0)
        return false;
    *utc = plat::FileTimeFromUint64(static_cast<uint64_t>(shifted));
    return true;
}

// The clock is read once; if the conversion fails, *utc is left as it was.
void GetSystemTime(SYSTEMTIME* utc)
{
    if (!utc)
        return;
    const FILETIME now = plat::FileTimeFromUint64(ClockNow());
    FileTimeToSystemTime(&now, utc);
}

void GetLocalTime(SYSTEMTIME* local)
{
    if (!local)
        return;
    const FILETIME now = plat::FileTimeFromUint64(ClockNow());
    FILETIME localNow;
    // A shift that would land before 1601 fails, and the UTC reading is shown instead.
    if (!FileTimeToLocalFileTime(&now, &localNow))
        localNow = now;
    FileTimeToSystemTime(&localNow, local);
}

namespace plat {

// Each setter is a single atomic store, which the next clock call on any thread picks up.
void SetTickSource(TickSource source)
{
    g_tickSource.store(source);
}

void SetTickOffset(uint32_t offset)
{
    g_tickOffset.store(offset);
}

void SetClockSource(ClockSource source)
{
    g_clockSource.store(source);
}

// The high word sits above bit 32. FileTimeFromUint64 splits the value back exactly.
uint64_t FileTimeToUint64(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FileTimeFromUint64(uint64_t value)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(value);
    ft.dwHighDateTime = static_cast<uint32_t>(value >> 32);
    return ft;
}

}  // namespace plat
