#include "platform/ui/NestedLoop.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/CloseRequest.h"

namespace plat {

namespace {

thread_local int t_depth = 0;

}  // namespace

NestedLoop::NestedLoop(HWND waitedFor) : m_waitedFor(waitedFor)
{
    ++t_depth;
}

NestedLoop::~NestedLoop()
{
    --t_depth;
    // The wake-up the request posted may have been taken here: the loop outside, nested or the
    // main one, gets its own, or it would sleep on the request.
    if (m_closeSeen)
        ::PostMessage(nullptr, WM_NULL, 0, 0);
}

int NestedLoop::Depth()
{
    return t_depth;
}

bool NestedLoop::Continues()
{
    if (m_quit)
        return false;
    if (!CloseRequested())
        return true;
    if (!m_closeSeen) {
        m_closeSeen = true;
        if (m_waitedFor && ::IsWindow(m_waitedFor))
            ::SendMessage(m_waitedFor, WM_CLOSE, 0, 0);
    }
    return false;
}

bool NestedLoop::Turn()
{
    if (!Continues())
        return false;
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        m_quit = true;
        return false;
    }
    auto& modals = ModalStack();
    if (!PreTranslate(&msg, modals.empty() ? nullptr : modals.back())) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return Continues();
}

bool NestedLoop::Drain()
{
    // Each timer fires once at most: one due again by the time the rest has been handled (its
    // handling outlasts its period on a slow machine) waits for the next drain, or this one, and
    // the wait around it, would never end.
    std::vector<std::pair<HWND, WPARAM>> fired;
    MSG msg;
    while (Continues()) {
        if (!fired.empty() && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_TIMER &&
            std::find(fired.begin(), fired.end(), std::make_pair(msg.hwnd, msg.wParam)) != fired.end())
            break;
        if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        if (msg.message == WM_TIMER)
            fired.emplace_back(msg.hwnd, msg.wParam);
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_quit = true;
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return Continues();
}

}  // namespace plat
