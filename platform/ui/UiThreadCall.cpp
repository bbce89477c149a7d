#include "platform/ui/UiThreadCall.h"

#include <deque>
#include <mutex>

#include "platform/ui/CWnd.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/backend/Backend.h"

namespace {

std::mutex g_callsMutex;
std::deque<std::function<void()>> g_calls;

}  // namespace

namespace plat {

bool QueueOnUiThread(std::function<void()> call)
{
    if (!backend::Started() || backend::IsUiThread())
        return false;
    const HWND main = MainWindowHandle();
    if (!main)
        return false;
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        g_calls.push_back(std::move(call));
    }
    return ::PostMessage(main, PendingCallsMessage(), 0, 0);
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

void RunPendingCalls()
{
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(g_callsMutex);
            if (g_calls.empty())
                return;
            call = std::move(g_calls.front());
            g_calls.pop_front();
        }
        call();
    }
}

}  // namespace plat
