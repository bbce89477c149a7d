/*
 * Geodetic helpers for latitude/longitude in degrees: earth radii, short-range distance, bearing
 * and offset, rectangle and polygon tests, classification of coordinates, text parsing and
 * formatting, and segment clipping. The radii come from a 91-row table built at compile time from
 * the WGS-84 formulas and interpolated between whole degrees. Distance and offset keep per-thread
 * caches keyed on latitude, so threads never share them. The distance, bearing and offset formulas
 * scale longitude by the cosine of latitude, which suits distances small against the earth. Screen
 * clipping and latitude/longitude clipping share one template walk.
 */
#include "foundation/Geodesy.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/kernel/Format.h"
#include "platform/kernel/UserPrompt.h"

namespace {

// ---- The radii table, computed at compile time from the WGS-84 formulas ----

constexpr double kPi = 3.14159265358979323846;

constexpr double ConstSqrt(double x)
{
    // Newton's iteration, usable in constant expressions. Starting at max(x, 1) keeps the estimate
    // above the root, so it falls steadily, and the loop stops once a step no longer changes it;
    // zero or negative input gives 0.
    if (x <= 0.0)
        return 0.0;
    double r = x > 1.0 ? x : 1.0;
    for (int i = 0; i < 200; ++i) {
        const double next = 0.5 * (r + x / r);
        if (next == r)
            break;
        r = next;
    }
    return r;
}

// Taylor series; the argument is at most pi/2 here, where 30 terms are far below a double's
// resolution.
constexpr double ConstSin(double x)
{
    double term = x;
    double sum = x;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

constexpr int32_t RoundMetres(double x)
{
    // Adds 0.5 and truncates, which rounds the positive radii here to the nearest metre.
    return static_cast<int32_t>(x + 0.5);
}

constexpr std::array<EarthRadiiRow, 91> MakeRadiiTable()
{
    constexpr double a = 6378137.0;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double e2 = f * (2.0 - f);
    std::array<EarthRadiiRow, 91> table{};
    // For row deg, with w = 1 - e2·sin² of the latitude, primeVertical is a / sqrt(w) and meridian
    // is a(1 - e2) / w^1.5; at 90 degrees both reduce to a / sqrt(1 - e2), which is why the second
    // assertion finds them equal.
    for (int deg = 0; deg <= 90; ++deg) {
        const double s = ConstSin(deg * kPi / 180.0);
        const double w = 1.0 - e2 * s * s;
        const double sw = ConstSqrt(w);
        table[deg].primeVertical = RoundMetres(a / sw);
        table[deg].meridian = RoundMetres(a * (1.0 - e2) / (w * sw));
    }
    return table;
}

constexpr std::array<EarthRadiiRow, 91> kRadii = MakeRadiiTable();
static_assert(kRadii[0].primeVertical == 6378137 && kRadii[0].meridian == 6335439);
static_assert(kRadii[90].primeVertical == 6399594 && kRadii[90].meridian == 6399594);

// A cache is refreshed when the latitude moves more than about 0.009 degree.
constexpr double kCacheStep = 0.00015706739241759852;

struct RadiiCache {
    // 999 is no real latitude in radians, so the first call on each thread always computes.
    double latRad = 999.0;
    double meridian = 0.0;
    double primeVertical = 0.0;
};

struct CosineCache {
    double latRad = 999.0;
    double cosine = 1.0;
};

thread_local RadiiCache t_distanceCache;
thread_local CosineCache t_speedOffsetCache;
thread_local CosineCache t_offsetCache;

double CachedCosine(CosineCache& cache, double latRad)
{
    // Recomputes only when the latitude has moved more than kCacheStep; a zero cosine becomes
    // 0.0001 because OffsetOnSphere divides by it.
    if (std::fabs(latRad - cache.latRad) > kCacheStep) {
        cache.latRad = latRad;
        cache.cosine = std::cos(latRad);
        if (cache.cosine == 0.0)
            cache.cosine = 0.0001;
    }
    return cache.cosine;
}

tagLOC2 OffsetOnSphere(CosineCache& cache, double lat, double lon, double bearing, double delta)
{
    // delta is the distance as an angle on the sphere. cos(bearing)·delta moves the latitude, and
    // sin(bearing)·delta divided by cos(latitude) moves the longitude: at bearing 90 and latitude
    // 60 the longitude moves by 2·delta and the latitude stays.
    const double latRad = lat * kDegToRad;
    const double c = CachedCosine(cache, latRad);
    const double beta = bearing * kDegToRad;
    tagLOC2 result;
    result.latitude = (latRad + delta * std::cos(beta)) * kRadToDeg;
    result.longitude = (lon * kDegToRad + delta * std::sin(beta) / c) * kRadToDeg;
    return result;
}

}  // namespace

const EarthRadiiRow& EarthRadiiTableRow(int degree)
{
    // Out-of-range degrees are clamped, so -5 gives row 0 and 95 gives row 90.
    if (degree < 0)
        degree = 0;
    if (degree > 90)
        degree = 90;
    return kRadii[degree];
}

void EarthRadiiAt(double latRad, double height, double* meridian, double* primeVertical)
{
    // Uses the absolute latitude, so south and north share rows, and interpolates linearly between
    // rows i and i + 1 before adding height. For 45.25 degrees, i = 45 and t = 0.25, so the result
    // lies a quarter of the way from row 45 to row 46.
    const double d = std::fabs(latRad * kRadToDeg);
    const double whole = std::floor(d);
    const double t = d - whole;
    // Out of range (beyond 89 degrees, or not a number) falls back to row 40, as always.
    const int i = (whole >= 0.0 && whole <= 89.0) ? static_cast<int>(whole) : 40;
    if (meridian)
        *meridian = kRadii[i].meridian + t * (kRadii[i + 1].meridian - kRadii[i].meridian) + height;
    if (primeVertical)
        *primeVertical = kRadii[i].primeVertical + t * (kRadii[i + 1].primeVertical - kRadii[i].primeVertical) + height;
}

double LatLonDistance(double lat1, double lon1, double lat2, double lon2)
{
    RadiiCache& cache = t_distanceCache;
    const double meanLat = (lat1 + lat2) * kDegToRad / 2.0;
    // The radii are looked up again only when the mean latitude moves beyond kCacheStep; the
    // cosine is computed on every call.
    if (std::fabs(meanLat - cache.latRad) > kCacheStep) {
        EarthRadiiAt(meanLat, 0.0, &cache.meridian, &cache.primeVertical);
        cache.latRad = meanLat;
    }
    // North distance is the latitude difference times the meridian radius; east distance is the
    // longitude difference times cos(mean latitude) and the prime-vertical radius; the result is
    // their hypotenuse in the radii's metres.
    const double dN = (lat2 - lat1) * kDegToRad * cache.meridian;
    const double dE = (lon2 - lon1) * kDegToRad * std::cos(meanLat) * cache.primeVertical;
    return std::sqrt(dN * dN + dE * dE);
}

double LocDistance(const tagLOC2& a, const tagLOC2& b)
{
    return LatLonDistance(a.latitude, a.longitude, b.latitude, b.longitude);
}

double LatLonBearing(double lat1, double lon1, double lat2, double lon2)
{
    // The longitude difference is shrunk by the cosine of the start latitude, and the angle is
    // folded into [0, 360) clockwise from north: due east gives 90, due west -90 becomes 270, and
    // identical points give 0.
    double b = std::atan2((lon2 - lon1) * std::cos(lat1 * kDegToRad), lat2 - lat1) * kRadToDeg;
    if (b < 0.0)
        b += 360.0;
    return b;
}

double LocBearing(const tagLOC2& from, const tagLOC2& to)
{
    return LatLonBearing(from.latitude, from.longitude, to.latitude, to.longitude);
}

tagLOC2 OffsetLatLonBySpeed(double lat, double lon, double bearing, double speed, double seconds)
{
    // speed · seconds is the distance covered. Each offset function has its own cosine cache, so
    // alternating calls at different latitudes do not evict each other.
    return OffsetOnSphere(t_speedOffsetCache, lat, lon, bearing, speed * seconds / kSphereRadius);
}

tagLOC2 OffsetLatLon(const tagLOC2& point, double bearing, double distance)
{
    return OffsetOnSphere(t_offsetCache, point.latitude, point.longitude, bearing, distance / kSphereRadius);
}

bool SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    double den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    // A zero denominator (parallel lines) becomes a tiny value so the division stays finite;
    // distinct parallel lines then get a huge ua and are rejected.
    if (den == 0.0)
        den = 1e-10;
    const double ua = ((y4 - y3) * (x3 - x1) - (x4 - x3) * (y3 - y1)) / den;
    // ua and ub are the fractions along the first and second segment where their lines meet; both
    // must lie in [0, 1], so touching at an end counts.
    if (ua < 0.0 || ua > 1.0)
        return false;
    const double ub = ((y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1)) / den;
    return ub >= 0.0 && ub <= 1.0;
}

bool LocInRect(const tagLOC2& p, const LOCRECT& r)
{
    return p.latitude >= r.south && p.latitude <= r.north && p.longitude >= r.west && p.longitude <= r.east;
}

bool SegmentCrossesLocRect(tagLOC2 a, tagLOC2 b, const LOCRECT& r)
{
    if ((a.longitude < r.west && b.longitude < r.west) || (a.longitude > r.east && b.longitude > r.east) ||
        (a.latitude < r.south && b.latitude < r.south) || (a.latitude > r.north && b.latitude > r.north))
        return false;
    auto latIn = [&](double lat) { return lat >= r.south && lat <= r.north; };
    auto lonIn = [&](double lon) { return lon >= r.west && lon <= r.east; };
    // If both latitudes lie in the band and the ends are not both west or both east, the segment
    // passes through the rectangle; the same holds with both longitudes in range, or with either
    // end inside.
    if ((latIn(a.latitude) && latIn(b.latitude)) || (lonIn(a.longitude) && lonIn(b.longitude)) || LocInRect(a, r) ||
        LocInRect(b, r))
        return true;
    if (a.longitude > b.longitude)
        std::swap(a, b);
    // Both ends share no range here, so the longitudes differ and the slope exists.
    const double s = (b.latitude - a.latitude) / (b.longitude - a.longitude);
    // The line's latitude at the west and east edges and its longitude at the south edge are
    // tested against the rectangle. s is nonzero at the south test, since equal latitudes either
    // lie in the band, which returned above, or lie outside it, which was rejected at the start.
    if (latIn(a.latitude + (r.west - a.longitude) * s) || latIn(a.latitude + (r.east - a.longitude) * s))
        return true;
    return lonIn(a.longitude + (r.south - a.latitude) / s);
}

bool LocRectsOverlap(const LOCRECT& r1, const LOCRECT& r2)
{
    return !(r2.west > r1.east || r2.east < r1.west || r2.south > r1.north || r2.north < r1.south);
}

void ExtendLocRect(LOCRECT& r, const tagLOC2& p)
{
    // Points near 0,0 or otherwise unusable are left out so an unset position does not stretch the
    // rectangle; projected values are still taken.
    if (ClassifyLoc(p) == kLatLonUnusable)
        return;
    r.west = std::fmin(r.west, p.longitude);
    r.south = std::fmin(r.south, p.latitude);
    r.east = std::fmax(r.east, p.longitude);
    r.north = std::fmax(r.north, p.latitude);
}

void UnionLocRect(LOCRECT& r, const LOCRECT& o)
{
    r.west = std::fmin(r.west, o.west);
    r.south = std::fmin(r.south, o.south);
    r.east = std::fmax(r.east, o.east);
    r.north = std::fmax(r.north, o.north);
}

double PolygonAreaHa(const tagLOC2* p, int n)
{
    if (n < 3 || !p)
        return 0.0;
    // Trapezoid sum of longitude step times mean latitude per edge, in square degrees. The closing
    // edge is added only when the last point differs from the first by more than 1e-6, so open and
    // closed rings give the same sum.
    double sum = 0.0;
    double refLat = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        refLat = (p[i].latitude + p[i + 1].latitude) / 2.0;
        sum += (p[i + 1].longitude - p[i].longitude) * refLat;
    }
    if (std::fabs(p[n - 1].latitude - p[0].latitude) > 1e-6 || std::fabs(p[n - 1].longitude - p[0].longitude) > 1e-6) {
        refLat = (p[n - 1].latitude + p[0].latitude) / 2.0;
        sum += (p[0].longitude - p[n - 1].longitude) * refLat;
    }
    // refLat ends at the last edge's mean latitude and sets both the cosine that shortens
    // longitude degrees and the radius for the scale; fabs makes the winding direction irrelevant.
    const double refRad = refLat * kDegToRad;
    double n0 = 0.0;
    EarthRadiiAt(refRad, 0.0, nullptr, &n0);
    return std::fabs(sum * std::cos(refRad) * n0 * n0 * 0.00030461741978670857 * 0.0001);
}

// Half the cross product in degree units; its sign follows the winding, which lets PolygonCentroid
// subtract the triangles of concave parts.
double TriangleSignedArea(const tagLOC2& p1, const tagLOC2& p2, const tagLOC2& p3)
{
    // x is the latitude and y the longitude here.
    return ((p2.longitude - p1.longitude) * (p3.latitude - p1.latitude) -
            (p2.latitude - p1.latitude) * (p3.longitude - p1.longitude)) *
           0.5;
}

tagLOC2& TriangleCentroid(tagLOC2& out, const tagLOC2& p1, const tagLOC2& p2, const tagLOC2& p3)
{
    // Where the medians meet: the mean of the corners.
    out.latitude = (p1.latitude + p2.latitude + p3.latitude) / 3.0;
    out.longitude = (p1.longitude + p2.longitude + p3.longitude) / 3.0;
    return out;
}

tagLOC2& PolygonCentroid(tagLOC2& out, const tagLOC2* p, int n)
{
    // Fans triangles out from p[0] and averages their centroids weighted by signed area. A null
    // pointer, fewer than three points or a zero total area gives a default tagLOC2.
    double areaSum = 0.0;
    double latSum = 0.0;
    double lonSum = 0.0;
    for (int i = 2; p && i < n; ++i) {
        const double a = TriangleSignedArea(p[0], p[i - 1], p[i]);
        if (a == 0.0)
            continue;
        tagLOC2 c;
        TriangleCentroid(c, p[0], p[i - 1], p[i]);
        areaSum += a;
        latSum += a * c.latitude;
        lonSum += a * c.longitude;
    }
    if (areaSum == 0.0) {
        out = tagLOC2{};
    } else {
        out.latitude = latSum / areaSum;
        out.longitude = lonSum / areaSum;
    }
    return out;
}

bool PointInPolygon(const tagLOC2* v, int n, const tagLOC2& point)
{
    bool inside = false;
    const double lat = point.latitude;
    for (int i = 0; v && i < n; ++i) {
        // j wraps to 0, so the ring closes without repeating the first point.
        const int j = (i + 1 < n) ? i + 1 : 0;
        // The half-open test counts a vertex on the ray once and skips horizontal edges, so the
        // division never meets equal latitudes; each crossing west of the point flips inside.
        if ((v[i].latitude < lat && lat <= v[j].latitude) || (v[j].latitude < lat && lat <= v[i].latitude)) {
            const double x = v[i].longitude +
                             (lat - v[i].latitude) / (v[j].latitude - v[i].latitude) * (v[j].longitude - v[i].longitude);
            if (point.longitude > x)
                inside = !inside;
        }
    }
    return inside;
}

bool IsUsableLatLon(double lat, double lon)
{
    if (std::fabs(lat) < 1.0 && std::fabs(lon) < 1.0)
        return false;
    return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

bool IsUsableLoc(const tagLOC2& p)
{
    return IsUsableLatLon(p.latitude, p.longitude);
}

int ClassifyLatLon(double lat, double lon)
{
    // Near 0,0 is unusable, within ±90/±180 is usable, and beyond 100000 counts as projected grid
    // metres; in between, such as latitude 95, is unusable.
    const double aLat = std::fabs(lat);
    const double aLon = std::fabs(lon);
    if (aLat <= 1.0 && aLon <= 1.0)
        return kLatLonUnusable;
    if (aLat <= 90.0 && aLon <= 180.0)
        return kLatLonUsable;
    if (aLat > 100000.0 || aLon > 100000.0)
        return kLatLonProjected;
    return kLatLonUnusable;
}

int ClassifyLoc(const tagLOC2& p)
{
    return ClassifyLatLon(p.latitude, p.longitude);
}

bool IsValidLatitude(double v)
{
    return std::fabs(v) > 1e-5 && std::fabs(v) <= 90.0;
}

bool IsValidLongitude(double v)
{
    return std::fabs(v) > 1e-5 && std::fabs(v) <= 180.0;
}

bool IsLocRectValid(const LOCRECT& r)
{
    return IsValidLatitude(r.south) && IsValidLatitude(r.north) && IsValidLongitude(r.east) &&
           IsValidLongitude(r.west);
}

double WrapDegrees360(double angle)
{
    // Shifts by whole turns into (0, 360]: 0 becomes 360, -30 becomes 330 and 725 becomes 5. After
    // 99 steps it returns the value as it stands, and NaN passes through both loops unchanged.
    int budget = 100;
    while (angle <= 0.0) {
        if (--budget == 0)
            return angle;
        angle += 360.0;
    }
    while (angle > 360.0) {
        if (--budget == 0)
            return angle;
        angle -= 360.0;
    }
    return angle;
}

double ParseLatLon(const std::string& text)
{
    // Keeps at most 19 characters of digits, signs, point and hemisphere letters; text that sscanf
    // cannot read as a number gives 0.
    static const char kKept[] = "0123456789+-.NSEW";
    std::string kept;
    for (char ch : text) {
        if (kept.size() >= 19)
            break;
        if (ch != '\0' && std::strchr(kKept, ch))
            kept.push_back(ch);
    }
    double v = 0.0;
    if (std::sscanf(kept.c_str(), "%lf", &v) != 1)
        return 0.0;
    bool negative = false;
    if (v < 0.0) {
        negative = true;
        v = -v;
    }
    // The digits before the point tell degrees from minutes and seconds; a sign is not one.
    const size_t dot = kept.find('.');
    const size_t signs = kept.find_first_not_of("+-");
    const size_t end = dot == std::string::npos ? kept.size() : dot;
    // k counts the digits before the point after any leading signs: 6 or more means DDDMMSS, 4 or
    // 5 DDMM.mm, and fewer plain degrees. "4530.5" gives k = 4, 45 degrees and 30.5 minutes,
    // 45.5083; "1234530" gives k = 7, 123, 45 and 30, 123.7583.
    const size_t k = signs == std::string::npos || signs > end ? 0 : end - signs;
    double degrees = v;
    double minutes = 0.0;
    double seconds = 0.0;
    if (k >= 6) {
        degrees = std::floor(v / 10000.0);
        const double r = v - degrees * 10000.0;
        minutes = std::floor(r / 100.0);
        seconds = r - minutes * 100.0;
    } else if (k >= 4) {
        degrees = std::floor(v / 100.0);
        minutes = v - degrees * 100.0;
    }
    double result = degrees + minutes / 60.0 + seconds / 3600.0;
    // A minus sign and an S or W each make the result negative; together they do not cancel.
    if (negative || kept.find_first_of("SW") != std::string::npos)
        result = -result;
    return result;
}

std::string TrimTrailingZeros(std::string& text)
{
    // Walks back from the end but never reaches index 0. A point ends the walk and is removed, and
    // any character other than 0 or a blank is kept: "12.5000" becomes "12.5" and "12.000" becomes
    // "12".
    for (size_t i = text.size(); i-- > 1;) {
        const char ch = text[i];
        if (ch == '.') {
            text.resize(i);
            return text;
        }
        if (ch != '0' && ch != ' ') {
            text.resize(i + 1);
            return text;
        }
    }
    // Zeros and blanks all the way down: only the first character stays.
    if (text.size() > 1)
        text.resize(1);
    return text;
}

int WarnProjectedCoordinates(const std::string& name, double x, double y)
{
    const std::string text = plat::Format(
        "%s appears to contain UTM or State Plane coordinates (%.0lf,%.0lf).\nPress YES to abort, NO to continue.",
        name, x, y);
    return plat::AskUser(text, "", plat::kPromptYesNo | plat::kPromptExclamationIcon);
}

namespace {

const char kDegree[] = "\xC2\xB0";  // U+00B0 in UTF-8

// One width-and-value conversion ("%0*.4f"); the formats are the constants below.
std::string Printf(const char* format, int width, double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, width, value);
    return buffer;
}

}  // namespace

std::string FormatLatLon(std::string& out, double x, int style, bool trim, int w)
{
    // The nudge keeps a value stored a hair below a whole degree or minute from flooring to the
    // unit below. The sign goes into the letter: w = 3 means longitude, so 0 gives W there and N
    // as a latitude.
    const double v = std::fabs(x) + 1e-8;
    char hemisphere;
    if (w == 3)
        hemisphere = x >= 1e-7 ? 'E' : 'W';
    else
        hemisphere = x >= 0.0 ? 'N' : 'S';

    const std::string deg = kDegree;
    std::string text;
    // Style 1 is degrees and decimal minutes, style 2 is degrees, minutes and seconds, and
    // anything else is decimal degrees; w is the zero-padded width of the degrees. Latitude 45.5
    // with w = 2 gives 45°30'N in style 1 trimmed, and 45.500000°N in style 0 untrimmed.
    if (style == 1) {
        const double d = std::floor(v);
        const double m = (v - d) * 60.0;
        if (trim && m < 0.0001) {
            text = Printf("%0*.0f", w, d) + deg;
        } else {
            text = Printf("%0*.0f", w, d) + deg + Printf("%0*.4f", 7, m);
            if (trim)
                TrimTrailingZeros(text);
            text += "'";
        }
    } else if (style == 2) {
        const double d = std::floor(v);
        const double t = (v - d) * 60.0;
        const double mm = std::floor(t);
        const double s = (t - mm) * 60.0;
        // With trim and under 0.01 second, the seconds are dropped, and the minutes too when below
        // one.
        if (trim && s < 0.01) {
            if (mm < 1.0)
                text = Printf("%0*.0f", w, d) + deg + "\"";
            else
                text = Printf("%0*.0f", w, d) + deg + Printf("%0*.0f", 2, mm) + "'\"";
        } else {
            text = Printf("%0*.0f", w, d) + deg + Printf("%0*.0f", 2, mm) + "'" + Printf("%0*.2f", 5, s);
            if (trim)
                TrimTrailingZeros(text);
            text += "\"";
        }
    } else {
        text = Printf("%0*.6f", w + 7, v);
        if (trim)
            TrimTrailingZeros(text);
        text += deg;
    }
    text += hemisphere;
    out = text;
    return out;
}

namespace {

// The clipping walk shared by the screen and the latitude/longitude forms. Y grows towards the
// "bottom" edge; end 1 is made the end nearer the "top".
template <typename T>
struct ClipBox {
    T left, top, right, bottom;
};

// Returns 0 when both ends are inside and nothing moved, -1 when the segment is rejected or its
// line misses the box, and 1 when an end was moved onto an edge; Truncate rounds new integer
// coordinates toward zero.
template <typename T, bool Truncate>
int ClipSegment(T& x1, T& y1, T& x2, T& y2, const ClipBox<T>& box)
{
    auto inside = [&](T x, T y) { return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom; };
    if (inside(x1, y1) && inside(x2, y2))
        return 0;
    if ((x1 < box.left && x2 < box.left) || (x1 > box.right && x2 > box.right) || (y1 < box.top && y2 < box.top) ||
        (y1 > box.bottom && y2 > box.bottom))
        return -1;
    // Ordering the ends by y means only end 1 can lie above the top and only end 2 below the
    // bottom, which is why those two edges move just one end.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Past the rejection above, a horizontal segment already lies within the top-bottom band and a
    // vertical one within left-right, so clamping the other coordinate clips it.
    if (y1 == y2) {
        T& lo = x1 <= x2 ? x1 : x2;
        T& hi = x1 <= x2 ? x2 : x1;
        if (lo < box.left)
            lo = box.left;
        if (hi > box.right)
            hi = box.right;
        return 1;
    }
    if (x1 == x2) {
        if (y1 < box.top)
            y1 = box.top;
        if (y2 > box.bottom)
            y2 = box.bottom;
        return 1;
    }

    double e = 0.0, m = 0.0, u = 0.0;
    // The line through both ends is e·x - m·y + u = 0. It is re-formed after each moved end so
    // later edges work from the clipped coordinates; here neither e nor m is 0, so no division
    // below is by zero.
    auto formLine = [&] {
        e = static_cast<double>(y1) - static_cast<double>(y2);
        m = static_cast<double>(x1) - static_cast<double>(x2);
        u = static_cast<double>(x1) * static_cast<double>(y2) - static_cast<double>(y1) * static_cast<double>(x2);
    };
    formLine();
    auto negative = [&](double x, double y) { return e * x - m * y + u < 0.0; };
    // The line crosses an edge when that edge's two corners lie on opposite sides of it; crossed
    // counts those edges.
    const bool leftTop = negative(box.left, box.top);
    const bool leftBottom = negative(box.left, box.bottom);
    const bool rightBottom = negative(box.right, box.bottom);
    const bool rightTop = negative(box.right, box.top);
    auto value = [](double v) -> T {
        if constexpr (Truncate)
            return static_cast<T>(std::trunc(v));
        else
            return static_cast<T>(v);
    };

    int crossed = 0;
    bool moved = false;
    if (leftTop != leftBottom) {
        ++crossed;
        if (x1 < box.left) {
            y1 = value((e * box.left + u) / m);
            x1 = box.left;
            moved = true;
            formLine();
        }
        if (x2 < box.left) {
            y2 = value((e * box.left + u) / m);
            x2 = box.left;
            moved = true;
            formLine();
        }
    }
    if (leftBottom != rightBottom) {
        ++crossed;
        if (y2 > box.bottom) {
            x2 = value((m * box.bottom - u) / e);
            y2 = box.bottom;
            moved = true;
            formLine();
        }
    }
    if (rightBottom != rightTop) {
        ++crossed;
        if (x1 > box.right) {
            y1 = value((e * box.right + u) / m);
            x1 = box.right;
            moved = true;
            formLine();
        }
        if (x2 > box.right) {
            y2 = value((e * box.right + u) / m);
            x2 = box.right;
            moved = true;
            formLine();
        }
    }
    if (rightTop != leftTop) {
        ++crossed;
        if (y1 < box.top) {
            x1 = value((m * box.top - u) / e);
            y1 = box.top;
            moved = true;
            formLine();
        }
    }
    if (crossed == 0)
        return -1;
    return moved ? 1 : 0;
}

}  // namespace

int ClipSegmentToRect(int& x1, int& y1, int& x2, int& y2, const RECT& rect)
{
    const ClipBox<int> box{rect.left, rect.top, rect.right, rect.bottom};
    return ClipSegment<int, true>(x1, y1, x2, y2, box);
}

int ClipSegmentToLocRect(double& lat1, double& lon1, double& lat2, double& lon2, const LOCRECT& rect)
{
    // Longitude is x, latitude y; south plays the screen's top and north its bottom.
    const ClipBox<double> box{rect.west, rect.south, rect.east, rect.north};
    return ClipSegment<double, false>(lon1, lat1, lon2, lat2, box);
}

int ClipSegmentPointsToRect(POINT& a, POINT& b, const RECT& rect)
{
    // POINT's members are copied into ints for the shared clipper, and both ends are written back
    // whatever the result.
    int x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    const int result = ClipSegmentToRect(x1, y1, x2, y2, rect);
    a = POINT{x1, y1};
    b = POINT{x2, y2};
    return result;
}

int ClipSegmentPointsToLocRect(tagLOC2& a, tagLOC2& b, const LOCRECT& rect)
{
    return ClipSegmentToLocRect(a.latitude, a.longitude, b.latitude, b.longitude, rect);
}
