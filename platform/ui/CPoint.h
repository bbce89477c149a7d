/*
 * Adds componentwise arithmetic and comparison to POINT. The compound operators both go through
 * Offset, so subtraction is offsetting by the negated point.
 */
#pragma once
// The framework's point: a POINT with arithmetic.
#include "platform/kernel/WinDef.h"

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int32_t x_, int32_t y_)
    {
        x = x_;
        y = y_;
    }
    CPoint(const POINT& p) : POINT(p) {}
    void Offset(int32_t dx, int32_t dy)
    {
        x += dx;
        y += dy;
    }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    // Like operator-, this returns a new point and leaves this one as it is: (3,4)+(1,-2) gives
    // (4,2).
    CPoint operator+(const POINT& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const POINT& o) const { return CPoint(x - o.x, y - o.y); }
    CPoint& operator+=(const POINT& o)
    {
        Offset(o.x, o.y);
        return *this;
    }
    CPoint& operator-=(const POINT& o)
    {
        Offset(-o.x, -o.y);
        return *this;
    }
};
