#pragma once
// The kernel's clocks: the millisecond tick count that every time-out of the program runs on,
// Sleep, and the calendar clock (UTC and local) as the Windows date records. Tests move both
// clocks through the seams in plat.
#include <cstdint>

// Milliseconds since an arbitrary start, wrapping after about 49.7 days. The program compares
// ticks as plain unsigned numbers.
uint32_t GetTickCount();

// Blocks the calling thread; 0 gives up the rest of the time slice.
void Sleep(uint32_t milliseconds);

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// 100-nanosecond intervals since 1601-01-01, split in two 32-bit halves.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

void GetSystemTime(SYSTEMTIME* utc);
void GetLocalTime(SYSTEMTIME* local);
// False for a record outside the calendar (month 13, day 0, ...); the output is left alone.
bool SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
// False for times beyond year 30827.
bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);
bool FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

namespace plat {

// Test seams. A tick source replaces the monotonic clock (nullptr restores it); the offset is
// added to whatever the source gives, so a test can start the real clock just before the wrap.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);
void SetTickOffset(uint32_t offset);

// The calendar clock as 100-ns units since 1601 (UTC); nullptr restores the system clock.
// Local time follows the process's time zone (TZ).
using ClockSource = uint64_t (*)();
void SetClockSource(ClockSource source);

// The proleptic Gregorian calendar as day numbers: the days from 1970-01-01 to a date (month 1
// to 12; a day past the end of its month counts on into the next), and the date of a day number.
// Both work in whole 400-year eras of 146097 days, counted from 0000-03-01 so that a leap day
// ends its year.
constexpr int64_t DaysFromCivil(int64_t year, int month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr void CivilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

uint64_t FileTimeToUint64(const FILETIME& ft);
FILETIME FileTimeFromUint64(uint64_t value);
// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

}  // namespace plat
