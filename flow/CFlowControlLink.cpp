// The controller link: opening the port, the hunt for the controller's baud rate, what the
// controller sends while the link opens, the probes while its kind is not known, the kinds'
// opening messages and the reopenings the receive side asks for.
#include "flow/CFlowControl.h"

#include <string>

#include "app/CVelmoraApp.h"
#include "foundation/STimer.h"
#include "foundation/WaitMs.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/serial/CommDefs.h"
#include "platform/ui/CloseRequest.h"
#include "platform/ui/UiMessageBox.h"
#include "platform/ui/WinUser.h"
#include "view/CVelmoraView.h"

namespace {

constexpr int kSerialFamily = 2;
// Rate switches without a controller before the hunt gives up.
constexpr int kMaxSwitches = 7;
constexpr int kOpenTries = 2;
constexpr int kReopenTries = 3;
constexpr uint32_t kProbeIntervalMs = 1000;
constexpr uint32_t kToggleIntervalMs = 3000;
constexpr uint32_t kFlowTimerMs = 50;
constexpr size_t kReadBlock = 2048;

constexpr uint8_t kStatusPacketStart = 0xAA;
constexpr size_t kStatusPacketSize = 6;
constexpr const char* kTranslandStart = "$TLAND,";
constexpr const char* kStatusSentenceStart = "$PDNT,S,";
// From this length on a carriage return may end a "$PDNT,S," line.
constexpr size_t kShortLine = 8;

bool FamilyNeedsNoKind(int family)
{
    return family == 0 || family == 1 || family == 3;
}

bool IsUnknownKind(int kind)
{
    return kind == FCK_UNKNOWN || kind == FCK_NODATA;
}

bool StartsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

// A status packet of the single/dual controller: 0xAA, four bytes and their sum.
bool IsStatusPacket(const uint8_t* at, size_t left)
{
    if (left < kStatusPacketSize || at[0] != kStatusPacketStart)
        return false;
    return static_cast<uint8_t>(at[1] + at[2] + at[3] + at[4]) == at[5];
}

}  // namespace

// ---- Opening ----

int CFlowControl::Start()
{
    int result = OpenAndDetect();
    if (theApp.m_flowCtrlFamily.load() != kSerialFamily)
        result |= InitRv2();
    SetControllerKind(FCK_UNKNOWN);
    LoadSaveSettings(0);
    SendSentence("$CT,0", kSentencePlain);
    return result;
}

int CFlowControl::OpenAndDetect()
{
    if (IsPortOpen())
        return FCR_OK;
    const FlowLinkTiming timing = GetLinkTiming();
    int baud = kLowBaud;
    int counter = 1;
    int switches = 0;
    int result = FCR_OK;
    // A close asked for from outside ends the hunt where it stands: the program is going.
    while (!plat::CloseRequested()) {
        const int opened = OpenWithRetries(baud, kOpenTries);
        if (opened != SCOMM_OK) {
            int code = 0;
            const std::string reason = GetPortError(code);
            const std::string text =
                plat::Format("ERROR %lu opening Flow Control port!\n%s", static_cast<uint32_t>(code), reason);
            // Without anyone to ask (no screen, or from a worker) the answer is 0: as Abort.
            const int answer = plat::MessageBoxOnUiThread(text, "Velmora", MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION);
            if (answer == IDRETRY)
                continue;
            if (answer == IDIGNORE)
                return FCR_OK;
            result = opened;
            break;
        }
        result = FCR_REFUSED;
        if (!(WaitPortFrameError(timing.frameErrorWaitMs) & CE_FRAME)) {
            WaitMs(timing.settleMs, false);
            if (DetectOnce() == 0 || FamilyNeedsNoKind(theApp.m_flowCtrlFamily.load())) {
                result = FCR_OK;
                break;
            }
        }
        baud = counter % 2 == 0 ? kLowBaud : kHighBaud;
        ++counter;
        if (++switches >= kMaxSwitches) {
            result = -2;
            break;
        }
    }
    ArmTimer(FT_NO_DATA, kNoDataOpenMs);
    ArmViewFlowTimer();
    return result;
}

int CFlowControl::OpenWithRetries(int baud, int tries)
{
    int result = SCOMM_NOT_OPEN;
    for (int i = 0; i < tries; ++i) {
        result = OpenPort(baud);
        if (result == SCOMM_OK)
            break;
        if (i + 1 < tries)
            WaitMs(GetLinkTiming().openRetryMs, true);
    }
    return result;
}

void CFlowControl::ResumeAfterOpen()
{
    ArmTimer(FT_NO_DATA, kNoDataOpenMs);
    ArmViewFlowTimer();
}

void CFlowControl::ArmViewFlowTimer()
{
    if (CVelmoraView* view = g_pView)
        view->ArmFlowTimer(kFlowTimerMs);
}

void CFlowControl::DisarmViewFlowTimer()
{
    if (CVelmoraView* view = g_pView)
        view->DisarmFlowTimer();
}

void CFlowControl::SetLinkTiming(const FlowLinkTiming& timing)
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    m_linkTiming = timing;
}

FlowLinkTiming CFlowControl::GetLinkTiming() const
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    return m_linkTiming;
}

// ---- Listening while the link opens ----

int CFlowControl::DetectOnce()
{
    STimer timer(static_cast<int>(GetLinkTiming().detectMs));
    DetectionLine line;
    uint8_t block[kReadBlock];
    for (;;) {
        uint32_t got = 0;
        if (ReadPort(block, sizeof block, got) != SCOMM_OK || got == 0)
            return 1;
        const int recognised = DetectInBlock(block, got, line);
        if (recognised != 1)
            return recognised == 0 ? 0 : 1;
        if (timer.IsExpired())
            return 1;
    }
}

int CFlowControl::DetectInBlock(const uint8_t* block, size_t count, DetectionLine& line)
{
    const bool high = m_currentBaud.load() == kHighBaud;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = block[i];
        // The gate records' sync pairs count inside a line as well, and only at the gates' rate.
        if (high && i + 1 < count && IsUnknownKind(m_ctrlKind.load())) {
            if (b == 0xA5 && block[i + 1] == 0x11) {
                m_ctrlKind = FCK_SLUICOR;
                return 0;
            }
            if (b == 0xA6 && block[i + 1] == 0x23) {
                m_ctrlKind = FCK_PWX2;
                return 0;
            }
        }
        if (!line.inLine) {
            if (IsStatusPacket(block + i, count - i)) {
                m_ctrlKind = FCK_RIVULON;
                return 0;
            }
            line = DetectionLine{};
            line.inLine = true;
        }
        ++line.length;
        if (line.text.size() < DetectionLine::kMaxLine)
            line.text.push_back(static_cast<char>(b));
        if (line.length < kShortLine && StartsWith(line.text, kTranslandStart)) {
            m_ctrlKind = FCK_TRANSLAND;
            SetCtrlType(IsPrescriptionMapLoaded() ? FCT_VARIABLE_RATE : FCT_CONSTANT_RATE);
            return 0;
        }
        const bool end =
            b == '\n' || (b == '\r' && line.length >= kShortLine && StartsWith(line.text, kStatusSentenceStart));
        if (!end)
            continue;
        const bool whole = line.length <= DetectionLine::kMaxLine;
        const std::string text = line.text;
        line = DetectionLine{};
        if (!whole)
            continue;  // a line too long for any controller is dropped
        SprayOFF = false;
        if (!high) {
            // The dual controller's lines at 9600 are not read here: the rate is wrong for it.
            if (m_dualDetectionState.load() == 1)
                return 2;
            int parsed = 0;
            const int named = RecogniseLowRateLine(text, parsed);
            if (named != FCK_UNKNOWN) {
                m_ctrlKind = named;
                return 0;
            }
            continue;
        }
        if (IsVersionAnswer(text))
            ParseVersionAnswer(text);
        if (ParseRivulonLine(text) == 0) {
            m_ctrlKind = FCK_RIVULON;
            TakeSingleChannelController();
            m_dualDetectionState = 0;
            LoadSaveSettings(1);
            return 0;
        }
        if (m_dualDetectionState.load() == 1 && ParseDualRivulonLine(text) == 0) {
            m_ctrlKind = FCK_DUAL_RIVULON;
            SetCtrlType(FCT_DUAL_VARIABLE_RATE);
            LoadSaveSettings(1);
            return 0;
        }
    }
    return 1;
}

// ---- Probes while the kind is not known ----

void CFlowControl::SendDetectionProbes()
{
    bool due = false;
    if (IsPortOpen()) {
        m_cycleActive = 0;
        std::lock_guard<std::mutex> lock(m_linkLock);
        due = GetTickCount() - m_lastProbeTick > kProbeIntervalMs;
    }
    if (due) {
        m_detecting = true;
        const int kind = m_ctrlKind.load();
        if (m_currentBaud.load() == kLowBaud) {
            m_ctrlKind = FCK_PELLAM;
            SendSentence("$CT,0", kSentencePlain);
            SendSentence("$GS,080,", kSentencePlain);
            SendSentence("$TRW,0350,", kSentencePlain);
            m_ctrlKind = FCK_CORVANE;
            RequestVersion();
        } else {
            m_ctrlKind = FCK_RIVULON;
            SendText("version\n", false);
            SendText(kAccessString, false);
            m_ctrlKind = FCK_SLUICOR;
            SendGateVersionRequest();
        }
        m_ctrlKind = kind;
        m_detecting = false;
        std::lock_guard<std::mutex> lock(m_linkLock);
        m_lastProbeTick = GetTickCount();
    }
    // Also while a device that went away is looked for by its name: the map must not go on
    // showing what the controller last reported.
    if (CVelmoraView* view = g_pView)
        view->UpdateFlowStatusText(true);
}

// ---- The kinds ----

int CFlowControl::SetControllerKind(int kind)
{
    if (kind == m_ctrlKind.load()) {
        m_cycleActive = 0;
        return FCR_OK;
    }
    m_ctrlKind = kind;
    const int family = theApp.m_flowCtrlFamily.load();
    if (family == kSerialFamily) {
        switch (kind) {
        case FCK_SKIMWELL:
            CtrlMode = FCM_LIQUID;
            SendSentence("$VER", kSentencePlain);
            break;
        case FCK_RIVULON:
        case FCK_DUAL_RIVULON:
            CtrlMode = FCM_LIQUID;
            m_versionAcknowledged = false;
            SendText("version\n", false);
            break;
        case FCK_SLUICOR:
            CtrlMode = FCM_DRY;
            SendGateVersionRequest();
            break;
        case FCK_SPRAY_OFF:
            CtrlMode = FCM_LIQUID;
            break;
        case FCK_PWX2:
        case FCK_TRANSLAND:
            CtrlMode = FCM_DRY;
            break;
        case FCK_UNKNOWN:
        case FCK_NODATA:
        case FCK_CORVANE:
        case FCK_PELLAM:
            break;
        default:  // RV2 and anything that is no kind: not on a serial controller's port
            m_ctrlKind = FCK_UNKNOWN;
            return FCR_REFUSED;
        }
        // Every kind is named at once: a kind that answers its version request names itself
        // in more words later, and until then the pages must not show the "???" of the search.
        SetControllerText(KindName(kind));
    } else {
        if (kind != FCK_RV2) {
            m_ctrlKind = FCK_UNKNOWN;
            return FCR_REFUSED;
        }
        CtrlMode = family == 1 ? FCM_DRY : FCM_LIQUID;
        SprayOFF = false;
    }
    LoadSaveSettings(1);
    switch (kind) {
    case FCK_RIVULON:
    case FCK_DUAL_RIVULON:
    case FCK_SLUICOR:
    case FCK_PWX2:
    case FCK_TRANSLAND:
    case FCK_RV2:
        m_nudgeEnabled = false;
        m_nudged = true;
        break;
    default:
        SendPidSetup();
        PulseMode(CtrlType.load() != FCT_VARIABLE_RATE);
        m_nudgeEnabled = true;
        m_nudged = false;
        break;
    }
    for (const FlowTimer timer : {FT_KIND, FT_SPEED, FT_SEND})
        ArmTimer(timer, -1);
    m_cycleActive = 0;
    return FCR_OK;
}

int CFlowControl::RequestVersion()
{
    if (GetControllerKind() != FCK_CORVANE)
        return FCR_REFUSED;
    return SendSentence("$FA", kSentenceScrambled);
}

int CFlowControl::RequestFirmwareVersion()
{
    switch (GetControllerKind()) {
    case FCK_SLUICOR:
        return SendGateVersionRequest();
    case FCK_RIVULON:
    case FCK_DUAL_RIVULON:
        return SendText("version\n", false);
    default:
        return 1;
    }
}

// ---- Reopening at the other rate ----

int CFlowControl::ReopenAt38400()
{
    DisarmViewFlowTimer();
    const int result = OpenWithRetries(kHighBaud, kReopenTries);
    if (result == SCOMM_OK)
        ResumeAfterOpen();
    return result;
}

int CFlowControl::ToggleBaud()
{
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        if (GetTickCount() - m_lastToggleTick <= kToggleIntervalMs)
            return FCR_REFUSED;
    }
    DisarmViewFlowTimer();
    const int result = OpenWithRetries(m_currentBaud.load() == kLowBaud ? kHighBaud : kLowBaud, kReopenTries);
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        m_lastToggleTick = GetTickCount();
    }
    if (result == SCOMM_OK)
        ResumeAfterOpen();
    return result;
}

// ---- A device that went away ----

bool CFlowControl::ReopenLostPort()
{
    if (!m_portLost.load())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        const uint32_t now = GetTickCount();
        if (now - m_lastReopenTick < m_linkTiming.reopenMs)
            return false;
        m_lastReopenTick = now;
    }
    if (OpenPort(m_currentBaud.load()) != SCOMM_OK)
        return false;
    // What comes back may be another controller, or this one restarted: its kind is found anew
    // by the probes, as after the first open.
    if (theApp.m_flowCtrlFamily.load() == kSerialFamily)
        m_ctrlKind = FCK_UNKNOWN;
    m_firstLine = true;
    m_garbageCount = 0;
    ArmTimer(FT_NO_DATA, kNoDataOpenMs);
    return true;
}
