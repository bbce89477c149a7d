/*
 * Keeps the last fix position behind the text lock, so a read never meets a write half done, and
 * asks the flow control whether spray is on.
 */
#include "app/CVelmoraDoc.h"

#include "flow/CFlowControl.h"

tagLOC3 CVelmoraDoc::GetLastFixPosition() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_lastFixPosition;
}

void CVelmoraDoc::SetLastFixPosition(const tagLOC3& position)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_lastFixPosition = position;
}

bool CVelmoraDoc::IsSprayOn() const
{
    return g_FlowControl.IsSprayActive();
}
