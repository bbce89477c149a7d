#pragma once
// A back-to-back pattern 20 m wide whose A/B line runs due north from (lat, lon), captured from
// the simulated receiver as the pilot's A/B key takes it.
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"

inline void CaptureNorthLine(CGpsDrive& drive, SGpsSimulate& gps, double lat, double lon, double lengthMetres)
{
    auto pressAB = [&](double north) {
        drive.SetPosition(lat + north * kPatternDegreesPerMetre, lon, 120.0);
        gps.TakeLatestPosition();
        gps.SetFixValid(true);
        g_Swathing.OnABKey();
    };
    g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.SetSwathWidth(20.0);
    g_Swathing.ResetPattern();
    // A reset keeps the capture where the last pattern left it: the keys would step swaths.
    g_Swathing.SetCaptureState(CAPTURE_POINT_A);
    pressAB(0.0);
    pressAB(lengthMetres);
}
