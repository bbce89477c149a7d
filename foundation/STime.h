#pragma once
// A calendar date and time: the times of fixes, log records and on-screen fields. Converts from
// and to GPS seconds (since 1980-01-06, no leap seconds), carries overflowing fields after
// arithmetic, and writes itself in the eight fixed text styles of the data fields and logs.
// Every year divisible by 4 counts as a leap year, which holds from 1901 to 2099.
#include <cstdint>
#include <string>

#include "platform/kernel/CObject.h"
#include "platform/kernel/SysTime.h"

class STime : public CObject {
    DECLARE_SERIAL(STime)

public:
    STime() = default;
    // Copies the date and time; the separators start at their defaults.
    STime(const STime& other);
    // Copies the date and time, not the separators.
    STime& operator=(const STime& other);
    ~STime() override = default;

    // Stores each argument that is not negative; a negative one leaves its field alone.
    void Set(int year, int month, int day, int hour, int minute, double seconds);
    void SetFromSystemTime(const SYSTEMTIME& time);
    // Seconds since 1970-01-01 UTC.
    void SetFromTime(int64_t unixSeconds);

    // Ignored unless 0 <= seconds <= 3155760000 (a hundred years of 365.25 days).
    void SetGpsSeconds(double seconds);
    double GetGpsSeconds() const;
    double SecondsSince(const STime& other) const { return GetGpsSeconds() - other.GetGpsSeconds(); }

    void AddSeconds(double seconds);
    STime& operator+=(const STime& other);
    STime operator+(const STime& other) const;
    STime operator+(double seconds) const;

    // Carries out-of-range seconds, minutes, hours, days and months into the next larger
    // field. A day of 0 or below is not borrowed from the month before.
    void Normalize();
    // Length of the month; a year below 1 means this value's year. A month outside 1 to 12 is
    // taken as that month counted on from the year (13 is January of the next year).
    int DaysInMonth(int month, int year = 0) const;
    bool IsValid() const;

    // With the default separators, 2017-09-05 14:03:07.25 is written:
    //   1 "09-05-17 14:03:07"      2 "09-05-2017 14:03:07.25"  3 "09-05-2017"  4 "09-05-17"
    //   5 "14:03:07"               6 "14:03:7.25"              7 "170905 140307.25"
    //   8 "140307.25"              any other: "09-05-2017 14:03:07"
    std::string Format(int style = 0) const;
    void SetSeparators(char dateSeparator, char timeSeparator);
    void SetDateSeparator(char separator) { m_dateSeparator = separator; }

    // Year, month, day, hour and minute as 32-bit signed ints, then seconds as a 32-bit float:
    // 24 bytes, little-endian.
    void Serialize(CArchive& archive) override;

    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    float m_seconds = 0.0f;
    char m_dateSeparator = '-';
    char m_timeSeparator = ':';

private:
    void NormalizeFrom(double seconds);
};
