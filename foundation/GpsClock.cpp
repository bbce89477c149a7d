/*
 * Keeps one atomic millisecond count since the GPS epoch and converts to and from it. Record
 * dates, week numbers with rollovers and days since 1970 each set it through SetGpsMs, and the
 * week and date readers derive their results from GetGpsMs. Day counts from the calendar helpers
 * are days since 1970, shifted by kGpsEpochUnixDay wherever the two epochs meet. A non-finite
 * clock leaves the readers with zeros or an untouched date.
 */
#include "foundation/GpsClock.h"

#include <atomic>
#include <cmath>

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kMsPerWeek = 604800000.0;
constexpr double kMsPerRollover = 1024.0 * kMsPerWeek;  // 619315200000
// Days from 1970-01-01 to the GPS epoch.
constexpr int64_t kGpsEpochUnixDay = 3657;

// Written by the simulator's thread, read by whoever asks for the time.
std::atomic<double> g_gpsMs{0.0};

// A record's month outside 1 to 12 counts on from its year, as the calendar would.
int64_t DaysOfRecord(const SYSTEMTIME& date)
{
    int64_t year = date.wYear;
    int month = date.wMonth;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        // Month 14 of 2023 becomes February 2024: the year gains 13 / 12 = 1 and the month is 13 %
        // 12 + 1 = 2.
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    }
    // A day past the month's length carries on into the next month the same way, since wDay is
    // added to the first of the month.
    return plat::DaysFromCivil(year, month, 1) + date.wDay - 1;
}

}  // namespace

void SetGpsMs(double ms)
{
    g_gpsMs.store(ms);
}

double GetGpsMs()
{
    return g_gpsMs.load();
}

void GpsTimeFromDate(const SYSTEMTIME& date)
{
    const double days = static_cast<double>(DaysOfRecord(date) - kGpsEpochUnixDay);
    SetGpsMs(days * kMsPerDay + date.wHour * 3600000.0 + date.wMinute * 60000.0 + date.wSecond * 1000.0 +
             date.wMilliseconds);
}

uint16_t GpsTimeFromWeek(double timeOfWeekSeconds, uint16_t week, double correctionSeconds, uint16_t rollovers)
{
    // Example: week 200 with 2 rollovers gives 2248 weeks, and week 2248 gives the same with any
    // rollover count.
    if (week >= 1024)
        rollovers = 0;
    SetGpsMs((week + 1024.0 * rollovers) * kMsPerWeek + (timeOfWeekSeconds - correctionSeconds) * 1000.0);
    return rollovers;
}

void GpsTimeFromUnixDay(uint32_t unixDay, uint32_t timeOfDayTenthsMs)
{
    SetGpsMs(unixDay * kMsPerDay - kGpsEpochUnixSeconds * 1000.0 + timeOfDayTenthsMs / 10.0);
}

void GpsWeekFromTime(double& timeOfWeekMs, uint16_t& week)
{
    const double clock = GetGpsMs();
    if (!std::isfinite(clock)) {
        timeOfWeekMs = 0.0;
        week = 0;
        return;
    }
    // Whole periods below the clock, so a time before the epoch counts back into the last week
    // of the period before instead of giving a negative week.
    const double periods = std::floor(clock / kMsPerRollover);
    // A clock of -1 ms gives periods -1, week 1023 and 604799999 ms into that week.
    const double inPeriod = clock - periods * kMsPerRollover;
    const double weeks = std::floor(inPeriod / kMsPerWeek);
    week = static_cast<uint16_t>(static_cast<int64_t>(weeks));
    timeOfWeekMs = inPeriod - weeks * kMsPerWeek;
}

void DateFromGpsTime(SYSTEMTIME& date)
{
    const double clock = GetGpsMs();
    if (!std::isfinite(clock))
        return;
    // Flooring keeps a time before the epoch on the previous day with a positive time of day, so
    // inDay stays within 0 to 86399999.
    const double dayNumber = std::floor(clock / kMsPerDay);
    int64_t inDay = static_cast<int64_t>(clock - dayNumber * kMsPerDay);
    int64_t year = 0;
    int month = 0, day = 0;
    plat::CivilFromDays(static_cast<int64_t>(dayNumber) + kGpsEpochUnixDay, year, month, day);
    date.wYear = static_cast<uint16_t>(year);
    date.wMonth = static_cast<uint16_t>(month);
    date.wDay = static_cast<uint16_t>(day);
    date.wDayOfWeek = 0;
    date.wHour = static_cast<uint16_t>(inDay / 3600000);
    inDay %= 3600000;
    date.wMinute = static_cast<uint16_t>(inDay / 60000);
    inDay %= 60000;
    date.wSecond = static_cast<uint16_t>(inDay / 1000);
    date.wMilliseconds = static_cast<uint16_t>(inDay % 1000);
}

uint16_t UnixDayFromDate(const SYSTEMTIME& date)
{
    return static_cast<uint16_t>(DaysOfRecord(date));
}

bool IsLeapYear(uint16_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
