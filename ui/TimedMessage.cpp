/*
 * Builds the message panel, fits it to the text when asked and paints it at once. It then blocks
 * the calling thread for the requested time, using the test's wait function if one is set and
 * Sleep otherwise.
 */
#include "ui/TimedMessage.h"

#include <utility>

#include "platform/kernel/SysTime.h"
#include "ui/SMsgBox.h"

namespace {

std::function<void(uint32_t)>& Wait()
{
    // Holds the wait function. It stays empty until SetTimedMessageWait installs one, and
    // ShowTimedMessage sleeps while it is empty.
    static std::function<void(uint32_t)> wait;
    return wait;
}

}  // namespace

void ShowTimedMessage(const std::string& text, COLORREF textColour, COLORREF bkColour, int ms, bool fitToText)
{
    SMsgBox panel(text, textColour, bkColour, nullptr, nullptr);
    if (fitToText)
        panel.FitToText();
    if (panel.m_hWnd)
        panel.UpdateWindow();
    // A negative time would become a wait of weeks.
    const uint32_t wait = ms > 0 ? static_cast<uint32_t>(ms) : 0;
    if (Wait())
        Wait()(wait);
    else
        Sleep(wait);
}

std::function<void(uint32_t ms)> SetTimedMessageWait(std::function<void(uint32_t ms)> wait)
{
    // std::exchange hands back the earlier function, so a test can put it back when it is done.
    return std::exchange(Wait(), std::move(wait));
}
