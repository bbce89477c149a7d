#include "platform/ui/CloseRequest.h"

#include <atomic>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

std::atomic<bool> g_closeRequested{false};

}  // namespace

void RequestClose()
{
    g_closeRequested = true;
    // Innermost first: each modal loop ends in turn, back to the main loop.
    const std::vector<CWnd*> modals = ModalStack();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if ((*it)->m_hWnd)
            ::PostMessage((*it)->m_hWnd, WM_CLOSE, 0, 0);
    // Wakes the main loop, which hands the request on between two messages.
    if (HWND main = MainWindowHandle())
        ::PostMessage(main, WM_NULL, 0, 0);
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
