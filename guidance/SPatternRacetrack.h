#pragma once
// Racetrack: from the A/B line to the far edge marked by point C and back, flying the two
// halves of the field in a loop so that every turn is wide.
#include "guidance/SPattern.h"

class SPatternRacetrack : public SPattern {
public:
    SPatternRacetrack();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
};
