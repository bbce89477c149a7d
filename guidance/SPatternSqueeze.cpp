/*
 * Alternates passes between the far edge and the near edge, closing in on the middle, on the side
 * given by the sign of the maximum swath.
 */
#include "guidance/SPatternSqueeze.h"

#include <cstdlib>

SPatternSqueeze::SPatternSqueeze() : SPattern(PT_SQUEEZE, true, 1) {}

int SPatternSqueeze::SwathForPass(int pass)
{
    if (!IsValidPass(pass))
        return SignedByMax(pass);
    const int m = std::abs(GetMaxSwaths());
    // With m = 4, passes 0 to 4 give swaths 0, 4, 1, 3, 2.
    return SignedByMax(pass % 2 != 0 ? m - pass / 2 : pass / 2);
}

void SPatternSqueeze::SwathRange(int& low, int& high)
{
    const int m = std::abs(GetMaxSwaths());
    low = GetMaxSwaths() < 0 ? -m : 0;
    high = GetMaxSwaths() < 0 ? 0 : m;
}

bool SPatternSqueeze::IsValidPass(int pass)
{
    return pass >= 0 && pass <= std::abs(GetMaxSwaths());
}
