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
