#include "platform/ui/CGdiObject.h"

#include "platform/ui/CBitmap.h"
#include "platform/ui/CBrush.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CPen.h"
#include "platform/ui/CRgn.h"
#include "platform/ui/GdiAccess.h"

CGdiObject::~CGdiObject()
{
    if (!m_standIn)
        DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    return h ? plat::GdiObjectFor(h) : nullptr;
}

bool CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return false;
    // Attaching the handle already held keeps it, while any other held handle is deleted first.
    if (m_hObject && m_hObject != h)
        DeleteObject();
    m_hObject = h;
    plat::SetGdiAttached(h, this);
    return true;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h)
        plat::SetGdiAttached(h, nullptr);
    m_hObject = nullptr;
    return h;
}

bool CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return false;
    // Detaching first removes the registry entry before the handle is freed.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

bool CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}

namespace plat {

CGdiObject* MakeGdiStandIn(HGDIOBJ h, uint32_t objectType)
{
    CGdiObject* o = nullptr;
    // Choosing the subclass by object type lets callers cast the result to CPen, CBrush and the
    // rest, and any other type gets a plain CGdiObject.
    switch (objectType) {
    case OBJ_PEN:
        o = new CPen;
        break;
    case OBJ_BRUSH:
        o = new CBrush;
        break;
    case OBJ_FONT:
        o = new CFont;
        break;
    case OBJ_BITMAP:
        o = new CBitmap;
        break;
    case OBJ_REGION:
        o = new CRgn;
        break;
    default:
        o = new CGdiObject;
        break;
    }
    o->m_hObject = h;
    o->m_standIn = true;
    return o;
}

}  // namespace plat

bool CFont::CreatePointFont(int pointSize, const char* faceName, CDC*)
{
    // In the height below, 100 gives (9600 + 360) / 720 = 13, so lfHeight is -13. Adding 360, half
    // of 720, rounds to the nearest pixel, and the minus sign asks for character height.
    LOGFONT lf;
    // Tenths of a point at 96 pixels per inch, as a character height.
    lf.lfHeight = -static_cast<int32_t>((static_cast<long long>(pointSize) * 96 + 360) / 720);
    if (faceName) {
        std::string face = faceName;
        face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    }
    return CreateFontIndirect(&lf);
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // A null dc passes a null device-context handle.
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
