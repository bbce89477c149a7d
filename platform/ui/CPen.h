/*
 * Wraps GDI pen creation: each creating method passes the new handle to Attach and returns its
 * result, so callers learn of a failure only from the return value or the handle. FromHandle maps
 * an HPEN back to a CPen, and the HPEN conversion hands the handle on to GDI calls.
 */
#pragma once
// The framework's pen: cosmetic 1-pixel pens in the dash styles, and geometric pens with width,
// end caps and joins.
#include "platform/ui/CGdiObject.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The constructors discard the creating call's result, so a caller has to check the handle to
    // know whether a pen was made.
    CPen(uint32_t style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    CPen(uint32_t style, int width, const LOGBRUSH* brush, uint32_t styleCount = 0, const uint32_t* styles = nullptr)
    {
        CreatePen(style, width, brush, styleCount, styles);
    }
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
    bool CreatePen(uint32_t style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
    bool CreatePen(uint32_t style, int width, const LOGBRUSH* brush, uint32_t styleCount = 0,
                   const uint32_t* styles = nullptr)
    {
        // ExtCreatePen takes an unsigned width, so a negative width turns into a very large one
        // through this cast.
        return Attach(::ExtCreatePen(style, static_cast<uint32_t>(width), brush, styleCount, styles));
    }
    bool CreatePenIndirect(const LOGPEN* pen)
    {
        // A null LOGPEN gives false without calling GDI; only the x member of lopnWidth is used as
        // the width.
        return pen && Attach(::CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor));
    }
    int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
    operator HPEN() const { return m_hObject; }
};
