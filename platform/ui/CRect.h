/*
 * Adds geometry to RECT with GDI's half-open convention: left and top lie inside, right and bottom
 * just outside. Width and Height are plain differences, so a rectangle whose right or bottom sits
 * at or before its left or top is empty. IntersectRect and UnionRect build their results from the
 * edges of their arguments and report whether the result is non-empty.
 */
#pragma once
// The framework's rectangle: a RECT whose right and bottom edges lie outside it, as in GDI.
#include <algorithm>

#include "platform/kernel/WinDef.h"
#include "platform/ui/CPoint.h"
#include "platform/ui/CSize.h"

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& r) : RECT(r) {}
    // The size is added to the corner: (10,20) with size (30,40) gives (10,20,40,60).
    CRect(POINT topLeft, SIZE size) : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates, so (1,1,4,4) has the centre (2,2).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Empty and null differ: (5,5,5,5) is empty but not null, and only (0,0,0,0) is null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Half-open test: (0,0,10,10) contains (9,9) but not (10,5).
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int32_t l, int32_t t, int32_t r, int32_t b) { *this = CRect(l, t, r, b); }
    // CRect() is value-initialised, and its constructor is defaulted, so this sets all four edges
    // to zero.
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void InflateRect(int32_t dx, int32_t dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void DeflateRect(int32_t dx, int32_t dy) { InflateRect(-dx, -dy); }
    // Keeps the size and moves the top-left corner to (x,y): (2,3,12,8) moved to (0,0) becomes
    // (0,0,10,5).
    void MoveToXY(int32_t x, int32_t y) { OffsetRect(x - left, y - top); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // The overlap of (0,0,10,10) and (5,5,20,20) is (5,5,10,10). Disjoint rectangles give an
    // inverted result, which is replaced by all zeros before returning false.
    bool IntersectRect(const RECT& a, const RECT& b)
    {
        *this = CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom));
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    bool UnionRect(const RECT& a, const RECT& b)
    {
        const CRect ra(a), rb(b);
        // Empty inputs are ignored, so (0,0,0,0) with (5,5,10,10) gives (5,5,10,10) and not
        // (0,0,10,10).
        if (ra.IsRectEmpty())
            *this = rb;
        else if (rb.IsRectEmpty())
            *this = ra;
        else
            *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom));
        return !IsRectEmpty();
    }
    bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
    // The conversions let a CRect be passed directly where a RECT pointer is expected.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};
