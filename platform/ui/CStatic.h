#pragma once
// The framework's static control ("STATIC" class): a label that draws its text (left, centred or
// right, broken into lines) in the colours its parent gives through WM_CTLCOLORSTATIC, a picture
// (SS_BITMAP, the bitmap not owned), or an area its parent draws (SS_OWNERDRAW).
#include "platform/ui/CWnd.h"

class CStatic : public CWnd {
public:
    using CWnd::Create;
    bool Create(const char* text, uint32_t style, const RECT& rect, CWnd* parent, unsigned id = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP bitmap);  // returns the previous one
    HBITMAP GetBitmap() const;
};
