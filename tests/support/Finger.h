#pragma once
// A finger on the touch screen of a test: taps a control or a line of a list box as the screen
// would deliver them, then handles what they caused. Each tap comes a second after the last on
// the input clock, so two never make a double tap unless DoubleTap asks for one. Also reads the
// lines and the selection of a list box. While it lives it owns the input clock.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"

class Finger {
public:
    Finger() { plat::testing::SetInputClock([this] { return m_now.load(); }); }
    ~Finger() { plat::testing::SetInputClock(nullptr); }
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    void Tap(HWND control) { TapAt(plat::testing::CenterOf(control)); }
    void Tap(CWnd& dialog, int id) { Tap(dialog.GetDlgItem(id)->m_hWnd); }
    // Two touches quick enough to be a double tap.
    void DoubleTap(CWnd& dialog, int id)
    {
        m_now += 1000;
        const POINT at = plat::testing::CenterOf(dialog.GetDlgItem(id)->m_hWnd);
        plat::testing::Touch(at);
        plat::testing::Touch(at);
        plat::testing::Pump();
    }
    // A line of a list box, scrolled into view first; twice for a double tap.
    void TapLine(CWnd& dialog, int listId, int index, bool twice = false)
    {
        CWnd* list = dialog.GetDlgItem(listId);
        list->SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index));
        RECT r{};
        list->SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        list->ClientToScreen(&p);
        m_now += 1000;
        plat::testing::Touch(p);
        if (twice)
            plat::testing::Touch(p);
        plat::testing::Pump();
    }

    static std::vector<std::string> Lines(CWnd& dialog, int listId)
    {
        std::vector<std::string> lines;
        CWnd* list = dialog.GetDlgItem(listId);
        const int count = static_cast<int>(list->SendMessage(LB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            std::string text;
            list->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text));
            lines.push_back(text);
        }
        return lines;
    }
    static int Selection(CWnd& dialog, int listId)
    {
        return static_cast<int>(dialog.GetDlgItem(listId)->SendMessage(LB_GETCURSEL));
    }

    // The input clock, which is also the clock of the window timers while the finger lives.
    uint32_t Now() const { return m_now; }
    // Time passes on it without a touch; the window timers due by then fire.
    void LetPass(uint32_t ms)
    {
        m_now += ms;
        plat::testing::Pump();
    }

    // A point on the screen (a line of a dropped list, which has no control of its own).
    void TapAt(POINT p)
    {
        m_now += 1000;
        plat::testing::Touch(p);
        plat::testing::Pump();
    }

private:

    std::atomic<uint32_t> m_now{100000};  // read by whatever thread posts a message
};
