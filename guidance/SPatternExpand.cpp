/*
 * Passes 0, 1, 2, 3, 4 fly swaths 0, 1, -1, 2, -2, mirrored for a LEFT direction; a negative pass
 * gives swath 0.
 */
#include "guidance/SPatternExpand.h"

SPatternExpand::SPatternExpand() : SPattern(PT_EXPAND, false, 1) {}

int SPatternExpand::SwathForPass(int pass)
{
    if (!IsValidPass(pass))
        return 0;
    const int step = (pass + 1) / 2;
    return NegatedForLeft(pass % 2 != 0 ? step : -step);
}

void SPatternExpand::SwathRange(int& low, int& high)
{
    low = -999;
    high = 999;
}

bool SPatternExpand::IsValidPass(int pass)
{
    return pass >= 0;
}
