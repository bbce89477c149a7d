/*
 * Each creator attaches the new handle and returns what Attach returns; the object converts back
 * to HBRUSH wherever one is expected.
 */
#pragma once
// The framework's brush: solid or hollow.
#include "platform/ui/CGdiObject.h"

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // The result of the creation is dropped here.
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
    bool CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    bool CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
    int GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }
    operator HBRUSH() const { return m_hObject; }
};
