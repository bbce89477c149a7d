/*
 * Draws a grid of picture buttons from a tool-bar resource. The window starts with zero size;
 * LoadToolBar loads the commands and the faces and puts them in one row, and SetRows rearranges
 * them. Layout sizes the window from m_columns and the button size, and GetItemRect uses the same
 * numbers for hit testing and painting. A press is kept in m_pressed from button-down to
 * button-up, and a WM_COMMAND goes to the window recorded at creation.
 */
#include "platform/ui/CToolBar.h"

#include <algorithm>

#include "platform/ui/CDC.h"
#include "platform/ui/CDockBar.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CToolBar, CWnd)

BEGIN_MESSAGE_MAP(CToolBar, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolBar::CToolBar() = default;

bool CToolBar::Create(CWnd* parent, uint32_t style, unsigned id)
{
    if (!parent)
        return false;
    // Only the alignment bits are kept as the bar's own style.
    m_barStyle = style & CBRS_ALIGN_ANY;
    m_owner = parent->m_hWnd;
    // The low 16 bits hold the bar's CBRS_ bits and are stripped from the window style. The window
    // starts with zero size until Layout sizes it.
    return CreateEx(0, nullptr, "", (style & ~0xFFFFu) | WS_CHILD, 0, 0, 0, 0, parent->m_hWnd, id);
}

bool CToolBar::LoadToolBar(unsigned resourceId)
{
    const plat::ToolBarTemplate* t = plat::FindToolBar(resourceId);
    // The window has to exist already, because Layout resizes it.
    if (!t || !m_hWnd)
        return false;
    m_buttonWidth = t->buttonWidth;
    m_buttonHeight = t->buttonHeight;
    m_commands.clear();
    // Zero entries are separators; dropping them makes each index count buttons only.
    for (unsigned c : t->commands)
        if (c != 0)
            m_commands.push_back(c);
    // The old faces are released first; if loading fails there are none, and OnPaint draws plain
    // buttons.
    m_faces.DeleteObject();
    m_faces.LoadBitmap(resourceId);
    // All buttons in one row.
    m_columns = GetCount();
    Layout();
    return true;
}

void CToolBar::SetRows(int rows)
{
    if (rows < 1 || GetCount() == 0)
        return;
    // Rounds up: 7 buttons in 3 rows need (7+2)/3 = 3 columns.
    m_columns = (GetCount() + rows - 1) / rows;
    Layout();
}

void CToolBar::Layout()
{
    // Keeps the division safe while m_columns is still 0.
    int columns = std::max(m_columns, 1);
    // 7 buttons in 3 columns need 3 rows, so the bar is 3 buttons wide and 3 high.
    int rows = (GetCount() + columns - 1) / columns;
    SetWindowPos(nullptr, 0, 0, columns * m_buttonWidth, rows * m_buttonHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
}

unsigned CToolBar::GetItemID(int index) const
{
    // An out-of-range index gives 0.
    return index >= 0 && index < GetCount() ? m_commands[static_cast<size_t>(index)] : 0;
}

bool CToolBar::GetItemRect(int index, RECT* rect) const
{
    if (!rect || index < 0 || index >= GetCount() || m_columns < 1)
        return false;
    // Buttons fill row by row: index 4 with 3 columns of 16x15 buttons gives (16,15,32,30).
    int x = (index % m_columns) * m_buttonWidth, y = (index / m_columns) * m_buttonHeight;
    *rect = RECT{x, y, x + m_buttonWidth, y + m_buttonHeight};
    return true;
}

bool CToolBar::IsFloating() const
{
    return m_pDockBar && m_pDockBar->m_bFloating;
}

int CToolBar::ButtonAt(POINT p) const
{
    for (int i = 0; i < GetCount(); ++i) {
        RECT r;
        if (GetItemRect(i, &r) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return i;
    }
    return -1;
}

void CToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CDC faces;
    CBitmap* old = nullptr;
    // A non-null old bitmap also records that the faces are selected into the memory DC.
    if (m_faces.m_hObject && faces.CreateCompatibleDC(&dc))
        old = faces.SelectObject(&m_faces);
    for (int i = 0; i < GetCount(); ++i) {
        RECT r;
        GetItemRect(i, &r);
        // Face i is taken at x = i * button width in the picture's top row, so the picture is one
        // strip of faces side by side.
        if (old)
            dc.BitBlt(r.left, r.top, m_buttonWidth, m_buttonHeight, &faces, i * m_buttonWidth, 0, SRCCOPY);
        else
            ::DrawFrameControl(dc.m_hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
        // The pressed button gets a sunken frame, shadow at the top left and highlight at the
        // bottom right.
        if (i == m_pressed)
            dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    // Puts the DC's previous bitmap back before faces is destroyed.
    if (old)
        faces.SelectObject(old);
}

void CToolBar::OnLButtonDown(uint32_t, CPoint point)
{
    // A press outside every button gives -1 and starts no capture.
    m_pressed = ButtonAt(point);
    if (m_pressed >= 0) {
        SetCapture();
        // false repaints without erasing first; OnPaint fills the background itself.
        Invalidate(false);
    }
}

// A button sends its command when the press ends on it, as a push button does.
void CToolBar::OnLButtonUp(uint32_t, CPoint point)
{
    // m_pressed is cleared before the repaint, so the button is drawn raised again.
    int pressed = m_pressed;
    m_pressed = -1;
    if (pressed < 0)
        return;
    ::ReleaseCapture();
    Invalidate(false);
    // Releasing over another button, or outside them all, sends nothing. The command id goes in
    // the low word with 0 in the high word.
    if (ButtonAt(point) == pressed && m_owner)
        ::SendMessage(m_owner, WM_COMMAND, MAKEWPARAM(GetItemID(pressed), 0), 0);
}

void CToolBar::OnDestroy()
{
    m_pDockBar = nullptr;  // the dock bar may go with the same window tree
    // A press still open when the window goes is dropped.
    m_pressed = -1;
    CWnd::OnDestroy();
}
