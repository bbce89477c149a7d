/*
 * Projects latitude/longitude onto the screen for the older map, shortening longitude by the
 * centre latitude's cosine.
 */
#include "view/SMap.h"

#include <cmath>
#include <numbers>

SMap g_Map;

SMap::SMap() : m_cosLatitude(std::cos(m_centreLatitude * std::numbers::pi / 180.0)) {}

SMap::~SMap() = default;

void SMap::ClearSprayTrace()
{
    m_traceWrite = 0;
    m_traceCount = 0;
}

void SMap::LatLonToScreen(const tagLOC2& point, int& x, int& y) const
{
    x = static_cast<int>(std::trunc((point.longitude - m_centreLongitude) * m_cosLatitude * m_pixelsPerDegree + m_screenX));
    // Screen y grows downward: points north of centre get smaller y.
    y = static_cast<int>(std::trunc(m_screenY - (point.latitude - m_centreLatitude) * m_pixelsPerDegree));
}
