#pragma once
// QUICKTRACK_X: swaths flown in groups of neighbouring swaths, each group in an interleaved
// order (in a group of three: first, third, second), so that no turn is tighter than a swath.
#include <atomic>

#include "guidance/SPattern.h"

// Swaths per group, taken from the controller's setting whenever such a pattern is built.
extern std::atomic<int> QtxSwathCount;

class SPatternQuicktrackX : public SPattern {
public:
    SPatternQuicktrackX();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
};
