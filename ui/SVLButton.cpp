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
// What the caption's lines keep clear of: the face's sides and its top and bottom, and in keypad
// input the focus mark's arrow, which reaches 9 pixels into the face at its left. The smallest
// cell height a caption is shrunk to.
constexpr int kSideMargin = 3;
constexpr int kEndMargin = 1;
constexpr int kMarkRoom = 10;
constexpr int kSmallestHeight = 12;
constexpr uint32_t kCaptionFormat = DT_CENTER | DT_WORDBREAK;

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
        // The caption as it wraps, in the button's font or the largest smaller size of it that
        // keeps it inside the face: a caption counted by its line feeds alone lost the lines
        // its words wrapped to, and a long one ran into the focus mark and the frame.
        const Caption caption = FitCaption(dc, text, r, keypad);
        CFont* oldFont = caption.font ? dc->SelectObject(caption.font) : nullptr;
        CRect room = caption.room;
        CRect block = room;
        dc->DrawText(text, &block, kCaptionFormat | DT_CALCRECT);
        if (block.Height() < room.Height())
            room.top += (room.Height() - block.Height()) / 2;
        room.bottom = r.bottom;
        dc->DrawText(text, &room, kCaptionFormat);
        if (caption.font)
            dc->SelectObject(oldFont);
        dc->SetBkMode(oldMode);
    }
}

SVLButton::Caption SVLButton::FitCaption(CDC* dc, const std::string& text, const CRect& face, bool keypad)
{
    // Centred in the face clear of the arrow's side on both sides, else beside the arrow.
    CRect centred = face;
    centred.DeflateRect(kSideMargin + (keypad ? kMarkRoom : 0), kEndMargin);
    CRect beside = face;
    beside.DeflateRect(kSideMargin, kEndMargin);
    beside.left += keypad ? kMarkRoom : 0;
    CFont* base = dc->GetCurrentFont();
    LOGFONT lf;
    TEXTMETRIC tm;
    if (beside.Width() <= 0 || beside.Height() <= 0 || !base || !base->GetLogFont(&lf) || !dc->GetTextMetrics(&tm))
        return {nullptr, face};
    const FitKey key{text, face.Width(), face.Height(), keypad, static_cast<HFONT>(base->m_hObject), tm.tmHeight};
    if (m_fitFont.m_hObject && key == m_fitKey)
        return {&m_fitFont, m_fitBeside ? beside : centred};
    m_fitKey = key;
    const auto fits = [&](const CRect& room) {
        CRect need = room;
        dc->DrawText(text, &need, kCaptionFormat | DT_CALCRECT);
        return need.Width() <= room.Width() && need.Height() <= room.Height();
    };
    const int smallest = std::min<int>(tm.tmHeight, kSmallestHeight);
    for (int height = tm.tmHeight; height >= smallest; --height) {
        lf.lfHeight = height;
        m_fitFont.DeleteObject();
        m_fitFont.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&m_fitFont);
        const bool inCentre = fits(centred);
        m_fitBeside = !inCentre && keypad && fits(beside);
        dc->SelectObject(old);
        if (inCentre || m_fitBeside)
            break;
    }
    return {&m_fitFont, m_fitBeside ? beside : centred};
}
