/*
 * Alternates the near and far halves of 2|SMAX| swaths; a negative SMAX mirrors the pattern to the
 * left.
 */
#include "guidance/SPatternQkRacetrack.h"

#include <cstdlib>

SPatternQkRacetrack::SPatternQkRacetrack() : SPattern(PT_QUICK_RACETRACK, true, 1) {}

int SPatternQkRacetrack::SwathForPass(int pass)
{
    const int r = SignedByMax(pass);
    if (!IsValidPass(pass))
        return r;
    // With SMAX 3, passes 0..5 fly swaths 0, 3, 1, 4, 2, 5; SMAX -3 gives the same swaths negated.
    return r % 2 != 0 ? GetMaxSwaths() + r / 2 : r / 2;
}

void SPatternQkRacetrack::SwathRange(int& low, int& high)
{
    const int m = std::abs(GetMaxSwaths());
    const int far = GetMaxSwaths() < 0 ? 1 - 2 * m : 2 * m - 1;
    low = far < 0 ? far : 0;
    high = far < 0 ? 0 : far;
}

bool SPatternQkRacetrack::IsValidPass(int pass)
{
    return pass >= 0 && pass < 2 * std::abs(GetMaxSwaths());
}

bool SPatternQkRacetrack::IsLastPass(int pass)
{
    return pass + 1 == 2 * std::abs(GetMaxSwaths());
}
