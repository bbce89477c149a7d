// The window classes of the plain controls: "STATIC" (a label) and "BUTTON" (a push button).
#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

namespace {

HFONT FontOf(HWND h)
{
    auto f = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
    return f ? f : GetStockObject(DEFAULT_GUI_FONT);
}

// The brush and colours the parent chooses for the control (WM_CTLCOLOR...).
HBRUSH ParentBrush(HWND h, HDC dc, uint32_t msg)
{
    HWND parent = GetParent(h);
    auto b = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)))
                    : nullptr;
    if (!b)
        b = reinterpret_cast<HBRUSH>(DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    return b;
}

void Notify(HWND h, uint32_t code)
{
    if (HWND parent = GetParent(h))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

LRESULT StaticProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    uint32_t style = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
    switch (msg) {
    case WM_NCHITTEST:
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY)
            Notify(h, STN_CLICKED);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, true);
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_STATIC;
            dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(h));
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (style & WS_DISABLED) ? ODS_DISABLED : 0;
            dis.hwndItem = h;
            dis.hDC = dc;
            dis.rcItem = rc;
            if (HWND parent = GetParent(h))
                SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            EndPaint(h, &ps);
            return 0;
        }
        HGDIOBJ oldFont = SelectObject(dc, FontOf(h));
        HBRUSH b = ParentBrush(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, b);
        SetBkMode(dc, TRANSPARENT);
        if (style & WS_DISABLED)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        uint32_t align = (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        DrawText(dc, GetWindowText(h), &rc, align | DT_WORDBREAK | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
        SelectObject(dc, oldFont);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

struct ButtonData : plat::ClassData {
    bool pushed = false;    // drawn pressed: held down with the pointer over it
    bool tracking = false;  // the pointer went down on it and is captured
    uint32_t check = BST_UNCHECKED;
};

ButtonData& DataOf(HWND h)
{
    plat::Window* w = plat::FindLocal(h);
    if (!w->classData)
        w->classData = std::make_unique<ButtonData>();
    return static_cast<ButtonData&>(*w->classData);
}

void PaintButton(HWND h, HDC dc, uint32_t style)
{
    ButtonData& d = DataOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool focused = GetFocus() == h;
    if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(h));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (d.pushed ? ODS_SELECTED : 0) | ((style & WS_DISABLED) ? ODS_DISABLED : 0) | (focused ? ODS_FOCUS : 0);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = rc;
        if (HWND parent = GetParent(h))
            SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, FontOf(h));
    ParentBrush(h, dc, WM_CTLCOLORBTN);
    RECT face = rc;
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (d.pushed ? DFCS_PUSHED : 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text = rc;
    if (d.pushed) {
        text.left += 1;
        text.top += 1;
    }
    std::string caption = GetWindowText(h);
    if (style & BS_MULTILINE) {
        RECT calc = text;
        int height = DrawText(dc, caption, &calc, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        text.top += (text.bottom - text.top - height) / 2;
        DrawText(dc, caption, &text, DT_CENTER | DT_WORDBREAK);
    } else {
        DrawText(dc, caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (focused) {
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
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

LRESULT ButtonProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    uint32_t style = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_BUTTON | (((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONDBLCLK:
        if (style & BS_NOTIFY) {
            Notify(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];  // without BS_NOTIFY a double-click is a second press
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        SetCapture(h);
        ButtonData& d = DataOf(h);
        d.tracking = true;
        d.pushed = true;
        InvalidateRect(h, nullptr, false);
        return 0;
    }
    case WM_MOUSEMOVE: {
        ButtonData& d = DataOf(h);
        if (d.tracking && d.pushed != Inside(h, lParam)) {
            d.pushed = Inside(h, lParam);
            InvalidateRect(h, nullptr, false);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        ButtonData& d = DataOf(h);
        if (!d.tracking)
            return 0;
        bool click = Inside(h, lParam);
        d.tracking = false;
        d.pushed = false;
        ReleaseCapture();
        InvalidateRect(h, nullptr, false);
        if (click)
            Notify(h, BN_CLICKED);
        return 0;
    }
    case WM_CAPTURECHANGED: {
        ButtonData& d = DataOf(h);
        if (d.tracking && reinterpret_cast<HWND>(lParam) != h) {
            d.tracking = false;
            d.pushed = false;
            InvalidateRect(h, nullptr, false);
        }
        return 0;
    }
    case BM_CLICK:
        Notify(h, BN_CLICKED);
        return 0;
    case BM_GETSTATE: {
        ButtonData& d = DataOf(h);
        return static_cast<LRESULT>(d.check | (d.pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0));
    }
    case BM_SETSTATE:
        DataOf(h).pushed = wParam != 0;
        InvalidateRect(h, nullptr, false);
        return 0;
    case BM_GETCHECK:
        return static_cast<LRESULT>(DataOf(h).check);
    case BM_SETCHECK:
        DataOf(h).check = static_cast<uint32_t>(wParam);
        InvalidateRect(h, nullptr, false);
        return 0;
    case BM_SETSTYLE:
        SetWindowLong(h, GWL_STYLE, static_cast<int32_t>((style & 0xFFFF0000u) | (wParam & 0xFFFF)));
        if (lParam)
            InvalidateRect(h, nullptr, false);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, false);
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
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ButtonProc;
    wc.lpszClassName = "Button";
    RegisterClass(wc);
    return true;
}

[[maybe_unused]] const bool s_registered = RegisterControls();

}  // namespace
