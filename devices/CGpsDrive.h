#pragma once
// The simulated aircraft: dead reckoning from a start position at a ground speed (mph) and a
// heading that the pilot sets on the drive panel, with the GPS week and time of week taken from
// the calendar when it is made. The simulated GPS device reads it at every fix request.
// User-interface thread only.
#include <cstdint>

class CGpsDrive {
public:
    static constexpr double kStartSpeedMph = 50.0;

    CGpsDrive(double latitude, double longitude, double altitude);
    virtual ~CGpsDrive() = default;

    void SetPosition(double latitude, double longitude, double altitude);
    void GetPosition(double& latitude, double& longitude, double& altitude) const;
    void SetSpeed(double mph) { m_speed = mph; }
    double GetSpeed() const { return m_speed; }
    void AddSpeed(double mph) { m_speed += mph; }
    // Kept in (0, 360]: 0 is 360.
    void SetHeading(double degrees);
    void AddHeading(double degrees);
    double GetHeading() const { return m_heading; }
    int GetAdvanceCount() const { return m_advanceCount; }
    uint16_t GetWeek() const { return m_week; }
    double GetTimeOfWeek() const { return m_timeOfWeek; }

    // Moves the aircraft along its heading at its speed for the time since the last advance
    // (nothing on the first), holding the latitude within 89 degrees and wrapping the
    // longitude at 180.
    void Advance();

private:
    double m_timeOfWeek = 0.0;  // s, when the drive was made
    uint16_t m_week = 0;        // the calendar's GPS week
    double m_latitude;
    double m_longitude;
    double m_altitude;
    double m_speed = kStartSpeedMph;
    double m_heading = 360.0;
    int m_advanceCount = 0;
    bool m_advanced = false;
    uint32_t m_lastAdvanceTick = 0;
};
