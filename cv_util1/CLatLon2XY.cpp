#include "cv_util1/CLatLon2XY.h"

#include <cmath>

#include "cv_util1/FlatProjection.h"
#include "platform/ui/WinGdi.h"

namespace {
// Farmland in the middle of the plains, until the caller sets its own centre.
constexpr double kDefaultLat = 40.0;
constexpr double kDefaultLon = -98.0;
}  // namespace

CLatLon2XY::CLatLon2XY() : m_dLon0(kDefaultLon), m_dLat0(kDefaultLat)
{
    // A memory context made without a reference context is compatible with the screen and
    // carries its resolution.
    HDC screen = CreateCompatibleDC(nullptr);
    if (screen) {
        const int x = GetDeviceCaps(screen, LOGPIXELSX);
        const int y = GetDeviceCaps(screen, LOGPIXELSY);
        if (x > 0 && y > 0) {
            m_iLogPixelsX = x;
            m_iLogPixelsY = y;
        }
        DeleteDC(screen);
    }
    m_dAspect = static_cast<double>(m_iLogPixelsX) / m_iLogPixelsY;
}

CLatLon2XY::~CLatLon2XY() = default;

CLatLon2XY& CLatLon2XY::operator=(const CLatLon2XY& other) = default;

void CLatLon2XY::SetCourse(double course)
{
    m_dRotation = 360.0 - course;
}

void CLatLon2XY::SetCenterLatLon(double lat, double lon)
{
    m_dLat0 = lat;
    m_dLon0 = lon;
}

void CLatLon2XY::SetCenterXY(int32_t x, int32_t y)
{
    m_dCenterX = x;
    m_dCenterY = y;
}

void CLatLon2XY::SetScale(double d)
{
    m_dScale = cvutil::ScaleFromArgument(m_iLogPixelsY, d);
}

void CLatLon2XY::BuildMatrix()
{
    cvutil::FlatProjection p;
    p.Build(m_dRotation, m_dScale, m_dLat0, m_dAspect);
    m_dEastFactor = p.eastFactor;
    for (int i = 0; i < 4; ++i)
        m_dMatrix[i] = p.matrix[i];
}

void CLatLon2XY::BuildInverseMatrix()
{
    // The inverse of the rotation by r itself: for courses within [0, 360] r is never negative,
    // and beyond it a rotation by |r| would send the point back to the wrong place.
    const double r = cvutil::DegToRad(m_dRotation);
    m_dInverseEastFactor = 1.0 / (std::cos(cvutil::DegToRad(m_dLat0)) * m_dAspect);
    m_dInverseMatrix[0] = std::cos(r) / m_dScale;
    m_dInverseMatrix[1] = std::sin(r) / m_dScale;
    m_dInverseMatrix[2] = -std::sin(r) / m_dScale;
    m_dInverseMatrix[3] = std::cos(r) / m_dScale;
}

void CLatLon2XY::CalcXY(double lat, double lon, int32_t* x, int32_t* y)
{
    cvutil::FlatProjection p;
    p.eastFactor = m_dEastFactor;
    for (int i = 0; i < 4; ++i)
        p.matrix[i] = m_dMatrix[i];
    p.Project(lat, lon, m_dLat0, m_dLon0, m_dCenterX, m_dCenterY, x, y);
}

void CLatLon2XY::CalcLatLon(int32_t x, int32_t y, double* lat, double* lon)
{
    const double dx = x - std::trunc(m_dCenterX);
    const double dy = y - std::trunc(m_dCenterY);
    *lon = m_dLon0 + (m_dInverseMatrix[1] * dy + m_dInverseMatrix[0] * dx) * m_dInverseEastFactor;
    *lat = m_dLat0 - (m_dInverseMatrix[3] * dy + m_dInverseMatrix[2] * dx);
}
