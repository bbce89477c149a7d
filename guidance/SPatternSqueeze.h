#pragma once
// Squeeze: alternately from the near and the far edge of the field (point C marks it),
// closing in on the middle.
#include "guidance/SPattern.h"

class SPatternSqueeze : public SPattern {
public:
    SPatternSqueeze();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
};
