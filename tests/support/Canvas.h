#pragma once
// A white memory bitmap to draw on and probe, for tests of drawing code.
#include <algorithm>
#include <cstdint>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CRect.h"

struct Canvas {
    static constexpr COLORREF kBackground = RGB(255, 255, 255);
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, kBackground);
    }
    ~Canvas() { dc.SelectObject(old); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // The bounding box of pixels that are not white; (w, h, -1, -1) when there are none.
    CRect Ink(int w, int h) const
    {
        CRect r(w, h, -1, -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != kBackground) {
                    r.left = std::min<int32_t>(r.left, x);
                    r.top = std::min<int32_t>(r.top, y);
                    r.right = std::max<int32_t>(r.right, x + 1);
                    r.bottom = std::max<int32_t>(r.bottom, y + 1);
                }
        return r;
    }
};
