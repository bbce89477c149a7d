/*
 * Turns a Bin1Fix into the NMEA text a test receiver sends, and moves the fix forward between
 * messages. GgaSentence, VtgSentence and RmcSentence derive UTC time, date, speed and course from
 * the fix's week, time of week and velocities. They hand their bodies to NmeaSentence, which adds
 * the checksum and CR LF, and Advance changes the fix so later sentences carry later times and
 * positions.
 */
#include "tests/peers/ReceiverStream.h"

#include <cmath>
#include <cstdio>

namespace peers {

namespace {

constexpr double kSecondsPerWeek = 604800.0;
constexpr double kLeapSeconds = 18.0;  // GPS minus UTC
constexpr double kMetresPerDegree = 111319.49;
constexpr double kPi = 3.14159265358979323846;

std::string Format(const char* format, auto... args)
{
    // Text longer than 255 characters is truncated by snprintf.
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// "ddmm.mmmmm" or "dddmm.mmmmm" and the hemisphere letter.
std::string NmeaAngle(double degrees, int degreeDigits, char positive, char negative)
{
    // 46.5 with two degree digits gives 46 and 30.0 minutes, so "4630.00000,N"; -117.25 with three
    // gives "11715.00000,W".
    const char hemisphere = degrees < 0 ? negative : positive;
    degrees = std::fabs(degrees);
    const int whole = static_cast<int>(degrees);
    const double minutes = (degrees - whole) * 60.0;
    return Format("%0*d%08.5f,%c", degreeDigits, whole, minutes, hemisphere);
}

double UtcSecondsOfWeek(const Bin1Fix& fix)
{
    return fix.timeOfWeek - kLeapSeconds;
}

std::string UtcTime(const Bin1Fix& fix)
{
    // The default 300000 s becomes 299982 UTC seconds, 40782 into the day, giving "111942.00".
    // During a week's first 18 s the value is negative and wraps into the previous day.
    double day = std::fmod(UtcSecondsOfWeek(fix), 86400.0);
    if (day < 0)
        day += 86400.0;
    const int h = static_cast<int>(day / 3600);
    const int m = static_cast<int>((day - h * 3600) / 60);
    const double s = day - h * 3600 - m * 60;
    return Format("%02d%02d%05.2f", h, m, s);
}

// "ddmmyy" of the fix's UTC day.
std::string UtcDate(const Bin1Fix& fix)
{
    // Days since 1970-01-01: the GPS epoch is day 3657.
    long days = 3657 + fix.week * 7L + static_cast<long>(std::floor(UtcSecondsOfWeek(fix) / 86400.0));
    // Civil date from a day number (proleptic Gregorian).
    days += 719468;
    // For the default fix, week 2300 and floor(299982 / 86400) = 3 give day 19760, which comes out
    // as "070224". Years here start on 1 March, so the leap day comes last.
    const long era = days / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the previous March.
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return Format("%02ld%02ld%02ld", d, m, y % 100);
}

double SpeedMetres(const Bin1Fix& fix)
{
    return std::hypot(fix.velocityNorth, fix.velocityEast);
}

double CourseDegrees(const Bin1Fix& fix)
{
    // Angle clockwise from north; due west gives -90, stored as 270.
    double course = std::atan2(fix.velocityEast, fix.velocityNorth) * 180.0 / kPi;
    return course < 0 ? course + 360.0 : course;
}

}  // namespace

std::string NmeaSentence(std::string_view body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<uint8_t>(c);
    return "$" + std::string(body) + Format("*%02X\r\n", sum);
}

std::string GgaSentence(const Bin1Fix& fix, int satellites, double hdop)
{
    // Low three bits of navMode: 0 gives quality 0, 4 or more gives 2, else 1 (the default 2 gives
    // 1).
    const int quality = (fix.navMode & 7) == 0 ? 0 : ((fix.navMode & 7) >= 4 ? 2 : 1);
    return NmeaSentence("GPGGA," + UtcTime(fix) + "," + NmeaAngle(fix.latitude, 2, 'N', 'S') + "," +
                        NmeaAngle(fix.longitude, 3, 'E', 'W') +
                        Format(",%d,%02d,%.1f,%.1f,M,0.0,M,%d,0000", quality, satellites, hdop,
                               static_cast<double>(fix.height), static_cast<int>(fix.age)));
}

std::string VtgSentence(const Bin1Fix& fix)
{
    // 10 m/s is 19.44 knots and 36.00 km/h.
    const double knots = SpeedMetres(fix) * 3600.0 / 1852.0;
    return NmeaSentence(Format("GPVTG,%.1f,T,,M,%.2f,N,%.2f,K,D", CourseDegrees(fix), knots,
                               SpeedMetres(fix) * 3.6));
}

std::string RmcSentence(const Bin1Fix& fix)
{
    const double knots = SpeedMetres(fix) * 3600.0 / 1852.0;
    return NmeaSentence("GPRMC," + UtcTime(fix) + ",A," + NmeaAngle(fix.latitude, 2, 'N', 'S') + "," +
                        NmeaAngle(fix.longitude, 3, 'E', 'W') +
                        Format(",%.2f,%.1f,", knots, CourseDegrees(fix)) + UtcDate(fix) + ",,,D");
}

void Advance(Bin1Fix& fix, double seconds)
{
    // Receivers count time of week in whole milliseconds; rounding keeps a long run from drifting.
    fix.timeOfWeek = std::round((fix.timeOfWeek + seconds) * 1000.0) / 1000.0;
    // A loop, so a step longer than a week still ends within one week.
    while (fix.timeOfWeek >= kSecondsPerWeek) {
        fix.timeOfWeek -= kSecondsPerWeek;
        ++fix.week;
    }
    // Longitude uses the latitude just updated; a degree of longitude shrinks with its cosine.
    fix.latitude += fix.velocityNorth * seconds / kMetresPerDegree;
    fix.longitude += fix.velocityEast * seconds /
                     (kMetresPerDegree * std::cos(fix.latitude * kPi / 180.0));
}

}  // namespace peers
