#pragma once
// Reverse racetrack: a racetrack on both sides of the A/B line, point C setting how far each
// side reaches; passes may also be counted backwards.
#include "guidance/SPattern.h"

class SPatternRevRacetrack : public SPattern {
public:
    SPatternRevRacetrack();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
};
