#include "flow/CFlowControl.h"

CFlowControl g_FlowControl;

GateStatus CFlowControl::GetGateStatus() const
{
    std::lock_guard<std::mutex> lock(m_gateStatusLock);
    return m_gateStatus;
}

void CFlowControl::SetGateStatus(const GateStatus& status)
{
    std::lock_guard<std::mutex> lock(m_gateStatusLock);
    m_gateStatus = status;
}

void CFlowControl::SetSwathWidth(double width)
{
    // The controllers carry the width in hundredths of a metre in a 16-bit word.
    if (width > 0.0 && width < 327.68)
        m_swathWidth = width;
}
