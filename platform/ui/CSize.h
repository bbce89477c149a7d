/*
 * Adds construction and equality comparison to SIZE.
 */
#pragma once
// The framework's size: a SIZE with comparison.
#include "platform/kernel/WinDef.h"

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int32_t cx_, int32_t cy_)
    {
        cx = cx_;
        cy = cy_;
    }
    CSize(const SIZE& s) : SIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
};
