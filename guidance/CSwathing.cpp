#include "guidance/CSwathing.h"

#include <cmath>

#include "foundation/Geodesy.h"
#include "guidance/PatternFactory.h"
#include "guidance/SPattern.h"

CSwathing g_Swathing;

CSwathing::CSwathing() = default;

CSwathing::~CSwathing() = default;

void CSwathing::SetPatternType(int type)
{
    m_patternType = type;
    m_pattern = CreatePattern(type);
    if (m_pattern) {
        m_pattern->SetDirection(m_direction);
        m_pattern->SetSwathWidth(m_swathWidth);
    }
}

void CSwathing::SetDirection(int direction)
{
    m_direction = direction;
    if (m_pattern)
        m_pattern->SetDirection(direction);
}

void CSwathing::SetSwathWidth(double width)
{
    if (width > 0.0 && width < 10000.0)
        m_swathWidth = width;
}

int CSwathing::GetPatternType() const
{
    return m_pattern ? m_pattern->GetType() : m_patternType;
}

int CSwathing::GetDirection() const
{
    return m_pattern ? m_pattern->GetDirection() : m_direction;
}

double CSwathing::GetSwathWidth() const
{
    return m_pattern ? m_pattern->GetSwathWidth() : m_swathWidth;
}

int CSwathing::GetManualSwathNumber() const
{
    return m_pattern ? m_pattern->GetManualSwathNumber() : 0;
}

void CSwathing::ApplyOffsetShift(SPattern* pattern)
{
    if (!pattern)
        return;
    if (pattern->IsFromFile())
        m_offsetDistance = pattern->GetOffset();
    m_userOffsetFlag = 0;
    if (!(m_offsetDistance >= 0.0 && m_offsetDistance <= 9999.9))
        m_offsetDistance = 0.0;

    ABLINE* line = pattern->GetABLine(0);
    if (!line)
        return;
    double side = 0.0;
    if (pattern->GetDirection() == PD_LEFT)
        side = -1.0;
    else if (pattern->GetDirection() == PD_RIGHT)
        side = 1.0;
    const double h = line->heading * kDegToRad;
    const double e = m_offsetDistance * kPatternDegreesPerMetre;
    const double dLat = -e * std::sin(h) * side;

    if (pattern->IsReadingBlock()) {
        // A stored block holds the points after their shift. Shifting them again would move the
        // line by its offset on every load; instead recover where they were captured.
        line->A0.latitude = line->A.latitude - dLat;
        const double dLon = e * std::cos(h) * side / std::cos(line->A0.latitude * kDegToRad);
        line->A0.longitude = line->A.longitude - dLon;
        line->A0.altitude = line->A.altitude;
        line->B0.latitude = line->B.latitude - dLat;
        line->B0.longitude = line->B.longitude - dLon;
        line->B0.altitude = line->B.altitude;
        return;
    }
    const double dLon = e * std::cos(h) * side / std::cos(line->A0.latitude * kDegToRad);
    line->A.latitude = line->A0.latitude + dLat;
    line->A.longitude = line->A0.longitude + dLon;
    line->B.latitude = line->B0.latitude + dLat;
    line->B.longitude = line->B0.longitude + dLon;
}
