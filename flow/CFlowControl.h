#pragma once
// The driver of the flow or gate controller the aircraft carries: it owns the serial link to the
// controller (COM1), knows which kind of controller answered, keeps the controller's settings,
// works out the rate to command and keeps what the controller reports. The one instance is
// g_FlowControl: the view starts it and its flow timer runs the cycle, the setup pages read and
// change its fields and call its commands, the document asks it whether product flows and logs
// its flows, the flight log records its settings.
//
// Threads: the setup pages run on the user-interface thread while the flow cycle runs on the
// multimedia-timer thread and the draw thread reads for the screen. So every field both reach
// is an atomic, read and written whole; texts, the boom, the response curve, the timers and
// the [Skimwell] parameters sit behind their own locks and are copied whole; the port sits
// behind the port lock, so one sentence goes out whole before the next begins.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devices/SComm.h"
#include "flow/RV2Message.h"
#include "foundation/HistoryBuffer.h"
#include "foundation/SFile.h"
#include "foundation/SPosGps.h"
#include "foundation/STimer.h"
#include "guidance/SSprayBoom.h"
#include "platform/kernel/CMutex.h"
#include "platform/kernel/PrivateProfile.h"

class SVLDialog;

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
    FCR_REFUSED = -1,      // refused, or nothing to do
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

// What the gate controller last reported of itself (its input record 01), under the labels the
// flight log records them by: the one copy, read by the log and the document. Its gate position
// is the encoder position EPos; its status word the flags.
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
    // The input record's flags word: bit 1 "Cfg" the gate is configured, bit 6 "Trig", bit 7
    // "G" the gate reports its own values.
    uint32_t flags = 0;
    static constexpr uint32_t kConfigured = 0x02;
    static constexpr uint32_t kTriggered = 0x40;
    static constexpr uint32_t kReportsValues = 0x80;
};

// The gate profile: what the blend-profile and single-profile pages, the job and the
// prescription map load for the gate controller, sent to it as the configuration record 10, and
// what the driver keeps of the gate's answers. Gate levels are in the profile's unit (sixteenths
// of an inch unless its unit type says otherwise); rates in kilograms per hectare.
struct GateProfile {
    uint8_t ApCode = 0;  // application code, a letter
    uint8_t MCode = 0;   // method code
    uint8_t UCode = 0;   // unit code, a letter
    uint8_t GateUnitType = 0;
    uint16_t BaseSpeed = 0;
    uint8_t EverySpeed = 0;
    uint8_t AjCode = 0;
    uint8_t MaxLevel = 0;
    uint8_t LevelCount = 0;
    float profileTargetRate = 0.0f;
    // The rate a job profile uses; also the target sent with each fix.
    float jobTargetRate = 0.0f;
    // The level commanded with each fix.
    int16_t gateLevel = 0;
    int16_t DefaultLevel = 0;
    uint16_t LeadTimeOnMs = 0;
    uint16_t LeadTimeOffMs = 0;
    // 0 spray, 1 off, 2 off outside the map.
    uint16_t sprayOffWord = 0;
    // The id of the last record the gate acknowledged.
    uint16_t acknowledgedId = 0;
    bool mapProfile = false;    // the prescription map carries a gate profile
    bool jobProfile = false;    // the current job carries one
    bool blendProfile = false;  // a page loaded one
    // Set when the map is cleared or the job reset while a profile is applied: the next cancel
    // withdraws it.
    int mapCancel = 0;
    int jobCancel = 0;
};

// The waits of opening the link, in milliseconds; tests shorten them.
struct FlowLinkTiming {
    uint32_t openRetryMs = 1000;       // between tries of opening the port
    uint32_t frameErrorWaitMs = 1000;  // how long an open listens for a framing error
    uint32_t settleMs = 500;           // before listening for the controller
    uint32_t detectMs = 50;            // how long one listening reads
    uint32_t reopenMs = 500;           // between tries of reopening a port whose device went away
};

// The waits of the program upload, in milliseconds; tests shorten them.
struct FirmwareUploadTiming {
    uint32_t promptMs = 8000;    // for the prompt, and for the receiver's start signal
    uint32_t ackMs = 2000;       // for a block's acknowledgement
    uint32_t settleMs = 2000;    // after each file
    uint32_t messageMs = 6000;   // a message's time on screen, and the wait after a failure
};

// The recogniser's line between the blocks it is fed: what a controller sends while the link is
// opened.
struct DetectionLine {
    static constexpr size_t kMaxLine = 200;
    bool inLine = false;
    size_t length = 0;  // characters of the line so far, also past the kept ones
    std::string text;   // its first kMaxLine characters
};

// The receive side's unit between the blocks it is fed: what ParseInput has cut so far of the
// controller's stream, kept as bytes 0-255. The flow cycle's own.
struct ReceiveUnit {
    static constexpr size_t kMaxUnit = 200;
    enum State : int {
        BETWEEN = 0,      // between units
        TEXT_LINE = 1,    // a text line
        GATE_FIRST = 2,   // a record of the first gate family
        GATE_SECOND = 3,  // a record of the second gate family
        RV2_FRAME = 4,    // a second-generation frame
    };
    int state = BETWEEN;
    size_t length = 0;
    uint8_t bytes[kMaxUnit] = {};
    // The end of a block that cannot be told yet (a sync byte without its partner, a status
    // packet not yet whole): the next block is read after it.
    static constexpr size_t kMaxHeld = 5;
    size_t held = 0;
    uint8_t heldBytes[kMaxHeld] = {};
};

// The parameters of the older sentence controller (SKIMWELL), section [Skimwell]: its valve
// loop's limits in per cent, gains, dead band, delay and control mode.
struct SkimwellParams {
    int32_t Min = 15;
    int32_t Max = 100;
    float PG = 2.0f;
    float IG = 0.0f;
    float DG = 5.0f;
    int32_t DB = 3;
    int32_t DLY = 500;
    int32_t CT = 0;
};

// One point of the valve's response curve: x a rate as a share of `ValveMaxFlowLHa`, y the
// valve opening as a share of full.
struct ResponseCurvePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ResponseCurvePoint&) const = default;
};

// What the second-generation controller reported of itself, as the receive step took its status
// and identification replies; copied whole. All 0 after InitRv2 but the machine state (15,
// undefined) and the fault copies (1).
struct Rv2Status {
    double aircraftVoltage = 0.0;  // volts
    double ubVoltage = 0.0;        // volts
    double cpuTemperature = 0.0;   // degrees Celsius
    int machineState = RV2Message::kStateUndefined;
    uint8_t firmwareVersion[4] = {};
    uint16_t firmwareBuild = 0;
    bool firmwareReceived = false;
    uint8_t hardwareVersion[4] = {};
    uint16_t hardwareBuild = 0;
    bool hardwareReceived = false;
    uint8_t manufactureDate[3] = {};  // the year (two digits, shown in hexadecimal) first
    bool dateReceived = false;
    uint16_t uptimeHours = 0;
    bool uptimeReceived = false;
    uint8_t serialNumber[6] = {};
    bool serialReceived = false;
    uint16_t commErrors = 0;
    uint32_t messageCount = 0;
    bool commReceived = false;
    double appliedTrim1 = 0.0;  // percent
    double appliedTrim2 = 0.0;
    int trimThird = 0;
    // An applied trim beyond 15 % either way, or the third value beyond 16.
    uint8_t trimOutOfRange = 0;
    // Reply 0x369's fault bits: first channel, second channel, dry.
    uint8_t deviceFaults[3] = {1, 1, 1};
};

class CFlowControl {
public:
    // The kinds' names, as the pages show them and the version texts begin with.
    static constexpr int kKindCount = 12;
    static const char* KindName(int kind);
    // Stored names of the settings chosen from a list.
    static constexpr const char* kCtrlTypeNames[] = {
        "OFF", "Monitor Only", "Constant Rate", "Constant Rate Poly", "Variable Rate", "Dual Variable Rate",
        "Spray OFF Only", nullptr,
    };
    static constexpr const char* kCtrlModeNames[] = {"Liquid", "Dry", nullptr};
    // Index 2 is metric.
    static constexpr const char* kPellamUnitNames[] = {"Gallons", "Gallons", "Liters", nullptr};
    static constexpr const char* kBoomModeNames[] = {"All", "Left", "Right", nullptr};

    // The controller's port: COM1, which no setting changes.
    static constexpr int kControllerPort = 1;
    // How long one sentence may take to go out before its sender gives up: a controller that
    // stopped reading must not hold the page or the cycle that sends.
    static constexpr double kSendTimeoutSeconds = 1.0;

    CFlowControl();
    CFlowControl(const CFlowControl&) = delete;
    CFlowControl& operator=(const CFlowControl&) = delete;
    // Closes the command log, drops the spray-off line, forgets the curve, leaves automatic
    // mode and closes the port.
    virtual ~CFlowControl();

    // ---- Settings: [FlowCtrl], [Skimwell], [Rivulon], [FlowCtrlResponseCurve], [SprayBoom] ----

    // Mode 0 reads, 1 writes, 2 loads the defaults (the curve is read all the same); any other
    // mode runs only the curve and the boom. After a read or the defaults the values are
    // applied through their setters, which send them to a controller that takes them.
    void LoadSaveSettings(int mode);

    // [FlowCtrl]
    std::atomic<int> CtrlType{FCT_OFF};
    std::atomic<int> CtrlMode{FCM_LIQUID};
    std::atomic<double> TargetRate{46.7697816};  // litres or kilograms per hectare
    std::atomic<double> VrateLeadTime{0.50};     // seconds
    std::atomic<double> EdgeLeadTimeOn{0.10};
    std::atomic<double> EdgeLeadTimeOff{0.10};
    std::atomic<double> MeterCal{100.0};  // pulses per volume unit; 125 once the settings are read
    std::atomic<double> DualMeterCal{5000.0};
    std::atomic<int32_t> ValveCal{13};
    std::atomic<int> PellamUnits{0};      // kPellamUnitNames
    std::atomic<int> BoomMode{0};         // kBoomModeNames: the boom side the pilot picks
    std::atomic<int> CurrentBoomMode{0};  // the half of the boom in use, 0 both
    // The older controller's boom follows the controller. Always off after a read.
    std::atomic<bool> AutoBoom{false};
    // Milliseconds of valve travel for a full-scale change of the response curve.
    std::atomic<int32_t> ZPolyNudgeMS{1000};
    std::atomic<double> ValveMaxFlowLHa{56.12374};  // rate at full valve opening, per hectare
    std::atomic<double> DualTargetRate{1.8925};

    // [Skimwell], copied whole.
    SkimwellParams GetSkimwellParams() const;
    void SetSkimwellParams(const SkimwellParams& params);

    // [Rivulon]
    std::atomic<int32_t> TAD{40};  // channel 1 valve parameter, sent as ",D,"
    std::atomic<int32_t> OPEN{200};
    std::atomic<int32_t> CLOSE{200};
    std::atomic<int32_t> TAD2{40};  // channel 2, sent as ",d,"
    std::atomic<int32_t> OPEN2{100};
    std::atomic<int32_t> CLOSE2{100};
    // A silent port means kind SPRAY OFF instead of NODATA.
    std::atomic<bool> SprayOFF{false};
    // "CTRLMode": 0 a single-channel controller was last seen, 1 a dual one.
    std::atomic<int32_t> m_dualDetectionState{0};
    std::atomic<bool> RevPri{false};  // invert the spray-off line (RTS)
    std::atomic<bool> RevSec{false};  // invert the secondary spray-off state
    std::atomic<float> Hopper{0.0f};
    std::atomic<float> HopperDual{0.0f};

    // ---- Setters and getters of the pages ----

    // Stores the type and derives the polygon-rate, variable-rate and zone-control flags; the
    // next accepted fix runs the zone set-up.
    void SetCtrlType(int type);
    // For 0 < value <= 99999: the second channel's (with dual and kind DUAL RIVULON) or the
    // first channel's calibration, marked changed for the controller; the settings are saved.
    void SetMeterCal(double value, bool dual);
    // For 0 < value <= 99999: stores MeterCal and sends it as pulses per volume.
    void SetMeterCalAndSend(double value);
    // For 21 <= value <= 180: TAD2 (with dual and kind DUAL RIVULON) or TAD, marked changed;
    // the settings are saved.
    void SetTad(int value, bool dual);
    // For 0 < value < 10000.
    void SetValveCal(int value);
    // Each lead time is stored, and used only when it is above 0.05 s either way.
    void SetVrateLeadTime(double seconds);
    void SetEdgeLeadTimeOn(double seconds);
    void SetEdgeLeadTimeOff(double seconds);
    // While half the boom is in use the new side takes over.
    void SetBoomMode(int mode);
    // 0 both halves, 1 the left, 2 the right; the boom is laid out again for the swath width.
    void SetCurrentBoomMode(int mode);
    void SetDualTargetRate(double rate);
    // Puts the spray-off level on the port's RTS line (inverted with RevPri) and keeps it;
    // the port's result (SCOMM_NOT_OPEN while the port is closed).
    int SetSprayOffSignal(bool on);
    // The spray switch sets the boom by hand: passed to SetBoomOn unless zones switch it.
    void SetBoomOnManual(bool on);

    int GetBoomMode() const { return BoomMode.load(); }
    int GetHalfBoomMode() const { return CurrentBoomMode.load(); }
    double GetMeterCal() const { return MeterCal.load(); }
    double GetDualMeterCal() const { return DualMeterCal.load(); }
    double GetTargetRate() const { return TargetRate.load(); }
    double GetDesiredRate() const { return m_desiredRate.load(); }
    double GetActualFlow() const { return m_actualFlow.load(); }
    double GetActualRate() const { return m_actualRate.load(); }
    double GetDualActualFlow() const { return m_dualActualFlow.load(); }
    double GetDualActualRate() const { return m_dualActualRate.load(); }
    double GetDualDesiredRate() const { return m_dualDesiredRate.load(); }
    // The rates the two channels are commanded at now. The dual controller runs channel 1 at
    // the constant target and channel 2 at the rate worked out for the fix.
    double GetCurrentTargetRate() const;
    double GetDualCurrentTargetRate() const;
    // 0 both channels take their targets, 1 the first only.
    int GetChannelSelection() const { return m_channelSelection.load(); }

    // The measured rates go back to 0.
    virtual void ResetTotals();
    // Kinds 3 to 11 take a rate per fix.
    virtual bool SupportsVariableRate() const;

    // ---- Unit conversions for the pages and the data fields ----
    // By [Units] "Volume Unit" and "Area Unit" and by CtrlMode; without a document the value
    // stays metric and so does its unit.

    // Litres or kilograms to gallons or pounds, unless the volume unit is metric; the label
    // names the unit shown.
    double ToDisplayQuantity(double quantity, std::string* label = nullptr) const;
    double FromDisplayQuantity(double quantity) const;
    // A rate per hectare in the units shown, with their label (texts 0/1381 to 0/1394).
    double ToDisplayRate(double rate, std::string* label = nullptr) const;
    double FromDisplayRate(double rate) const;

    // ---- Response curve ----

    // The valve opening for a rate's share of ValveMaxFlowLHa: linear between the two points
    // that enclose it, scanned from the first; 0.3 without a curve or outside it.
    double LookupResponseCurve(double ratio) const;
    std::vector<ResponseCurvePoint> GetResponseCurve() const;
    static std::vector<ResponseCurvePoint> DefaultResponseCurve();

    // ---- The link and the detection of the controller's kind ----

    // The view's first update: opens the link and detects the controller, prepares the
    // second-generation exchange outside family 2, starts with kind 0, reads the settings and
    // sends "$CT,0". The results of opening and of the preparation, OR-ed.
    int Start();
    // Opens the port and hunts for the controller's rate: 9600 first, then 38400, 9600, ...
    // while the port shows a framing error or (family 2) nothing is recognised. 0 when open and
    // recognised or not needed (families 0, 1, 3) or when already open; -2 after seven
    // switches; when the port will not open the pilot is asked to abort (the port's error
    // code), retry or ignore (0, no port). Arms the no-data timer and restarts the view's flow
    // timer, except after Ignore. User-interface thread, with the flow timer stopped.
    int OpenAndDetect();
    // Listens for up to detectMs: 0 when what came named a kind (set), else 1.
    int DetectOnce();
    // The recogniser of DetectOnce, fed one block read: gate records at 38400 (A5 11 SLUICOR,
    // A6 23 PWX2), a status packet (RIVULON) and "$TLAND," (TRANSLAND, control type 4 with a
    // prescription map, else 2). 0 when it set a kind, 2 when the listening is to stop without
    // one, 1 to go on; the line is kept between blocks.
    int DetectInBlock(const uint8_t* block, size_t count, DetectionLine& line);
    // While the kind is not known: every second, with the detecting flag up, the probes of the
    // kinds at the port's rate (9600: PELLAM's "$CT,0", "$GS,080," and "$TRW,0350," and
    // CORVANE's scrambled "$FA"; 38400: RIVULON's "version" and access string and SLUICOR's
    // version request). The kind is put back afterwards. Then, port open or not, the map's
    // boom and flow status texts are refreshed. Flow timer's thread.
    void SendDetectionProbes();
    // Sets the kind with its opening message (the version request, the mode and parameters of
    // the older controllers), saves the settings and readies the send timers. Kinds 0 to 10 in
    // family 2, only 11 (RV2) in the others: anything else leaves kind 0 and saves nothing
    // (FCR_REFUSED). The current kind only clears the cycle-active flag.
    virtual int SetControllerKind(int kind);
    // CORVANE's version request, the scrambled "$FA"; FCR_REFUSED for other kinds.
    virtual int RequestVersion();
    // SLUICOR's version request record, the single/dual controller's "version"; 1 otherwise.
    virtual int RequestFirmwareVersion();
    // The receive side saw the single/dual controller at 9600: the flow timer stops, the port is
    // opened at 38400 (3 tries) and, once open, the timer runs again. A failed reopen leaves the
    // timer stopped until something starts it again. The last open's result.
    int ReopenAt38400();
    // Wrong rate while the kind is not known: at most once in 3 s, the port reopened at the
    // other rate, the flow timer stopped meanwhile and restarted once open; -1 within the 3 s.
    int ToggleBaud();
    // The second-generation exchange back to its start: the kind 0, the records, flags, status
    // and identification reset, the start-up pattern sent at once. The frame's result.
    int InitRv2();

    // ---- Receiving ----

    // The flow cycle's first step: ParseInput, and the reactions to what it found. While the
    // kind is not known the reported flows and valves read 0 and a garbled start with a framing
    // error toggles the rate; the single-channel controller heard at 9600 has the port reopened
    // at 38400; CORVANE's rate follows its flow. -1 without the view or the document, else
    // ParseInput's result.
    virtual int Poll();
    // Reads what the controller sent for up to 50 ms and cuts it into units: text lines to the
    // parser of the kind (in detection to the kinds' parsers in turn), gate records to the gate
    // parsers, status packets, second-generation frames to DecodeRv2Frame. FCR_NO_DATA when the
    // port is closed, or a read brought nothing once the no-data timer ran out; -1 for more than
    // 120 characters before the first line; 1 when a line reached the single/dual controller's
    // parser at 9600 (or a dual controller's line came while detecting there); otherwise the
    // last line parser's result, or 0.
    virtual int ParseInput();
    // The byte machine, fed one block as read: true when ParseInput is to return `result` at
    // once (the rest of the block is dropped). The unit in hand is kept between blocks.
    bool ReceiveBlock(const uint8_t* block, size_t count, int& result);
    // How long one ParseInput reads, and how long after an accepted unit a silent controller
    // still counts as there.
    static constexpr int kReceiveMs = 50;
    static constexpr int kNoDataReplyMs = 5000;

    // The line parsers, each given a whole line with its line end: 0 when accepted, 1 when
    // rejected with no effect (the single/dual controller's status may answer with a send's
    // result instead).
    // CORVANE's scrambled reply: "P" its flow (US gallons per minute), "S" its status.
    int ParseCorvaneLine(const std::string& line);
    // SKIMWELL's version line or "$SKW" report; PELLAM's "$DS" report.
    int ParseSkimwellLine(const std::string& line);
    int ParsePellamLine(const std::string& line);
    // The single-channel controller: its "$FC," status and "$PDNT," acknowledgement; "$DFC,"
    // names the dual controller (kind 0 again).
    int ParseRivulonLine(const std::string& line);
    // The dual controller: "$DFC," and "$PDND,"; "$FC," names the single one.
    int ParseDualRivulonLine(const std::string& line);
    // "Version ack <part number>...": the firmware text and the controller text.
    int ParseVersionAnswer(const std::string& line);
    // TRANSLAND's "$TLA..." status.
    int ParseTranslandLine(const std::string& line);
    // ---- The second-generation controller's frames ----

    // A frame on the line: the prefix, the 8-byte message as it stands, CR LF; no checksum.
    // The prefix as 8-bit text (frames are built and decoded with it) and as 16-bit text, and
    // the lengths every size and offset of a frame derives from.
    static constexpr const char* kRv2FramePrefix = "$rv2,";
    static constexpr const char16_t* kRv2FramePrefixWide = u"$rv2,";
    static constexpr const char* kRv2LineEnd = "\r\n";
    static constexpr size_t kRv2PrefixLength = std::char_traits<char>::length(kRv2FramePrefix);
    static constexpr size_t kRv2LineEndLength = std::char_traits<char>::length(kRv2LineEnd);
    static constexpr size_t kRv2FrameSize = kRv2PrefixLength + RV2Message::kSize + kRv2LineEndLength;
    // Frames go at 38400 baud, 8 data bits, no parity, 2 stop bits, no handshake: a port at
    // another rate is switched to it by the next frame, and stays there.
    static constexpr int kRv2Baud = 38400;

    // Puts an 8-byte message on the line as one frame, within kSendTimeoutSeconds and under the
    // port lock, so frames of the timer's and the pages' threads never interleave. 0 when the
    // whole frame went out; 1 for a closed port, a length other than 8 (nothing sent) or a
    // write that did not finish. A failed switch to 38400 leaves the rate and still writes.
    int SendRv2Frame(int length, const uint8_t* bytes);
    // A whole received frame (prefix in any case, 15 bytes): a reply (class 4) or an
    // acknowledgement (class 7) of the set is stored over its record, 0xFF-cleared bytes and
    // all; reply 0x320 also pushes its rate and flow into the histories, reply 0x371 reports
    // its warning. 0 when a record was stored, else -1 with nothing changed.
    int DecodeRv2Frame(const uint8_t* frame, size_t size);
    // The warning code held in reply 0x371 goes to the document's list unless it is of band 3.
    void ProcessRv2Warning();

    // One record per message of the set (RV2Message::MessageSet), for the controller's life.
    // Read and written whole under their own lock: the flow timer's thread decodes into them
    // and fills them while pages send and read them. A class and identifier without a record
    // give a cleared record (Get) or false (Set, which stores by the message's own header).
    RV2Message GetRv2Record(int cls, int id) const;
    bool SetRv2Record(const RV2Message& message);
    // The record of a class and identifier back to its initial contents; false when none.
    bool ResetRv2Record(int cls, int id);

    // The 50-entry histories of the reported rate (per hectare) and flow (per minute), newest
    // last, under their own lock.
    static constexpr int kHistoryLength = 50;
    void PushRateAndFlow(double rate, double flow);
    double RateHistoryLast() const;
    double FlowHistoryLast() const;
    // The means of the n newest values (n <= 0 or beyond the length: all of them).
    double RateHistoryMean(int n) const;
    double FlowHistoryMean(int n) const;
    void FillHistories(double rate, double flow);

    // ---- The second-generation controller's cycle and schedule ----
    //
    // In families 0 and 3 the flow timer runs RunRv2Cycle every 50 ms: it reads and decodes what
    // the controller sent and, every 80 ms each, runs the receive step (acknowledgements,
    // replies, status) and the send step (speed, width, devices, status and identification
    // requests, then the channel's messages). A command goes out again on every send step until
    // it is acknowledged, an identification request until its reply came. The speed
    // acknowledgement is the link's heartbeat: 3 s without it and the next send step starts the
    // exchange again.
    //
    // Threads: the cycle runs on the flow timer's thread, the mode and warnings pages call
    // InitRv2 and SendRv2ClearWarnings on the user-interface thread. The exchange's state sits
    // behind one lock: the cycle holds it for its whole step (skipping a tick while a page holds
    // it), every other entry takes it, so a page waits at most one step and never sees half a
    // step. Pages read the flags below (atomics) and the status as a copy (GetRv2Status).

    static constexpr int kRv2StepMs = 80;
    static constexpr int kRv2ValveCommandMs = 2000;
    static constexpr int kRv2LinkWatchdogMs = 3000;
    static constexpr int kRv2FaultNoticeMs = 5000;
    // Speeds beyond this go out as this (m/s); widths are held to 1..999.99 m.
    static constexpr double kRv2MaxSpeed = 120.0;
    static constexpr double kRv2MinWidth = 1.0;
    static constexpr double kRv2MaxWidth = 999.99;
    // Families 0 (liquid) and 3 (dual): the flow timer runs this cycle.
    static bool IsRv2Family();

    // The read step: ParseInput (frames to DecodeRv2Frame), then the receive step; their
    // results OR-ed, -1 without the document or the view. While the kind is not known the
    // channel's replies and the reported flows, rates and valve positions read 0.
    int ReadRv2Input();
    // The send step's system group: InitRv2 instead when the link watchdog ran out or a restart
    // of the controller was seen. The frames' results OR-ed (0 when each went out whole).
    int RunRv2SystemStep();
    // The receive step, when its 80 ms ran out (else -1): takes the acknowledgements, the
    // device faults, the status, the identification, the warning and the applied trim.
    int RunRv2ReceiveStep();
    // Command 0x34F, pending until acknowledged; the frame's result.
    int SendRv2ClearWarnings();
    // Command 0x34E, the start-up pattern, pending until echoed; the frame's result.
    int SendRv2Init();
    // Reply 0x369's fault bits into the fault copies; by family their names on the map's status
    // line as "RV2 Error(s) - ..." for 5 s, on every receive step while they stay set.
    void ReportRv2DeviceErrors();
    // Reply 0x36A: temperature, voltages and the machine state; a state that falls back to 0-4
    // from a defined higher one means the controller restarted: the next send step starts over.
    void ReadRv2Status();
    // The channel's messages of one send step, for control types 2 to 4, with the fix after the
    // variable-rate lead.
    void RunRv2ChannelStep(const SPosGps& fix);
    // The rate part of the channel step: the fix's target rate (at least 0.02) to command
    // 0x308 with the per-channel request, the desired rate and target flow with the
    // controller's applied trim. In target mode 1 only the trim reference and area factor.
    void SendRv2TargetRate(const SPosGps& fix);
    // Mode 0: the value is a percent; mode 1: a rate, the percent worked out from TargetRate
    // (0 while TargetRate is not above 0). Held to 0..15 %, stored in TrimPct and TrimRate and
    // marked to go out when it changed; the new percent. The caller saves the settings.
    double SetRv2Trim(int mode, double value);
    // Command 0x306 of a command type (0..8; others send codes 0 and the valve unchanged) with
    // a 16-bit value; the flow timer is stopped around it and runs again at 50 ms. The
    // frame's result.
    int SendRv2ValveCommand(int type, uint16_t value);
    // The valve adjustment to the controller when it changed, unless the valve-test page is
    // open, a valve command was acknowledged less than 2 s ago or the machine state is not
    // 3..14.
    void RunRv2ValveAdjust();
    // The flow-control advanced page: the percent (1..100; 0 when disabled) and the switch,
    // saved with the settings and marked to go out.
    void SetRv2ValveAdjust(bool enabled, uint16_t percent);
    // The valve-test page: true when it opens, false when it closes.
    void SetValveTestActive(bool active);
    // The PGT page changed the first channel's flow-loop (true) or position-loop gains: they go
    // out on the channel's next steps in a running state until acknowledged.
    void MarkRv2GainsPending(bool flowLoop);
    // The receive step's applied flow: the reported flows and rates of reply 0x320 into the
    // actual flow and rate, smoothed, drawn to the target near it and 0 at once when the
    // controller says nothing flows. Skipped while reply 0x321 holds its byte 2.
    void FilterRv2AppliedFlow();

    // The channel's set-up flags and replies, copied whole (for pages and tests).
    struct Rv2Channel {
        uint8_t hopperChanged = 0;
        int calPending[3] = {};  // meter calibration, by channel 0 flow meter, 1 second, 2 hopper
        int tadPending = 0;
        int tad2Pending = 0;
        int devicePending = 0;
        int extentPending = 0;
        int switchToSend = 0;
        int switchPending = 0;
        int trimPending[3] = {};  // by target mode 0, 1 and 3
        int valveCommandPending = 0;
        int valveCommandDone = 0;
        uint8_t subRaised[4] = {};  // sub-codes 0, 1, 2 and 4
        int subPending[4] = {};
        int ratePending[2] = {};
        int gainsPending[4] = {};  // position, flow, second position, second flow
        // What the valve adjustment last sent, and whether it must go again.
        uint8_t valveAdjustStateSent = 0;
        uint8_t valveTestActive = 0;
        uint8_t valveAdjustChanged = 1;
        uint16_t valveAdjustPercentSent = 0;
        double trimReferenceRate = 0.0;
        double controllerTrimAdjustment = 0.0;
        int32_t perChannelValue[2] = {};  // channels 0 and 2
        double transducerReading = 0.0;
    };
    Rv2Channel GetRv2Channel() const;
    // The status and identification as the receive step last took them.
    Rv2Status GetRv2Status() const;

    // The exchange's timers, on the tick count.
    enum Rv2Timer : int {
        RT_RECEIVE,        // 80 ms: paces the receive step
        RT_SEND,           // 80 ms: paces the send step
        RT_VALVE_COMMAND,  // 2000 ms after each valve command
        RT_LINK,           // 3000 ms: re-armed by each speed acknowledgement
        RT_COUNT,
    };
    void ArmRv2Timer(Rv2Timer timer, int milliseconds);
    bool IsRv2TimerExpired(Rv2Timer timer);

    // 1 while the channel's schedule runs (control types 2 to 4), 0 while the type is OFF.
    std::atomic<int> m_rv2ChannelActive{0};
    // 0 a single liquid channel, 1 dual: set from the family by each channel step, 0 after
    // InitRv2; until either, the application's RV2TargetMode.
    int GetRv2TargetMode() const;
    void SetRv2TargetMode(int mode) { m_rv2TargetMode = mode; }
    // Set once the kind was switched to RV2 after the firmware version came.
    std::atomic<int> m_rv2KindAnnounced{0};
    // The status showed the controller restarting: the next send step calls InitRv2.
    std::atomic<int> m_rv2ReinitRequested{0};
    // Set by the warnings page while it is shown: the latest warning is then asked for and
    // reported on every step.
    std::atomic<int> m_rv2WarningsPageOpen{0};
    // Commands sent and not yet acknowledged: speed, width, start-up pattern, warnings reset.
    std::atomic<int> m_rv2SpeedPending{0};
    std::atomic<int> m_rv2WidthPending{0};
    std::atomic<int> m_rv2InitPending{0};
    std::atomic<int> m_rv2ClearWarningsPending{0};

    // The controller's part number, which its version answer carries after "Version ack ".
    static constexpr const char* kVersionAnswerStart = "Version ack ";
    static constexpr const char* kPartNumber = "470-2031";
    // The diagnostics page's field of the received sentence.
    static constexpr int kReceivedSentenceField = 1580;

    // Opens COM1 at the baud rate (no parity, 8 data bits, 2 stop bits, no flow control) and
    // remembers the rate; the port's result.
    int OpenPort(int baud);
    int ClosePort();
    bool IsPortOpen() const;
    // The port's device failed (an adapter pulled): the port is closed and, until an owner
    // opens or closes it, reopened by its name every reopenMs at the last rate, the kind then
    // found anew.
    void LosePort();
    bool IsPortLost() const { return m_portLost.load(); }
    // One try, when one is due; true when the port is open again.
    bool ReopenLostPort();
    // The rate at which the port was last opened.
    std::atomic<int> m_currentBaud{9600};
    static constexpr int kLowBaud = 9600;
    static constexpr int kHighBaud = 38400;
    // The fixed access string of the single/dual controller: 27 characters and a line feed.
    static constexpr const char* kAccessString = "Jj)(!Rr58Tt#Uu2Vv)(&*Yy%Ww$\n";
    void SetLinkTiming(const FlowLinkTiming& timing);
    FlowLinkTiming GetLinkTiming() const;

    // ---- Command operations of the pages and the set-up ----

    // Calibration of kind CORVANE with CtrlType 2 to 4: "$FB,<meter cal>,<valve cal>".
    virtual int SendCalibration();
    // Opens (true) or closes the valve, holds it 2 s and gives control back; the result of the
    // opening or closing command.
    virtual int PulseMode(bool open);
    // 0 open, 1 close, any other gives the valve back to the controller (SKIMWELL: automatic
    // mode follows). FCR_QUERYING while the kind is not known, FCR_NO_DATA for NODATA,
    // FCR_REFUSED where the kind has no such command.
    virtual int SendModeCommand(int mode);
    // The calibration (CORVANE) or the swath and pulses (SKIMWELL) again; 0.
    virtual int ResendSetup();
    // The controllers carry the width in hundredths of a metre in a 16-bit word: a width must
    // stay below this (metres).
    static constexpr double kMaxSwathWidth = 327.68;
    // The controller's swath width, metres, taken only for 0 < width < kMaxSwathWidth (FCR_REFUSED
    // otherwise): SKIMWELL is sent it, the single/dual and second-generation controllers get
    // it with their next sentence. A boom of at most two segments becomes two halves of it,
    // the half not in use (CurrentBoomMode) off. The swathing controller calls it whenever a
    // width is applied.
    virtual int SetSwathWidth(double width);
    // SKIMWELL's units: 2 metric, anything else 1.
    virtual int SendUnits(int units);
    virtual int SendPulsesPerVolume(double pulses);
    // Gives the valve back to the controller, or pulses it open while the type is OFF.
    virtual int RestoreMode();
    // SKIMWELL's [Skimwell] parameters and its control mode.
    int SendPidSetup();
    // The loop and boom flags of the single-channel controller, variants 0 to 3.
    int SendLoopBoomFlags(int variant);

    // ---- Target rate, lead times, boom and the per-fix transmissions ----

    // The rate that applies at the fix (litres or kilograms per hectare) from the constant
    // target, the job's zones and the prescription map, by CtrlType; sets the below-minimum
    // flag. -1 when a loaded map's rate is asked for while the variable-rate flag is clear.
    double ComputeTarget(const SPosGps& fix);
    // The rate at the fix without lead, for the choice of edge lead.
    double RateAtPosition(const SPosGps& fix);
    // The map's rate at the fix in litres or kilograms per hectare: -1 unless the variable-rate
    // flag is set, 0 where the map gives none; a shut-off or a failed look-up also shuts the
    // second channel off.
    double MapRateAt(const SPosGps& fix);
    // Move a usable fix ahead by the rate lead, or by the edge lead on or off as the
    // below-minimum flag says, each less the GPS delay compensation and only while enabled;
    // whether the fix is usable (an unusable one is not moved).
    bool ApplyVrateLead(SPosGps& fix) const;
    bool ApplyEdgeLead(SPosGps& fix) const;
    // Zone control's boom decision at the fix, SetBoomOn when it changes.
    void BoomControl(const SPosGps& fix, bool insideMapPolygon, int mapPolygonIndex);
    // What the controller kind is told for one fix; the sender's result (0 when nothing was
    // due), FCR_REFUSED for kinds with nothing to send.
    virtual int TransmitForFix(const SPosGps& fix);
    // The target rate as the older controllers take it: the rate and its flow per minute become
    // the desired rate and target flow; CORVANE gets the flow in US gallons per minute,
    // SKIMWELL and PELLAM the rate. The spray switch off sends rate 0 (PELLAM aside).
    // FCR_REFUSED when nothing was sent.
    virtual int SendTargetFlow(double rate);
    // Switches the boom through the controller (kinds 3 to 11, with the view and the document);
    // the boom-on field follows whatever the kind.
    virtual int SetBoomOn(bool on);
    // The valve-test page's commands: 0 open, 1 close, 2 and 3 the second valve, for `value`
    // milliseconds; 8 both to their middle. FCR_REFUSED above 5 m/s with a valid fix and for
    // another command. The second-generation controllers get the command as their valve
    // message (SendRv2ValveCommand), FCR_OK.
    virtual int ValveTestCommand(int command, unsigned value);
    static constexpr int kKindTimerPellamMs = 95;
    static constexpr int kSpeedTimerMs = 990;
    static constexpr int kSendTimerMs = 180;
    static constexpr int kDualSendTimerMs = 160;
    // The diagnostics page's field of the sent sentence.
    static constexpr int kSentSentenceField = 1581;

    // ---- Sentence output ----

    // Sends a sentence to the controllers that speak sentences. Before the kind is known and to
    // CORVANE: " <text>*<checksum>" and CR LF, scrambled in mode 10 (kSentenceScrambled), plain
    // in mode 11; to the others the text's first 77 characters and CR LF. 1 for a null text,
    // FCR_NO_DATA while the port is closed, FCR_REFUSED for a sentence longer than the sentence
    // buffer holds, else the port's write result within kSendTimeoutSeconds. ACC copies it to
    // the command log.
    static constexpr int kSentenceScrambled = 10;
    static constexpr int kSentencePlain = 11;
    virtual int SendSentence(const char* text, int mode);
    // Sends a text as it stands (the caller supplies any line end), or with the flag as
    // "<text>*<checksum>" and CR LF, within the time-out (kSendTimeoutSeconds when not above 0).
    // FLCM copies it to the command log. 1 for a null text, FCR_NO_DATA while the port is
    // closed, FCR_REFUSED for a checksummed sentence longer than the sentence buffer holds,
    // else the port's write result.
    virtual int SendText(const char* text, bool checksum, double timeoutSeconds = kSendTimeoutSeconds);
    // The XOR of the characters after the first '$' (from the first without one) up to the
    // first '*' or the end.
    static uint8_t Checksum(const std::string& text);

    // Characters a sentence may have: the buffer holds 80 with the terminating zero.
    static constexpr size_t kMaxSentence = 79;

    // ---- Command log ----

    // The controller traffic that the diagnostics switches select, each entry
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

    // ---- Spray state ----

    // Whether product should flow: by the control type and the controller kind, the pilot's
    // spray switch where the controller does not tell.
    bool IsSprayActive() const;

    // ---- The flow cycle ----

    // One flow-control cycle: the second-generation controller's schedule, or the serial
    // controllers'; 0 when the view's flow status is to be refreshed.
    int RunRv2Cycle();
    // The serial controllers' cycle (families 1 and 2): 0 when a fix was processed for a known
    // controller; FCR_REFUSED while another cycle runs, for a known kind's missing rate, or a
    // fix that repeats, goes back or comes more than 1.2 s after the last; without a fix the
    // GPS status. A position record follows the flow records it logged only for a fix it took.
    int RunSerialCycle();
    // Milliseconds of valve travel between two rates over the response curve, ZPolyNudgeMS for
    // the full scale (at most 1000 s, whatever the settings say).
    int NudgeMs(double from, double to) const;
    // Opens (true) or closes the valve for ms milliseconds, timed by a one-shot multimedia
    // timer at time-critical priority, then gives it back to the controller; blocks the calling
    // thread meanwhile. Nothing below 5 ms (FCR_REFUSED); else the opening or closing
    // command's result.
    int NudgeValve(bool open, uint32_t ms);
    // Set while a serial cycle runs: a second one returns at once.
    std::atomic<bool> m_cycleRunning{false};
    // The tick count at which the last cycle started to work on its fix.
    std::atomic<uint32_t> m_cycleStartTick{0};
    // Monitor Only sends again from this tick count on.
    std::atomic<uint32_t> m_monitorOnlyNextTick{0};

    // ---- Identity and link ----

    // The controller kind (FlowCtrlKind), FCK_UNKNOWN until detection names one. Detection and
    // the receive parser write it on the flow timer's thread; the UI and draw threads read it.
    std::atomic<int> m_ctrlKind{FCK_UNKNOWN};
    int GetControllerKind() const { return m_ctrlKind.load(); }
    // The controller's state word, which the map's swath-information box reads: bit 1 set
    // while the gate controller is being configured.
    std::atomic<uint32_t> m_stateWord{0};
    // The second channel's trim of the dual family, in percent and in rate units; the first
    // channel's are the second-generation settings' TrimPct and TrimRate.
    std::atomic<double> m_dualTrimPct{0.0};
    std::atomic<double> m_dualTrimRate{0.0};
    // The second-generation controller's applied-trim reply says the trim stands at its limit;
    // the lightbar's trim alert and the map's warning follow it.
    std::atomic<bool> m_trimOutOfRange{false};
    // Set while the detection probes are sent.
    std::atomic<bool> m_detecting{false};
    // What the pages show as the controller's identification (the kind's name or a version
    // text the parsers build), and the firmware part of the single/dual controller's version.
    std::string GetControllerText() const;
    void SetControllerText(const std::string& text);
    std::string GetFirmwareText() const;
    void SetFirmwareText(const std::string& text);
    // The single/dual controller has answered with its status at least once.
    std::atomic<bool> m_dataSeen{false};
    // The single/dual controller's version answer ended in a letter from F to Z.
    std::atomic<bool> m_versionAcknowledged{false};
    // The per-fix transmission runs only while set; mode and valve-test commands change it.
    std::atomic<bool> m_automaticMode{true};
    // The second-generation link is up: its speed message was acknowledged since the last
    // InitRv2.
    std::atomic<bool> m_rv2Detected{false};

    // ---- Derived from CtrlType ----
    std::atomic<bool> m_polygonRate{false};   // type 3
    std::atomic<bool> m_variableRate{false};  // type 4, or 5 with a prescription map
    // Types 3 to 6: the boom follows zones and the map, the pilot's boom switch is not passed on.
    std::atomic<bool> m_zoneControl{false};
    // The next accepted fix runs the zone set-up and clears it.
    std::atomic<int> m_perFixSetupPending{0};
    // Whether each lead time is in use (above 0.05 s either way).
    std::atomic<bool> m_vrateLeadEnabled{true};
    std::atomic<bool> m_edgeLeadOnEnabled{true};
    std::atomic<bool> m_edgeLeadOffEnabled{true};

    // ---- Rate state: litres or kilograms, rates per hectare, flows per minute ----
    std::atomic<double> m_desiredRate{0.0};  // commanded with the last fix; 0 while forced to zero
    std::atomic<double> m_targetFlow{0.0};
    std::atomic<double> m_dualTargetFlow{0.0};
    std::atomic<double> m_actualFlow{0.0};  // as channel 1 reported them
    std::atomic<double> m_actualRate{0.0};
    std::atomic<double> m_dualActualFlow{0.0};
    std::atomic<double> m_dualActualRate{0.0};
    // The second channel's commanded rate (second-generation dual controller).
    std::atomic<double> m_dualDesiredRate{0.0};
    // Which channels the targets go to: 0 both, 1 the first, else neither.
    std::atomic<int> m_channelSelection{0};
    // The status value each channel's controller reports with its flow (its sensor reading).
    std::atomic<int32_t> m_statusValue{0};
    std::atomic<int32_t> m_dualStatusValue{0};
    std::atomic<double> m_areaPerMinute{0.0};  // hectares per minute at the last report
    // What the last transmission carried.
    std::atomic<double> m_lastSpeedSent{0.0};
    std::atomic<double> m_lastRateSent{0.0};
    std::atomic<double> m_lastFlowSent{0.0};
    std::atomic<double> m_lastDualRateSent{0.0};
    std::atomic<double> m_lastDualFlowSent{0.0};
    // Tick counts of the last target sentence and of the last reply of the older controllers.
    std::atomic<uint32_t> m_lastSendTick{0};
    std::atomic<uint32_t> m_lastReplyTick{0};
    // GPS time of the last fix the cycle accepted.
    std::atomic<double> m_lastFixTime{0.0};
    // The fix the cycle works on, after delay compensation and edge lead. The cycle's own.
    SPosGps m_fixCopy;
    // The computed target was below 0.0001.
    std::atomic<bool> m_belowMinimum{false};

    // ---- Zones and prescription map ----
    std::atomic<int> m_mapPolygonIndex{-1};  // the map polygon holding the fix copy, -1 none
    std::atomic<bool> m_insideMapPolygon{false};
    std::atomic<int> m_jobPolygonId{-1};  // the job inclusion polygon holding it, -1 none
    std::atomic<bool> m_insideJobPolygon{false};
    std::atomic<uint32_t> m_mapMissCount{0};  // fixes in a row without a map rate
    std::atomic<double> m_lastMapRate{0.0};
    std::atomic<double> m_lastPositiveMapRate{0.0};
    std::atomic<double> m_approachRate{0.0};
    std::atomic<bool> m_nudgeEnabled{true};
    std::atomic<bool> m_nudged{false};  // a nudge was made for the current approach
    // PELLAM's sentences alternate: speed on even counts, target on odd.
    std::atomic<uint16_t> m_pellamAlternation{0};

    // ---- Boom and outputs ----

    // The boom-on byte: the boom as the pilot or the controller last switched it.
    std::atomic<uint8_t> m_boomOn{0};
    // The level last put on the RTS line (after the inversion).
    std::atomic<uint8_t> m_sprayOffLine{0};
    // The state byte of the last secondary spray-off packet.
    std::atomic<uint8_t> m_secondarySprayOffState{0};
    // The boom as it is now, copied whole.
    SSprayBoom GetBoomSnapshot() const;
    void SetBoomSnapshot(const SSprayBoom& boom);
    // Valve positions the single/dual controller reported.
    std::atomic<int> m_valvePosition1{0};
    std::atomic<int> m_valvePosition2{0};

    // ---- Gate controllers: records, profile, secondary spray-off ----

    // The gate controller's status, copied whole under its own lock.
    GateStatus GetGateStatus() const;
    void SetGateStatus(const GateStatus& status);
    // The gate profile, read and written whole under the gate lock: the pages write it while the
    // flow timer's thread builds records from it. Update changes fields in one hold of the lock.
    GateProfile GetGateProfile() const;
    void SetGateProfile(const GateProfile& profile);
    void UpdateGateProfile(const std::function<void(GateProfile&)>& change);
    // Clears every field of the profile, its flags and cancel markers included; before a new
    // profile is loaded. What the gate last reported (its status) stays: it is the gate's real
    // state, which the flight log records, until its next state record.
    void ClearGateProfileIds();
    // The profile's lead times (and, for a map, blend or job profile, its target rate) take the
    // place of the pilot's, which are kept to come back on WithdrawGateProfile.
    void ApplyGateProfile();
    // The pilot's lead times and target rate come back and the settings are saved; nothing
    // while no profile is applied.
    void WithdrawGateProfile();
    bool IsGateProfileApplied() const;

    // Records to the first gate family (SLUICOR only; FCR_REFUSED for another kind), sent within
    // kSendTimeoutSeconds: FCR_NO_DATA while the port is closed, the waits armed all the same.
    // FLCM copies each to the command log.
    // Record 10, the configuration from the profile and the swath width; waits 2 s for its
    // acknowledgement.
    int SendGateConfig();
    // Record 11, the per-fix command: speed (m/s), target (kg/ha), gate level, spray-off word.
    int SendGateFixRecord(double speed, double targetRate, int16_t gateLevel, uint16_t sprayOff);
    // Record 12, the swath width in metres; waits 2 s for its acknowledgement.
    int SendGateSwath(double width);
    // Record 20, the cancel of the configuration; withdraws an applied profile when the map or
    // the job asked for it; waits 2 s. The reason is logged: 0 "First Initialization", 1
    // "Timer", 2 "PMap", 3 "JOB", 4 "Blends", other "No ID".
    int SendGateCancelProfile(int reason);
    // Record 21, the version request.
    int SendGateVersionRequest();
    // PWX2's per-fix record 01 (PWX2 only).
    int SendPwx2FixRecord(double speed, double targetRate, int16_t gateLevel, uint16_t sprayOff);

    // A whole record the receive side cut out of the first family's stream: 01 the gate's state
    // (32 bytes), 02 its version (58), 03 an acknowledgement (10). 0 when it was whole and
    // taken, 1 when rejected (sync, direction, length, id or checksum), with no effect. Each
    // accepted state record repeats the records still waiting for their acknowledgement, for
    // 2 s after each was sent.
    int ParseGateInput(const uint8_t* record, size_t size);
    // The second family's acknowledgement: an 8-byte record with id 10. 0 when whole, else 1.
    int ParsePwx2Acknowledgement(const uint8_t* record, size_t size) const;

    // The dual controller's second spray-off output: mode 0 releases, 1 shuts off (RevSec
    // inverts both), others give state 1. The 3-byte packet AA, state, AA + state goes out only
    // when the state changed (0 otherwise); the diagnostics page shows it. FCR_NO_DATA while the
    // port is closed; the state is kept either way.
    virtual int SetSecondarySprayOff(int mode);
    // The diagnostics page's field of the spray-off packet.
    static constexpr int kSprayOffField = 1610;

    // Records sent and not yet acknowledged: configuration (10), swath (12), cancel (20). Each
    // is repeated with the gate's state records for 2 s after it was sent.
    std::atomic<bool> m_gateConfigWait{false};
    std::atomic<bool> m_gateSwathWait{false};
    std::atomic<bool> m_gateCancelWait{false};
    // The first SLUICOR transmission after start also cancels the gate's configuration.
    std::atomic<bool> m_gateFirstCancel{true};
    static constexpr int kGateAckWaitMs = 2000;
    // The main frame shows a gate acknowledgement's notice at most this often.
    static constexpr uint32_t kGateNoticeMs = 300;

    // ---- Page flags: written by the pages, read by the driver ----
    std::atomic<int> m_diagnosticsDisplay{0};   // the diagnostics page is open
    std::atomic<int> m_valveTestDisplay{0};     // the valve-test page is open
    std::atomic<int> m_meterCalibration{0};     // the meter-calibration page is open
    std::atomic<bool> m_uploadInProgress{false};
    // Set while the cycle processes fixes for a known controller; cleared by detection and by
    // a new kind.
    std::atomic<int> m_cycleActive{0};
    // Set at the start of every cycle, cleared by a valve nudge: a position record follows the
    // flow records of a cycle only while it is set.
    std::atomic<bool> m_cycleOk{false};

    // ---- State of the single/dual controller's protocol ----

    // Values the controller has not confirmed yet: each is sent again until it echoes them.
    std::atomic<bool> m_swathChanged{false};
    std::atomic<bool> m_rateChanged{false};
    std::atomic<bool> m_dualRateChanged{false};
    std::atomic<bool> m_calChanged{false};
    std::atomic<bool> m_dualCalChanged{false};
    std::atomic<bool> m_tadChanged{false};
    std::atomic<bool> m_tad2Changed{false};
    std::atomic<bool> m_resendAll{false};
    std::atomic<bool> m_valvePositionRequest{false};
    std::atomic<bool> m_dualValvePositionRequest{false};
    std::atomic<bool> m_valveOk{false};
    std::atomic<uint32_t> m_statusWord{0};
    std::atomic<int> m_commaCount{0};
    std::atomic<int> m_translandStatus{0};
    // No complete line has arrived yet; the characters that came before the first one.
    std::atomic<bool> m_firstLine{true};
    std::atomic<int> m_garbageCount{0};
    // The switch from 9600 to 38400 baud was made.
    std::atomic<bool> m_switched9600{false};
    // What the older controllers (SKIMWELL, PELLAM) report of their set-up: swath width (metres),
    // meter calibration and the value after it.
    std::atomic<double> m_controllerSwathWidth{0.0};
    std::atomic<int32_t> m_controllerMeterCal{0};
    std::atomic<int32_t> m_controllerValue{0};

    // ---- Program upload of the single/dual controller ----
    // Types the commands at the controller's prompt, has it back up its program, sends every
    // "*.exe" of the firmware folder by XMODEM and restarts it; the link is then opened anew and
    // the kind detected again, after a failure too. 0 when the restart command was sent after
    // the last file, -3 when nothing could be started (timed message 31107, nothing sent) or a
    // step failed (progress 31110). Holds the user-interface thread for the whole transfer.
    int UploadRivulonFirmware();
    // One file of the firmware folder ("dntrvflow.exe" is sent from "RVFlow.exe"): 0 after
    // EOT, -1 when a block was refused kBlockTries times (no EOT sent), -3 when the file cannot
    // be opened (timed message 31112).
    int SendXmodemFile(const std::string& name);
    // Reads the port a byte at a time until that byte comes (0), or the time runs out or a read
    // fails (-1).
    int WaitForByte(uint8_t byte, uint32_t milliseconds);
    // "C:\Corvane\Data\RVFlow".
    static std::string GetFirmwareFolder();
    void SetUploadTiming(const FirmwareUploadTiming& timing);
    FirmwareUploadTiming GetUploadTiming() const;
    // The diagnostics page's field the upload writes its progress into.
    static constexpr int kUploadProgressField = 1581;

    // ---- Timers of the cycle and the senders ----

    enum FlowTimer : int {
        FT_KIND,             // 240 ms between CORVANE targets, 95 ms between PELLAM sentences
        FT_SPEED,            // 990 ms between speed sentences
        FT_NO_DATA,          // 20 s after an open, 5 s after an accepted reply
        FT_SEND,             // 180 ms single, 160 ms dual controller
        FT_PARAM_RESEND,     // 5 s between SKIMWELL parameter sets
        FT_GATE_CONFIG_ACK,  // 2 s each: how long an unacknowledged gate record is repeated
        FT_GATE_SWATH_ACK,
        FT_GATE_CANCEL_ACK,
        FT_COUNT,
    };
    static constexpr int kNoDataOpenMs = 20000;
    static constexpr int kKindTimerCorvaneMs = 240;
    // Every timer starts expired, but the no-data timer, which runs from construction.
    void ArmTimer(FlowTimer timer, int milliseconds);
    bool IsTimerExpired(FlowTimer timer);

private:
    // Writes bytes to the open port under the port lock, all within the time-out (waiting for
    // the lock counts): FCR_NO_DATA while the port is closed, SCOMM_TIMEOUT when the time ran
    // out, else the port's result.
    int WritePort(const std::string& bytes, double timeoutSeconds);
    // The same, but an open port not at `baud` is first set to it (8N2, no handshake) in the
    // same hold of the lock; switched tells whether that took. A failed switch still writes.
    int WritePortAtRate(const std::string& bytes, int baud, double timeoutSeconds, bool& switched);
    // The response curve's keys of a save, written with the controller's other settings.
    void AddResponseCurveKeys(std::vector<plat::ProfileKey>& keys) const;
    void ReadResponseCurve();
    static bool IsPrescriptionMapLoaded();
    // The receiver's delay compensation, seconds; 0 without a receiver.
    static double GpsDelayCompensation();
    // The reported flows, rates and valve positions of both channels back to 0.
    void ClearReportedFlows();

    // Opens at the rate in up to `tries` tries, openRetryMs apart (window messages pumped).
    int OpenWithRetries(int baud, int tries);
    // After a successful reopen: the no-data timer armed, the view's flow timer running.
    void ResumeAfterOpen();
    static void ArmViewFlowTimer();
    static void DisarmViewFlowTimer();
    // What the port queued, without waiting.
    int ReadPort(uint8_t* buffer, uint32_t size, uint32_t& got);
    // The port's line errors after waiting up to waitMs for a framing error.
    uint32_t WaitPortFrameError(uint32_t waitMs);
    // The text and code of the port's last failure.
    std::string GetPortError(int& code) const;

    // The records themselves; a repeat sends them again without arming their wait anew.
    int WriteGateConfig();
    int WriteGateSwath(double width);
    int WriteGateCancel(int reason);
    int WriteGateRecord(const std::string& bytes, const std::string& logLine);
    void TakeGateState(const uint8_t* record);
    void TakeGateVersion(const uint8_t* record);
    void TakeGateAcknowledgement(const uint8_t* record);
    void RepeatPendingGateRecords();
    // ID_PU_DLG with wParam 5 or 6 to the main window, at most once in kGateNoticeMs each.
    void PostGateNotice(int notice);
    // The call runs on the user-interface thread with the navigator's current page, while that
    // page is still the open one; nothing without a current page.
    static void RunOnOpenPage(std::function<void(SVLDialog&)> call);
    // The upload's progress into the open page while the diagnostics page flag is set; on the
    // user-interface thread, which the upload holds.
    void ShowUploadProgress(const std::string& text);
    void PurgePortInput();
    // Writes bytes straight to the port's handle: whether all went out.
    bool WriteBlock(const uint8_t* block, size_t size);
    // Closes the port and opens the link anew, detecting the kind from the start.
    void ReopenAndRedetect();
    // How long one read of WaitForByte waits, so the wait does not spin.
    static constexpr double kUploadReadSeconds = 0.01;
    // The text goes into the diagnostics page's field while that page is still the open one.
    void ShowOnDiagnosticsPage(int field, const std::string& text);
    // The reported valve positions (the second too for the dual controller) on the valve-test
    // page, from the user-interface thread, while that page is still the open one.
    void ShowValvePositions(bool dual);

    // Receiving: a whole line handed on by kind (in detection to the kinds' parsers in turn);
    // stop set when ParseInput is to return the result at once.
    void HandLineOn(const std::string& line, int& result, bool& stop);
    // The line offered to the kinds' parsers while the kind is not known, at 9600 (PELLAM,
    // SKIMWELL, CORVANE, RIVULON): the kind it names, or FCK_UNKNOWN.
    int RecogniseLowRateLine(const std::string& line, int& result);
    // The single-channel controller named: its control type by the prescription map, the
    // lightbar on its channel.
    void TakeSingleChannelController();
    bool IsVersionAnswer(const std::string& line) const;
    void TakeUnitBytes(const uint8_t* bytes, size_t count, int& result, bool& stop);
    void UnitAccepted();
    int ParseSharedReply(const std::string& sentence);
    int ParseSingleOrDual(const std::string& line, bool dual);
    int ParseStatus(const std::string& sentence, bool dual);
    int ParseAcknowledgement(const std::string& sentence, bool dual);
    // Hectares flown per minute: the view's ground speed times the boom's active width, or
    // times the width given.
    double AreaPerMinute() const;
    static double AreaPerMinute(double width);
    // The per-fix transmissions by kind.
    int TransmitCorvane(const SPosGps& fix);
    int TransmitSpeed(const SPosGps& fix, bool always);
    int TransmitSkimwellTarget(const SPosGps& fix);
    int TransmitPellam(const SPosGps& fix);
    int TransmitSingleChannel(const SPosGps& fix);
    int TransmitDual(const SPosGps& fix);
    int TransmitTransland(const SPosGps& fix);
    int TransmitGate(const SPosGps& fix);
    // Ends the single/dual controller's sentence, shows it on the diagnostics page and sends it.
    int SendChannelSentence(std::string sentence);
    // The single/dual controller's unconfirmed values for one channel ("W", "C", "D", "Z" with
    // the second's in lower case); whether any value field was appended.
    bool AppendChannelFields(std::string& sentence, bool second);
    // The job inclusion polygon at the fix, -1 outside.
    static int JobPolygonAt(const SPosGps& fix);
    // The serial cycle's work on a fix inside the time window: lead, zones, per-fix set-up and
    // the transmission by control type; 0, or FCR_REFUSED while the kind is not known.
    int ProcessFix(const SPosGps& fix);
    // The spray-off outputs released as zones no longer hold them; per-fix setup done.
    void RunPerFixSetup(int kind);
    // After more than 10 fixes below the map's minimum: the valve opened or closed ahead of the
    // zone one second ahead, once per approach.
    void ApproachNudge(const SPosGps& fix);
    ReceiveUnit m_rx;
    std::vector<uint8_t> m_rxJoined;

    // Held for each use of the port; a Windows mutex, so a writer can wait for it within its
    // time-out.
    mutable CMutex m_portLock;
    SComm m_comm;

    mutable std::mutex m_rv2Lock;
    std::vector<RV2Message> m_rv2Records;
    // The index of a class and identifier's record; npos when it has none. Under m_rv2Lock.
    size_t FindRv2Record(int cls, int id) const;

    // The second-generation exchange: held by the cycle for its step and by every other entry.
    // Recursive, since the steps call InitRv2 and each other.
    mutable std::recursive_mutex m_rv2StepLock;
    // Set while a cycle runs: a second timer's entry meanwhile returns at once.
    std::atomic<bool> m_rv2CycleGuard{false};
    STimer m_rv2Timers[RT_COUNT];
    Rv2Status m_rv2Status;
    std::atomic<int> m_rv2TargetMode{-1};
    Rv2Channel m_rv2Channel;
    // The channel half of InitRv2, the acknowledgements and the replies of the receive step.
    void ResetRv2Channel();
    void TakeRv2ChannelAcknowledgements();
    void ReadRv2ChannelReplies();
    int SendRv2Calibrations();
    // An acknowledgement whose byte 2 is 1, taken once: its byte 2 is cleared.
    bool TakeRv2Acknowledgement(int id);
    // The send step's requests, each while it is due; a record sent as it stands.
    int SendRv2Requests();
    int SendRv2Record(int cls, int id);
    // The identification replies, each until it came, into the status.
    void ReadRv2Identification();

    mutable std::mutex m_historyLock;
    double m_rateValues[kHistoryLength] = {};
    double m_flowValues[kHistoryLength] = {};
    HistoryBuffer m_rateHistory;
    HistoryBuffer m_flowHistory;

    mutable std::mutex m_textLock;
    std::string m_controllerText;
    std::string m_firmwareText;

    mutable std::mutex m_skimwellLock;
    SkimwellParams m_skimwell;

    mutable std::mutex m_curveLock;
    std::vector<ResponseCurvePoint> m_curve;

    mutable std::mutex m_timerLock;
    STimer m_timers[FT_COUNT];

    mutable std::mutex m_gateStatusLock;
    GateStatus m_gateStatus;

    mutable std::mutex m_commandLogLock;
    SFile m_commandLog;
    bool m_commandLogDisabled = false;
    int m_commandLogCount = 0;

    mutable std::mutex m_boomLock;
    SSprayBoom m_boom;

    mutable std::mutex m_linkLock;
    FlowLinkTiming m_linkTiming;
    FirmwareUploadTiming m_uploadTiming;
    uint32_t m_lastProbeTick = 0;
    uint32_t m_lastToggleTick = 0;
    uint32_t m_lastReopenTick = 0;
    std::atomic<bool> m_portLost{false};

    // The gate profile and what goes with it: the pilot's values while a profile is applied,
    // the width of the last swath record, the times the notices were last posted.
    mutable std::mutex m_gateLock;
    GateProfile m_gateProfile;
    bool m_gateProfileApplied = false;
    double m_savedEdgeLeadTimeOn = 0.0;
    double m_savedEdgeLeadTimeOff = 0.0;
    double m_savedTargetRate = 0.0;
    double m_gateSwathWidth = 0.0;
    uint32_t m_gateNoticeTick[2] = {};
    bool m_gateNoticePosted[2] = {};
};

extern CFlowControl g_FlowControl;

// Every sender's entry for a second-generation frame: g_FlowControl.SendRv2Frame.
int SendRv2Frame(int length, const uint8_t* bytes);
