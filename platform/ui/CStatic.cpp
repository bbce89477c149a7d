#include "platform/ui/CStatic.h"

bool CStatic::Create(const char* text, uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}
