#include "view/SViewTransform.h"

#include <cmath>
#include <cstdint>

#include "foundation/NumericHelpers.h"
#include "platform/ui/WinGdi.h"

SViewTransform g_ViewTransform;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

// The screen's resolution: a null context stands for the screen, and asking it needs no window.
int ScreenPixelsPerInch(int index)
{
    const int ppi = GetDeviceCaps(nullptr, index);
    return ppi > 0 ? ppi : 96;
}

// origin + sign x (v rounded to the nearest pixel), held inside the 32-bit range. Truncating
// v + 0.5 towards zero would round offsets between -1.5 and 0.5 all to 0: everything south or
// west of the centre would land up to one and a half pixels off.
int Place(int origin, double sign, double v)
{
    return Clamped<int32_t>(origin + sign * std::floor(v + 0.5));
}

// Place without a library call, for the many points of a batch: where v lies well inside the
// 32-bit range (the frame's points always do) the floor is the truncation, one less below
// zero; anything else goes through Place.
inline int PlaceNear(int origin, double sign, double v)
{
    const double half = v + 0.5;
    if (!(half > -1e9 && half < 1e9) || origin < -1000000000 || origin > 1000000000)
        return Place(origin, sign, v);
    int whole = static_cast<int>(half);
    if (whole > half)
        --whole;
    return origin + (sign > 0.0 ? whole : -whole);
}

}  // namespace

SViewTransform::SViewTransform() : m_ppiX(ScreenPixelsPerInch(LOGPIXELSX)), m_ppiY(ScreenPixelsPerInch(LOGPIXELSY))
{
    m_aspect = static_cast<double>(m_ppiX) / m_ppiY;
    SetScale(1000.0);
}

void SViewTransform::SetAngle(double heading)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_angle = (360.0 - heading) * kRadiansPerDegree;
    Rebuild();
}

void SViewTransform::SetScale(double scaleRatio)
{
    if (!(scaleRatio > 0.0) || !std::isfinite(scaleRatio))
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_pixelsPerDegree = kInchesPerDegree / scaleRatio * m_ppiY;
    Rebuild();
}

void SViewTransform::Update()
{
    std::lock_guard<std::mutex> lock(m_lock);
    Rebuild();
}

void SViewTransform::Rebuild()
{
    const double c = std::cos(m_angle);
    const double s = std::sin(m_angle);
    m_m00 = m_pixelsPerDegree * c;
    m_m01 = m_pixelsPerDegree * s;
    m_m10 = -m_pixelsPerDegree * s;
    m_m11 = m_pixelsPerDegree * c;
    m_lonFactor = std::cos(m_centreLat * kRadiansPerDegree) * m_aspect;
    // The drawing code's inverse turns by -angle (brought into 0..2 pi) where the exact inverse
    // would turn by +angle; ScreenToLatLon keeps it, see the header.
    double phi = -m_angle;
    if (phi < 0.0)
        phi += kTwoPi;
    const double ci = std::cos(phi);
    const double si = std::sin(phi);
    m_i00 = ci / m_pixelsPerDegree;
    m_i01 = si / m_pixelsPerDegree;
    m_i10 = -si / m_pixelsPerDegree;
    m_i11 = ci / m_pixelsPerDegree;
    m_invLonFactor = 1.0 / m_lonFactor;
    m_appliedAngle = m_angle;
}

void SViewTransform::SetCentre(double latitude, double longitude)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_centreLat = latitude;
    m_centreLon = longitude;
    Rebuild();
}

tagLOC2 SViewTransform::GetCentre() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return tagLOC2{m_centreLat, m_centreLon};
}

void SViewTransform::SetScreenCentre(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_screenX = x;
    m_screenY = y;
}

POINT SViewTransform::GetScreenCentre() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return POINT{m_screenX, m_screenY};
}

int SViewTransform::GetCentreY() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_screenY;
}

double SViewTransform::GetAngle() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_angle;
}

double SViewTransform::GetPixelsPerDegree() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pixelsPerDegree;
}

void SViewTransform::LatLonToScreen(const tagLOC2& point, int& x, int& y) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const double a = (point.longitude - m_centreLon) * m_lonFactor;
    const double d = point.latitude - m_centreLat;
    x = Place(m_screenX, 1.0, m_m00 * a + m_m01 * d);
    y = Place(m_screenY, -1.0, m_m10 * a + m_m11 * d);
}

void SViewTransform::LatLonToScreen(const tagLOC2* points, int count, POINT* pixels) const
{
    GetPlacement().Place(points, count, pixels);
}

SViewTransform::Placement SViewTransform::GetPlacement() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    Placement p;
    p.m_centreLat = m_centreLat;
    p.m_centreLon = m_centreLon;
    p.m_lonFactor = m_lonFactor;
    p.m_m00 = m_m00;
    p.m_m01 = m_m01;
    p.m_m10 = m_m10;
    p.m_m11 = m_m11;
    p.m_screenX = m_screenX;
    p.m_screenY = m_screenY;
    return p;
}

inline POINT SViewTransform::Placement::PlaceOne(const tagLOC2& point) const
{
    const double a = (point.longitude - m_centreLon) * m_lonFactor;
    const double d = point.latitude - m_centreLat;
    return POINT{PlaceNear(m_screenX, 1.0, m_m00 * a + m_m01 * d), PlaceNear(m_screenY, -1.0, m_m10 * a + m_m11 * d)};
}

POINT SViewTransform::Placement::Place(const tagLOC2& point) const
{
    return PlaceOne(point);
}

void SViewTransform::Placement::Place(const tagLOC2* points, int count, POINT* pixels) const
{
    for (int i = 0; i < count; ++i)
        pixels[i] = PlaceOne(points[i]);
}

tagLOC2 SViewTransform::Inverse(double dx, double dy, bool shown) const
{
    if (shown) {
        // The forward matrix solved for (a, d): its determinant is pixels per degree squared.
        const double det = m_m00 * m_m11 - m_m01 * m_m10;
        const double a = (m_m11 * dx + m_m01 * dy) / det;
        const double d = (-m_m10 * dx - m_m00 * dy) / det;
        return tagLOC2{m_centreLat + d, a * m_invLonFactor + m_centreLon};
    }
    return tagLOC2{m_centreLat - (m_i10 * dx + m_i11 * dy), (m_i00 * dx + m_i01 * dy) * m_invLonFactor + m_centreLon};
}

void SViewTransform::ScreenToLatLon(int x, int y, tagLOC2& point) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    point = Inverse(static_cast<double>(x) - m_screenX, static_cast<double>(y) - m_screenY, false);
}

void SViewTransform::ScreenToShownLatLon(int x, int y, tagLOC2& point) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    point = Inverse(static_cast<double>(x) - m_screenX, static_cast<double>(y) - m_screenY, true);
}
