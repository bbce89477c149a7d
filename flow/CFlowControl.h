#pragma once
// The driver of the flow or gate controller the aircraft carries: it owns the serial link to the
// controller, knows which kind of controller answered and works out the rate to command. The one
// instance is g_FlowControl. So far it holds the detected controller kind, which decides how
// polygon blocks are written.
#include <atomic>

// The kind of controller on the link, as detection names it.
enum FlowCtrlKind : int {
    FCK_UNKNOWN = 0,  // "???": detection runs
    FCK_NODATA = 1,
    FCK_CORVANE = 2,
    FCK_SKIMWELL = 3,
    FCK_PELLAM = 4,
    FCK_RIVULON = 5,
    FCK_DUAL_RIVULON = 6,
    FCK_SLUICOR = 7,
    FCK_SPRAY_OFF = 8,
    FCK_PWX2 = 9,
    FCK_TRANSLAND = 10,
    FCK_RV2 = 11,
};

class CFlowControl {
public:
    CFlowControl() = default;
    CFlowControl(const CFlowControl&) = delete;
    CFlowControl& operator=(const CFlowControl&) = delete;
    virtual ~CFlowControl() = default;

    // The controller kind (FlowCtrlKind), FCK_UNKNOWN until detection names one. Detection and
    // the receive parser write it on the flow timer's thread; the UI and draw threads read it.
    std::atomic<int> m_ctrlKind{FCK_UNKNOWN};

    int GetControllerKind() const { return m_ctrlKind.load(); }
};

extern CFlowControl g_FlowControl;
