#pragma once
// A window for tests of the window layer: it records the messages it is given and can paint
// itself in one colour.
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CWnd.h"

class RecordingWindow : public CWnd {
public:
    struct Entry {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        std::thread::id thread;
    };
    std::vector<Entry> log;
    std::vector<uint32_t> watched;  // empty: record everything
    COLORREF colour = RGB(0, 128, 0);
    int paints = 0;
    std::function<LRESULT(uint32_t, WPARAM, LPARAM)> onMessage;  // runs first when set

    bool MakePopup(int x, int y, int cx, int cy, uint32_t style = WS_POPUP | WS_VISIBLE, uint32_t exStyle = 0,
                   HWND owner = nullptr)
    {
        return CreateEx(exStyle, nullptr, "test", style, x, y, cx, cy, owner, 0);
    }
    bool MakeChild(CWnd* parent, int id, const RECT& r, uint32_t style = WS_VISIBLE)
    {
        return CreateEx(0, nullptr, "child", style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        parent->m_hWnd, id);
    }
    int Count(uint32_t message) const
    {
        int n = 0;
        for (const Entry& e : log)
            n += e.message == message;
        return n;
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> out;
        for (const Entry& e : log)
            out.push_back(e.message);
        return out;
    }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        bool keep = watched.empty();
        for (uint32_t m : watched)
            keep = keep || m == message;
        if (keep)
            log.push_back(Entry{message, wParam, lParam, std::this_thread::get_id()});
        if (onMessage) {
            // The hook may not want the default after it; it returns -2 to let it run.
            LRESULT r = onMessage(message, wParam, lParam);
            if (r != -2)
                return r;
        }
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, colour);
            ++paints;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
