// What each controller kind is told for one fix: its target sentence or record, its speed, the
// values it has not confirmed yet; the target rate of the older controllers; the valve test.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "flow/FlowUnits.h"
#include "foundation/NumericHelpers.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

// Builds what each controller kind is sent for one GPS fix, and how often. TransmitForFix picks a
// path by controller kind, and most paths first ask ComputeTarget for a rate and fall back when it
// is negative or not positive. The paths record m_desiredRate and the target flow for display and
// use timers, the last sent values and change flags to decide when a sentence goes out. The
// Rivulon sentences add only the values marked as changed, unless a full resend is pending, and
// each sent sentence clears that pending state. ValveTestCommand is separate from the fix path and
// drives the valves by hand.
constexpr double kMinimumRate = 0.0001;
// CORVANE's "open fully" target, sent for any rate above this.
constexpr double kCorvaneMaxRate = 9000.0;
constexpr int kMetricUnits = 2;  // PellamUnits "Liters"
// The older controllers get a new target when the last is this old, or differs this much, or
// the controller has not answered for this long.
constexpr uint32_t kTargetRefreshMs = 999;
constexpr double kTargetChange = 0.01;
constexpr uint32_t kReplyQuietMs = 300;
// A speed sentence goes out early when the speed changed more than this (knots or km/h).
constexpr double kSpeedChange = 2.0;
// TRANSLAND's rate while nothing is to be applied: its controller takes no 0.
constexpr double kTranslandIdleRate = 0.1;
// The valve test is refused above this speed (metres per second) with a valid fix.
constexpr double kValveTestMaxSpeed = 5.0;

bool SprayOn()
{
    CVelmoraDoc* doc = g_pDoc;
    return doc && doc->GetSprayOn();
}

// The first failure of several sends, else the last result.
void Keep(int& result, int sent)
{
    // The result is overwritten only while it is still FCR_OK or FCR_REFUSED. For example, OK
    // followed by a failing send keeps the failure, and a later OK does not replace it.
    if (result == FCR_OK || result == FCR_REFUSED)
        result = sent;
}

}  // namespace

int CFlowControl::TransmitForFix(const SPosGps& fix)
{
    switch (GetControllerKind()) {
    case FCK_CORVANE:
        return TransmitCorvane(fix);
    // Skimwell gets a target and a speed on each fix, each limited by its own checks.
    case FCK_SKIMWELL: {
        int result = TransmitSkimwellTarget(fix);
        Keep(result, TransmitSpeed(fix, false));
        return result;
    }
    case FCK_PELLAM:
        return TransmitPellam(fix);
    case FCK_RIVULON:
    case FCK_SPRAY_OFF:
        return TransmitSingleChannel(fix);
    case FCK_DUAL_RIVULON:
        return TransmitDual(fix);
    case FCK_SLUICOR:
    case FCK_PWX2:
        return TransmitGate(fix);
    case FCK_TRANSLAND:
        return TransmitTransland(fix);
    default:
        return FCR_REFUSED;
    }
}

int CFlowControl::TransmitCorvane(const SPosGps& fix)
{
    if (!g_pView || !g_pDoc)
        return FCR_REFUSED;
    if (!IsTimerExpired(FT_KIND))
        return FCR_OK;
    // No rate known (the map asked for without variable rate): nothing to apply, not a
    // negative rate commanded and shown.
    const double t = ComputeTarget(fix);
    // A negative target is sent as 0, and the kind timer then holds the next send back.
    const int result = SendTargetFlow(t < 0.0 ? 0.0 : t);
    ArmTimer(FT_KIND, kKindTimerCorvaneMs);
    return result;
}

int CFlowControl::TransmitSpeed(const SPosGps& fix, bool always)
{
    const double speed =
        fix.speed * (PellamUnits.load() == kMetricUnits ? flowunits::kKmhPerMs : flowunits::kKnotsPerMs);
    // The speed goes out when forced, when its timer has expired, or when it changed by more than
    // 2. For example, 10.0 followed by 11.5 waits for the timer.
    if (!always && !IsTimerExpired(FT_SPEED) && std::fabs(speed - m_lastSpeedSent.load()) <= kSpeedChange)
        return FCR_OK;
    // The value is rounded to a whole number and zero-padded: 3 m/s in km/h is 10.8 and is sent as
    // "$GS,011,".
    const int result = SendSentence(plat::Format("$GS,%03.0lf,", std::floor(speed + 0.5)).c_str(), kSentencePlain);
    m_lastSpeedSent = speed;
    ArmTimer(FT_SPEED, kSpeedTimerMs);
    return result;
}

int CFlowControl::TransmitSkimwellTarget(const SPosGps& fix)
{
    double t = ComputeTarget(fix);
    if (t < 0.0)
        t = TargetRate.load();
    const uint32_t now = GetTickCount();
    // Unsigned tick differences stay correct across a wrap. A send is skipped only when the last
    // send is under a second old, the rate moved by 0.01 or less, and the controller answered
    // within 300 ms.
    if (now - m_lastSendTick.load() <= kTargetRefreshMs && std::fabs(t - m_lastRateSent.load()) <= kTargetChange &&
        now - m_lastReplyTick.load() < kReplyQuietMs)
        return FCR_OK;
    const int result = SendTargetFlow(t);
    // SendTargetFlow recorded the rate as desired, so a below-minimum state sets the shown rate
    // and flow back to zero after the send.
    if (m_belowMinimum.load()) {
        m_desiredRate = 0.0;
        m_targetFlow = 0.0;
    }
    return result;
}

int CFlowControl::TransmitPellam(const SPosGps& fix)
{
    if (!IsTimerExpired(FT_KIND))
        return FCR_OK;
    int result = FCR_OK;
    // fetch_add returns the earlier count, so a period with an even count sends the speed and the
    // next period sends the target.
    if (m_pellamAlternation.fetch_add(1) % 2 == 0) {
        result = TransmitSpeed(fix, true);
    } else {
        double t = ComputeTarget(fix);
        if (t < 0.0)
            t = TargetRate.load();
        result = SendTargetFlow(t);
        if (m_belowMinimum.load()) {
            m_desiredRate = 0.0;
            m_targetFlow = 0.0;
        }
    }
    ArmTimer(FT_KIND, kKindTimerPellamMs);
    return result;
}

int CFlowControl::SendTargetFlow(double rate)
{
    const int kind = GetControllerKind();
    const bool switchedOn = SprayOn();
    // With the switch off, every kind except Pellam gets a zero rate. m_desiredRate and
    // m_targetFlow still keep the requested rate.
    const double r = (kind != FCK_PELLAM && !switchedOn) ? 0.0 : rate;
    m_desiredRate = rate;
    m_targetFlow = rate * AreaPerMinute();
    const bool dry = CtrlMode.load() == FCM_DRY;
    const char* const name = dry ? "TRD" : "TRW";
    const double v = PellamUnits.load() == kMetricUnits
                         ? r
                         : r * (dry ? flowunits::kLbPerAcreFromKgPerHa : flowunits::kGalPerAcreFromLitresPerHa);
    int result = FCR_REFUSED;
    switch (kind) {
    case FCK_CORVANE:
        if (rate > kCorvaneMaxRate) {
            result = SendSentence("$FC,999.99,2", kSentenceScrambled);
        } else {
            // The flow comes from the rate as given: the controller keeps its loop with the
            // switch off and is told so by the flag.
            const double g = m_targetFlow.load() * flowunits::kGallonsPerLitre;
            // A flow outside 0 to 1000 gallons sends nothing and leaves the result as FCR_REFUSED.
            if (g > 0.0 && g < 1000.0)
                result = SendSentence(plat::Format("$FC,%06.2lf,%d", g, switchedOn ? 1 : 0).c_str(),
                                      kSentenceScrambled);
        }
        break;
    case FCK_SKIMWELL:
        // Skimwell gets ten times the rate with five decimals: 46.7697816 in litres gives
        // "$TRW,467.69782,".
        result = SendSentence(plat::Format("$%s,%.5lf,", name, v * 10.0).c_str(), kSentencePlain);
        break;
    case FCK_PELLAM:
        // Pellam gets ten times the rate, rounded to a whole number and padded to four digits.
        result = SendSentence(plat::Format("$%s,%04.0lf,", name, std::floor(v * 10.0 + 0.5)).c_str(), kSentencePlain);
        break;
    default:
        break;
    }
    // The send time and rate are recorded even when nothing was sent, and TransmitSkimwellTarget's
    // refresh check relies on them.
    m_lastSendTick = GetTickCount();
    m_lastRateSent = rate;
    return result;
}

bool CFlowControl::AppendChannelFields(std::string& sentence, bool second)
{
    bool any = false;
    const bool resendAll = m_resendAll.load();
    // The width field goes only on the first channel of a sentence.
    if (!second && (m_swathChanged.load() || resendAll)) {
        sentence += plat::Format(",W,%.2f", GetBoomSnapshot().GetActiveWidth());
        any = true;
    }
    // The calibration is sent per gallon: the stored per-litre value is divided by litres per
    // gallon.
    const double cal = (second ? DualMeterCal.load() : MeterCal.load()) / flowunits::kLitresPerGallon;
    if ((second ? m_dualCalChanged.load() : m_calChanged.load()) || resendAll) {
        sentence += plat::Format(second ? ",c,%.3lf" : ",C,%.3lf", cal);
        any = true;
    }
    if (second ? m_tad2Changed.load() : m_tadChanged.load()) {
        sentence += plat::Format(second ? ",d,%d" : ",D,%d", second ? TAD2.load() : TAD.load());
        any = true;
    }
    // exchange consumes the request, so a valve position request is sent once. It does not count
    // toward the return value.
    if ((second ? m_dualValvePositionRequest : m_valvePositionRequest).exchange(false))
        sentence += second ? ",z,1" : ",Z,1";
    return any;
}

int CFlowControl::SendChannelSentence(std::string sentence)
{
    // The flag is cleared before sending, so only the sentence built while it was set carries
    // every field.
    m_resendAll = false;
    sentence += ",O";
    if (m_diagnosticsDisplay.load())
        ShowOnDiagnosticsPage(kSentSentenceField, sentence);
    return SendText(sentence.c_str(), true);
}

int CFlowControl::TransmitSingleChannel(const SPosGps& fix)
{
    double t = ComputeTarget(fix);
    // A target that is not positive (NaN included) repeats the last rate sent.
    if (!(t > 0.0))
        t = m_lastRateSent.load();
    const bool below = m_belowMinimum.load();
    // The shown rate and flow update on every fix, even when the send timer holds the sentence
    // back.
    m_desiredRate = below ? 0.0 : t;
    m_targetFlow = below ? 0.0 : t * AreaPerMinute();
    const double speed = fix.speed;
    if (!IsTimerExpired(FT_SEND))
        return FCR_OK;
    ArmTimer(FT_SEND, kSendTimerMs);
    // The speed is the fix's own metres per second, unconverted: 2.5 m/s and a rate of 46.77 give
    // "$PDNT,S,2.5,R,46.77".
    std::string sentence = plat::Format("$PDNT,S,%.1lf,R,%.2lf", speed, t);
    const bool any = AppendChannelFields(sentence, false);
    // ",E,1" is added only when a field changed and no full resend is pending.
    if (any && !m_resendAll.load())
        sentence += ",E,1";
    const int result = SendChannelSentence(sentence);
    m_lastSpeedSent = speed;
    m_lastRateSent = t;
    m_lastFlowSent = m_targetFlow.load();
    return result;
}

int CFlowControl::TransmitDual(const SPosGps& fix)
{
    if (!IsTimerExpired(FT_SEND))
        return FCR_OK;
    ArmTimer(FT_SEND, kDualSendTimerMs);
    double t = ComputeTarget(fix);
    if (!(t > 0.0))
        t = m_lastRateSent.load();
    const bool below = m_belowMinimum.load();
    const double area = AreaPerMinute();
    const double target = TargetRate.load();
    m_desiredRate = below ? 0.0 : t;
    // The first channel runs at the fixed TargetRate and the second at the computed rate. Below
    // the minimum, only the second channel is zeroed.
    m_targetFlow = target * area;
    m_dualTargetFlow = below ? 0.0 : t * area;
    const double speed = fix.speed;
    std::string sentence = plat::Format("$PDND,S,%.1lf,R,%.2lf,r,%.2lf", speed, target, t);
    const bool first = AppendChannelFields(sentence, false);
    if (first && !m_resendAll.load())
        sentence += ",E,1";
    const bool second = AppendChannelFields(sentence, true);
    // ",e,1" is added when either channel's fields changed.
    if ((first || second) && !m_resendAll.load())
        sentence += ",e,1";
    const int result = SendChannelSentence(sentence);
    m_lastSpeedSent = speed;
    m_lastRateSent = t;
    m_lastFlowSent = m_targetFlow.load();
    m_lastDualRateSent = t;
    m_lastDualFlowSent = m_dualTargetFlow.load();
    return result;
}

int CFlowControl::TransmitTransland(const SPosGps& fix)
{
    double t = ComputeTarget(fix);
    // A target that is not positive is sent as 0.1, because the controller takes no 0.
    if (!(t > 0.0))
        t = kTranslandIdleRate;
    const double w = g_Swathing.GetSwathWidth();
    const bool below = m_belowMinimum.load();
    m_desiredRate = below ? 0.0 : t;
    m_targetFlow = below ? 0.0 : t * AreaPerMinute(w);
    if (!IsTimerExpired(FT_SEND))
        return FCR_OK;
    ArmTimer(FT_SEND, kSendTimerMs);
    int off = GetGateProfile().sprayOffWord;
    if (IsPrescriptionMapLoaded())
        off = t > kMinimumRate ? 0 : 1;
    const double value = off == 1 ? kTranslandIdleRate : t;
    // The code is 21 while spraying is active and 20 otherwise. The same value is sent as both
    // rate fields.
    const int code = IsSprayActive() ? 21 : 20;
    const std::string sentence =
        plat::Format("$TLAND,1,0,%d,%.2lf,%.2f,%.1lf,%.2lf", code, value, w, static_cast<double>(fix.speed), value);
    return SendText(sentence.c_str(), true);
}

int CFlowControl::TransmitGate(const SPosGps& fix)
{
    const int kind = GetControllerKind();
    int result = FCR_OK;
    if (kind == FCK_SLUICOR) {
        // Until the gate reports itself configured, every transmission carries the profile.
        const bool configured = (GetGateStatus().flags & GateStatus::kConfigured) != 0;
        const GateProfile p = GetGateProfile();
        const bool pageOrMap = p.mapProfile || p.blendProfile;
        // The condition reduces to: not configured, and any of the map, blend or job profiles set.
        if ((pageOrMap && !configured) || (p.jobProfile && !configured && !pageOrMap)) {
            if (!IsGateProfileApplied())
                ApplyGateProfile();
            Keep(result, SendGateConfig());
        }
    }
    if (IsTimerExpired(FT_SEND)) {
        ArmTimer(FT_SEND, kSendTimerMs);
        double t = ComputeTarget(fix);
        if (t < 0.0)
            t = 0.0;
        const bool mapLoaded = IsPrescriptionMapLoaded();
        const bool defaultUsed = mapLoaded && g_pDoc->GetPrescriptionMap()->IsDefaultUsed() != 0;
        GateProfile p;
        UpdateGateProfile([&](GateProfile& profile) {
            profile.jobTargetRate = static_cast<float>(std::min(t, static_cast<double>(FLT_MAX)));
            if (mapLoaded)
                profile.sprayOffWord = t > kMinimumRate ? 0 : (defaultUsed || t == kMinimumRate) ? 1 : 2;
            if (profile.sprayOffWord == 1 || profile.sprayOffWord == 2)
                profile.jobTargetRate = 0.0f;
            p = profile;
        });
        const double speed = fix.speed;
        // Without a map the gate is sent a target of 0, although the profile keeps the computed
        // rate.
        const double sentTarget = mapLoaded ? p.jobTargetRate : 0.0;
        if (kind == FCK_SLUICOR)
            Keep(result, SendGateFixRecord(speed, sentTarget, p.gateLevel, p.sprayOffWord));
        else
            Keep(result, SendPwx2FixRecord(speed, sentTarget, p.sprayOffWord != 0 ? int16_t{0} : p.gateLevel,
                                           p.sprayOffWord));
        m_desiredRate = p.jobTargetRate;
        m_actualRate = p.jobTargetRate;
        m_lastSpeedSent = speed;
        m_lastRateSent = p.jobTargetRate;
    }
    // exchange makes this cancel go out once for each time the flag is raised.
    if (kind == FCK_SLUICOR && m_gateFirstCancel.exchange(false))
        Keep(result, SendGateCancelProfile(0));
    return result;
}

int CFlowControl::ValveTestCommand(int command, unsigned value)
{
    SGps* gps = theApp.g_pGps.load();
    // The speed limit is applied only while a valid fix is available; without one the test is
    // allowed.
    if (gps && gps->IsFixValid() && gps->GetCurrentFix().speed > kValveTestMaxSpeed)
        return FCR_REFUSED;
    const int family = theApp.m_flowCtrlFamily.load();
    if (family == 0 || family == 3) {
        // Families 0 and 3 take a binary valve command, with the value clamped to the uint16_t
        // range.
        SendRv2ValveCommand(command, Clamped<uint16_t>(value));
        return FCR_OK;
    }
    static constexpr const char* kValveCommands[] = {"open %u\n", "close %u\n", "open2 %u\n", "close2 %u\n"};
    if (command >= 0 && command < 4) {
        // Commands 0 to 3 (open, close, open2, close2) switch the valves to manual mode.
        m_automaticMode = false;
        return SendText(plat::Format(kValveCommands[command], value).c_str(), false);
    }
    if (command == 8) {
        m_automaticMode = true;
        SendText("half\n", false);
        // Command 8 sets both halves back to automatic. Only the second send's result is returned.
        return SendText("half2\n", false);
    }
    return FCR_REFUSED;
}
