#pragma once
// The driver of the flow or gate controller the aircraft carries: it owns the serial link to the
// controller, knows which kind of controller answered and works out the rate to command. The one
// instance is g_FlowControl. So far it holds the detected controller kind, which decides how
// polygon blocks are written, and the settings, rates, reported values and gate status that the
// flight log records.
//
// Threads: the setup pages write the settings on the user-interface thread while the flow cycle
// reads them on the timer thread, so each is an atomic, written and read whole.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "guidance/SSprayBoom.h"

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

// The control type (`CtrlType`), stored by name in the settings.
enum FlowCtrlType : int {
    FCT_OFF = 0,
    FCT_MONITOR_ONLY = 1,
    FCT_CONSTANT_RATE = 2,
    FCT_CONSTANT_RATE_POLY = 3,
    FCT_VARIABLE_RATE = 4,
    FCT_DUAL_VARIABLE_RATE = 5,
    FCT_SPRAY_OFF_ONLY = 6,
};

// The control mode (`CtrlMode`): litres or kilograms.
enum FlowCtrlMode : int {
    FCM_LIQUID = 0,
    FCM_DRY = 1,
};

// What the gate controller last reported of itself, under the labels it logs them by.
struct GateStatus {
    uint8_t M = 0;
    char U = 'E';  // unit letter, 'E' or 'M'
    uint8_t R = 0;
    uint8_t Ls = 0;
    float TKgMin = 0.0f;
    float AKgHa = 0.0f;
    float AKgMin = 0.0f;
    int16_t GL = 0;
    int16_t EPos = 0;
    int16_t TEPos = 0;
    int16_t GT = 0;
    int16_t MT = 0;
    // The input record's flags word: bit 1 "Cfg", the gate has reported its configuration.
    uint32_t flags = 0;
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

    // Settings of [FlowCtrl].
    std::atomic<int> CtrlType{FCT_OFF};
    std::atomic<int> CtrlMode{FCM_LIQUID};
    std::atomic<double> TargetRate{46.7697816};  // litres or kilograms per hectare
    std::atomic<double> VrateLeadTime{0.50};     // seconds
    std::atomic<double> EdgeLeadTimeOn{0.10};
    std::atomic<double> EdgeLeadTimeOff{0.10};
    std::atomic<double> MeterCal{100.0};  // pulses per volume unit, until the settings are read
    std::atomic<double> DualMeterCal{5000.0};
    std::atomic<int32_t> ValveCal{13};

    // The rate commanded with the last fix and the flows the controller reported.
    double GetDesiredRate() const { return m_desiredRate.load(); }
    double GetActualFlow() const { return m_actualFlow.load(); }
    double GetDualActualFlow() const { return m_dualActualFlow.load(); }
    std::atomic<double> m_desiredRate{0.0};
    std::atomic<double> m_actualFlow{0.0};
    std::atomic<double> m_dualActualFlow{0.0};
    // The status value each channel's controller reports with its flow (its sensor reading).
    std::atomic<int32_t> m_statusValue{0};
    std::atomic<int32_t> m_dualStatusValue{0};

    // The swath width the controller applies by, metres; taken only for 0 < width < 327.68. The
    // swathing controller sets it whenever a width is applied.
    void SetSwathWidth(double width);
    double GetSwathWidth() const { return m_swathWidth.load(); }

    // The gate controller's status, copied whole under its own lock.
    GateStatus GetGateStatus() const;
    void SetGateStatus(const GateStatus& status);

    // Whether product should flow: by the control type and the controller kind, the pilot's
    // spray switch where the controller does not tell.
    bool IsSprayActive() const;
    // Set while the detection probes are sent.
    std::atomic<bool> m_detecting{false};
    // "AutoBoom": the older controller's boom follows the controller.
    std::atomic<bool> AutoBoom{false};
    // Whether the second-generation unit answered.
    std::atomic<bool> m_rv2Detected{false};

    // The boom-on byte: the boom as the pilot or the controller last switched it.
    std::atomic<uint8_t> m_boomOn{0};
    // The spray switch sets the boom by hand.
    void SetBoomOnManual(bool on) { m_boomOn = on ? 1 : 0; }
    // The boom as it is now, copied whole.
    SSprayBoom GetBoomSnapshot() const;
    void SetBoomSnapshot(const SSprayBoom& boom);

    // Measured rates of both channels and the second channel's commanded rate.
    double GetActualRate() const { return m_actualRate.load(); }
    double GetDualActualRate() const { return m_dualActualRate.load(); }
    double GetDualDesiredRate() const { return m_dualDesiredRate.load(); }
    std::atomic<double> m_actualRate{0.0};
    std::atomic<double> m_dualActualRate{0.0};
    std::atomic<double> m_dualDesiredRate{0.0};
    // Which channels the targets go to: 0 both, 1 the first, else neither.
    std::atomic<int> m_channelSelection{0};

    // The gate's position and status word (bit 7: the gate reports its own values).
    std::atomic<int16_t> m_gatePosition{0};
    std::atomic<uint32_t> m_gateStatusWord{0};

private:
    std::atomic<double> m_swathWidth{0.0};
    mutable std::mutex m_gateStatusLock;
    GateStatus m_gateStatus;
    mutable std::mutex m_boomLock;
    SSprayBoom m_boom;
};

extern CFlowControl g_FlowControl;
