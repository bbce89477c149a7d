#include "view/CVelmoraView.h"

CVelmoraView* g_pView = nullptr;

void CVelmoraView::ShowStatusMessage(const std::string& text, int ms)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_statusText = text;
    m_statusMs = ms;
}

std::string CVelmoraView::GetStatusMessage() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusText;
}

int CVelmoraView::GetStatusMessageMs() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusMs;
}
