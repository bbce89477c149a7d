#include "ui/SVLButton.h"

#include <algorithm>

#include "app/CVelmoraApp.h"
#include "platform/ui/CDC.h"

namespace {

// Automatic faces: plain, and with the keypad focus mark.
constexpr COLORREF kDayFace = RGB(192, 192, 192);
constexpr COLORREF kNightFace = RGB(255, 0, 0);
constexpr COLORREF kDayFocusFace = RGB(255, 255, 0);
constexpr COLORREF kNightFocusFace = RGB(128, 128, 0);
constexpr COLORREF kDisabledText = RGB(128, 128, 128);

}  // namespace

int SVLButton::s_night = 0;

BEGIN_MESSAGE_MAP(SVLButton, CButton)
END_MESSAGE_MAP()

SVLButton::SVLButton() = default;

SVLButton::~SVLButton() = default;

int SVLButton::SetNightMode(int night)
{
    int previous = s_night;
    s_night = night;
    return previous;
}

COLORREF SVLButton::SetBkColour(COLORREF colour)
{
    COLORREF previous = m_bkColour;
    m_bkColour = colour;
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
    return previous;
}

COLORREF SVLButton::SetTextColour(COLORREF colour)
{
    COLORREF previous = m_textColour;
    m_textColour = colour;
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
    return previous;
}

void SVLButton::SetFocusMark(bool on)
{
    // A focus move sets every button of its page: only those whose mark changes are drawn again.
    if (on == m_focusMark)
        return;
    m_focusMark = on;
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
}

CSize SVLButton::MeasureText(CDC* dc, const std::string& text)
{
    CSize extent = dc->GetTextExtent(text);
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return CSize(extent.cx, extent.cy * lines);
}

void SVLButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    ModifyStyle(0, BS_OWNERDRAW);
}

void SVLButton::DrawItem(DRAWITEMSTRUCT* dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    std::string text = GetWindowText();
    CPen* oldPen = dc->GetCurrentPen();
    CBrush* oldBrush = dc->GetCurrentBrush();
    CRect r(dis->rcItem);
    bool keypad = theApp.InputMode == 0;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;

    if (!keypad) {
        dc->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0));
        r.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    } else {
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        dc->SelectObject(&black);
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.right - 1, r.top);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->LineTo(r.left, r.bottom - 1);
        dc->LineTo(r.left, r.top);
        dc->SelectObject(oldPen);
        r.DeflateRect(3, 3);
    }

    bool mark = keypad && m_focusMark;
    COLORREF face = m_bkColour;
    if (face == kAutomaticColour)
        face = mark ? (s_night ? kNightFocusFace : kDayFocusFace) : (s_night ? kNightFace : kDayFace);
    CBrush fill(face);
    dc->FillRect(&r, &fill);

    if (mark) {
        CBrush black(RGB(0, 0, 0));
        dc->SelectStockObject(NULL_PEN);
        dc->SelectObject(&black);
        POINT arrow[3] = {{r.left + 1, r.top + 4}, {r.left + 9, (r.top + r.bottom) / 2}, {r.left + 1, r.bottom - 4}};
        dc->Polygon(arrow, 3);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }

    if (!text.empty()) {
        int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor((dis->itemState & ODS_DISABLED) ? kDisabledText : m_textColour);
        CSize size = MeasureText(dc, text);
        if (size.cy < r.Height())
            r.top += (r.Height() - size.cy) / 2;
        dc->DrawText(text, &r, DT_CENTER | DT_WORDBREAK);
        dc->SetBkMode(oldMode);
    }
}
