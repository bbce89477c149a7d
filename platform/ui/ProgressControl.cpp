// The "msctls_progress32" window class: a range, a position and a step, drawn as a bar in the
// highlight colour inside a sunken edge, growing up with PBS_VERTICAL. An empty range shows no
// bar.
#include <algorithm>

#include "platform/ui/CommCtrl.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// Defaults: range 0 to 100, position 0, step 10.
struct ProgressData : ClassData {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

int Clamp(const ProgressData& d, int v)
{
    // The bounds are ordered first, so a reversed range such as low 50, high 10 still limits the
    // position to 10..50.
    return std::clamp(v, std::min(d.low, d.high), std::max(d.low, d.high));
}

void Paint(HWND h, HDC dc, const ProgressData& d)
{
    RECT rc;
    GetClientRect(h, &rc);
    RECT inner = rc;
    DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // Computed in long long so the difference of two 32-bit extremes cannot overflow. An empty or
    // reversed range draws only the edge.
    long long span = static_cast<long long>(d.high) - d.low;
    if (span <= 0)
        return;
    long long done = static_cast<long long>(d.pos) - d.low;
    RECT bar = inner;
    // A vertical bar grows up from the bottom. For example, with an inner height of 100, range
    // 0..200 and position 50, the top is bottom - 25.
    if (GetWindowLong(h, GWL_STYLE) & PBS_VERTICAL)
        bar.top = inner.bottom - static_cast<int>((inner.bottom - inner.top) * done / span);
    else
        bar.right = inner.left + static_cast<int>((inner.right - inner.left) * done / span);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
}

LRESULT ProgressProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    ProgressData& d = ControlData<ProgressData>(h);
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // The old range is returned packed by MAKELPARAM, so only the low 16 bits of each bound
        // come back.
        int oldLow = d.low, oldHigh = d.high;
        if (msg == PBM_SETRANGE) {
            // PBM_SETRANGE reads two signed 16-bit halves of lParam. PBM_SETRANGE32 takes full
            // ints from wParam and lParam.
            d.low = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
            d.high = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
        } else {
            d.low = static_cast<int>(static_cast<intptr_t>(wParam));
            d.high = static_cast<int>(lParam);
        }
        // The position is pulled into the new range at once.
        d.pos = Clamp(d, d.pos);
        InvalidateRect(h, nullptr, true);
        return MAKELPARAM(oldLow, oldHigh);
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* r = reinterpret_cast<PBRANGE*>(lParam);
            r->iLow = d.low;
            r->iHigh = d.high;
        }
        // A nonzero wParam asks for the low bound, a zero wParam for the high one. The PBRANGE is
        // filled only when lParam is given.
        return wParam ? d.low : d.high;
    case PBM_SETPOS:
    case PBM_DELTAPOS: {
        int old = d.pos;
        d.pos = Clamp(d, msg == PBM_SETPOS ? static_cast<int>(static_cast<intptr_t>(wParam))
                                           : d.pos + static_cast<int>(static_cast<intptr_t>(wParam)));
        // Repaints only when clamping left a different position. Either way the old position is
        // returned.
        if (d.pos != old)
            InvalidateRect(h, nullptr, true);
        return old;
    }
    case PBM_GETPOS:
        return d.pos;
    case PBM_SETSTEP: {
        int old = d.step;
        // Any value is stored, including 0 or a negative step.
        d.step = static_cast<int>(static_cast<intptr_t>(wParam));
        return old;
    }
    case PBM_STEPIT: {
        int old = d.pos;
        // With range 0..100, position 95 and step 10, next is 105, which wraps to 0 + 5 = 5. With
        // position 3 and step -10, next is -7, which wraps to 100 - 7 = 93.
        long long next = static_cast<long long>(d.pos) + d.step;
        // Past the end it starts over from the beginning.
        if (d.high > d.low && next > d.high)
            next = d.low + (next - d.high);
        else if (d.high > d.low && next < d.low)
            next = d.high - (d.low - next);
        // A step larger than the span can still land outside after one wrap. Clamping first to the
        // int range and then to the range bounds it.
        d.pos = Clamp(d, static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
        // Always repaints, even when the position did not change.
        InvalidateRect(h, nullptr, true);
        return old;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc, d);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

bool RegisterProgress()
{
    WNDCLASS wc;
    wc.lpfnWndProc = &ProgressProc;
    wc.lpszClassName = "msctls_progress32";
    RegisterClass(wc);
    return true;
}

// Registers the class during static initialisation of this file.
[[maybe_unused]] const bool s_registered = RegisterProgress();

}  // namespace
