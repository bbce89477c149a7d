/*
 * Holds a broken-down calendar time and converts it from system time, Unix seconds and GPS
 * seconds, and back to GPS seconds. Conversions from GPS seconds go through a per-thread cache of
 * the last calendar day, so fixes within one day skip the year and month search. Arithmetic adds
 * field by field or adds seconds, then NormalizeFrom carries overflow upward from seconds to
 * years. Format and Serialize use the fields as they stand, without normalizing or validating
 * them.
 */
#include "foundation/STime.h"

#include <climits>
#include <cmath>
#include <ctime>

#include "platform/kernel/CArchive.h"
#include "platform/kernel/Format.h"

IMPLEMENT_SERIAL(STime, CObject, 0)

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Cumulative days before each month: row 0 for common years, row 1 for leap years; entry 12 is the
// length of the year.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};
constexpr double kLastGpsSeconds = 3155760000.0;
constexpr double kSecondsPerDay = 86400.0;
// Five days from 1980-01-01 to the GPS epoch.
constexpr double kEpochOffsetSeconds = 432000.0;

bool IsLeap(int64_t year)
{
    return year % 4 == 0;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    // C++ division truncates toward zero, but this rounds toward negative infinity, so
    // FloorDiv(-1, 12) is -1 where -1 / 12 is 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1980-01-01 to 1 January of a year: 365 a year plus one for every year divisible by
// 4 before it. The rule, not a table, so years past 2027 (and before 1980) stay right.
int64_t DaysBeforeYear(int64_t year)
{
    const int64_t i = year - 1980;
    // For 1985, i is 5: five years of 365 days plus FloorDiv(8, 4) = 2 leap days (1980 and 1984)
    // gives 1827.
    return 365 * i + FloorDiv(i + 3, 4);
}

// Folds a month into 1 to 12, moving the year along.
void FoldMonth(int64_t& month, int64_t& year)
{
    // Month 13 gives shift 1, so January of the next year; month 0 gives shift -1, so December of
    // the year before.
    const int64_t shift = FloorDiv(month - 1, 12);
    month -= 12 * shift;
    year += shift;
}

int ClampInt(int64_t value)
{
    // Saturates rather than wraps when a carried day or year no longer fits an int.
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// The calendar day that the last conversion of a thread fell in: log writing, the data fields
// and the on-screen clock convert on different threads, each with its own cache.
struct DayCache {
    bool valid = false;
    double start = 0.0;
    int year = 0;
    int month = 0;
    int day = 0;
};
thread_local DayCache t_dayCache;

}  // namespace

STime::STime(const STime& other)
    : CObject(),
      m_year(other.m_year),
      m_month(other.m_month),
      m_day(other.m_day),
      m_hour(other.m_hour),
      m_minute(other.m_minute),
      m_seconds(other.m_seconds)
{
}

STime& STime::operator=(const STime& other)
{
    if (this != &other) {
        m_year = other.m_year;
        m_month = other.m_month;
        m_day = other.m_day;
        m_hour = other.m_hour;
        m_minute = other.m_minute;
        m_seconds = other.m_seconds;
    }
    return *this;
}

void STime::Set(int year, int month, int day, int hour, int minute, double seconds)
{
    if (year >= 0)
        m_year = year;
    if (month >= 0)
        m_month = month;
    if (day >= 0)
        m_day = day;
    if (hour >= 0)
        m_hour = hour;
    if (minute >= 0)
        m_minute = minute;
    if (seconds >= 0)
        m_seconds = static_cast<float>(seconds);
}

void STime::SetFromSystemTime(const SYSTEMTIME& time)
{
    m_year = time.wYear;
    m_month = time.wMonth;
    m_day = time.wDay;
    m_hour = time.wHour;
    m_minute = time.wMinute;
    // Milliseconds become the fraction of the float seconds, so 12 s and 345 ms are stored as
    // about 12.345.
    m_seconds = static_cast<float>(time.wSecond + time.wMilliseconds / 1000.0);
}

void STime::SetFromTime(int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm broken {};
    if (!gmtime_r(&t, &broken))
        return;
    m_year = broken.tm_year + 1900;
    m_month = broken.tm_mon + 1;
    m_day = broken.tm_mday;
    m_hour = broken.tm_hour;
    m_minute = broken.tm_min;
    m_seconds = static_cast<float>(broken.tm_sec);
}

void STime::SetGpsSeconds(double seconds)
{
    if (!(seconds >= 0.0 && seconds <= kLastGpsSeconds))
        return;
    DayCache& cache = t_dayCache;
    if (!cache.valid || seconds < cache.start || seconds >= cache.start + kSecondsPerDay) {
        const double dayNumber = std::floor(seconds / kSecondsPerDay);
        // GPS day 0 is 1980-01-06, five days after the 1980-01-01 origin of DaysBeforeYear.
        const int64_t daysSince1980 = static_cast<int64_t>(dayNumber) + 5;
        // The 365.25 estimate can be a year off near 1 January; the two loops then move it until
        // DaysBeforeYear(year) <= daysSince1980 < DaysBeforeYear(year + 1).
        int64_t year = 1980 + static_cast<int64_t>(daysSince1980 / 365.25);
        while (DaysBeforeYear(year + 1) <= daysSince1980)
            ++year;
        while (DaysBeforeYear(year) > daysSince1980)
            --year;
        const int64_t dayOfYear = daysSince1980 - DaysBeforeYear(year);
        const int* before = kDaysBeforeMonth[IsLeap(year) ? 1 : 0];
        int month = 1;
        // Ends at the first month whose cumulative start exceeds dayOfYear; the bound of 12 keeps
        // December from being tested against the year-length entry.
        while (month < 12 && dayOfYear >= before[month])
            ++month;
        cache.start = dayNumber * kSecondsPerDay;
        cache.year = static_cast<int>(year);
        cache.month = month;
        // For seconds 0: daysSince1980 is 5, the year stays 1980, dayOfYear is 5, the month stays
        // 1 and the day is 5 - 0 + 1 = 6, giving 1980-01-06.
        cache.day = static_cast<int>(dayOfYear - before[month - 1] + 1);
        cache.valid = true;
    }
    // Hours and minutes are floored and the seconds are what remains, so 3725.5 seconds into the
    // day gives 01:02:05.5.
    const double inDay = seconds - cache.start;
    const double hour = std::floor(inDay / 3600.0);
    const double minute = std::floor((inDay - 3600.0 * hour) / 60.0);
    m_year = cache.year;
    m_month = cache.month;
    m_day = cache.day;
    m_hour = static_cast<int>(hour);
    m_minute = static_cast<int>(minute);
    m_seconds = static_cast<float>(inDay - 3600.0 * hour - 60.0 * minute);
}

double STime::GetGpsSeconds() const
{
    // The month is folded first so that month 13 or 0 still indexes the table. The day is used
    // unchecked, so day 32 of January lands on 1 February.
    int64_t month = m_month;
    int64_t year = m_year;
    FoldMonth(month, year);
    const int64_t days =
        DaysBeforeYear(year) + kDaysBeforeMonth[IsLeap(year) ? 1 : 0][month - 1] + m_day - 1;
    // Subtracting the five-day offset makes 1980-01-06 00:00:00 come out as 0, the inverse of
    // SetGpsSeconds under the same leap rule.
    return static_cast<double>(days) * kSecondsPerDay + m_hour * 3600.0 + m_minute * 60.0 + m_seconds -
           kEpochOffsetSeconds;
}

void STime::AddSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // The sum is carried in double, so a long span keeps its fraction of a second.
    NormalizeFrom(static_cast<double>(m_seconds) + seconds);
}

STime& STime::operator+=(const STime& other)
{
    // Each field is summed as it is, so adding a time whose month is 2 moves two months. Sums that
    // leave range are carried by NormalizeFrom, starting from the summed seconds.
    m_year += other.m_year;
    m_month += other.m_month;
    m_day += other.m_day;
    m_hour += other.m_hour;
    m_minute += other.m_minute;
    const double seconds = static_cast<double>(m_seconds) + other.m_seconds;
    NormalizeFrom(seconds);
    return *this;
}

STime STime::operator+(const STime& other) const
{
    STime sum(*this);
    sum += other;
    return sum;
}

STime STime::operator+(double seconds) const
{
    STime sum(*this);
    sum.AddSeconds(seconds);
    return sum;
}

void STime::Normalize()
{
    NormalizeFrom(m_seconds);
}

void STime::NormalizeFrom(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    int64_t minute = m_minute;
    int64_t hour = m_hour;
    int64_t day = m_day;
    int64_t month = m_month;
    int64_t year = m_year;
    if (seconds < 0.0 || seconds >= 60.0) {
        const double k = std::floor(seconds / 60.0);
        seconds -= 60.0 * k;
        minute += static_cast<int64_t>(k);
    }
    if (minute < 0 || minute >= 60) {
        const int64_t k = FloorDiv(minute, 60);
        minute -= 60 * k;
        hour += k;
    }
    if (hour < 0 || hour >= 24) {
        const int64_t k = FloorDiv(hour, 24);
        hour -= 24 * k;
        day += k;
    }
    // The month is folded before the days are carried: a month past 12 (from adding two
    // values field by field) must pick its own length, not run off the month table.
    FoldMonth(month, year);
    if (day >= 0) {
        // Four years of the leap rule are always 1461 days, whichever month they start in.
        if (day > 1461 + 31) {
            // Whole 1461-day blocks come off first, so a large day count does not loop month by
            // month, and at least 31 days remain. For day 3000: blocks = 2969 / 1461 = 2, leaving
            // 78 days and adding 8 years.
            const int64_t blocks = (day - 31) / 1461;
            day -= 1461 * blocks;
            year += 4 * blocks;
        }
        // Each pass takes off the length of the current month and steps to the next, so 40 January
        // 2021 becomes 9 February.
        while (day > DaysInMonth(static_cast<int>(month), static_cast<int>(year))) {
            day -= DaysInMonth(static_cast<int>(month), static_cast<int>(year));
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    float stored = static_cast<float>(seconds);
    if (stored >= 60.0f)  // 59.99999999 rounds up in float
        stored = std::nextafter(60.0f, 0.0f);
    m_seconds = stored;
    m_minute = static_cast<int>(minute);
    m_hour = static_cast<int>(hour);
    // Day and year go through ClampInt because block carrying or a large sum can push them past
    // int; minute, hour and month are already in range.
    m_day = ClampInt(day);
    m_month = static_cast<int>(month);
    m_year = ClampInt(year);
}

int STime::DaysInMonth(int month, int year) const
{
    int64_t m = month;
    int64_t y = year < 1 ? m_year : year;
    FoldMonth(m, y);
    if (m == 2 && IsLeap(y))
        return 29;
    return kMonthDays[m - 1];
}

bool STime::IsValid() const
{
    // Each field is checked only against its own fixed range; the day is not compared with the
    // length of its month.
    return m_year >= 1900 && m_year <= 2100 && m_month >= 1 && m_month <= 12 && m_day >= 1 && m_day <= 31 &&
           m_hour >= 0 && m_hour <= 23 && m_minute >= 0 && m_minute <= 59 && m_seconds >= 0.0f &&
           m_seconds < 60.0f;
}

std::string STime::Format(int style) const
{
    const char d = m_dateSeparator;
    const char t = m_timeSeparator;
    // The whole-second styles print the floored value, so 7.99 shows as 07 and is not rounded up
    // to 08.
    const double whole = std::floor(m_seconds);
    const double s = m_seconds;
    switch (style) {
    case 1:
        return plat::Format("%02d%c%02d%c%02d %02d%c%02d%c%02.0lf", m_month, d, m_day, d, m_year % 100, m_hour, t,
                            m_minute, t, whole);
    case 2:
        return plat::Format("%02d%c%02d%c%02d %02d%c%02d%c%05.2lf", m_month, d, m_day, d, m_year, m_hour, t,
                            m_minute, t, s);
    case 3:
        return plat::Format("%02d%c%02d%c%04d", m_month, d, m_day, d, m_year);
    case 4:
        return plat::Format("%02d%c%02d%c%02d", m_month, d, m_day, d, m_year % 100);
    case 5:
        return plat::Format("%02d%c%02d%c%02.0lf", m_hour, t, m_minute, t, whole);
    case 6:
        return plat::Format("%02d%c%02d%c%02.2lf", m_hour, t, m_minute, t, s);
    case 7:
        return plat::Format("%02d%02d%02d %02d%02d%05.2lf", m_year % 100, m_month, m_day, m_hour, m_minute, s);
    case 8:
        return plat::Format("%02d%02d%05.2lf", m_hour, m_minute, s);
    default:
        return plat::Format("%02d%c%02d%c%02d %02d%c%02d%c%02.0lf", m_month, d, m_day, d, m_year, m_hour, t,
                            m_minute, t, whole);
    }
}

void STime::SetSeparators(char dateSeparator, char timeSeparator)
{
    m_dateSeparator = dateSeparator;
    m_timeSeparator = timeSeparator;
}

void STime::Serialize(CArchive& archive)
{
    // The fields go out in the fixed order year, month, day, hour, minute, seconds, and the load
    // branch reads them back in that order; the separators are neither stored nor loaded.
    if (archive.IsStoring()) {
        archive << static_cast<int32_t>(m_year) << static_cast<int32_t>(m_month) << static_cast<int32_t>(m_day)
                << static_cast<int32_t>(m_hour) << static_cast<int32_t>(m_minute) << m_seconds;
    } else {
        int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
        float seconds = 0.0f;
        archive >> year >> month >> day >> hour >> minute >> seconds;
        m_year = year;
        m_month = month;
        m_day = day;
        m_hour = hour;
        m_minute = minute;
        m_seconds = seconds;
    }
}
