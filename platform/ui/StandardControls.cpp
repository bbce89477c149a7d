// The window classes of the plain controls: "STATIC" (a label, a picture or an owner-drawn
// area) and "BUTTON" (push button, check box, radio button and group box).
#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// Returns 0 x 0 for a null bitmap or when GetObject fails, so callers draw nothing.
SIZE BitmapSize(HBITMAP b)
{
    BITMAP bm;
    if (!b || !GetObject(b, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// Selects the bitmap into a memory DC, copies it at its natural size, then restores the old
// selection before deleting the DC.
void DrawBitmap(HDC dc, HBITMAP b, int x, int y)
{
    SIZE s = BitmapSize(b);
    if (s.cx <= 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(dc, x, y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Filled by STM_SETIMAGE and read when painting an SS_BITMAP static.
struct StaticData : ClassData {
    HBITMAP image = nullptr;  // not owned, as on Windows
};

LRESULT StaticProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    // The style is read for every message, so a style change takes effect at the next message.
    uint32_t style = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
    uint32_t type = style & SS_TYPEMASK;
    switch (msg) {
    case WM_NCHITTEST:
        // Without SS_NOTIFY, hit tests pass through to the window below, so a plain static never
        // gets the click that would send STN_CLICKED.
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_ERASEBKGND:
        // Erasing does nothing, because WM_PAINT fills the whole client area itself.
        return 1;
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY)
            NotifyCommand(h, STN_CLICKED);
        return 0;
    case STM_SETIMAGE: {
        // Only IMAGE_BITMAP is handled. Any other type changes nothing and returns 0.
        if (wParam != IMAGE_BITMAP)
            return 0;
        StaticData& d = ControlData<StaticData>(h);
        HBITMAP old = d.image;
        d.image = reinterpret_cast<HBITMAP>(lParam);
        // A picture static takes the picture's size unless it centres the picture.
        SIZE s = BitmapSize(d.image);
        // Only an SS_BITMAP static without SS_CENTERIMAGE resizes, and only to a non-empty bitmap.
        // The previous bitmap is returned to the caller.
        if (type == SS_BITMAP && !(style & SS_CENTERIMAGE) && s.cx > 0)
            SetWindowPos(h, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(h, nullptr, true);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(ControlData<StaticData>(h).image) : 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // Default handling stores the text or enabled state, and the repaint then shows it.
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, true);
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        // An owner-drawn static draws nothing itself. The parent gets a DRAWITEMSTRUCT describing
        // the whole client area, and nothing is drawn when there is no parent.
        if (type == SS_OWNERDRAW) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_STATIC;
            dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(h));
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (style & WS_DISABLED) ? ODS_DISABLED : 0;
            dis.hwndItem = h;
            dis.hDC = dc;
            dis.rcItem = rc;
            SelectObject(dc, ControlFont(h));
            if (HWND parent = GetParent(h))
                SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            EndPaint(h, &ps);
            return 0;
        }
        HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
        // The brush ControlColours returns for WM_CTLCOLORSTATIC fills the whole client area
        // before the content is drawn.
        HBRUSH b = ControlColours(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, b);
        if (type == SS_BITMAP) {
            HBITMAP image = ControlData<StaticData>(h).image;
            SIZE s = BitmapSize(image);
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                // With a 100 x 40 client and a 60 x 20 bitmap, the bitmap goes at (20, 10). A
                // bitmap larger than the client gets negative offsets.
                x = (rc.right - s.cx) / 2;
                y = (rc.bottom - s.cy) / 2;
            }
            DrawBitmap(dc, image, x, y);
        } else {
            SetBkMode(dc, TRANSPARENT);
            if (style & WS_DISABLED)
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            // SS_SIMPLE draws one line. The other text types wrap at words.
            uint32_t align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            uint32_t lines = type == SS_SIMPLE ? DT_SINGLELINE : DT_WORDBREAK;
            if ((style & SS_CENTERIMAGE) && type != SS_SIMPLE)
                lines = DT_SINGLELINE | DT_VCENTER;  // a text static with this style centres one line
            DrawText(dc, GetWindowText(h), &rc, align | lines | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
        }
        SelectObject(dc, oldFont);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

struct ButtonData : ClassData {
    bool pushed = false;    // drawn pressed: held down with the pointer over it
    bool tracking = false;  // the pointer went down on it and is captured
    // Set only by BM_SETCHECK, which Clicked also uses for automatic buttons.
    uint32_t check = BST_UNCHECKED;
    HBITMAP image = nullptr;  // not owned
};

bool IsCheckKind(uint32_t type)
{
    // The three-state types count as check kinds, so they paint as boxes and report DLGC_BUTTON
    // alone.
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
           type == 0x5 /* BS_3STATE */ || type == 0x6 /* BS_AUTO3STATE */;
}

bool IsRadio(uint32_t type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// The etched frame starts half a text height down, so its top line runs through the caption. For
// example, text 13 px high puts the frame at top + 6. The caption's strip is filled with the
// background to break the line.
void PaintGroupBox(HWND h, HDC dc, uint32_t style)
{
    RECT rc;
    GetClientRect(h, &rc);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    HBRUSH b = ControlColours(h, dc, WM_CTLCOLORSTATIC);
    std::string caption = GetWindowText(h);
    SIZE ts{0, FontHeight(dc)};
    if (!caption.empty())
        GetTextExtentPoint32(dc, caption, &ts);
    RECT frame{rc.left, rc.top + ts.cy / 2, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!caption.empty()) {
        // The caption strip starts 8 px in, is the text width plus 4 px, and stops 2 px before the
        // right edge.
        RECT label{rc.left + 8, rc.top, std::min(rc.right - 2, rc.left + 8 + ts.cx + 4), rc.top + ts.cy};
        FillRect(dc, &label, b);
        SetBkMode(dc, TRANSPARENT);
        if (style & WS_DISABLED)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        RECT t = label;
        t.left += 2;
        DrawText(dc, caption, &t, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    }
    SelectObject(dc, oldFont);
}

void PaintCheck(HWND h, HDC dc, uint32_t style, const ButtonData& d, bool focused)
{
    RECT rc;
    GetClientRect(h, &rc);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    HBRUSH b = ControlColours(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, b);
    constexpr int kBox = 13;
    // The 13 px box sits at the left edge, centred vertically. The caption starts 4 px to its
    // right.
    int top = (rc.bottom - kBox) / 2;
    RECT box{rc.left, top, rc.left + kBox, top + kBox};
    uint32_t type = style & BS_TYPEMASK;
    // The box face is grey while disabled or held down, and window-coloured otherwise.
    HBRUSH face = GetSysColorBrush((style & WS_DISABLED) || d.pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    if (IsRadio(type)) {
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, face);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (d.check == BST_CHECKED) {
            SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
            // The radio dot is the circle inset by 4 px on each side.
            Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    } else {
        RECT inner = box;
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(dc, &inner, face);
        // Any state other than unchecked draws the tick, in grey unless fully checked. Three 1 px
        // polylines, one below another, make a tick 3 px thick.
        if (d.check != BST_UNCHECKED) {
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(d.check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            HGDIOBJ old = SelectObject(dc, pen);
            for (int i = 0; i < 3; ++i) {
                MoveToEx(dc, inner.left + 1, inner.top + 3 + i, nullptr);
                LineTo(dc, inner.left + 3, inner.top + 5 + i);
                LineTo(dc, inner.left + 8, inner.top + i);
            }
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text{box.right + 4, rc.top, rc.right, rc.bottom};
    std::string caption = GetWindowText(h);
    DrawText(dc, caption, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focused && !caption.empty()) {
        SIZE s{};
        GetTextExtentPoint32(dc, caption, &s);
        int th = FontHeight(dc);
        // The focus rectangle encloses the caption's measured width and font height, centred
        // vertically, with a 1 px margin.
        RECT f{text.left - 1, (rc.bottom - th) / 2 - 1, text.left + s.cx + 1, (rc.bottom + th) / 2 + 1};
        DrawFocusRect(dc, &f);
    }
    SelectObject(dc, oldFont);
}

void PaintButton(HWND h, HDC dc, uint32_t style)
{
    ButtonData& d = ControlData<ButtonData>(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool focused = GetFocus() == h;
    uint32_t type = style & BS_TYPEMASK;
    // The order of the checks decides the drawing: owner-drawn first, then group box, then check
    // kinds without BS_PUSHLIKE, and everything else as a push button.
    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(h));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (d.pushed ? ODS_SELECTED : 0) | ((style & WS_DISABLED) ? ODS_DISABLED : 0) |
                        (focused ? ODS_FOCUS : 0) | (d.check == BST_CHECKED ? ODS_CHECKED : 0);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = rc;
        // The owner draws with the control's font selected.
        HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
        if (HWND parent = GetParent(h))
            SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        // The parent's WM_DRAWITEM handler may have destroyed the control, so the font is put back
        // only if the window still exists.
        if (IsWindow(h))
            SelectObject(dc, oldFont);
        return;
    }
    if (type == BS_GROUPBOX) {
        PaintGroupBox(h, dc, style);
        return;
    }
    if (IsCheckKind(type) && !(style & BS_PUSHLIKE)) {
        PaintCheck(h, dc, style, d, focused);
        return;
    }
    // A push-like check box or radio button that is checked stays drawn pressed.
    bool down = d.pushed || (IsCheckKind(type) && d.check == BST_CHECKED);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    ControlColours(h, dc, WM_CTLCOLORBTN);
    RECT face = rc;
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    // When pressed, the picture or caption moves 1 px right and down.
    int shift = down ? 1 : 0;
    if ((style & BS_BITMAP) && d.image) {
        SIZE s = BitmapSize(d.image);
        DrawBitmap(dc, d.image, (rc.right - s.cx) / 2 + shift, (rc.bottom - s.cy) / 2 + shift);
    } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        RECT text{rc.left + shift, rc.top + shift, rc.right + shift, rc.bottom + shift};
        std::string caption = GetWindowText(h);
        if (style & BS_MULTILINE) {
            RECT calc = text;
            // The wrapped text is measured first, then its top is moved to centre it vertically.
            // For example, with a 40 px face and 26 px of text, the top moves down 7 px.
            int height = DrawText(dc, caption, &calc, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
            text.top += (text.bottom - text.top - height) / 2;
            DrawText(dc, caption, &text, DT_CENTER | DT_WORDBREAK);
        } else {
            DrawText(dc, caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    if (focused) {
        // The focus rectangle is inset 3 px from the face.
        RECT f{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
        DrawFocusRect(dc, &f);
    }
    SelectObject(dc, oldFont);
}

bool Inside(HWND h, LPARAM lParam)
{
    RECT rc;
    GetClientRect(h, &rc);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The point is in client coordinates. The right and bottom edges count as outside.
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// An automatic radio button checks itself and clears the others of its group.
void CheckRadioInGroup(HWND h)
{
    HWND parent = GetParent(h);
    if (!parent)
        return;
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    auto me = std::find(siblings.begin(), siblings.end(), h);
    if (me == siblings.end())
        return;
    auto first = me;
    while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP))
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP))
            break;
        uint32_t s = static_cast<uint32_t>(GetWindowLong(*it, GWL_STYLE));
        // Only automatic radio buttons in the group are changed. Other kinds keep their state.
        if ((s & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(*it, BM_SETCHECK, *it == h ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void Clicked(HWND h, uint32_t style)
{
    uint32_t type = style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) {
        ButtonData& d = ControlData<ButtonData>(h);
        // A box in any state other than checked becomes checked, so an indeterminate box goes to
        // checked.
        SendMessage(h, BM_SETCHECK, d.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        CheckRadioInGroup(h);
    }
    // Every kind of button sends BN_CLICKED, including push buttons and the types that change
    // nothing.
    NotifyCommand(h, BN_CLICKED);
}

LRESULT ButtonProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    uint32_t style = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
    uint32_t type = style & BS_TYPEMASK;
    switch (msg) {
    case WM_NCHITTEST:
        return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProc(h, msg, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        // Default push buttons report DLGC_DEFPUSHBUTTON. Plain and owner-drawn push buttons
        // report DLGC_UNDEFPUSHBUTTON. Check kinds report DLGC_BUTTON alone.
        return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                              : (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) ? DLGC_UNDEFPUSHBUTTON
                                                                                 : 0);
    case WM_LBUTTONDBLCLK:
        // Only buttons with BS_NOTIFY, radio buttons and owner-drawn buttons report double clicks.
        // The class has CS_DBLCLKS, so the others would otherwise lose the second press.
        if ((style & BS_NOTIFY) || IsRadio(type) || type == BS_OWNERDRAW) {
            NotifyCommand(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];  // otherwise a double-click is a second press
    case WM_LBUTTONDOWN: {
        if (type == BS_GROUPBOX)
            return 0;
        // Capturing the pointer lets the release arrive even when it happens outside the button.
        SetFocus(h);
        SetCapture(h);
        ButtonData& d = ControlData<ButtonData>(h);
        d.tracking = true;
        d.pushed = true;
        InvalidateRect(h, nullptr, false);
        return 0;
    }
    case WM_MOUSEMOVE: {
        ButtonData& d = ControlData<ButtonData>(h);
        // While tracking, the pressed look follows the pointer in and out of the button.
        if (d.tracking && d.pushed != Inside(h, lParam)) {
            d.pushed = Inside(h, lParam);
            InvalidateRect(h, nullptr, false);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        ButtonData& d = ControlData<ButtonData>(h);
        if (!d.tracking)
            return 0;
        // Containment is read before the capture is released. The click counts only when the
        // button is released over it.
        bool click = Inside(h, lParam);
        d.tracking = false;
        d.pushed = false;
        ReleaseCapture();
        InvalidateRect(h, nullptr, false);
        if (click)
            Clicked(h, style);
        return 0;
    }
    case WM_CAPTURECHANGED: {
        ButtonData& d = ControlData<ButtonData>(h);
        // Losing the capture to another window cancels the press without a click.
        if (d.tracking && reinterpret_cast<HWND>(lParam) != h) {
            d.tracking = false;
            d.pushed = false;
            InvalidateRect(h, nullptr, false);
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Space only draws the button pressed. There is no capture or tracking.
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            ControlData<ButtonData>(h).pushed = true;
            InvalidateRect(h, nullptr, false);
        }
        return 0;
    case WM_KEYUP:
        // A space release clicks only if the button is still drawn pressed, so a release with no
        // press before it does nothing.
        if (wParam == VK_SPACE && ControlData<ButtonData>(h).pushed) {
            ControlData<ButtonData>(h).pushed = false;
            InvalidateRect(h, nullptr, false);
            Clicked(h, style);
        }
        return 0;
    case BM_CLICK:
        Clicked(h, style);
        return 0;
    case BM_GETSTATE: {
        ButtonData& d = ControlData<ButtonData>(h);
        // Combines the check value with the pushed and focus bits.
        return static_cast<LRESULT>(d.check | (d.pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0));
    }
    case BM_SETSTATE:
        ControlData<ButtonData>(h).pushed = wParam != 0;
        InvalidateRect(h, nullptr, false);
        return 0;
    case BM_GETCHECK:
        return static_cast<LRESULT>(ControlData<ButtonData>(h).check);
    case BM_SETCHECK:
        ControlData<ButtonData>(h).check = static_cast<uint32_t>(wParam);
        InvalidateRect(h, nullptr, false);
        return 0;
    case BM_SETSTYLE:
        // Only the low 16 bits of the style, the type and button styles, are replaced. A nonzero
        // lParam asks for a repaint.
        SetWindowLong(h, GWL_STYLE, static_cast<int32_t>((style & 0xFFFF0000u) | (wParam & 0xFFFF)));
        if (lParam)
            InvalidateRect(h, nullptr, false);
        return 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP)
            return 0;
        ButtonData& d = ControlData<ButtonData>(h);
        HBITMAP old = d.image;
        d.image = reinterpret_cast<HBITMAP>(lParam);
        InvalidateRect(h, nullptr, false);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(ControlData<ButtonData>(h).image) : 0;
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        // Only a group box asks for its background to be erased.
        InvalidateRect(h, nullptr, type == BS_GROUPBOX);
        if (msg == WM_SETFOCUS && (style & BS_NOTIFY))
            NotifyCommand(h, BN_SETFOCUS);
        else if (msg == WM_KILLFOCUS && (style & BS_NOTIFY))
            NotifyCommand(h, BN_KILLFOCUS);
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintButton(h, dc, style);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

bool RegisterControls()
{
    WNDCLASS wc;
    wc.lpfnWndProc = &StaticProc;
    wc.lpszClassName = "Static";
    RegisterClass(wc);
    // wc is reused, so "Button" keeps the static class's other settings and adds CS_DBLCLKS, which
    // "Static" lacks.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ButtonProc;
    wc.lpszClassName = "Button";
    RegisterClass(wc);
    return true;
}

// Registers both classes during static initialisation of this file.
[[maybe_unused]] const bool s_registered = RegisterControls();

}  // namespace
