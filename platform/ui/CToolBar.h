#pragma once
// The framework's tool bar: a row or grid of picture buttons whose clicks (or taps) send their
// commands to the frame the bar was made in. The frame docks it (out of sight here) or floats
// it in a small frame of its own. Its buttons come from a tool-bar resource: the commands and
// one picture with every face.
#include <vector>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CWnd.h"

class CDockBar;

// Where a bar may dock and where it starts.
constexpr uint32_t CBRS_ALIGN_LEFT = 0x1000;
constexpr uint32_t CBRS_ALIGN_TOP = 0x2000;
constexpr uint32_t CBRS_ALIGN_RIGHT = 0x4000;
constexpr uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
constexpr uint32_t CBRS_ALIGN_ANY = 0xF000;
constexpr uint32_t CBRS_TOP = CBRS_ALIGN_TOP;
// The id a frame's tool bar usually has.
constexpr unsigned AFX_IDW_TOOLBAR = 0xE800;

class CToolBar : public CWnd {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar();

    // The bar as a child of parent, whose frame receives its commands; the CBRS_ bits of
    // style are the bar's own, the rest the window's.
    bool Create(CWnd* parent, uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_TOP, unsigned id = AFX_IDW_TOOLBAR);
    using CWnd::Create;
    // The buttons of the resource, in one row; false without such a resource (the faces may
    // be missing: the buttons are then plain).
    bool LoadToolBar(unsigned resourceId);
    void EnableDocking(uint32_t dockStyle) { m_dwDockStyle = dockStyle; }
    // Lays the buttons out in rows rows (as many columns as that needs) and sizes the bar to it.
    void SetRows(int rows);

    int GetCount() const { return static_cast<int>(m_commands.size()); }
    unsigned GetItemID(int index) const;
    // The button's rectangle in the bar's client area.
    bool GetItemRect(int index, RECT* rect) const;
    bool IsFloating() const;

    // The dock bar the bar sits in; null before it is first docked or floated.
    CDockBar* m_pDockBar = nullptr;
    uint32_t m_dwDockStyle = 0;

protected:
    void OnPaint();
    void OnLButtonDown(uint32_t flags, CPoint point);
    void OnLButtonUp(uint32_t flags, CPoint point);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    int ButtonAt(POINT p) const;
    void Layout();

    HWND m_owner = nullptr;
    uint32_t m_barStyle = 0;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    int m_columns = 0;
    std::vector<unsigned> m_commands;  // buttons only: the separators only group them
    CBitmap m_faces;
    int m_pressed = -1;
};
