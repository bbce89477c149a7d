/*
 * Loads one keypad glyph bitmap and recolours it in place. Each pixel's grey level is read as
 * coverage, and ink and face are blended by that coverage channel by channel.
 */
#include "ui/KeyGlyph.h"

#include "platform/ui/CDC.h"

namespace KeyGlyph {

bool Load(CBitmap& picture, const char* name, COLORREF ink, COLORREF face)
{
    // Any earlier picture is released first, so loading again into the same bitmap replaces it.
    picture.DeleteObject();
    if (!picture.LoadBitmap(name))
        return false;
    BITMAP size{};
    picture.GetBitmap(&size);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The bitmap is selected into a memory device context so GetPixel and SetPixel reach it. It is
    // deselected again before the function returns.
    CBitmap* old = dc.SelectObject(&picture);
    // Each load is a copy of its own: colouring it leaves the other keypads' copies alone.
    auto blend = [](int inkPart, int facePart, int coverage) {
        // Adding 127 rounds to the nearest value. With black ink on a white face and a mid-grey
        // mask of 128, coverage is 127 and the result is (255 * 128 + 127) / 255 = 128.
        return (inkPart * coverage + facePart * (255 - coverage) + 127) / 255;
    };
    for (int y = 0; y < size.bmHeight; ++y)
        for (int x = 0; x < size.bmWidth; ++x) {
            const COLORREF mask = dc.GetPixel(x, y);
            // A black mask pixel gives coverage 255, which is pure ink, and a white one gives 0,
            // which is pure face.
            const int coverage = 255 - (GetRValue(mask) + GetGValue(mask) + GetBValue(mask)) / 3;
            dc.SetPixel(x, y,
                        RGB(blend(GetRValue(ink), GetRValue(face), coverage),
                            blend(GetGValue(ink), GetGValue(face), coverage),
                            blend(GetBValue(ink), GetBValue(face), coverage)));
        }
    dc.SelectObject(old);
    return true;
}

}  // namespace KeyGlyph
