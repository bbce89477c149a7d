/*
 * Makes rectangular regions: each creating method passes the new handle to Attach, and the
 * indirect form returns false for a null rectangle without calling GDI.
 */
#pragma once
// The framework's region, for clipping.
#include "platform/ui/CGdiObject.h"

class CRgn : public CGdiObject {
public:
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
    bool CreateRectRgn(int left, int top, int right, int bottom) { return Attach(::CreateRectRgn(left, top, right, bottom)); }
    bool CreateRectRgnIndirect(const RECT* r) { return r && CreateRectRgn(r->left, r->top, r->right, r->bottom); }
    operator HRGN() const { return m_hObject; }
};
