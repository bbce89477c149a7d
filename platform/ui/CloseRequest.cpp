#include "platform/ui/CloseRequest.h"

#include <atomic>

#include "platform/ui/WinUser.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

std::atomic<bool> g_closeRequested{false};

}  // namespace

void RequestClose()
{
    g_closeRequested = true;
    // Wakes this thread's loop, whichever runs: a nested one ends at its next turn, the main
    // loop hands the request on between two messages.
    ::PostMessage(nullptr, WM_NULL, 0, 0);
}

bool CloseRequested()
{
    return g_closeRequested;
}

bool TakeCloseRequest()
{
    return g_closeRequested.exchange(false);
}

void OnScreenCloseRequest()
{
    RequestClose();
}

}  // namespace plat
