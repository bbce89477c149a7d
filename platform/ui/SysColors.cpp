// The system colours. Read on any thread (the draw thread paints with them), set on the
// user-interface thread by the day/night switch, after which every window repaints.
#include <array>
#include <atomic>
#include <vector>

#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kCount = 31;

std::array<std::atomic<COLORREF>, kCount>& Colours()
{
    static auto* colours = [] {
        // The classic scheme.
        static const COLORREF defaults[kCount] = {
            RGB(192, 192, 192),  // SCROLLBAR
            RGB(0, 128, 128),    // BACKGROUND
            RGB(0, 0, 128),      // ACTIVECAPTION
            RGB(128, 128, 128),  // INACTIVECAPTION
            RGB(192, 192, 192),  // MENU
            RGB(255, 255, 255),  // WINDOW
            RGB(0, 0, 0),        // WINDOWFRAME
            RGB(0, 0, 0),        // MENUTEXT
            RGB(0, 0, 0),        // WINDOWTEXT
            RGB(255, 255, 255),  // CAPTIONTEXT
            RGB(192, 192, 192),  // ACTIVEBORDER
            RGB(192, 192, 192),  // INACTIVEBORDER
            RGB(128, 128, 128),  // APPWORKSPACE
            RGB(0, 0, 128),      // HIGHLIGHT
            RGB(255, 255, 255),  // HIGHLIGHTTEXT
            RGB(192, 192, 192),  // BTNFACE
            RGB(128, 128, 128),  // BTNSHADOW
            RGB(128, 128, 128),  // GRAYTEXT
            RGB(0, 0, 0),        // BTNTEXT
            RGB(192, 192, 192),  // INACTIVECAPTIONTEXT
            RGB(255, 255, 255),  // BTNHIGHLIGHT
            RGB(0, 0, 0),        // 3DDKSHADOW
            RGB(223, 223, 223),  // 3DLIGHT
            RGB(0, 0, 0),        // INFOTEXT
            RGB(255, 255, 225),  // INFOBK
            RGB(192, 192, 192),  // 25, unused
            RGB(0, 0, 255),      // HOTLIGHT
            RGB(16, 132, 208),   // GRADIENTACTIVECAPTION
            RGB(181, 181, 181),  // GRADIENTINACTIVECAPTION
            RGB(49, 106, 197),   // MENUHILIGHT
            RGB(236, 233, 216),  // MENUBAR
        };
        auto* a = new std::array<std::atomic<COLORREF>, kCount>;
        for (int i = 0; i < kCount; ++i)
            (*a)[i].store(defaults[i]);
        return a;
    }();
    return *colours;
}

void RepaintTree(plat::Window* w)
{
    plat::CallWindow(w->handle, WM_SYSCOLORCHANGE, 0, 0);
    plat::InvalidateFrame(w);
    plat::InvalidateClient(w, nullptr, true, false);
    std::vector<HWND> kids;
    for (plat::Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        if (plat::Window* c = plat::FindLocal(k))
            RepaintTree(c);
}

}  // namespace

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= kCount)
        return 0;
    return Colours()[index].load();
}

bool SetSysColors(int count, const int* elements, const COLORREF* colours)
{
    if (count < 0 || (count > 0 && (!elements || !colours)))
        return false;
    for (int i = 0; i < count; ++i)
        if (elements[i] >= 0 && elements[i] < kCount)
            Colours()[elements[i]].store(colours[i] & 0x00FFFFFF);
    // Every window of this thread hears of it and repaints in the new scheme.
    std::vector<HWND> tops;
    for (plat::Window* t : plat::TopLevels())
        tops.push_back(t->handle);
    for (HWND h : tops)
        if (plat::Window* t = plat::FindLocal(h))
            RepaintTree(t);
    plat::MarkScreenDirty();
    return true;
}
