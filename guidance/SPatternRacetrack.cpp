/*
 * Covers swaths 0 to |SMAX| in |SMAX| + 1 passes, flying the far swath second; a negative SMAX
 * mirrors them to the left.
 */
#include "guidance/SPatternRacetrack.h"

#include <cstdlib>

SPatternRacetrack::SPatternRacetrack() : SPattern(PT_RACETRACK, true, 1) {}

int SPatternRacetrack::SwathForPass(int pass)
{
    if (!IsValidPass(pass))
        return SignedByMax(pass);
    const int m = std::abs(GetMaxSwaths());
    int swath = 0;
    // With SMAX 4, passes 0..4 fly swaths 0, 4, 1, 3, 2; with SMAX 5, they fly 0, 5, 1, 3, 2, 4.
    if (pass == 1)
        swath = m;
    else if (pass % 2 != 0)
        swath = std::abs(GetMaxSwaths() / 2) + pass / 2;
    else
        swath = pass / 2;
    return SignedByMax(swath);
}

void SPatternRacetrack::SwathRange(int& low, int& high)
{
    const int m = std::abs(GetMaxSwaths());
    low = GetMaxSwaths() < 0 ? -m : 0;
    high = GetMaxSwaths() < 0 ? 0 : m;
}

bool SPatternRacetrack::IsValidPass(int pass)
{
    return pass >= 0 && pass <= std::abs(GetMaxSwaths());
}
