#pragma once
// A GPS fix: a position with the times at which it was taken. Fixes pass between subsystems in
// this form, by value.
#include "foundation/SPos.h"

class SPosGps : public SPos {
public:
    SPosGps() = default;
    SPosGps(const SPosGps& other) = default;
    ~SPosGps() override = default;

    SPosGps& operator=(const SPosGps& other);
    SPosGps& operator=(const tagLOC3& loc);
    SPosGps& operator=(const tagLOC2& loc);

    // Zeroes position, motion, receipt time and GPS time; the time of week stays.
    void Clear();
    // Latitude and longitude within range; altitude and motion are not looked at.
    bool IsValid() const;

    double receiptTime = 0.0;  // tick count in seconds when taken in (or brought forward to)
    double gpsTime = 0.0;      // seconds since 1980-01-06, week * 604800 + time of week, no leap seconds
    double timeOfWeek = 0.0;   // seconds into the GPS week, as the receiver reported it
};
