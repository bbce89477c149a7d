#pragma once
// Expand: outwards from the A/B line to both sides in turn, the first step towards the
// pattern's direction.
#include "guidance/SPattern.h"

class SPatternExpand : public SPattern {
public:
    SPatternExpand();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;
};
