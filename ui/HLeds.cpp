/*
 * Draws one lightbar LED from its own timer rather than from paint messages. SetLed only stores
 * the colour code and the lit state. Each tick of the timer started by StartBlink looks the code
 * up in the colour table and rebuilds the lit and dark pens and brushes. It then fills the client
 * area with one of them and draws a two-tone frame. m_fillBrush only borrows a handle from the lit
 * or dark brush, so every cleanup clears it before deleting the brushes that own it.
 */
#include "ui/HLeds.h"

#include "platform/ui/CDC.h"

namespace {

struct LedColours {
    int code;
    COLORREF lit;
    COLORREF dark;
};

// Each code has a lit and a dark colour. A code not in this table matches nothing, so no pen or
// brush is made for it.
constexpr LedColours kLedColours[] = {
    {HLeds::kRed, RGB(250, 0, 0), RGB(85, 10, 10)},
    {HLeds::kGreen, RGB(0, 255, 0), RGB(6, 60, 6)},
    {HLeds::kBlue, RGB(0, 0, 250), RGB(0, 0, 0)},
    {HLeds::kYellow, RGB(255, 255, 0), RGB(75, 75, 20)},
};

}  // namespace

BEGIN_MESSAGE_MAP(HLeds, CStatic)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

HLeds::HLeds() = default;

HLeds::~HLeds()
{
    // The borrowed handle is cleared first, so the fill brush never deletes a handle that the lit
    // or dim brush deletes as well.
    m_fillBrush.m_hObject = nullptr;
    m_dimBrush.DeleteObject();
    m_litBrush.DeleteObject();
    m_dimPen.DeleteObject();
    m_litPen.DeleteObject();
}

void HLeds::SetLed(int colourCode, int lit)
{
    m_colour = colourCode;
    m_lit = lit;
}

void HLeds::StartBlink()
{
    // The timer's result is kept in m_timer. Drawing starts only once this has been called.
    m_timer = SetTimer(kBlinkTimer, kBlinkMs);
}

// The look is the timer's to draw: a paint only validates.
void HLeds::OnPaint()
{
    CPaintDC dc(this);
}

void HLeds::DeleteColours()
{
    m_fillBrush.m_hObject = nullptr;
    m_litPen.DeleteObject();
    m_litBrush.DeleteObject();
    m_dimPen.DeleteObject();
    m_dimBrush.DeleteObject();
}

void HLeds::OnTimer(uintptr_t id)
{
    // A hidden LED draws nothing: what lies under it shows.
    if (id == kBlinkTimer && IsWindowVisible()) {
        CClientDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // The objects are rebuilt on every tick, so a colour changed by SetLed shows on the next
        // tick without any other call.
        DeleteColours();
        for (const LedColours& c : kLedColours) {
            if (c.code != m_colour)
                continue;
            m_litPen.CreatePen(PS_SOLID, 1, c.lit);
            m_litBrush.CreateSolidBrush(c.lit);
            m_dimPen.CreatePen(PS_SOLID, 1, c.dark);
            m_dimBrush.CreateSolidBrush(c.dark);
        }
        // The pen and brush that the device context had are restored at the end, so the local
        // shadow and light pens are not left selected when they are destroyed at the end of scope.
        CPen* oldPen = dc.GetCurrentPen();
        CBrush* oldBrush = dc.GetCurrentBrush();
        // Only the value 1 counts as lit; any other value of m_lit draws the dark colour.
        if (m_lit == 1) {
            if (m_litPen.m_hObject)
                dc.SelectObject(&m_litPen);
            if (m_litBrush.m_hObject)
                dc.SelectObject(&m_litBrush);
            m_fillBrush.m_hObject = m_litBrush.m_hObject;
        } else {
            if (m_dimPen.m_hObject)
                dc.SelectObject(&m_dimPen);
            if (m_dimBrush.m_hObject)
                dc.SelectObject(&m_dimBrush);
            m_fillBrush.m_hObject = m_dimBrush.m_hObject;
        }
        // An unknown colour code leaves the fill brush empty: only the frame shows.
        dc.FillRect(&rc, &m_fillBrush);
        // Dark grey along the top and left and light grey along the right and bottom give a sunken
        // frame.
        CPen shadow(PS_SOLID, 1, RGB(128, 128, 128));
        dc.SelectObject(&shadow);
        dc.MoveTo(rc.left, rc.bottom);
        dc.LineTo(rc.left, rc.top);
        dc.LineTo(rc.right, rc.top);
        CPen light(PS_SOLID, 1, RGB(192, 192, 192));
        dc.SelectObject(&light);
        dc.MoveTo(rc.right, rc.top);
        dc.LineTo(rc.right, rc.bottom);
        dc.LineTo(rc.left, rc.bottom);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
    // Every timer id, the blink timer included, still reaches the base class.
    CStatic::OnTimer(id);
}
