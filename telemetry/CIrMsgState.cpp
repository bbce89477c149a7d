#include "telemetry/CIrMsgState.h"

#include <utility>

#include "telemetry/SbdBundle.h"

CIrMsgState::CIrMsgState(uint32_t timeoutMs)
    : m_timeout(timeoutMs), m_event(std::make_shared<CEvent>(false, true))
{
}

void CIrMsgState::Advance(SbdBundle& bundle, std::unique_ptr<CIrMsgState> next)
{
    m_event->SetEvent();
    // The old state (this one) goes when `self` leaves scope, after its last use here.
    std::unique_ptr<CIrMsgState> self = std::exchange(bundle.state, std::move(next));
}
