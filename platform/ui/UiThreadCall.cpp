#include "platform/ui/UiThreadCall.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/ui/CWnd.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace {

struct Call {
    std::function<void()> run;
    std::string what;
    HWND main;  // the main window it was handed to
    uint64_t number;
};

std::mutex g_callsMutex;
std::deque<Call> g_calls;
uint64_t g_callsQueued = 0;

// A call handed to a main window that has gone would run over a later one, about something that
// one never did (a box of a controller the program no longer talks to): it is dropped, and the
// trace says so. Under the lock; the calls dropped go after it, as they may take locks of
// their own as they go.
std::deque<Call> TakeCallsOfWindowsGone()
{
    std::deque<Call> gone;
    for (auto it = g_calls.begin(); it != g_calls.end();) {
        if (::IsWindow(it->main)) {
            ++it;
            continue;
        }
        plat::Trace((it->what.empty() ? std::string("a call for the user-interface thread") : it->what) +
                    " dropped (its main window has gone)");
        gone.push_back(std::move(*it));
        it = g_calls.erase(it);
    }
    return gone;
}

}  // namespace

namespace plat {

bool QueueOnUiThread(std::function<void()> call, std::string what)
{
    if (!backend::Started() || backend::IsUiThread())
        return false;
    const HWND main = MainWindowHandle();
    if (!main)
        return false;
    uint64_t number = 0;
    std::deque<Call> gone;
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        gone = TakeCallsOfWindowsGone();
        number = ++g_callsQueued;
        g_calls.push_back(Call{std::move(call), std::move(what), main, number});
    }
    if (::PostMessage(main, PendingCallsMessage(), 0, 0))
        return true;
    // The window went before the news could reach it: the caller does without it.
    std::lock_guard<std::mutex> lock(g_callsMutex);
    g_calls.erase(std::remove_if(g_calls.begin(), g_calls.end(), [number](const Call& c) { return c.number == number; }),
                  g_calls.end());
    return false;
}

bool IsUiThread()
{
    return !backend::Started() || backend::IsUiThread();
}

uint32_t PendingCallsMessage()
{
    static const uint32_t id = RegisterWindowMessage("Velmora-PendingCalls");
    return id;
}

void RunPendingCalls(HWND owner)
{
    for (;;) {
        Call call;
        std::deque<Call> gone;
        {
            std::lock_guard<std::mutex> lock(g_callsMutex);
            gone = TakeCallsOfWindowsGone();
            const auto mine =
                std::find_if(g_calls.begin(), g_calls.end(), [owner](const Call& c) { return c.main == owner; });
            if (mine == g_calls.end())
                return;
            call = std::move(*mine);
            g_calls.erase(mine);
        }
        call.run();
    }
}

}  // namespace plat
