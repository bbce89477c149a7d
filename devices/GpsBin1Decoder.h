#pragma once
// Turns the receiver's position messages into fixes, for the serial receiver and for the
// simulator alike: the fix mode's codes (and from them the fix quality and differential type),
// the location, and course and speed from the velocities. A message in a mode without a
// position repeats the last message that had one; before any had, it gives no fix at all.
//
// Each device keeps its own decoder; the serial receiver's runs on the reader thread under its
// position lock, the simulator's on the user-interface thread.
#include <cstdint>

#include "devices/GpsBinBlock.h"
#include "foundation/SPosGps.h"

class GpsBin1Decoder {
public:
    // Codes of the receiver's fix modes.
    struct FixModeRow {
        uint8_t kindCode;
        uint8_t differentialCode;
        bool carriesPosition;
    };
    static constexpr uint8_t kKindNoFix = 3;
    // The height of the last position before there is one.
    static constexpr double kNoHeight = -5000.0;
    // Below this speed the course from the velocities is noise (m/s).
    static constexpr double kMinCourseSpeed = 0.5;

    static const FixModeRow& FixMode(int mode);
    // 2 for kind 1, 3 for kinds 2 and 13, 0 for kind 5, else 1; 2 and 3 are usable fixes.
    static int QualityOf(int kindCode);
    // 2 (differential) for code 6, 0 for code 8, else 1.
    static int DifferentialTypeOf(int differentialCode);
    // Course in [0, 360) degrees and speed in m/s from the velocities, in a mode that carries
    // a position; false in another mode or with both velocities 0.
    static bool CourseAndSpeed(const GpsBin1& message, double& course, double& speed);

    // The codes of the message's fix mode. Before any position, a mode without one is no fix.
    void TakeFixMode(const GpsBin1& message);
    // The message's position in a mode that carries one (it becomes the last position), else
    // the last position. False, with the fix's location untouched, when there is no position
    // yet or the location is out of range.
    bool DecodeLocation(const GpsBin1& message, SPosGps& fix);

    uint8_t GetFixKind() const { return m_kind; }
    uint8_t GetDifferentialCode() const { return m_differentialCode; }
    int GetQuality() const { return QualityOf(m_kind); }
    int GetDifferentialType() const { return DifferentialTypeOf(m_differentialCode); }
    bool HasPosition() const { return m_lastHeight > kNoHeight; }

private:
    uint8_t m_kind = 0;
    uint8_t m_differentialCode = 0;
    double m_lastLatitude = 0.0;
    double m_lastLongitude = 0.0;
    double m_lastHeight = kNoHeight;
};
