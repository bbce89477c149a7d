/*
 * Keeps the edge-warning configuration in one global object. The setters and Serialize fill its
 * fields, and Test checks a time or distance to the edge against the window those fields define.
 */
#include "view/EdgeWarningSettings.h"

#include "foundation/SIniFile.h"

EdgeWarningSettings g_EdgeWarning;

namespace {

bool InsideWindow(double value, double start, double end)
{
    // The value must be strictly between end and start and above zero. With start 10 and end 2, 5
    // passes while 10, 2, 0 and -3 do not. A start of 0 lets nothing pass.
    return value > 0.0 && value < start && value > end;
}

}  // namespace

bool EdgeWarningSettings::Test(double timeToEdge, double distanceToEdge) const
{
    switch (Type) {
    case kByTime:
        return InsideWindow(timeToEdge, StartTime, EndTime);
    case kByDistance:
        return InsideWindow(distanceToEdge, StartDist, EndDist);
    default:
        return false;
    }
}

void EdgeWarningSettings::Load()
{
    Serialize(0);
}

void EdgeWarningSettings::Serialize(int mode)
{
    static const char kLow[] = "0.0";
    static const char kHigh[] = "9999.9";
    // The setup page takes hundredths and distances up to 9999.99 m: stored so, a value it took
    // reads back as it was, not rounded past the limit and so read as the default (no warning).
    static const char kHighDistance[] = "9999.99";
    constexpr int kDecimals = 2;
    // The local table points at the members, so each call reads into or writes from them directly.
    // The first row names the section and the null-named row ends the table.
    const INIITEM table[] = {
        {"EdgeWarning", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Type", INI_INT, &Type, "OFF", 0, 0, nullptr, nullptr},
        {"StartTime", INI_DOUBLE, &StartTime, "0.0", 0, kDecimals, kLow, kHigh},
        {"EndTime", INI_DOUBLE, &EndTime, "0.0", 0, kDecimals, kLow, kHigh},
        {"StartDist", INI_DOUBLE, &StartDist, "0.0", 0, kDecimals, kLow, kHighDistance},
        {"EndDist", INI_DOUBLE, &EndDist, "0.0", 0, kDecimals, kLow, kHighDistance},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
}

void EdgeWarningSettings::SetType(int type)
{
    // Values outside 0 to 2 leave Type unchanged.
    if (type >= kOff && type <= kByDistance)
        Type = type;
}

void EdgeWarningSettings::SetRange(int type, double start, double end)
{
    switch (type) {
    case kOff:
        // Switching off keeps both stored windows as they were.
        Type = kOff;
        break;
    case kByTime:
        Type = kByTime;
        StartTime = start;
        EndTime = end;
        break;
    case kByDistance:
        Type = kByDistance;
        StartDist = start;
        EndDist = end;
        break;
    default:
        break;
    }
}
