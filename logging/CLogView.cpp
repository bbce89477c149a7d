#include "logging/CLogView.h"

#include "foundation/Geodesy.h"

bool CLogView::IsEmpty() const
{
    return m_bounds.west == 0.0 && m_bounds.north == 0.0 && m_bounds.east == 0.0 && m_bounds.south == 0.0;
}

void CLogView::ExtendBounds(const tagLOC2& point)
{
    // Checked first, so that no unusable point can make the box either.
    if (!IsUsableLoc(point))
        return;
    if (IsEmpty()) {
        m_bounds.west = m_bounds.east = point.longitude;
        m_bounds.north = m_bounds.south = point.latitude;
        return;
    }
    ExtendLocRect(m_bounds, point);
}
