#pragma once
// The framework's device context: everything the program draws goes through one, on a window
// (paint, client or whole-window context) or on a bitmap (memory context). A memory context and
// its bitmap may live on any thread: the map's draw thread renders into one while the
// user-interface thread copies it to the view.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CBrush.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CPen.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CRgn.h"
#include "platform/ui/WinGdi.h"

class CWnd;

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;

    static CDC* FromHandle(HDC h);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    bool Attach(HDC h);
    HDC Detach();
    bool CreateCompatibleDC(CDC* dc);
    bool DeleteDC();

    // Selection returns the previous object for restoring; a stand-in owned by its handle.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    int SaveDC() { return ::SaveDC(m_hDC); }
    bool RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    uint32_t SetTextAlign(uint32_t align) { return ::SetTextAlign(m_hDC, align); }
    uint32_t GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const;

    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT* r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(const RECT* r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? rgn->m_hObject : nullptr); }
    int GetClipBox(RECT* r) const { return ::GetClipBox(m_hDC, r); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    bool LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
    bool Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    bool Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
    bool Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    bool Rectangle(const RECT* r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    bool Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    bool Ellipse(const RECT* r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    void FillRect(const RECT* r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? brush->m_hObject : nullptr); }
    // As the framework's: also leaves the colour as the background colour.
    void FillSolidRect(const RECT* r, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(const RECT* r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? brush->m_hObject : nullptr); }
    void InvertRect(const RECT* r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
    // One-pixel edges: top and left in one colour, right and bottom in the other.
    void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    bool DrawEdge(RECT* r, uint32_t edge, uint32_t flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    bool DrawFrameControl(RECT* r, uint32_t type, uint32_t state) { return ::DrawFrameControl(m_hDC, r, type, state); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    bool BitBlt(int x, int y, int cx, int cy, CDC* src, int srcX, int srcY, uint32_t rop);
    bool PatBlt(int x, int y, int cx, int cy, uint32_t rop) { return ::PatBlt(m_hDC, x, y, cx, cy, rop); }

    bool TextOut(int x, int y, const std::string& text) { return ::TextOut(m_hDC, x, y, text); }
    int DrawText(const std::string& text, RECT* r, uint32_t format) { return ::DrawText(m_hDC, text, r, format); }
    CSize GetTextExtent(const std::string& text) const;
    bool GetTextMetrics(TEXTMETRIC* tm) const { return ::GetTextMetrics(m_hDC, tm); }
    std::string GetTextFace() const { return ::GetTextFace(m_hDC); }

private:
    bool m_standIn = false;
    friend CDC* MakeDcStandIn(HDC h);
};

// A stand-in CDC for a context without an attached object (made by the drawing backend).
CDC* MakeDcStandIn(HDC h);

// The context of a WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

// The client area of a window, outside paint messages.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// The whole window including its frame and caption.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    HWND m_hWnd;
};
