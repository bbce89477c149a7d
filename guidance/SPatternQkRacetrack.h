#pragma once
// Quick racetrack: a racetrack over twice the swaths point C marks, taking the near swath and
// the one as far again beyond it in turn.
#include "guidance/SPattern.h"

class SPatternQkRacetrack : public SPattern {
public:
    SPatternQkRacetrack();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
    bool IsLastPass(int pass) override;
};
