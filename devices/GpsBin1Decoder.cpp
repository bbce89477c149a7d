/*
 * Maps a position message's fix mode to a row of kFixModes, derives quality and differential type
 * from that row's codes, and keeps the last carried position so that modes without one can repeat
 * it. Both TakeFixMode and DecodeLocation read HasPosition. It only turns true once DecodeLocation
 * has stored a carried position whose height lies above kNoHeight.
 */
#include "devices/GpsBin1Decoder.h"

#include <cmath>

#include "foundation/Geodesy.h"

namespace {

// By fix mode 0 to 7.
constexpr GpsBin1Decoder::FixModeRow kFixModes[8] = {
    {3, 7, false},   // 0 no fix
    {1, 7, false},   // 1
    {2, 7, true},    // 2
    {1, 6, false},   // 3
    {2, 6, true},    // 4 differential
    {12, 6, true},   // 5
    {13, 6, true},   // 6
    {3, 7, false},   // 7
};

}  // namespace

const GpsBin1Decoder::FixModeRow& GpsBin1Decoder::FixMode(int mode)
{
    // Only the low three bits index the table, so any int, a negative one included, lands on one
    // of the eight rows.
    return kFixModes[mode & 7];
}

int GpsBin1Decoder::QualityOf(int kindCode)
{
    // Traced through the table: mode 4 gives kind 2, so quality 3, and code 6, so differential
    // type 2; mode 0 gives kind 3 and quality 1.
    switch (kindCode) {
    case 1: return 2;
    case 2:
    case 13: return 3;
    case 5: return 0;
    default: return 1;
    }
}

int GpsBin1Decoder::DifferentialTypeOf(int differentialCode)
{
    switch (differentialCode) {
    case 6: return 2;
    case 8: return 0;
    default: return 1;
    }
}

bool GpsBin1Decoder::CourseAndSpeed(const GpsBin1& message, double& course, double& speed)
{
    const double north = message.velocityNorth;
    const double east = message.velocityEast;
    // Zero velocity on both axes has no direction, so no course is given rather than atan2's 0.
    if (!FixMode(message.FixMode()).carriesPosition || (north == 0.0 && east == 0.0))
        return false;
    // atan2(east, north) measures clockwise from north: due west (north 0, east -2) gives -90,
    // which the next step turns into 270, with speed 2.
    course = std::atan2(east, north) * kRadToDeg;
    if (course < 0.0)
        course = 360.0 - std::fabs(course);
    speed = std::sqrt(north * north + east * east);
    return true;
}

void GpsBin1Decoder::TakeFixMode(const GpsBin1& message)
{
    const FixModeRow& row = FixMode(message.FixMode());
    // A mode that only repeats a position is no fix before there was one to repeat.
    m_kind = row.carriesPosition || HasPosition() ? row.kindCode : kKindNoFix;
    m_differentialCode = row.differentialCode;
}

bool GpsBin1Decoder::DecodeLocation(const GpsBin1& message, SPosGps& fix)
{
    if (FixMode(message.FixMode()).carriesPosition) {
        m_lastLatitude = message.latitude;
        m_lastLongitude = message.longitude;
        m_lastHeight = message.height;
    } else if (!HasPosition()) {
        return false;
    }
    return fix.SetLoc(m_lastLatitude, m_lastLongitude, m_lastHeight);
}
