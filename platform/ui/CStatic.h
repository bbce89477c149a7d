#pragma once
// The framework's static control: a label ("STATIC" class) that draws its text in the colours
// its parent gives through WM_CTLCOLORSTATIC.
#include "platform/ui/CWnd.h"

class CStatic : public CWnd {
public:
    using CWnd::Create;
    bool Create(const char* text, uint32_t style, const RECT& rect, CWnd* parent, unsigned id = 0xFFFF);
};
