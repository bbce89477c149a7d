#pragma once
// The driver of the flow or gate controller the aircraft carries: it owns the serial link to the
// controller, knows which kind of controller answered and works out the rate to command. The one
// instance is g_FlowControl. So far it holds the detected controller kind, which decides how
// polygon blocks are written, the settings, rates, reported values and gate status that the
// flight log records, the sentence output on the controller's port and the command log of the
// controller traffic.
//
// Threads: the setup pages write the settings on the user-interface thread while the flow cycle
// reads them on the timer thread, so each is an atomic, written and read whole.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/SComm.h"
#include "foundation/SFile.h"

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

// The gate controllers, which spread dry material.
inline bool IsGateKind(int kind)
{
    return kind == FCK_SLUICOR || kind == FCK_PWX2 || kind == FCK_TRANSLAND;
}

// What the senders answer besides the serial port's codes.
enum FlowCtrlResult : int {
    FCR_OK = 0,
    FCR_QUERYING = 27601,  // the kind is still being queried
    FCR_NO_DATA = 27603,   // no data from the controller, or the port is not open
    FCR_REFUSED = -1,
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
    virtual ~CFlowControl();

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
    // "BoomMode": 0 to 2, the boom side the caption names.
    std::atomic<int> BoomMode{0};
    int GetBoomMode() const { return BoomMode.load(); }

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

    // The controller's port (COM1); the link opens and closes it.
    SComm m_comm;

    // Sends a sentence to the controllers that speak sentences. Before the kind is known and to
    // CORVANE: " <text>*<checksum>" and CR LF, scrambled in mode 10 (kSentenceScrambled), plain
    // in mode 11; to the others the text's first 77 characters and CR LF. 1 for a null text,
    // FCR_NO_DATA while the port is closed, FCR_REFUSED for a sentence longer than the sentence
    // buffer holds, else the port's write result. ACC copies it to the command log.
    static constexpr int kSentenceScrambled = 10;
    static constexpr int kSentencePlain = 11;
    virtual int SendSentence(const char* text, int mode);
    // Sends a text as it stands (the caller supplies any line end), or with the flag as
    // "<text>*<checksum>" and CR LF, within the time-out. FLCM copies it to the command log.
    // 1 for a null text, FCR_NO_DATA while the port is closed, FCR_REFUSED for a checksummed
    // sentence longer than the sentence buffer holds, else the port's write result.
    virtual int SendText(const char* text, bool checksum, double timeoutSeconds = 1.0);
    // The XOR of the characters after the first '$' (from the first without one) up to the
    // first '*' or the end.
    static uint8_t Checksum(const std::string& text);

    // Characters a sentence may have: the buffer holds 80 with the terminating zero.
    static constexpr size_t kMaxSentence = 79;

    // The command log: the controller traffic that the diagnostics switches select, each entry
    // "Now: <seconds of the UTC day> <text>" in UTF-16LE, beside the flight logs in the jobs
    // folder. The entry goes in as it stands: callers put the line ends into their texts. The
    // first entry opens the file, named after the flight log being written ("FLOWCMDS" while
    // none is), and appends to it. A file that cannot be opened or written switches the log off
    // for the rest of the run; sending never depends on it. The flow cycle, the pages and the
    // flight-log writer log from their own threads, so the file sits behind its own lock.
    void LogCommand(const std::string& text);
    // Closes the file; the next entry opens it again under the then current name (the logging
    // controller calls it when a flight log is opened or closed, so the two stay paired).
    void CloseCommandLog();
    // The file the next entry opens when none is open.
    std::string GetCommandLogPath() const;
    bool IsCommandLogDisabled() const;

    static constexpr int kCommandLogFlushEntries = 100;
    static constexpr const char* kCommandLogDefaultName = "FLOWCMDS";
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

    // ---- What the view's flow timer and flow status read ----
    // One flow-control cycle: the second-generation controller's schedule, or the serial
    // controllers'; 0 when the view's flow status is to be refreshed.
    int RunRv2Cycle();
    int RunSerialCycle();
    // 0 both halves, 1 and 2 one half of the boom.
    int GetHalfBoomMode() const { return m_halfBoomMode.load(); }
    std::atomic<int> m_halfBoomMode{0};

private:
    std::atomic<double> m_swathWidth{0.0};
    mutable std::mutex m_gateStatusLock;
    GateStatus m_gateStatus;

    mutable std::mutex m_commandLogLock;
    SFile m_commandLog;
    bool m_commandLogDisabled = false;
    int m_commandLogCount = 0;
    mutable std::mutex m_boomLock;
    SSprayBoom m_boom;
};

extern CFlowControl g_FlowControl;
