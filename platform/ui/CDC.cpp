/*
 * A CDC owns its HDC and deletes it when destroyed unless MakeDcStandIn made it; Attach and Detach
 * record and clear the object in the handle map that FromHandle reads. Selection and the
 * current-object getters hand back the CGdiObject the map holds for a handle. The paint, client
 * and window contexts borrow a handle in their constructors and detach it before giving it back,
 * so the base destructor finds none to delete.
 */
#include "platform/ui/CDC.h"

#include "platform/ui/CWnd.h"
#include "platform/ui/GdiAccess.h"

CDC::~CDC()
{
    if (!m_standIn && m_hDC)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC h)
{
    return h ? plat::DcObjectFor(h) : nullptr;
}

CDC* MakeDcStandIn(HDC h)
{
    CDC* dc = new CDC;
    dc->m_hDC = h;
    dc->m_standIn = true;
    return dc;
}

bool CDC::Attach(HDC h)
{
    // A null handle is refused and m_hDC stays as it was.
    if (!h)
        return false;
    m_hDC = h;
    plat::SetDcAttached(h, this);
    return true;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h)
        plat::SetDcAttached(h, nullptr);
    m_hDC = nullptr;
    return h;
}

bool CDC::CreateCompatibleDC(CDC* dc)
{
    // Any handle already held is deleted first, so the object never holds two.
    if (m_hDC)
        DeleteDC();
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

bool CDC::DeleteDC()
{
    if (!m_hDC)
        return false;
    return ::DeleteDC(Detach());
}

namespace {

template <class T>
T* Select(HDC dc, CGdiObject* obj)
{
    // The previous handle is looked up in the object map and cast to the type of the calling
    // overload.
    HGDIOBJ old = ::SelectObject(dc, obj ? obj->m_hObject : nullptr);
    return old ? static_cast<T*>(CGdiObject::FromHandle(old)) : nullptr;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pen)
{
    return Select<CPen>(m_hDC, pen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return Select<CBrush>(m_hDC, brush);
}

CFont* CDC::SelectObject(CFont* font)
{
    return Select<CFont>(m_hDC, font);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return Select<CBitmap>(m_hDC, bitmap);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return Select<CGdiObject>(m_hDC, object);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(index));
    return old ? CGdiObject::FromHandle(old) : nullptr;
}

CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP));
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Zero-initialised so the returned point is defined even if the call leaves it untouched.
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillSolidRect(const RECT* r, COLORREF colour)
{
    if (!r)
        return;
    ::SetBkColor(m_hDC, colour);
    HBRUSH b = ::CreateSolidBrush(colour);
    ::FillRect(m_hDC, r, b);
    ::DeleteObject(b);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // Width and height turn into right and bottom: 10,20,30,5 gives 10,20 to 40,25.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left edges stop one pixel short so the right and bottom edges own both far
    // corners: for 0,0,4,3 the top row covers x 0 to 2, the left column y 0 to 1, the right column
    // is x 3 and the bottom row is the whole of y 2.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

bool CDC::BitBlt(int x, int y, int cx, int cy, CDC* src, int srcX, int srcY, uint32_t rop)
{
    return ::BitBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, &s);
    return s;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // Detaching first keeps the map from pointing at a handle that EndPaint ends.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
