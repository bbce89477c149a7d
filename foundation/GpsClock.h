#pragma once
// The GPS millisecond clock: one process-wide time in milliseconds since the GPS epoch
// (1980-01-06 00:00:00, no leap seconds), set and read by the receiver simulator, with the
// conversions between calendar dates, GPS week and time of week, and days since 1970. The
// calendar here is the Gregorian one (2100 is no leap year).
#include <cstdint>

#include "platform/kernel/SysTime.h"

// Seconds from 1970-01-01 to the GPS epoch, 1980-01-06.
constexpr double kGpsEpochUnixSeconds = 315964800.0;

void SetGpsMs(double ms);
double GetGpsMs();

// Sets the clock from the date, time and milliseconds of the record.
void GpsTimeFromDate(const SYSTEMTIME& date);
// Sets the clock to (week + 1024 x rollovers) weeks plus (timeOfWeek - correction) seconds. A
// week of 1024 or more is a full week number and its rollover count is taken as 0. Returns the
// rollover count used.
uint16_t GpsTimeFromWeek(double timeOfWeekSeconds, uint16_t week, double correctionSeconds, uint16_t rollovers);
// Sets the clock from days since 1970-01-01 and the time of day in tenths of a millisecond.
void GpsTimeFromUnixDay(uint32_t unixDay, uint32_t timeOfDayTenthsMs);
// The week within its 1024-week period and the milliseconds into that week.
void GpsWeekFromTime(double& timeOfWeekMs, uint16_t& week);
// The date and time of the clock; the day of the week is left 0.
void DateFromGpsTime(SYSTEMTIME& date);
// Days from 1970-01-01 to the date (16 bits: until 2149).
uint16_t UnixDayFromDate(const SYSTEMTIME& date);
// Divisible by 4, and not by 100 unless by 400.
bool IsLeapYear(uint16_t year);
