/*
 * Holds a position array and a pixel array of equal capacity, shared by copies through shared_ptr.
 * Callers fill positions with PutLoc, set the count, centre and device aspect, then call CalcXY,
 * which writes pixel i from position i for the first count entries. Reads and writes are checked
 * against the capacity, not the count.
 */
#include "cv_util1/CLocXY.h"

#include "cv_util1/FlatProjection.h"

CLocXY::CLocXY()
{
    SetMemberDefaults(1);
}

CLocXY::CLocXY(uint32_t count)
{
    SetMemberDefaults(count);
}

CLocXY::~CLocXY() = default;

CLocXY& CLocXY::operator=(const CLocXY& other) = default;

void CLocXY::SetMemberDefaults(uint32_t count)
{
    m_dAspect = 1.0;
    m_uLogPixelsY = 96;
    m_uLogPixelsX = 96;
    m_uCenterY = 100;
    m_uCenterX = 100;
    m_uCapacity = count;
    // The count starts at the full capacity, so CalcXY projects every entry until PutNumPts lowers
    // it.
    m_uCount = count;
    // Entries never written read as zero.
    m_pLocs = std::make_shared<SLoc[]>(count);
    m_pPoints = std::make_shared<POINT[]>(count);
}

SLoc* CLocXY::GetLoc()
{
    return m_pLocs.get();
}

SLoc CLocXY::GetLoc(uint32_t i)
{
    return i < m_uCapacity ? m_pLocs[i] : SLoc{};
}

POINT* CLocXY::GetXY()
{
    return m_pPoints.get();
}

POINT CLocXY::GetXY(uint32_t i)
{
    return i < m_uCapacity ? m_pPoints[i] : POINT{};
}

void CLocXY::PutLoc(SLoc loc)
{
    PutLoc(loc, 0);
}

void CLocXY::PutLoc(SLoc loc, uint32_t i)
{
    if (i < m_uCapacity)
        m_pLocs[i] = loc;
}

void CLocXY::PutXY(POINT pt)
{
    PutXY(pt, 0);
}

void CLocXY::PutXY(POINT pt, uint32_t i)
{
    if (i < m_uCapacity)
        m_pPoints[i] = pt;
}

void CLocXY::PutNumPts(uint32_t count)
{
    if (count <= m_uCapacity)
        m_uCount = count;
}

void CLocXY::SetXYCenter(uint32_t x, uint32_t y)
{
    m_uCenterX = x;
    m_uCenterY = y;
}

void CLocXY::SetAspectRatio(HDC dc)
{
    const int x = GetDeviceCaps(dc, LOGPIXELSX);
    const int y = GetDeviceCaps(dc, LOGPIXELSY);
    // A zero or negative resolution would give a useless aspect or a division by zero, so the
    // earlier values stay.
    if (x <= 0 || y <= 0)
        return;
    m_uLogPixelsX = static_cast<uint32_t>(x);
    m_uLogPixelsY = static_cast<uint32_t>(y);
    m_dAspect = static_cast<double>(x) / y;
}

void CLocXY::CalcXY(double d, double rotation, double lat0, double lon0)
{
    cvutil::FlatProjection projection;
    // The projection is built once from the rotation, a scale taken from the vertical resolution
    // and d, the centre latitude and the aspect, and is then reused for every point.
    projection.Build(rotation, cvutil::ScaleFromArgument(m_uLogPixelsY, d), lat0, m_dAspect);
    // The loop runs to m_uCount, which PutNumPts keeps at or below the capacity, so every index
    // stays inside both arrays.
    for (uint32_t i = 0; i < m_uCount; ++i) {
        POINT& pt = m_pPoints[i];
        projection.Project(m_pLocs[i].dLat, m_pLocs[i].dLon, lat0, lon0, m_uCenterX, m_uCenterY, &pt.x, &pt.y);
    }
}
