// The flow controller's command operations that the pages and the set-up call: valve modes and
// pulses, calibration, units, swath width and boom halves, the older controller's loop
// parameters and the single-channel controller's loop and boom flags.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/CVelmoraDoc.h"
#include "foundation/NumericHelpers.h"
#include "foundation/WaitMs.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"

namespace {

// How long a pulse holds the valve before the controller gets it back.
constexpr uint32_t kPulseMs = 2000;
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr int kMetricUnits = 2;  // PellamUnits "Liters"

// Any mode without a row of its own.
constexpr int kOtherModes = -1;
// Automatic mode after the command.
enum class Automatic { Unchanged, Clear, Set };

// The valve commands by kind: 0 open, 1 close, others give the valve back.
struct ModeCommand {
    int kind;
    int mode;
    const char* sentence;
    int sentenceMode;
    Automatic automatic;
};

constexpr ModeCommand kModeCommands[] = {
    {FCK_CORVANE, 0, "$FC,999.99,2", CFlowControl::kSentenceScrambled, Automatic::Unchanged},
    {FCK_CORVANE, 1, "$FC,000.00,3", CFlowControl::kSentenceScrambled, Automatic::Unchanged},
    {FCK_SKIMWELL, 0, "$MO", CFlowControl::kSentencePlain, Automatic::Clear},
    {FCK_SKIMWELL, 1, "$MC", CFlowControl::kSentencePlain, Automatic::Clear},
    {FCK_SKIMWELL, kOtherModes, "$MS", CFlowControl::kSentencePlain, Automatic::Set},
};

// The single-channel controller's loop (L) and boom (B) flags: speed, rate, flow.
constexpr const char* kLoopBoomFlags[] = {
    "$PDNT,S,%.1lf,R,%.2lf,r,%.2lf,L,1,B,0,O",
    "$PDNT,S,%.1lf,R,%.2lf,r,%.2lf,L,0,B,1,O",
    "$PDNT,S,%.1lf,R,%.2lf,r,%.2lf,L,0,O",
    "$PDNT,S,%.1lf,R,%.2lf,r,%.2lf,L,1,O",
};

}  // namespace

int CFlowControl::SendModeCommand(int mode)
{
    const int kind = GetControllerKind();
    if (kind == FCK_UNKNOWN)
        return FCR_QUERYING;
    if (kind == FCK_NODATA)
        return FCR_NO_DATA;
    for (const ModeCommand& c : kModeCommands) {
        if (c.kind != kind || (c.mode != mode && c.mode != kOtherModes))
            continue;
        if (c.automatic != Automatic::Unchanged)
            m_automaticMode = c.automatic == Automatic::Set;
        return SendSentence(c.sentence, c.sentenceMode);
    }
    return FCR_REFUSED;
}

int CFlowControl::PulseMode(bool open)
{
    const int result = SendModeCommand(open ? 0 : 1);
    if (!open)
        m_lastPositiveMapRate = 0.0;
    WaitMs(kPulseMs, true);
    SendModeCommand(8);
    return result;
}

int CFlowControl::SendCalibration()
{
    const int type = CtrlType.load();
    if (GetControllerKind() != FCK_CORVANE || type < FCT_CONSTANT_RATE || type > FCT_VARIABLE_RATE)
        return FCR_REFUSED;
    ArmTimer(FT_KIND, kKindTimerCorvaneMs);
    const std::string text =
        plat::Format("$FB,%04ld,%04ld", Clamped<int32_t>(std::floor(MeterCal.load())), ValveCal.load());
    return SendSentence(text.c_str(), kSentenceScrambled);
}

int CFlowControl::ResendSetup()
{
    switch (GetControllerKind()) {
    case FCK_CORVANE:
        SendCalibration();
        break;
    case FCK_SKIMWELL:
        SetSwathWidth(g_Swathing.GetSwathWidth());
        SendPulsesPerVolume(MeterCal.load());
        break;
    default:
        break;
    }
    return FCR_OK;
}

int CFlowControl::RestoreMode()
{
    const int kind = GetControllerKind();
    if (kind != FCK_CORVANE && kind != FCK_SKIMWELL)
        return FCR_REFUSED;
    return CtrlType.load() != FCT_OFF ? SendModeCommand(8) : PulseMode(true);
}

int CFlowControl::SendUnits(int units)
{
    if (GetControllerKind() != FCK_SKIMWELL)
        return FCR_REFUSED;
    return SendSentence(plat::Format("$TS,%d,", units == kMetricUnits ? 2 : 1).c_str(), kSentencePlain);
}

int CFlowControl::SendPulsesPerVolume(double pulses)
{
    if (GetControllerKind() != FCK_SKIMWELL)
        return FCR_REFUSED;
    return SendSentence(plat::Format("$PPV,%ld,", Clamped<int32_t>(std::floor(pulses))).c_str(), kSentencePlain);
}

int CFlowControl::SendPidSetup()
{
    if (GetControllerKind() != FCK_SKIMWELL)
        return FCR_REFUSED;
    const SkimwellParams k = GetSkimwellParams();
    const std::string sentences[] = {
        plat::Format("$MIN,%d,", k.Min),
        plat::Format("$MAX,%d,", k.Max),
        plat::Format("$PG,%.1f,", k.PG),
        plat::Format("$IG,%.1f,", k.IG),
        plat::Format("$DG,%.1f,", k.DG),
        plat::Format("$DB,%d,", std::max(k.DB, 1)),  // the controller takes no dead band below 1
        plat::Format("$DLY,%d,", k.DLY),
        plat::Format("$CT,%d", k.CT),
    };
    int result = FCR_OK;
    for (const std::string& s : sentences) {
        const int sent = SendSentence(s.c_str(), kSentencePlain);
        if (result == FCR_OK)
            result = sent;
    }
    return result;
}

int CFlowControl::SendLoopBoomFlags(int variant)
{
    if (variant < 0 || variant >= static_cast<int>(std::size(kLoopBoomFlags)))
        return FCR_REFUSED;
    const std::string text = plat::Format(kLoopBoomFlags[variant], m_lastSpeedSent.load(), TargetRate.load(),
                                          m_lastFlowSent.load());
    return SendText(text.c_str(), true);
}

int CFlowControl::SetSwathWidth(double width)
{
    if (!(width > 0.0 && width < kMaxSwathWidth))
        return FCR_REFUSED;
    int result = FCR_OK;
    const int kind = GetControllerKind();
    switch (kind) {
    case FCK_SKIMWELL:
        if (g_pDoc) {
            const double sent = PellamUnits.load() == kMetricUnits ? width : width * kFeetPerMetre;
            result = SendSentence(plat::Format("$SW,%.3lf,", sent).c_str(), kSentencePlain);
        }
        break;
    case FCK_RIVULON:
    case FCK_DUAL_RIVULON:
    case FCK_RV2:
        m_swathChanged = true;
        break;
    case FCK_SLUICOR:
        result = SendGateSwath(width);
        break;
    default:
        // The second-generation controller takes the width from its start, before it is named
        // RV2: a width changed meanwhile must still go out.
        if (IsRv2Family() && (kind == FCK_UNKNOWN || kind == FCK_NODATA))
            m_swathChanged = true;
        break;
    }
    // A boom of its own layout (three segments or more) is kept as it is.
    const int half = CurrentBoomMode.load();
    std::lock_guard<std::mutex> lock(m_boomLock);
    if (m_boom.GetSegmentCount() <= 2) {
        m_boom.SetSegmentCount(2);
        *m_boom.GetSegment(0) = SSprayBoomSegment(-width / 2.0, 0.0, half == 0 || half == 1);
        *m_boom.GetSegment(1) = SSprayBoomSegment(0.0, width / 2.0, half == 0 || half == 2);
    }
    return result;
}
