/*
 * Builds the simulated receiver's position message from the drive and writes it as a binary block.
 * The time is the drive's time of week plus a fixed step per advance, with whole weeks split off
 * into the week number. Speed in mph becomes north and east velocities by heading. Build packs the
 * message into the payload and then into the block.
 */
#include "devices/CBin1Simulator.h"

#include <cmath>

#include "devices/CGpsDrive.h"
#include "foundation/Geodesy.h"

namespace {

constexpr double kSecondsPerWeek = 604800.0;
constexpr double kMphPerMetrePerSecond = 2.23;
constexpr double kDifferentialFromMph = 4.0;

}  // namespace

GpsBin1 CBin1Simulator::Message(const CGpsDrive& drive) const
{
    GpsBin1 m;
    m.age = 5;
    m.satellites = 9;
    // After a week of advances the time runs into the next week, as a receiver's would.
    double timeOfWeek = drive.GetTimeOfWeek() + drive.GetAdvanceCount() * kSecondsPerAdvance;
    // Time 604790 s plus 200 advances (12.62 s) gives 604802.62 s: the week goes up by one and the
    // time is 2.62 s.
    const double weeks = std::floor(timeOfWeek / kSecondsPerWeek);
    m.week = static_cast<uint16_t>(drive.GetWeek() + weeks);
    m.timeOfWeek = timeOfWeek - weeks * kSecondsPerWeek;
    double altitude = 0.0;
    drive.GetPosition(m.latitude, m.longitude, altitude);
    m.height = static_cast<float>(altitude);
    const double speed = drive.GetSpeed();
    // 22.3 mph gives 10 m/s.
    const double metresPerSecond = speed / kMphPerMetrePerSecond;
    // Heading 0 is all north; heading 90 is all east.
    const double heading = drive.GetHeading() * kDegToRad;
    m.velocityNorth = static_cast<float>(metresPerSecond * std::cos(heading));
    m.velocityEast = static_cast<float>(metresPerSecond * std::sin(heading));
    m.velocityUp = 0.01f;
    m.residual = 0.54f;
    // 3 mph gives mode 2, 4 mph gives 4, and standing gives 0.
    m.navMode = speed >= kDifferentialFromMph ? 4 : speed > 0.0 ? 2 : 0;
    m.extendedAge = 0;
    return m;
}

const CBin1Simulator::Block& CBin1Simulator::Build(Block& out, const CGpsDrive& drive) const
{
    std::array<uint8_t, GpsBinBlock::kBin1PayloadSize> payload;
    GpsBinBlock::WriteBin1Payload(Message(drive), payload);
    GpsBinBlock::Write(GpsBinBlock::kBin1Id, payload, out, true);
    return out;
}
