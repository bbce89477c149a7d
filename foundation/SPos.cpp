/*
 * Builds positions from numbers or from the plain location types, checks ranges, and compares,
 * measures and dead-reckons them. The two setters store nothing unless all their values pass the
 * matching static check, so a rejected call keeps the old values. The constructors and assignments
 * store without checking.
 */
#include "foundation/SPos.h"

#include "foundation/Geodesy.h"

SPos::SPos() = default;

SPos::SPos(double lat, double lon, double alt, double hdg, double spd)
{
    latitude = lat;
    longitude = lon;
    // Altitude, heading and speed narrow to float here, while latitude and longitude stay double.
    altitude = static_cast<float>(alt);
    heading = static_cast<float>(hdg);
    speed = static_cast<float>(spd);
}

SPos::SPos(const tagLOC3& loc)
{
    // Only the tagLOC3 part is copied, so heading and speed keep their member defaults of zero.
    tagLOC3::operator=(loc);
}

SPos::SPos(const tagLOC2& loc)
{
    tagLOC2::operator=(loc);
}

SPos& SPos::operator=(const SPos& other)
{
    if (this != &other) {
        // The base assignment copies latitude, longitude and altitude; the motion fields are
        // copied by hand below.
        tagLOC3::operator=(other);
        heading = other.heading;
        speed = other.speed;
    }
    return *this;
}

SPos& SPos::operator=(const tagLOC3& loc)
{
    tagLOC3::operator=(loc);
    return *this;
}

SPos& SPos::operator=(const tagLOC2& loc)
{
    tagLOC2::operator=(loc);
    return *this;
}

bool SPos::IsValidLoc(double lat, double lon, double alt)
{
    // Written so that a NaN fails every comparison.
    return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0 && alt > -1000.0 && alt < 30000.0;
}

bool SPos::IsValidMotion(double spd, double hdg)
{
    // A negative heading down to -360 is accepted as given, so -90 is stored as -90 and not folded
    // into 0 to 360.
    return spd >= 0.0 && spd < 500.0 && hdg >= -360.0 && hdg <= 360.0;
}

bool SPos::SetLoc(double lat, double lon, double alt)
{
    if (!IsValidLoc(lat, lon, alt))
        return false;
    latitude = lat;
    longitude = lon;
    altitude = static_cast<float>(alt);
    return true;
}

bool SPos::SetSpeedHeading(double spd, double hdg)
{
    if (!IsValidMotion(spd, hdg))
        return false;
    speed = static_cast<float>(spd);
    heading = static_cast<float>(hdg);
    return true;
}

static double AbsDiff(double a, double b)
{
    return a > b ? a - b : b - a;
}

bool SPos::operator==(const SPos& other) const
{
    return AbsDiff(latitude, other.latitude) < 1e-7 && AbsDiff(longitude, other.longitude) < 1e-7;
}

bool SPos::operator!=(const SPos& other) const
{
    return AbsDiff(latitude, other.latitude) > 1e-7 || AbsDiff(longitude, other.longitude) > 1e-7;
}

double SPos::DistanceTo(double lat, double lon) const
{
    return LatLonDistance(latitude, longitude, lat, lon);
}

void SPos::Extrapolate(double seconds)
{
    const tagLOC2 moved = OffsetLatLonBySpeed(latitude, longitude, heading, speed, seconds);
    latitude = moved.latitude;
    longitude = moved.longitude;
}
