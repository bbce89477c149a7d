#include "cv_util1/CKorMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "cv_util1/FlatProjection.h"

namespace {

constexpr double kMetresPerDegree = 111119.77;
constexpr double kNauticalMilesPerDegree = 60.0;

// Flat-earth offsets of point 1 from point 2, in degrees of latitude.
struct Offsets {
    double north;
    double east;
};

Offsets OffsetsOf(double lat1, double lon1, double lat2, double lon2)
{
    const double meanLat = cvutil::DegToRad((lat1 + lat2) * 0.5);
    return {lat1 - lat2, std::cos(meanLat) * (lon1 - lon2)};
}

double FlatDistanceDeg(double lat1, double lon1, double lat2, double lon2)
{
    const Offsets d = OffsetsOf(lat1, lon1, lat2, lon2);
    return std::sqrt(d.east * d.east + d.north * d.north);
}

// Truncates toward zero and keeps the low 16 bits as a signed value, as the degree and minute
// parts always were; out-of-range and NaN values are brought in range first instead of being
// converted with undefined behaviour.
int TruncToInt16(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    int64_t whole;
    if (t <= -9.2e18)
        whole = std::numeric_limits<int64_t>::min();
    else if (t >= 9.2e18)
        whole = std::numeric_limits<int64_t>::max();
    else
        whole = static_cast<int64_t>(t);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}

}  // namespace

CKorMath::CKorMath() = default;

CKorMath::~CKorMath() = default;

CKorMath& CKorMath::operator=(const CKorMath&)
{
    return *this;
}

double CKorMath::dCalcDistDeg(double lat1, double lon1, double lat2, double lon2)
{
    return FlatDistanceDeg(lat1, lon1, lat2, lon2);
}

double CKorMath::dCalcDistDeg(_LATLON* p1, _LATLON* p2)
{
    return dCalcDistDeg(p1->latitude, p1->longitude, p2->latitude, p2->longitude);
}

double CKorMath::dCalcDistM(double lat1, double lon1, double lat2, double lon2)
{
    return FlatDistanceDeg(lat1, lon1, lat2, lon2) * kMetresPerDegree;
}

double CKorMath::dCalcDistM(_LATLON* p1, _LATLON* p2)
{
    return dCalcDistM(p1->latitude, p1->longitude, p2->latitude, p2->longitude);
}

double CKorMath::dCalcDistNM(double lat1, double lon1, double lat2, double lon2)
{
    return FlatDistanceDeg(lat1, lon1, lat2, lon2) * kNauticalMilesPerDegree;
}

double CKorMath::dCalcDistNM(_LATLON* p1, _LATLON* p2)
{
    return dCalcDistNM(p1->latitude, p1->longitude, p2->latitude, p2->longitude);
}

double CKorMath::dRelativeBearing(double lat1, double lon1, double lat2, double lon2)
{
    const Offsets d = OffsetsOf(lat1, lon1, lat2, lon2);
    if (d.north == 0.0)
        return d.east > 0.0 ? 90.0 : 270.0;
    if (d.east == 0.0)
        return d.north > 0.0 ? 0.0 : 180.0;
    return dNormalizeDegrees(cvutil::RadToDeg(std::atan2(d.east, d.north)));
}

double CKorMath::dRelativeBearing(_LATLON* p1, _LATLON* p2)
{
    return dRelativeBearing(p1->latitude, p1->longitude, p2->latitude, p2->longitude);
}

double CKorMath::dNormalizeDegrees(double angle)
{
    // Each step of 360 toward the range is exact in binary floating point except the last one
    // that crosses zero, so the exact remainder plus that one step gives the bits the stepping
    // would, and returns at once for angles so large that stepping would never end. An infinite
    // angle has no direction.
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    if (angle > 360.0) {
        const double r = std::fmod(angle, 360.0);
        return r == 0.0 ? 360.0 : r;
    }
    if (angle < 0.0) {
        const double r = std::fmod(angle, 360.0);
        return r == 0.0 ? 0.0 : r + 360.0;
    }
    return angle;
}

void CKorMath::LatLonParse(double value, int* degrees, int* minutes, double* seconds)
{
    const int d = TruncToInt16(value);
    const double f = (value - d) * 60.0;
    const int m = TruncToInt16(f);
    *degrees = d;
    *minutes = m;
    *seconds = (f - m) * 60.0;
}

double CKorMath::dPolyArea(_LATLON* points, int count)
{
    if (count < 1)
        return 0.0;
    double latSum = 0.0;
    for (int i = 0; i < count; ++i)
        latSum += points[i].latitude;
    const double c = std::cos(cvutil::DegToRad(latSum / count));
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1 == count) ? 0 : i + 1;
        sum += ((points[i].longitude - points[j].longitude) * c * kMetresPerDegree) *
               ((points[j].latitude + points[i].latitude) * 0.5 * kMetresPerDegree);
    }
    return std::fabs(sum);
}

int CKorMath::bVerticalLineCrosses(_LATLON* a, _LATLON* b, _LATLON* q)
{
    if (a->longitude == b->longitude)
        return 0;
    const double west = std::fmin(a->longitude, b->longitude);
    const double east = std::fmax(a->longitude, b->longitude);
    if (!(west <= q->longitude && q->longitude < east))
        return 0;
    const double run = b->longitude - a->longitude;
    const double slope = std::fabs(run) < 1e-12 ? 1e12 : (b->latitude - a->latitude) / run;
    return (q->longitude - a->longitude) * slope + a->latitude >= q->latitude ? 1 : 0;
}

int CKorMath::bInRectangle(_LATLON* c1, _LATLON* c2, _LATLON* c3, _LATLON* c4, _LATLON* q)
{
    const int crossings = bVerticalLineCrosses(c1, c2, q) + bVerticalLineCrosses(c2, c3, q) +
                          bVerticalLineCrosses(c3, c4, q) + bVerticalLineCrosses(c4, c1, q);
    return crossings % 2;
}

void CKorMath::IntersectionPt(_LATLON*, _LATLON*, _LATLON*, _LATLON*, _LATLON*)
{
}

double CKorMath::dLBCurve(double x, double k, double p)
{
    // A knee parameter of 0 (or one that is not finite) has no knee to divide by; the curve then
    // has no steep part, as for every k below 0, so the table stays a line instead of NaN.
    double c = 0.0;
    if (k != 0.0 && std::isfinite(k)) {
        const double t = (1.0 / k) * (k - 1.0);
        if (x >= t)
            c = std::pow((x - t) * k, 7.0);
    }
    const double w = p * 0.01;
    return (1.0 - w) * x + w * c;
}
