#pragma once
// One instant as milliseconds since the GPS epoch, 1980-01-06 00:00:00, converted to and from
// the calendar record and a receiver's week number and time of week. Calendar arithmetic only:
// no leap seconds, no time zones. A receiver's week number counts modulo 1024; PutGPSTime
// settles the missing high part against the computer's clock.
#include <cstdint>

#include "cv_util1/CvUtil1Api.h"
#include "platform/kernel/SysTime.h"

class CV_UTIL1_API CKorTime {
public:
    CKorTime();
    explicit CKorTime(double milliseconds);
    explicit CKorTime(SYSTEMTIME* time);
    CKorTime(const CKorTime& other);
    virtual ~CKorTime();
    CKorTime& operator=(const CKorTime& other);

    void PutTime(double milliseconds);
    double GetTime();

    // Sets the time from a calendar record (its day of the week is ignored). A record whose
    // month is not 1 to 12 leaves the time unchanged.
    void PutSystemTime(SYSTEMTIME* time);
    void SystemTime(SYSTEMTIME* time);
    // The calendar record of the time, day of the week 0. A time outside the years 1 to 65535
    // (or not finite) gives a record of zeros.
    void GetSystemTime(SYSTEMTIME* time);

    // From a receiver: time of week in seconds, week number (modulo 1024) and an offset in
    // seconds added to the time of week; the 1024-week period nearest the computer's UTC clock.
    void PutGPSTime(double timeOfWeekSeconds, uint16_t week, float offsetSeconds);
    // Week number modulo 1024 and time of week in milliseconds.
    void GetGPSTime(double* timeOfWeekMs, uint16_t* week);

private:
    double m_dTime = 0.0;
};
