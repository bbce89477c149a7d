// The map's timed status message, as the render pipeline draws it.
#include "platform/ui/CDC.h"
#include "platform/ui/WinGdi.h"
#include "view/CVelmoraView.h"

// Text is copied under m_statusLock, so the drawing below runs without holding the lock.
void CVelmoraView::DrawStatusMessage(CDC* dc)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        if (m_statusText.empty())
            return;
        // An expired message is cleared here, so later calls stop at the empty check without
        // reading the timer.
        if (m_statusTimer.IsExpired()) {
            m_statusText.clear();
            return;
        }
        text = m_statusText;
    }
    const RECT map = GetMapRect();
    // The box is 100 high and starts 90 below the map's centre, spanning 10% to 90% of map.right;
    // a map with top 0, bottom 400 and right 800 gives the box 80,290 to 720,390.
    const int top = (map.top + map.bottom) / 2 + 90;
    RECT box{static_cast<int>(0.1 * map.right), top, static_cast<int>(0.9 * map.right), top + 100};
    CFont* oldFont = m_smallFont.m_hObject ? dc->SelectObject(&m_smallFont) : nullptr;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 128));
    dc->DrawText(text, &box, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    if (oldFont)
        dc->SelectObject(oldFont);
}
