/*
 * Pass n flies swath n, negated for a LEFT direction; every non-negative pass is valid.
 */
#include "guidance/SPatternB2B.h"

SPatternB2B::SPatternB2B() : SPattern(PT_BACK_TO_BACK, false, 1) {}

int SPatternB2B::SwathForPass(int pass)
{
    return NegatedForLeft(pass);
}

void SPatternB2B::SwathRange(int& low, int& high)
{
    OpenEndedRange(low, high);
}

bool SPatternB2B::IsValidPass(int pass)
{
    return pass >= 0;
}
