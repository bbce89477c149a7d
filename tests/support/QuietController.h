#pragma once
// COM1, the flow controller's port, given to a controller that never talks, for the tests that
// run the map view's first update or the whole program: the flow controller opens its link there
// (not on a device of the machine) and listens not at all, so no wait of its runs on a tick count
// a test holds still; its link is closed again afterwards.
#include "flow/CFlowControl.h"
#include "tests/peers/ControllerPeer.h"

class QuietController {
public:
    QuietController() : m_timing(g_FlowControl.GetLinkTiming())
    {
        FlowLinkTiming none;
        none.openRetryMs = 0;
        none.frameErrorWaitMs = 0;
        none.settleMs = 0;
        none.detectMs = 0;
        g_FlowControl.SetLinkTiming(none);
    }
    ~QuietController()
    {
        g_FlowControl.ClosePort();
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.SetLinkTiming(m_timing);
    }
    QuietController(const QuietController&) = delete;
    QuietController& operator=(const QuietController&) = delete;

    peers::ControllerPeer peer;

private:
    FlowLinkTiming m_timing;
};
