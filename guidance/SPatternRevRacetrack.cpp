/*
 * Maps pass numbers to swaths on both sides of the A/B line, with the odd passes on the positive
 * side and the even passes on the negative side, over a range of minus to plus the maximum's
 * magnitude.
 */
#include "guidance/SPatternRevRacetrack.h"

#include <cstdlib>

SPatternRevRacetrack::SPatternRevRacetrack() : SPattern(PT_REV_RACETRACK, true, 1) {}

int SPatternRevRacetrack::SwathForPass(int pass)
{
    const int m = std::abs(GetMaxSwaths());
    const int b = std::abs(pass);
    int swath = 0;
    // With m = 3, passes 1 to 6 give swaths 3, -1, 2, -2, 1, -3. Beyond ±2m, pass 7 gives 4, and a
    // negative pass mirrors its positive swath.
    if (IsValidPass(pass))
        swath = b % 2 != 0 ? m - b / 2 : -(b / 2);
    else
        swath = b % 2 != 0 ? (b + 1) / 2 : -((b + 1) / 2);
    if (pass < 0)
        swath = -swath;
    return SignedByMax(swath);
}

void SPatternRevRacetrack::SwathRange(int& low, int& high)
{
    const int m = std::abs(GetMaxSwaths());
    low = -m;
    high = m;
}

bool SPatternRevRacetrack::IsValidPass(int pass)
{
    const int m = std::abs(GetMaxSwaths());
    return pass >= -2 * m && pass <= 2 * m;
}
