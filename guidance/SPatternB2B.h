#pragma once
// Back to back: the pilot flies swath after swath outwards from the A/B line, turning at
// each end; open-ended towards the pattern's direction.
#include "guidance/SPattern.h"

class SPatternB2B : public SPattern {
public:
    SPatternB2B();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
};
