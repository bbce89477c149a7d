/*
 * Transforms a copied point list into pixel points and draws them. The source points and a pixel
 * array of the same length are allocated together. Every setter stores its value and calls
 * Recompute only when something changed, and Draw reads the cached pixels. Pen-up markers are
 * recognised in the source points by their x alone.
 */
#include "view/SFigure.h"

#include <cmath>
#include <new>

#include "foundation/NumericHelpers.h"
#include "platform/ui/CDC.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943334;

bool IsPenUp(const POINT& p)
{
    return p.x == SFigure::kPenUp;
}

}  // namespace

SFigure::SFigure(const POINT* points, int count, double scale, double angle, int x, int y)
{
    SetPoints(points, count);
    SetScale(scale);
    SetAngle(angle);
    SetOffset(x, y);
}

void SFigure::SetPoints(const POINT* points, int count)
{
    m_points.reset();
    m_pixels.reset();
    // Both arrays are dropped first, so if either allocation fails the figure is empty, not
    // half-filled. Recompute then returns at once and does not count the call.
    m_count = 0;
    if (points && count > 0) {
        m_points.reset(new (std::nothrow) POINT[static_cast<size_t>(count)]);
        m_pixels.reset(new (std::nothrow) POINT[static_cast<size_t>(count)]);
        if (m_points && m_pixels) {
            for (int i = 0; i < count; ++i)
                m_points[i] = points[i];
            m_count = count;
        } else {
            m_points.reset();
            m_pixels.reset();
        }
    }
    Recompute();
}

void SFigure::SetScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    Recompute();
}

void SFigure::SetAngle(double degrees)
{
    if (degrees == m_angle)
        return;
    m_angle = degrees;
    m_sin = std::sin(degrees * kRadiansPerDegree);
    m_cos = std::cos(degrees * kRadiansPerDegree);
    Recompute();
}

void SFigure::SetOffset(int x, int y)
{
    if (x == m_offsetX && y == m_offsetY)
        return;
    m_offsetX = x;
    m_offsetY = y;
    Recompute();
}

void SFigure::SetAngleAndOffset(double degrees, POINT offset)
{
    if (degrees == m_angle && offset.x == m_offsetX && offset.y == m_offsetY)
        return;
    m_angle = degrees;
    m_sin = std::sin(degrees * kRadiansPerDegree);
    m_cos = std::cos(degrees * kRadiansPerDegree);
    m_offsetX = offset.x;
    m_offsetY = offset.y;
    Recompute();
}

void SFigure::Recompute()
{
    if (!m_points || !m_pixels)
        return;
    ++m_recomputes;
    for (int i = 0; i < m_count; ++i) {
        const POINT& p = m_points[i];
        if (IsPenUp(p)) {
            m_pixels[i] = POINT{kPenUp, kPenUp};
            continue;
        }
        // The point is scaled first, then turned about the figure origin, then moved. Screen y
        // grows downward, so at 90 degrees, scale 2 and offset (10, 10), the point (1, 0) lands at
        // (10, 8), above the offset.
        const double d = p.x * m_scale;
        const double e = p.y * m_scale;
        // Truncation rounds toward zero, so a result of -0.7 becomes 0.
        m_pixels[i].x = Clamped<int32_t>(std::trunc(d * m_cos + e * m_sin + m_offsetX));
        m_pixels[i].y = Clamped<int32_t>(std::trunc(-d * m_sin + e * m_cos + m_offsetY));
    }
}

POINT SFigure::GetPixelPoint(int i) const
{
    if (!m_pixels || i < 0 || i >= m_count)
        return POINT{kPenUp, kPenUp};
    return m_pixels[i];
}

void SFigure::Draw(CDC* dc) const
{
    if (!m_points || !m_pixels || !dc)
        return;
    bool penUp = true;
    for (int i = 0; i < m_count; ++i) {
        const POINT& p = m_pixels[i];
        // A marker only lifts the pen: it is never a place to move to, so no stroke starts or
        // ends at its (-9999, -9999).
        if (IsPenUp(m_points[i])) {
            penUp = true;
        } else if (penUp) {
            // A point after a lift only moves the pen, so a lone point between two markers draws
            // nothing.
            dc->MoveTo(p);
            penUp = false;
        } else {
            dc->LineTo(p);
        }
    }
}
