#include "flow/CFlowControl.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"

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

namespace {

// Below this the controller reports no flow.
constexpr double kNoFlow = 0.000001;

bool SprayButton()
{
    return g_pDoc && g_pDoc->GetSprayOn();
}

}  // namespace

bool CFlowControl::IsSprayActive() const
{
    const int type = CtrlType.load();
    if (type == FCT_OFF || type == FCT_MONITOR_ONLY || m_detecting.load())
        return SprayButton();
    const bool flowing = m_actualFlow.load() >= kNoFlow;
    switch (m_ctrlKind.load()) {
    case FCK_CORVANE:
    case FCK_PELLAM:
    case FCK_RIVULON:
    case FCK_DUAL_RIVULON:
        return flowing && SprayButton();
    case FCK_SKIMWELL:
        return flowing && (AutoBoom.load() ? m_boomOn.load() != 0 : SprayButton());
    case FCK_RV2:
        switch (theApp.m_flowCtrlFamily.load()) {
        case 1:
            return SprayButton();
        case 0:
        case 3:
            return flowing && (AutoBoom.load() ? m_boomOn.load() != 0 : SprayButton());
        default:
            return false;
        }
    default:
        return SprayButton();
    }
}

SSprayBoom CFlowControl::GetBoomSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_boomLock);
    return m_boom;
}

void CFlowControl::SetBoomSnapshot(const SSprayBoom& boom)
{
    std::lock_guard<std::mutex> lock(m_boomLock);
    m_boom = boom;
}
