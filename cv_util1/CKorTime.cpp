#include "cv_util1/CKorTime.h"

#include <cmath>

namespace {

constexpr int64_t kDayMs = 86400000;
constexpr double kWeekMs = 604800000.0;
constexpr double kRolloverMs = 619315200000.0;  // 1024 weeks
constexpr double kHalfRolloverMs = 309657600000.0;

constexpr int64_t kGpsEpochDays = plat::DaysFromCivil(1980, 1, 6);

}  // namespace

CKorTime::CKorTime() = default;

CKorTime::CKorTime(double milliseconds) : m_dTime(milliseconds)
{
}

CKorTime::CKorTime(SYSTEMTIME* time)
{
    PutSystemTime(time);
}

CKorTime::CKorTime(const CKorTime& other) = default;

CKorTime::~CKorTime() = default;

CKorTime& CKorTime::operator=(const CKorTime& other) = default;

void CKorTime::PutTime(double milliseconds)
{
    m_dTime = milliseconds;
}

double CKorTime::GetTime()
{
    return m_dTime;
}

void CKorTime::PutSystemTime(SYSTEMTIME* time)
{
    if (!time || time->wMonth < 1 || time->wMonth > 12)
        return;
    // The Gregorian calendar throughout: the same as counting every fourth year from 1980 as a
    // leap year for 1980 to 2099, and right before and after. Day, hour, minute, second and
    // millisecond fields simply add, as they always did.
    const int64_t days = plat::DaysFromCivil(time->wYear, time->wMonth, 1) + time->wDay - 1 - kGpsEpochDays;
    const int64_t ms = days * kDayMs + int64_t{time->wHour} * 3600000 + int64_t{time->wMinute} * 60000 +
                       int64_t{time->wSecond} * 1000 + time->wMilliseconds;
    m_dTime = static_cast<double>(ms);
}

void CKorTime::SystemTime(SYSTEMTIME* time)
{
    PutSystemTime(time);
}

void CKorTime::GetSystemTime(SYSTEMTIME* time)
{
    if (!time)
        return;
    *time = SYSTEMTIME{};
    // About 2e15 ms either side of the epoch covers every year a record can hold.
    if (!std::isfinite(m_dTime) || std::fabs(m_dTime) > 2.1e15)
        return;
    const int64_t ms = static_cast<int64_t>(std::floor(m_dTime));
    int64_t days = ms / kDayMs;
    int64_t rest = ms % kDayMs;
    if (rest < 0) {
        rest += kDayMs;
        --days;
    }
    int64_t year;
    int month, day;
    plat::CivilFromDays(days + kGpsEpochDays, year, month, day);
    if (year < 1 || year > 65535)
        return;
    time->wYear = static_cast<uint16_t>(year);
    time->wMonth = static_cast<uint16_t>(month);
    time->wDayOfWeek = 0;
    time->wDay = static_cast<uint16_t>(day);
    time->wHour = static_cast<uint16_t>(rest / 3600000);
    rest %= 3600000;
    time->wMinute = static_cast<uint16_t>(rest / 60000);
    rest %= 60000;
    time->wSecond = static_cast<uint16_t>(rest / 1000);
    time->wMilliseconds = static_cast<uint16_t>(rest % 1000);
}

void CKorTime::PutGPSTime(double timeOfWeekSeconds, uint16_t week, float offsetSeconds)
{
    SYSTEMTIME utc;
    ::GetSystemTime(&utc);
    CKorTime clock(&utc);
    const double now = clock.GetTime();

    const double n = std::trunc(std::fabs(now) / kRolloverMs);
    // A receiver that reports the full week number gives the same instant as one that counts
    // modulo 1024.
    const double t1 = (n * 1024 + week % 1024) * kWeekMs + (offsetSeconds + timeOfWeekSeconds) * 1000;
    const double t2 = (now - n * kRolloverMs <= kHalfRolloverMs) ? t1 - kRolloverMs : t1 + kRolloverMs;
    if (t2 < 0)
        m_dTime = t1;
    else
        m_dTime = std::fabs(t1 - now) < std::fabs(t2 - now) ? t1 : t2;
}

void CKorTime::GetGPSTime(double* timeOfWeekMs, uint16_t* week)
{
    if (!std::isfinite(m_dTime)) {
        *week = 0;
        *timeOfWeekMs = std::nan("");
        return;
    }
    // Whole 1024-week periods below the time, so a time before the epoch also lands in week 0
    // to 1023 with a time of week from 0.
    const double base = std::floor(m_dTime / kRolloverMs) * kRolloverMs;
    double w = std::floor((m_dTime - base) / kWeekMs);
    if (w > 1023)
        w = 1023;
    if (w < 0)
        w = 0;
    *week = static_cast<uint16_t>(w);
    *timeOfWeekMs = m_dTime - (w * kWeekMs + base);
}
