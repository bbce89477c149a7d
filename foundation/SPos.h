#pragma once
// A position with motion: where the aircraft is, where it heads and how fast. The value in which
// positions travel through the program; dead reckoning brings one forward in time.
#include "foundation/LocTypes.h"

class SPos : public tagLOC3 {
public:
    SPos();
    SPos(double lat, double lon, double altitude, double heading, double speed);
    SPos(const tagLOC3& loc);
    SPos(const tagLOC2& loc);
    SPos(const SPos& other) = default;
    virtual ~SPos() = default;

    SPos& operator=(const SPos& other);
    SPos& operator=(const tagLOC3& loc);  // heading and speed kept
    SPos& operator=(const tagLOC2& loc);  // altitude, heading and speed kept

    bool SetLoc(double lat, double lon, double altitude);
    bool SetSpeedHeading(double speed, double heading);
    static bool IsValidLoc(double lat, double lon, double altitude);
    static bool IsValidMotion(double speed, double heading);

    // Same place within 1e-7 degree; altitude and motion are not compared. A difference of
    // exactly 1e-7 is neither equal nor unequal.
    bool operator==(const SPos& other) const;
    bool operator!=(const SPos& other) const;

    double DistanceTo(double lat, double lon) const;
    // Dead reckoning along the own heading at the own speed; only latitude and longitude move.
    void Extrapolate(double seconds);

    float heading = 0.0f;  // degrees, course over ground
    float speed = 0.0f;    // metres per second
};
