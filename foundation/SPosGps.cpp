/*
 * Copies and resets GPS fixes, carrying the three time fields alongside the position and motion
 * that SPos copies.
 */
#include "foundation/SPosGps.h"

SPosGps& SPosGps::operator=(const SPosGps& other)
{
    if (this != &other) {
        SPos::operator=(other);
        receiptTime = other.receiptTime;
        gpsTime = other.gpsTime;
        timeOfWeek = other.timeOfWeek;
    }
    return *this;
}

SPosGps& SPosGps::operator=(const tagLOC3& loc)
{
    // Assigning a bare location keeps the fix's times, heading and speed, so the result pairs a
    // new place with the old times.
    SPos::operator=(loc);
    return *this;
}

SPosGps& SPosGps::operator=(const tagLOC2& loc)
{
    SPos::operator=(loc);
    return *this;
}

void SPosGps::Clear()
{
    latitude = 0.0;
    longitude = 0.0;
    altitude = 0.0f;
    heading = 0.0f;
    speed = 0.0f;
    receiptTime = 0.0;
    gpsTime = 0.0;
}

bool SPosGps::IsValid() const
{
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}
