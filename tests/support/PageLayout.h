#pragma once
// What a pilot can read and reach on a window as it stands: every shown text of a static or a
// button measured with the font the control draws with, inside the rectangle it draws in, with
// the control's own line breaking; shown controls that lie over one another; controls that lie
// off the screen; and the buttons the keypad's focus walk reaches. Each finding is one line of
// text naming the control, for a test to print.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CommCtrl.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/testing/UiHarness.h"
#include "ui/SVLButton.h"

namespace page_layout {

// A shown child control with what the layout checks need of it.
struct Control {
    HWND hwnd = nullptr;
    int id = 0;
    std::string className;
    uint32_t style = 0;
    std::string text;
    CRect rect;  // in the screen's coordinates
};

inline std::vector<Control> ShownControls(HWND window)
{
    std::vector<Control> out;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        Control c;
        c.hwnd = child;
        c.id = ::GetDlgCtrlID(child);
        c.className = plat::testing::ClassNameOf(child);
        c.style = static_cast<uint32_t>(::GetWindowLong(child, GWL_STYLE));
        c.text = ::GetWindowText(child);
        ::GetWindowRect(child, &c.rect);
        out.push_back(c);
    }
    return out;
}

inline std::string Name(const Control& c)
{
    return c.className + " " + std::to_string(c.id) + " \"" + c.text + "\"";
}

inline bool IsTextStatic(const Control& c)
{
    if (c.className != "Static")
        return false;
    const uint32_t type = c.style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE;
}

inline bool IsGroupBox(const Control& c)
{
    return c.className == "Button" && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

inline bool IsPicture(const Control& c)
{
    return (c.className == "Button" && (c.style & BS_BITMAP)) ||
           (c.className == "Static" && (c.style & SS_TYPEMASK) == SS_BITMAP);
}

// Where a control draws its text and how, as its paint does: the box, the format and how far the
// text starts below the box's top.
struct TextPlace {
    CRect box;
    uint32_t format = 0;
    bool centredBlock = false;  // the wrapped block centred in the box's height (push buttons)
};

inline bool PlaceOfText(const Control& c, TextPlace& place)
{
    CRect& box = place.box;
    ::GetClientRect(c.hwnd, &box);
    if (c.text.empty() || IsPicture(c))
        return false;
    if (IsTextStatic(c)) {
        const uint32_t type = c.style & SS_TYPEMASK;
        place.format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if (type == SS_SIMPLE)
            place.format |= DT_SINGLELINE;
        else if (c.style & SS_CENTERIMAGE)
            place.format |= DT_SINGLELINE | DT_VCENTER;
        else
            place.format |= DT_WORDBREAK;
        if (c.style & SS_NOPREFIX)
            place.format |= DT_NOPREFIX;
        return true;
    }
    if (c.className != "Button")
        return false;
    const uint32_t type = c.style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) {
        box.left += 10;  // the caption stands after the frame's corner
        box.right -= 2;
        place.format = DT_LEFT | DT_SINGLELINE;
        return true;
    }
    if (type == BS_OWNERDRAW)
        return false;  // drawn by its owner: CrowdedCaptions looks at what it draws
    const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                       type == BS_AUTORADIOBUTTON || type == 0x5 || type == 0x6;
    if (check && !(c.style & BS_PUSHLIKE)) {
        box.left += 13 + 4;  // the box and the gap after it
        place.format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
        return true;
    }
    if (c.style & BS_MULTILINE) {
        place.format = DT_CENTER | DT_WORDBREAK;
        place.centredBlock = true;
    } else {
        place.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
    return true;
}

// Whether any of the text's ink falls outside the box: the text drawn unclipped, as the control
// places it, on a canvas with a margin round the box, and the margin searched for ink.
inline bool InkOutsideTheBox(HFONT font, const std::string& text, const TextPlace& place, int blockHeight)
{
    constexpr int kMargin = 16;
    const CRect& box = place.box;
    const int width = box.Width() + 2 * kMargin;
    const int height = box.Height() + 2 * kMargin;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.CreateBitmap(width, height);
    CBitmap* oldBitmap = dc.SelectObject(&canvas);
    HGDIOBJ oldFont = ::SelectObject(dc.GetSafeHdc(), font);
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect at(kMargin, kMargin, kMargin + box.Width(), kMargin + box.Height());
    if (place.centredBlock)
        at.top += (box.Height() - blockHeight) / 2;
    ::DrawText(dc.GetSafeHdc(), text, &at, place.format | DT_NOCLIP);
    bool outside = false;
    for (int y = 0; y < height && !outside; ++y)
        for (int x = 0; x < width && !outside; ++x) {
            const bool inBox = x >= kMargin && x < kMargin + box.Width() && y >= kMargin && y < kMargin + box.Height();
            if (!inBox && dc.GetPixel(x, y) != RGB(255, 255, 255))
                outside = true;
        }
    ::SelectObject(dc.GetSafeHdc(), oldFont);
    dc.SelectObject(oldBitmap);
    return outside;
}

// Texts whose ink reaches past where their control draws them: cut off on the screen.
inline std::vector<std::string> TextsThatDoNotFit(HWND window)
{
    std::vector<std::string> out;
    for (const Control& c : ShownControls(window)) {
        TextPlace place;
        if (!PlaceOfText(c, place))
            continue;
        auto font = reinterpret_cast<HFONT>(::SendMessage(c.hwnd, WM_GETFONT, 0, 0));
        if (!font)
            font = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font);
        RECT need = place.box;
        ::DrawText(dc.GetSafeHdc(), c.text, &need, (place.format & ~DT_VCENTER) | DT_CALCRECT);
        ::SelectObject(dc.GetSafeHdc(), old);
        const int needWidth = need.right - need.left;
        const int needHeight = need.bottom - need.top;
        // The cell of a line is taller than its letters: only ink that leaves the box is cut.
        if (needWidth <= place.box.Width() && needHeight <= place.box.Height())
            continue;
        if (InkOutsideTheBox(font, c.text, place, needHeight))
            out.push_back(Name(c) + " needs " + std::to_string(needWidth) + "x" + std::to_string(needHeight) +
                          ", has " + std::to_string(place.box.Width()) + "x" + std::to_string(place.box.Height()));
    }
    return out;
}

// The program's buttons whose caption, as the button draws it, comes nearer than 3 pixels to
// the sides of its face or 1 pixel to its top or bottom, or in keypad input into the 10 pixels
// at its left where the focus mark's arrow stands: cut off, or crowding the frame and the
// arrow. Each button is drawn through its owner without the focus mark, onto a canvas of its
// own size.
inline std::vector<std::string> CrowdedCaptions(HWND window)
{
    constexpr int kSideMargin = 3;
    constexpr int kEndMargin = 1;
    constexpr int kMarkRoom = 10;
    const bool keypad = theApp.InputMode == INPUT_KEYPAD;
    std::vector<std::string> out;
    for (const Control& c : ShownControls(window)) {
        auto* button = dynamic_cast<SVLButton*>(CWnd::FromHandle(c.hwnd));
        if (!button || c.text.empty())
            continue;
        const bool mark = button->HasFocusMark();
        if (mark)
            button->SetFocusMark(false);
        CRect client;
        ::GetClientRect(c.hwnd, &client);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap canvas;
        canvas.CreateBitmap(client.Width(), client.Height());
        CBitmap* oldBitmap = dc.SelectObject(&canvas);
        auto font = reinterpret_cast<HFONT>(::SendMessage(c.hwnd, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = ::SelectObject(dc.GetSafeHdc(), font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<uint32_t>(c.id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ::IsWindowEnabled(c.hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = c.hwnd;
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = client;
        ::SendMessage(::GetParent(c.hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        const int frame = keypad ? 3 : ::GetSystemMetrics(SM_CXEDGE);
        const CRect face(frame, frame, client.Width() - frame, client.Height() - frame);
        CRect clear = face;
        clear.DeflateRect(kSideMargin, kEndMargin);
        if (keypad)
            clear.left += kMarkRoom;
        const COLORREF ground = dc.GetPixel(face.left, face.top);
        bool crowded = false;
        for (int y = face.top; y < face.bottom && !crowded; ++y)
            for (int x = face.left; x < face.right && !crowded; ++x)
                crowded = !clear.PtInRect(POINT{x, y}) && dc.GetPixel(x, y) != ground;
        ::SelectObject(dc.GetSafeHdc(), oldFont);
        dc.SelectObject(oldBitmap);
        if (mark)
            button->SetFocusMark(true);
        if (crowded)
            out.push_back(Name(c) + " has " + std::to_string(face.Width()) + "x" + std::to_string(face.Height()));
    }
    return out;
}

// Shown controls that lie over one another (a group box holds others and is left out).
inline std::vector<std::string> OverlappingControls(HWND window)
{
    std::vector<Control> shown;
    for (const Control& c : ShownControls(window))
        if (!IsGroupBox(c) && !(IsTextStatic(c) && c.text.empty()))
            shown.push_back(c);
    std::vector<std::string> out;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            CRect both;
            if (both.IntersectRect(shown[i].rect, shown[j].rect))
                out.push_back(Name(shown[i]) + " over " + Name(shown[j]));
        }
    return out;
}

// Shown controls that reach past the screen, each drop-down list dropped.
inline std::vector<std::string> ControlsOffTheScreen(HWND window)
{
    const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    const auto off = [&](const RECT& r) {
        return r.left < screen.left || r.top < screen.top || r.right > screen.right || r.bottom > screen.bottom;
    };
    const auto where = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    std::vector<std::string> out;
    for (const Control& c : ShownControls(window)) {
        if (off(c.rect))
            out.push_back(Name(c) + " lies at " + where(c.rect));
        if (c.className != "ComboBox")
            continue;
        ::SendMessage(c.hwnd, CB_SHOWDROPDOWN, 1, 0);
        RECT dropped{};
        ::SendMessage(c.hwnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        ::SendMessage(c.hwnd, CB_SHOWDROPDOWN, 0, 0);
        if (off(dropped))
            out.push_back(Name(c) + " drops its list to " + where(dropped));
    }
    return out;
}

}  // namespace page_layout
