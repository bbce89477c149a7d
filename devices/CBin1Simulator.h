#pragma once
// Writes the position block a receiver would send for the simulated aircraft: the drive's
// position, its speed and heading as velocities, and a fix mode by its speed (4 differential
// from 4 mph, 2 below, 0 standing). The simulated GPS device decodes it as the receiver's own.
#include <array>
#include <cstdint>

#include "devices/GpsBinBlock.h"

class CGpsDrive;

class CBin1Simulator {
public:
    using Block = std::array<uint8_t, GpsBinBlock::kBin1LineSize>;  // the block and its CR LF

    // Each advance of the drive moves the reported time on by this much (s).
    static constexpr double kSecondsPerAdvance = 0.0631;

    virtual ~CBin1Simulator() = default;

    // The message for the drive's current state.
    GpsBin1 Message(const CGpsDrive& drive) const;
    // Its block, written into out.
    const Block& Build(Block& out, const CGpsDrive& drive) const;
};
