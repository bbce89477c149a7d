#pragma once
// The simulated aircraft put somewhere, its fix taken there.
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "foundation/LocTypes.h"

// The drive moves on by the time since its last step, which may lie long back on a busy machine:
// stepped first, the aircraft moves on from where it is put, not from before.
inline void PutAircraft(CGpsDrive& drive, SGpsSimulate& gps, const tagLOC3& at)
{
    drive.Advance();
    drive.SetPosition(at.latitude, at.longitude, 120.0);
    gps.TakeLatestPosition();
    gps.SetFixValid(true);
}
