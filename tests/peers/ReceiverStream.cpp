#include "tests/peers/ReceiverStream.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace peers {

namespace {

constexpr double kSecondsPerWeek = 604800.0;
constexpr double kLeapSeconds = 18.0;  // GPS minus UTC
constexpr double kMetresPerDegree = 111319.49;
constexpr double kPi = 3.14159265358979323846;

template <typename T>
void PutLE(Bytes& out, size_t at, T value)
{
    using U = std::conditional_t<sizeof(T) == 8, uint64_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t,
                                                    std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
    const U bits = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::string Format(const char* format, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// "ddmm.mmmmm" or "dddmm.mmmmm" and the hemisphere letter.
std::string NmeaAngle(double degrees, int degreeDigits, char positive, char negative)
{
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
    const long era = days / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return Format("%02ld%02ld%02ld", d, m, y % 100);
}

double SpeedMetres(const Bin1Fix& fix)
{
    return std::hypot(fix.velocityNorth, fix.velocityEast);
}

double CourseDegrees(const Bin1Fix& fix)
{
    double course = std::atan2(fix.velocityEast, fix.velocityNorth) * 180.0 / kPi;
    return course < 0 ? course + 360.0 : course;
}

}  // namespace

uint16_t BinChecksum(std::span<const uint8_t> payload)
{
    uint16_t sum = 0;
    for (uint8_t b : payload)
        sum = static_cast<uint16_t>(sum + b);
    return sum;
}

Bytes EncodeBin(uint16_t id, std::span<const uint8_t> payload)
{
    Bytes out(payload.size() + 10);
    out[0] = '$';
    out[1] = 'B';
    out[2] = 'I';
    out[3] = 'N';
    PutLE(out, 4, id);
    PutLE(out, 6, static_cast<uint16_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), out.begin() + 8);
    PutLE(out, 8 + payload.size(), BinChecksum(payload));
    return out;
}

Bytes EncodeBinLine(uint16_t id, std::span<const uint8_t> payload)
{
    Bytes out = EncodeBin(id, payload);
    out.push_back('\r');
    out.push_back('\n');
    return out;
}

Bytes Bin1Payload(const Bin1Fix& fix)
{
    Bytes p(kBin1PayloadSize, 0);
    PutLE(p, 0, fix.age);
    PutLE(p, 2, fix.week);
    PutLE(p, 4, fix.timeOfWeek);
    PutLE(p, 12, fix.latitude);
    PutLE(p, 20, fix.longitude);
    PutLE(p, 28, fix.height);
    PutLE(p, 32, fix.velocityNorth);
    PutLE(p, 36, fix.velocityEast);
    PutLE(p, 48, fix.navMode);
    PutLE(p, 50, fix.extendedAge);
    return p;
}

Bytes Bin2Payload(const Bin2Sats& sats)
{
    Bytes p(kBin2PayloadSize, 0);
    PutLE(p, 0, sats.satelliteMask);
    PutLE(p, 10, sats.hdopX10);
    PutLE(p, 12, sats.vdopX10);
    return p;
}

std::string NmeaSentence(std::string_view body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<uint8_t>(c);
    return "$" + std::string(body) + Format("*%02X\r\n", sum);
}

std::string GgaSentence(const Bin1Fix& fix, int satellites, double hdop)
{
    const int quality = (fix.navMode & 7) == 0 ? 0 : ((fix.navMode & 7) >= 4 ? 2 : 1);
    return NmeaSentence("GPGGA," + UtcTime(fix) + "," + NmeaAngle(fix.latitude, 2, 'N', 'S') + "," +
                        NmeaAngle(fix.longitude, 3, 'E', 'W') +
                        Format(",%d,%02d,%.1f,%.1f,M,0.0,M,%d,0000", quality, satellites, hdop,
                               static_cast<double>(fix.height), static_cast<int>(fix.age)));
}

std::string VtgSentence(const Bin1Fix& fix)
{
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
    while (fix.timeOfWeek >= kSecondsPerWeek) {
        fix.timeOfWeek -= kSecondsPerWeek;
        ++fix.week;
    }
    fix.latitude += fix.velocityNorth * seconds / kMetresPerDegree;
    fix.longitude += fix.velocityEast * seconds /
                     (kMetresPerDegree * std::cos(fix.latitude * kPi / 180.0));
}

}  // namespace peers
