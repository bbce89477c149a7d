/*
 * Runs loops nested inside handlers. Each NestedLoop raises a thread-local depth for its lifetime.
 * Turn and Drain repeat the take-translate-dispatch cycle until Continues returns false. The first
 * time Continues sees the close request, it sends WM_CLOSE to the awaited window and records that,
 * so the destructor posts a WM_NULL wake-up for the loop outside. A WM_QUIT taken here is posted
 * again with its exit code and sets m_quit. Drain uses a TimerRound that lets each (window, timer
 * id) pair through once.
 */
#include "platform/ui/NestedLoop.h"

#include <algorithm>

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
    TimerRound round;
    MSG msg;
    // AllowsNext peeks before PeekMessage removes, so a timer already fired in this round ends the
    // drain while it stays queued.
    while (Continues() && round.AllowsNext() && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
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

bool TimerRound::AllowsNext()
{
    MSG next;
    if (!::PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE) || next.message != WM_TIMER)
        return true;
    const std::pair<HWND, WPARAM> timer{next.hwnd, next.wParam};
    if (std::find(m_fired.begin(), m_fired.end(), timer) != m_fired.end())
        return false;
    m_fired.push_back(timer);
    return true;
}

}  // namespace plat
