// The default handling of messages, the frame and caption we draw, and the two built-in classes:
// "AfxWnd" for framework windows and "#32770" for dialogs.
#include <algorithm>

#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

// Created on the first call and kept in a function-local static, so every caption shares one font;
// nothing here deletes it.
HFONT CaptionFont()
{
    static HFONT font = CreateFont(17, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    return font;
}

HBRUSH ClassBrush(HBRUSH b)
{
    // As on Windows, a class may name a system colour as its index + 1.
    auto v = reinterpret_cast<uintptr_t>(b);
    // Values 1 to 31 are read as a system colour index plus one: COLOR_WINDOW + 1, as registered
    // for "AfxFrameOrView", gives GetSysColorBrush(COLOR_WINDOW). Any other value is returned as
    // the brush itself, and null stays null.
    if (v >= 1 && v <= 31)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return b;
}

// The close box at the right end of a caption with a system menu, in window coordinates.
RECT CloseBox(const Window* w)
{
    int f = FrameWidth(w->style, w->exStyle);
    int cap = CaptionHeight(w->style);
    int right = w->Width() - f - 3;
    // The box is cap - 7 pixels square, 3 pixels inside the frame. For f = 4, cap = 20 and a width
    // of 200: right = 193, so the box is {180, 7, 193, 20}.
    return RECT{right - (cap - 7), f + 3, right, f + cap - 4};
}

bool HasCloseBox(const Window* w)
{
    // Painting and hit-testing both use this test, so a close box is hit only where one is drawn.
    return CaptionHeight(w->style) > 0 && (w->style & WS_SYSMENU);
}

void PaintCloseBox(HDC dc, RECT box)
{
    // A raised button face with an X drawn by a 2-pixel pen, 5 pixels inside the box. The old pen
    // is selected back before the new one is deleted.
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH);
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    int inset = 5;
    MoveToEx(dc, box.left + inset, box.top + inset, nullptr);
    LineTo(dc, box.right - inset, box.bottom - inset);
    MoveToEx(dc, box.right - inset, box.top + inset, nullptr);
    LineTo(dc, box.left + inset, box.bottom - inset);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintFrame(Window* w)
{
    int f = FrameWidth(w->style, w->exStyle);
    int cap = CaptionHeight(w->style);
    // With neither a frame nor a caption there is nothing to draw, so no window DC is taken.
    if (f == 0 && cap == 0)
        return;
    // The window DC has its origin at the window's outer corner, so the frame and caption are
    // drawn in window coordinates. It is released at the end.
    HDC dc = GetWindowDC(w->handle);
    if (!dc)
        return;
    RECT r{0, 0, w->Width(), w->Height()};
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        RECT inner = r;
        // With a client edge, the last 2 pixels of the frame become a sunken edge around the
        // client area, below the caption. f then shrinks so the outer border uses only what
        // remains. For f = 4 the outer border is 2 pixels.
        int outer = f - 2;
        inner.left += outer;
        inner.top += outer + cap;
        inner.right -= outer;
        inner.bottom -= outer;
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
        f = outer;
    }
    // A 1-pixel frame or a static edge is a single line in the window-frame colour.
    if (f == 1 || (w->exStyle & WS_EX_STATICEDGE)) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    } else if (f >= 2) {
        RECT e = r;
        // BF_ADJUST shrinks e past the 2-pixel raised edge. The loop then fills the remaining f -
        // 2 rings with the face colour; for f = 4 that is two rings.
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
        for (int i = 2; i < f; ++i) {
            FrameRect(dc, &e, face);
            e.left += 1;
            e.top += 1;
            e.right -= 1;
            e.bottom -= 1;
        }
    }
    if (cap > 0) {
        // A child's caption follows its top-level window: it looks active only while that
        // top-level window is the desktop's active one.
        bool active = TheDesktop().active == TopLevelOf(w)->handle;
        RECT c{f, f, w->Width() - f, f + cap - 1};
        // The caption's last row is filled with the face colour as a separator below the title
        // band.
        RECT line{f, f + cap - 1, w->Width() - f, f + cap};
        FillRect(dc, &c, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ old = SelectObject(dc, CaptionFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t = c;
        t.left += 4;
        // The title stops 2 pixels before the close box and ends in an ellipsis when it does not
        // fit.
        if (HasCloseBox(w))
            t.right = CloseBox(w).left - 2;
        DrawText(dc, w->text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        if (HasCloseBox(w))
            PaintCloseBox(dc, CloseBox(w));
    }
    ReleaseDC(w->handle, dc);
}

LRESULT DialogProc(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindLocal(hwnd);
    // Windows without a local Window record get 0. Messages not handled below fall through to
    // DefWindowProc.
    if (!w)
        return 0;
    switch (msg) {
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        // The brush is asked of the window's own procedure, so a subclass can supply one.
        // DefWindowProc answers WM_CTLCOLORDLG with the button-face brush, and a null answer falls
        // back to the same brush.
        auto brush = reinterpret_cast<HBRUSH>(CallWindow(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, brush);
        return 1;
    }
    case WM_ACTIVATE:
        // On deactivation the dialog remembers which of its children has the focus, so that
        // reactivation can restore it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f))
                w->dialogFocus = f;
            return 0;
        }
        if (FocusFollowsActivation() && !(w->style & WS_MINIMIZE)) {
            HWND f = w->dialogFocus;
            // The remembered control is used only while it is still a visible, enabled child.
            // Otherwise the first tab stop gets the focus, and failing that the dialog itself.
            if (!f || !IsChild(hwnd, f) || !IsWindowVisible(f) || !IsWindowEnabled(f))
                f = FirstTabStop(hwnd);
            SetFocus(f ? f : hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog itself passes the focus on to its control.
        if (HWND f = FirstTabStop(hwnd); f && FocusFollowsActivation())
            SetFocus(f);
        return 0;
    case DM_GETDEFID:
        // The stored id goes in the low word, with DC_HASDEFID always in the high word.
        return MAKELPARAM(w->dialogDefId, DC_HASDEFID);
    case DM_SETDEFID:
        w->dialogDefId = static_cast<int>(wParam);
        return 1;
    case WM_CLOSE:
        // Closing acts as a click on Cancel. The dialog is not destroyed here; that is left to
        // whoever handles IDCANCEL.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool RegisterBuiltInClasses()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "AfxWnd";
    // One WNDCLASS is reused for all three registrations. Each later class keeps the fields set
    // for the earlier ones and changes only what is assigned before it.
    RegisterClass(wc);
    wc.lpfnWndProc = &DialogProc;
    wc.lpszClassName = "#32770";
    RegisterClass(wc);
    // Frames and views: double-clicks, and the window colour under what they do not paint.
    wc.lpfnWndProc = &DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "AfxFrameOrView";
    RegisterClass(wc);
    return true;
}

// Runs the registrations during static initialisation; the value itself is never read.
[[maybe_unused]] const bool s_builtIn = RegisterBuiltInClasses();

}  // namespace

HWND FirstTabStop(HWND dialog)
{
    Window* w = FindLocal(dialog);
    if (!w)
        return nullptr;
    // Children are checked in list order by their own style bits only, so a parent's visibility
    // plays no part. The result is null when there is no match or the dialog is unknown.
    for (Window* c : w->children)
        if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            return c->handle;
    return nullptr;
}

}  // namespace plat

using namespace plat;

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure yields 0 instead of a call.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        // Returning nonzero lets creation go on.
        return 1;
    case WM_CLOSE:
        // The default close destroys the window; DialogProc turns close into a Cancel command
        // instead.
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The update region is validated without drawing anything.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT:
        PaintFrame(w);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH b = ClassBrush(w->cls->background);
        // With no class brush the background is left unerased and 0 is returned, so the paint code
        // must cover the client area.
        if (!b)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, b);
        return 1;
    }
    case WM_SETTEXT:
        // A null lParam clears the text. Only a window with a caption needs its frame redrawn.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (CaptionHeight(w->style) > 0)
            InvalidateFrame(w);
        return 1;
    case WM_GETTEXT:
        // Here lParam points to a std::string, not a character buffer, and wParam is ignored. The
        // byte length is returned even when no string is given.
        if (lParam)
            *reinterpret_cast<std::string*>(lParam) = w->text;
        return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        // A nonzero lParam asks for an immediate redraw with erasing.
        if (lParam)
            InvalidateClient(w, nullptr, true, true);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_SETREDRAW:
        w->redrawOff = wParam == 0;
        return 0;
    case WM_NCACTIVATE:
        // The caption is redrawn so it shows the active or inactive colours.
        if (CaptionHeight(w->style) > 0)
            InvalidateFrame(w);
        return 1;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && FocusFollowsActivation() && !(w->style & WS_MINIMIZE)) {
            HWND f = GetFocus();
            // The window takes the focus on activation only when the focus is not already on it or
            // one of its descendants.
            if (!f || (f != hwnd && !IsChild(hwnd, f)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->parent) {
            // The parent chain is asked first, and a nonzero answer from any ancestor wins.
            // Otherwise WS_EX_NOACTIVATE on the top-level window decides.
            LRESULT r = SendMessage(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return (TopLevelOf(w)->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        POINT o = WindowOriginOnScreen(w);
        RECT c = ClientRectInWindow(w);
        // Screen coordinates become window coordinates. The client area is tested first, then the
        // close box, then anything above the client area when there is a caption. Borders report
        // HTNOWHERE.
        int x = p.x - o.x, y = p.y - o.y;
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return HTCLIENT;
        if (HasCloseBox(w)) {
            RECT b = CloseBox(w);
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                return HTCLOSE;
        }
        if (CaptionHeight(w->style) > 0 && y < c.top)
            return HTCAPTION;
        return HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCLOSE)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (wp && !(wp->flags & SWP_NOMOVE))
            CallWindow(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
        // WM_MOVE's handler may have destroyed the window. Looking it up again keeps w from being
        // used after that.
        if (wp && !(wp->flags & SWP_NOSIZE) && FindLocal(hwnd)) {
            RECT c = ClientRectInWindow(w);
            // The size kind comes from the minimise and maximise style bits; the size sent is that
            // of the client rectangle.
            uint32_t kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            CallWindow(hwnd, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        }
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // Edits and list boxes get the window colours; the other control kinds get the button
        // face.
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
        // The msg != 0 test keeps message 0 from running the pending calls even if
        // PendingCallsMessage returns 0.
        if (msg != 0 && msg == plat::PendingCallsMessage())
            plat::RunPendingCalls(hwnd);
        return 0;
    }
}
