#include "devices/CGpsDrive.h"

#include <cmath>

#include "foundation/Geodesy.h"
#include "foundation/GpsClock.h"
#include "platform/kernel/SysTime.h"

namespace {

constexpr double kMsPerWeek = 604800000.0;
// The drive's own rule of thumb for its speed and its degrees: mph to m/s, then the factors
// the simulated receiver has always moved by.
constexpr double kMphPerMetrePerSecond = 2.23;
constexpr double kStepFactor = 1.639675422970672;
constexpr double kDegreeFactor = 0.5798446016467587;
constexpr double kMetresPerDegree = 110000.0;
constexpr double kMaxLatitude = 89.0;

}  // namespace

CGpsDrive::CGpsDrive(double latitude, double longitude, double altitude)
    : m_latitude(latitude), m_longitude(longitude), m_altitude(altitude)
{
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    GpsTimeFromDate(utc);
    // The whole week count since the GPS epoch, not the week within its 1024-week period: the
    // receiver reports the calendar's week, and the fix's GPS time is built from it.
    const double ms = GetGpsMs();
    const double weeks = std::floor(ms / kMsPerWeek);
    m_week = static_cast<uint16_t>(weeks);
    m_timeOfWeek = (ms - weeks * kMsPerWeek) / 1000.0;
}

void CGpsDrive::SetPosition(double latitude, double longitude, double altitude)
{
    m_latitude = latitude;
    m_longitude = longitude;
    m_altitude = altitude;
}

void CGpsDrive::GetPosition(double& latitude, double& longitude, double& altitude) const
{
    latitude = m_latitude;
    longitude = m_longitude;
    altitude = m_altitude;
}

void CGpsDrive::SetHeading(double degrees)
{
    m_heading = WrapDegrees360(degrees);
}

void CGpsDrive::AddHeading(double degrees)
{
    m_heading = WrapDegrees360(m_heading + degrees);
}

void CGpsDrive::Advance()
{
    const uint32_t now = GetTickCount();
    if (!m_advanced) {
        m_advanced = true;
        m_lastAdvanceTick = now;
    }
    const double k = m_speed / kMphPerMetrePerSecond * kStepFactor;
    const double heading = m_heading * kDegToRad;
    const double latitudeRate = k * std::cos(heading) * kDegreeFactor / kMetresPerDegree;
    const double longitudeRate =
        k * std::sin(heading) * kDegreeFactor / (std::cos(m_latitude * kDegToRad) * kMetresPerDegree);
    const double seconds = static_cast<uint32_t>(now - m_lastAdvanceTick) / 1000.0;
    m_latitude += seconds * latitudeRate;
    m_longitude += seconds * longitudeRate;

    if (m_latitude > kMaxLatitude)
        m_latitude = kMaxLatitude;
    else if (m_latitude < -kMaxLatitude)
        m_latitude = -kMaxLatitude;
    if (m_longitude > 180.0)
        m_longitude = std::fmod(m_longitude, 180.0) - 180.0;
    else if (m_longitude < -180.0)
        m_longitude = std::fmod(m_longitude, 180.0) + 180.0;

    m_lastAdvanceTick = now;
    ++m_advanceCount;
}
