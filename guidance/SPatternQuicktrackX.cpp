/*
 * Flies passes in groups of QtxSwathCount swaths, reordered within each group; building any such
 * pattern reloads that shared count for every pattern of this kind.
 */
#include "guidance/SPatternQuicktrackX.h"

#include "guidance/CSwathing.h"

std::atomic<int> QtxSwathCount{3};

SPatternQuicktrackX::SPatternQuicktrackX() : SPattern(PT_QUICKTRACK_X, false, 1)
{
    QtxSwathCount = g_Swathing.GetQtxNumberOfSwaths();
}

int SPatternQuicktrackX::SwathForPass(int pass)
{
    const int group = QtxSwathCount;
    if (group < 1)
        return 0;
    const int r = pass % group;
    const int base = pass - r;
    const int half = (group + 1) / 2;
    int s = 0;
    // A group of 3 flies 0, 2, 1, while a group of 4 keeps its last swath in place: 0, 2, 1, 3.
    if (group % 2 == 0 && r >= group - 1)
        s = r;
    else
        s = r % 2 != 0 ? r / 2 + half : r / 2;
    return NegatedForLeft(base + s);
}

void SPatternQuicktrackX::SwathRange(int& low, int& high)
{
    OpenEndedRange(low, high);
}

bool SPatternQuicktrackX::IsValidPass(int pass)
{
    return pass >= 0;
}
