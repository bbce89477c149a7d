// The second-generation controller's product channel: on each 80 ms send step the target rate
// and whatever set-up changed or is still unacknowledged (calibrations, TAD, boom extent, trim,
// valve commands, gains), the acknowledgements that end each repetition, and the flow reports
// that become the actual flow and rate. Everything here runs under the exchange's step lock.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "flow/Rv2Settings.h"
#include "foundation/NumericHelpers.h"
#include "guidance/SSprayBoom.h"
#include "view/CVelmoraView.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The record classes; a class with an id selects the stored record that GetRv2Record, SetRv2Record
// and SendRv2Record read, replace and send.
constexpr int kReply = RV2Message::kReply;
constexpr int kRequest = RV2Message::kRequest;
constexpr int kCommand = RV2Message::kCommand;
constexpr int kAck = RV2Message::kAcknowledgement;

// Command ids of the channel. The acknowledgement of a command is found at the command id plus
// RV2Message::kAckOffset, as the named and taken helpers compute it.
constexpr int kMeterCalId = 0x300;
constexpr int kTadId = 0x301;
constexpr int kDeviceId = 0x302;
constexpr int kExtentId = 0x303;
constexpr int kSwitchId = 0x304;
constexpr int kTrimId = 0x305;
constexpr int kValveId = 0x306;
constexpr int kSubCodeId = 0x307;
constexpr int kRateId = 0x308;
constexpr int kPositionGainsId = 0x309;
constexpr int kFlowGainsId = 0x30A;
// Ids that the send step only requests. Their replies are read in the receive step by
// ReadRv2ChannelReplies and FilterRv2AppliedFlow and are never acknowledged.
constexpr int kPerChannelId = 0x31C;
constexpr int kValvePositionId = 0x31D;
constexpr int kTransducerId = 0x31E;
constexpr int kDeviceReplyId = 0x31F;
constexpr int kAppliedFlowId = 0x320;
constexpr int kFilterSuspendId = 0x321;

// The channel's acknowledgements, 0x30E (of 0x300) to 0x31A (of the unsent 0x30C).
constexpr int kFirstChannelAck = 0x30E;
// ResetRv2Channel clears byte 2 of every acknowledgement from kFirstChannelAck through this id,
// both ends included.
constexpr int kLastChannelAck = 0x31A;
constexpr size_t kChannelByte = 3;  // where an acknowledgement names its channel or sub-code

// Calibrations are held per gallon and divided by this to get pulses per litre. For example, a
// MeterCal of 378.54 gives 100 pulses per litre. Dividing by kGallonsPerLitre turns pulses per
// litre back into the per-gallon setting.
constexpr double kLitresPerGallon = 3.7854118177907163;
constexpr double kGallonsPerLitre = 0.26417205;
// Calibration bounds in pulses per litre. A value outside them, or NaN, is replaced by the nearer
// bound and written back to its setting.
constexpr double kMinMeterPulses = 1.0;
constexpr double kMinHopperPulses = 20.0;
constexpr double kMaxPulses = 24000.0;
// TAD bounds. The send step clamps TAD into them and stores the clamped value back.
constexpr int kMinTad = 15;
constexpr int kMaxTad = 100;
// Floor for the rate the target command carries. A NaN target also goes out as this.
constexpr double kMinRate = 0.02;
// Command 0x308 carries hundredths in 16 bits: a larger rate would wrap into a small one.
constexpr double kMaxRateSent = 655.35;
// Upper bound of a trim percent in SetRv2Trim. The lower bound is 0, so a negative trim becomes 0.
constexpr double kMaxTrimPct = 15.0;
// Machine states 3 to 14, both included, count as running. Gains and valve adjustments go out only
// then.
constexpr int kLastRunningState = 14;
constexpr int kFirstRunningState = 3;

// Filter constants. Readings below kNoFlow count as zero, a 4% relative change counts as a jump,
// and a mean within 20% of the target counts as near. When near, the target weighs 2.5 times the
// last reading. Means are taken over 3 or 25 history entries.
constexpr double kNoFlow = 0.001;
constexpr double kJumpFraction = 0.04;
constexpr double kNearFraction = 0.2;
constexpr double kTargetWeight = 2.5;
constexpr int kNearMean = 3;
constexpr int kSteadyMean = 25;

// The valve command's codes by command type: action (byte 2), function (byte 3), valve (byte 7).
struct ValveCodes {
    uint8_t action;
    uint8_t function;
    uint8_t valve;
};
// Indexed by the type that SendRv2ValveCommand receives; a type outside the table keeps the stored
// valve byte. Entries 6 and 7 are the valve-adjust on and off used by RunRv2ValveAdjust.
constexpr ValveCodes kValveCodes[] = {
    {3, 0, 0}, {3, 1, 0}, {3, 0, 1}, {3, 1, 1}, {3, 3, 0}, {3, 3, 1}, {2, 4, 3}, {0, 5, 3}, {1, 2, 3},
};
constexpr int kValveAdjustOn = 6;
constexpr int kValveAdjustOff = 7;

// The trim pending flags by target mode 0, 1 and 3; -1 for a mode that has none.
int TrimSlot(int targetMode)
{
    // Maps a target mode to its trimPending slot. The acknowledgement loop names the channels 0, 1
    // and 3 in the same slot order, so slot 2 belongs to channel 3.
    switch (targetMode) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 2;
    default:
        return -1;
    }
}

// Inclusive on both ends, so states 3 and 14 both count as running.
bool IsRunningState(int state)
{
    return state >= kFirstRunningState && state <= kLastRunningState;
}

// Being under kNoFlow counts as departing, which also avoids dividing by a near-zero actual. For
// example, actual 10 against reference 10.5 gives 0.05, which is above 0.04, so it departs.
bool Departs(double actual, double reference)
{
    return actual < kNoFlow || std::fabs(actual - reference) / actual > kJumpFraction;
}

bool Near(double target, double mean)
{
    // The distance is measured relative to the target, which must itself be above kNoFlow. For
    // example, target 10 and mean 8.5 give 0.15, which is at most 0.2, so they are near.
    return target > kNoFlow && std::fabs(target - mean) / target <= kNearFraction;
}

}  // namespace

// ---- The send step ----

void CFlowControl::RunRv2ChannelStep(const SPosGps& fix)
{
    // The mutex is recursive, so SendRv2TargetRate, RunRv2ValveAdjust and SendRv2ValveCommand can
    // lock it again from inside this step.
    Lock lock(m_rv2StepLock);
    // The system step started the exchange over: the channel waits for the next step.
    if (!m_rv2ChannelActive.load())
        return;
    // Flow control family 3 selects target mode 1 and every other family mode 0. In mode 1,
    // SendRv2TargetRate returns before sending the rate command.
    m_rv2TargetMode = theApp.m_flowCtrlFamily.load() == 3 ? 1 : 0;
    const int mode = m_rv2TargetMode.load();
    Rv2Channel& c = m_rv2Channel;
    const Rv2Settings& settings = g_Rv2Settings;

    // The target rate goes out on every step, unacknowledged or not. The calibrations go out only
    // while changed or still pending.
    SendRv2TargetRate(fix);
    SendRv2Calibrations();

    // tadPending stays set until the acknowledgement loop sees an accepted acknowledgement naming
    // channel 0, so TAD repeats on every step until then.
    if ((mode == 0 || mode == 1) && (m_tadChanged.load() || c.tadPending)) {
        // Stored back so the setting shows what was sent. For example, 120 is sent and kept as
        // 100.
        const int tad = std::clamp<int>(TAD.load(), kMinTad, kMaxTad);
        TAD = tad;
        RV2Message m = GetRv2Record(kCommand, kTadId);
        m.SetU8(2, static_cast<uint8_t>(tad));
        m.SetU8(3, 0);
        SetRv2Record(m);
        SendRv2Record(kCommand, kTadId);
        c.tadPending = 1;
    }

    // While BCPri is set this command goes out on every step. devicePending is cleared by an
    // acknowledgement only while BCPri is still set.
    if (settings.BCPri.load()) {
        RV2Message m = GetRv2Record(kCommand, kDeviceId);
        m.SetU8(2, 0);
        m.SetU16(3, 0);
        SetRv2Record(m);
        SendRv2Record(kCommand, kDeviceId);
        c.devicePending = 1;
    }

    if (c.extentPending) {
        double left = 0.0;
        double right = 0.0;
        // Extents go out as absolute values in hundredths, clamped to 16 bits. For example, a left
        // extent of -12.34 is sent as 1234.
        GetBoomSnapshot().GetActiveExtent(left, right);
        RV2Message m = GetRv2Record(kCommand, kExtentId);
        m.SetU16(2, Clamped<uint16_t>(std::fabs(left) * 100.0));
        m.SetU16(4, Clamped<uint16_t>(std::fabs(right) * 100.0));
        m.SetU16(6, 0);
        SetRv2Record(m);
        SendRv2Record(kCommand, kExtentId);
        c.extentPending = 1;
    }

    // ResetRv2Channel raises switchToSend. It drops together with switchPending once the
    // acknowledgement is taken.
    if (c.switchToSend) {
        RV2Message m = GetRv2Record(kCommand, kSwitchId);
        m.SetU8(2, 0);
        SetRv2Record(m);
        SendRv2Record(kCommand, kSwitchId);
        c.switchPending = 1;
    }

    // Only target mode 0 sends trim here, from slot 0. The percent goes out in thousandths, so
    // 2.5% is sent as 2500.
    if (mode == 0 && c.trimPending[0]) {
        RV2Message m = GetRv2Record(kCommand, kTrimId);
        m.SetU16(2, Clamped<uint16_t>(settings.TrimPct.load() * 1000.0));
        m.SetU8(4, 0);
        SetRv2Record(m);
        SendRv2Record(kCommand, kTrimId);
        c.trimPending[0] = 1;
    }

    // May send a valve command, which takes the recursive lock again.
    RunRv2ValveAdjust();

    // Clears the raised flag and sets the pending one, so a sub-code keeps going out on each step
    // until its acknowledgement clears the pending flag.
    auto sendSubCode = [&](int slot, uint8_t code) {
        RV2Message m = GetRv2Record(kCommand, kSubCodeId);
        m.SetU8(2, code);
        SetRv2Record(m);
        SendRv2Record(kCommand, kSubCodeId);
        c.subRaised[slot] = 0;
        c.subPending[slot] = 1;
    };
    // Slot 3 goes out as code 4 and replaces the others this step. Slots 0 to 2 stay pending until
    // code 4's acknowledgement clears all four pending flags.
    if (c.subRaised[3] || c.subPending[3]) {
        sendSubCode(3, 4);
        // Sub-code 4 stands for the other three.
        c.subRaised[0] = c.subRaised[1] = c.subRaised[2] = 0;
    } else {
        // Otherwise each raised or pending slot goes out under its own code, so up to three
        // sub-code commands can go out in one step.
        for (int code = 0; code < 3; ++code)
            if (c.subRaised[code] || c.subPending[code])
                sendSubCode(code, static_cast<uint8_t>(code));
    }

    // Pending gains wait for a running state, then repeat on each step until acknowledged.
    if (IsRunningState(m_rv2Status.machineState)) {
        // Proportional, gain and tolerance go out as 16-bit fields at bytes 2, 4 and 6.
        auto sendGains = [&](int id, uint16_t p, uint16_t g, uint16_t tolerance) {
            RV2Message m = GetRv2Record(kCommand, id);
            m.SetU16(2, p);
            m.SetU16(4, g);
            m.SetU16(6, tolerance);
            SetRv2Record(m);
            SendRv2Record(kCommand, id);
        };
        if (c.gainsPending[0])
            sendGains(kPositionGainsId, settings.PriPPGain.load(), settings.PriPGGain.load(), settings.PriPTOL.load());
        if (c.gainsPending[1])
            sendGains(kFlowGainsId, settings.PriFPGain.load(), settings.PriFGGain.load(), settings.PriFTOL.load());
    }

    // A negative byte2 sends the stored request as it stands, without writing byte 2.
    auto request = [this](int id, int byte2) {
        if (byte2 >= 0) {
            RV2Message m = GetRv2Record(kRequest, id);
            m.SetU8(2, static_cast<uint8_t>(byte2));
            SetRv2Record(m);
        }
        SendRv2Record(kRequest, id);
    };
    // These replies are read back by ReadRv2ChannelReplies and the applied-flow filter during the
    // receive step.
    request(kValvePositionId, 0);
    if (settings.PTPri.load())
        request(kTransducerId, -1);
    if (settings.BCPri.load())
        request(kDeviceReplyId, -1);
    request(kAppliedFlowId, 0);
}

int CFlowControl::SendRv2Calibrations()
{
    // Channel 0 carries the meter calibration and channel 2 the hopper calibration. Each sets its
    // calPending flag so it repeats until acknowledged. The result ORs the send results.
    Rv2Channel& c = m_rv2Channel;
    int result = 0;
    auto send = [&](double pulses, uint8_t channel) {
        RV2Message m = GetRv2Record(kCommand, kMeterCalId);
        // Sent as thousandths of a pulse per litre in 32 bits, so 100 pulses per litre goes as
        // 100000.
        m.SetU32(2, Clamped<uint32_t>(pulses * 1000.0));
        m.SetU8(6, channel);
        SetRv2Record(m);
        result |= SendRv2Record(kCommand, kMeterCalId);
        c.calPending[channel] = 1;
    };
    if (m_calChanged.load() || c.calPending[0]) {
        double k = MeterCal.load() / kLitresPerGallon;  // pulses per litre
        // The negated comparison also catches NaN. Since NaN > kMaxPulses is false, NaN becomes
        // the minimum. The corrected value is saved back per gallon: 1.0 gives about 3.785.
        if (!(k >= kMinMeterPulses) || k > kMaxPulses) {
            k = k > kMaxPulses ? kMaxPulses : kMinMeterPulses;
            SetMeterCalAndSend(k / kGallonsPerLitre);
        }
        send(k, 0);
    }
    if (c.hopperChanged || c.calPending[2]) {
        double z = g_Rv2Settings.HopperZ.load() / kLitresPerGallon;
        // The hopper floor is 20 pulses per litre. For example, HopperZ 37.85 gives 10, is raised
        // to 20, and is stored back as about 75.71.
        if (!(z >= kMinHopperPulses) || z > kMaxPulses) {
            z = z > kMaxPulses ? kMaxPulses : kMinHopperPulses;
            g_Rv2Settings.HopperZ = z / kGallonsPerLitre;
        }
        send(z, 2);
    }
    return result;
}

void CFlowControl::SendRv2TargetRate(const SPosGps& fix)
{
    // Takes the step lock itself, so it can also be called outside RunRv2ChannelStep.
    Lock lock(m_rv2StepLock);
    Rv2Channel& c = m_rv2Channel;
    const double target = ComputeTarget(fix);
    // NaN and anything below kMinRate become kMinRate, so 0 goes out as 0.02.
    const double rate = std::isnan(target) ? kMinRate : std::max(target, kMinRate);
    const bool below = m_belowMinimum.load();
    // Below the minimum, the desired and target values stay zero. The command still carries at
    // least kMinRate.
    if (below) {
        m_desiredRate = 0.0;
        m_targetFlow = 0.0;
        m_dualTargetFlow = 0.0;
        m_dualDesiredRate = 0.0;
    }
    const double setting = TargetRate.load();
    // In trim mode 1 the trim is a fixed rate. When the target setting changes, SetRv2Trim turns
    // it into a new percent, and trimReferenceRate remembers the setting that percent was based
    // on.
    if (g_Rv2Settings.TrimMode.load() == 1 && setting != c.trimReferenceRate) {
        c.trimReferenceRate = setting;
        SetRv2Trim(1, g_Rv2Settings.TrimRate.load());
    }
    const double area = AreaPerMinute();
    // Mode 1 ends here, with no rate command and no update of the desired rate or target flow.
    if (m_rv2TargetMode.load() != 0)
        return;

    // Uses the trim percent the controller reports in the receive step. For example, rate 10 with
    // applied trim 5 gives 0.5, so the desired rate is 10.5 and the target flow is 10.5 × area.
    c.controllerTrimAdjustment = rate * m_rv2Status.appliedTrim1 / 100.0;
    if (!below) {
        m_desiredRate = rate + c.controllerTrimAdjustment;
        m_targetFlow = (rate + c.controllerTrimAdjustment) * area;
    }
    RV2Message m = GetRv2Record(kCommand, kRateId);
    // Capped, then scaled to hundredths and truncated, so 12.345 is sent as 1234.
    m.SetU16(2, static_cast<uint16_t>(std::min(rate, kMaxRateSent) * 100.0));
    m.SetU16(4, 2);
    m.SetU8(6, 0);
    SetRv2Record(m);
    SendRv2Record(kCommand, kRateId);
    c.ratePending[0] = 1;

    // Each rate command is followed by a channel-0 request for the per-channel value, which
    // ReadRv2ChannelReplies stores.
    RV2Message ask = GetRv2Record(kRequest, kPerChannelId);
    ask.SetU8(2, 0);
    SetRv2Record(ask);
    SendRv2Record(kRequest, kPerChannelId);

    // Keeps the rate before the 655.35 cap and without the controller's trim adjustment.
    m_lastRateSent = rate;
    m_lastFlowSent = rate * area;
}

// ---- The pages' calls ----

double CFlowControl::SetRv2Trim(int mode, double value)
{
    // In mode 1 the value is a rate and becomes a percent of TargetRate, so 0.5 against 10 is 5%.
    // The percent is rounded to 4 decimals and clamped to 0–15, and TrimRate is recomputed to 3
    // decimals. Returns the percent kept.
    Lock lock(m_rv2StepLock);
    Rv2Settings& settings = g_Rv2Settings;
    settings.TrimMode = mode;
    const double target = TargetRate.load();
    double percent = value;
    if (mode == 1)
        percent = target > 0.0 ? value / target * 100.0 : 0.0;  // no rate to take a share of
    if (!std::isfinite(percent))
        percent = 0.0;
    percent = std::clamp(RoundToDecimals(percent, 4), 0.0, kMaxTrimPct);
    settings.TrimRate = RoundToDecimals(target * percent / 100.0, 3);
    // Only a changed percent raises a pending flag, so repeating the same trim sends nothing new.
    if (percent != settings.TrimPct.load()) {
        settings.TrimPct = percent;
        // Target modes without a slot store the percent but send nothing from here.
        const int slot = TrimSlot(GetRv2TargetMode());
        if (slot >= 0)
            m_rv2Channel.trimPending[slot] = 1;
    }
    return percent;
}

int CFlowControl::SendRv2ValveCommand(int type, uint16_t value)
{
    // Stopped before the exchange is taken: stopping waits for a tick in progress.
    DisarmViewFlowTimer();
    // The timer is stopped before this lock is taken; see the comment above.
    Lock lock(m_rv2StepLock);
    RV2Message m = GetRv2Record(kCommand, kValveId);
    // An unknown type zeroes the action and function bytes and keeps the stored valve byte.
    ValveCodes codes{0, 0, m.U8(7)};
    if (type >= 0 && type < static_cast<int>(std::size(kValveCodes)))
        codes = kValveCodes[type];
    m.SetU8(2, codes.action);
    m.SetU8(3, codes.function);
    m.SetU16(4, value);
    m.SetU8(7, codes.valve);
    SetRv2Record(m);
    // Cleared during the send and restored after it. RunRv2Cycle starts a send step only while
    // automatic mode is set.
    m_automaticMode = false;
    Rv2Channel& c = m_rv2Channel;
    // Only actions 1 and 3 wait for an acknowledgement. Every command clears valveCommandDone
    // until an acknowledgement sets it again.
    if (codes.action == 1 || codes.action == 3)
        c.valveCommandPending = 1;
    c.valveCommandDone = 0;
    const int result = SendRv2Record(kCommand, kValveId);
    // While this timer runs after an acknowledged command, RunRv2ValveAdjust holds back. Once it
    // runs out, the adjustment is raised again.
    ArmRv2Timer(RT_VALVE_COMMAND, kRv2ValveCommandMs);
    m_automaticMode = true;
    ArmViewFlowTimer();
    return result;
}

void CFlowControl::RunRv2ValveAdjust()
{
    // The changed flag stays set while the adjustment waits, so the command goes out on a later
    // step. It waits on the valve test display, a recent acknowledged command, or a state that is
    // not running.
    Lock lock(m_rv2StepLock);
    Rv2Channel& c = m_rv2Channel;
    const Rv2Settings& settings = g_Rv2Settings;
    const bool wanted = settings.ValveAdjust.load() == 1;
    const uint16_t percent = settings.ValveAdjustPct.load();
    const bool commandRecent = c.valveCommandDone && !IsRv2TimerExpired(RT_VALVE_COMMAND);
    const bool busy = m_valveTestDisplay.load() != 0 || commandRecent;
    // Raised when the sent on/off differs from the setting, the percent changed while on, or an
    // acknowledged command's timer has run out.
    if (c.valveAdjustStateSent != (wanted ? 1 : 0) || (wanted && c.valveAdjustPercentSent != percent) ||
        (c.valveCommandDone && IsRv2TimerExpired(RT_VALVE_COMMAND)))
        c.valveAdjustChanged = 1;
    if (!c.valveAdjustChanged || busy || !IsRunningState(m_rv2Status.machineState))
        return;
    // An active valve test forces the off command whatever the setting.
    if (c.valveTestActive || settings.ValveAdjust.load() == 0)
        SendRv2ValveCommand(kValveAdjustOff, 0);
    else
        SendRv2ValveCommand(kValveAdjustOn, percent);
    // Records what was sent, so the next step's comparison raises nothing until a setting changes.
    c.valveAdjustStateSent = wanted ? 1 : 0;
    c.valveAdjustPercentSent = percent;
    c.valveAdjustChanged = 0;
    c.valveCommandDone = 0;
}

void CFlowControl::SetRv2ValveAdjust(bool enabled, uint16_t percent)
{
    Rv2Settings& settings = g_Rv2Settings;
    // An enabled percent is clamped to 1–100. When disabled the value is 0, so the stored percent
    // is kept and only the on flag changes.
    const uint16_t held = enabled ? std::clamp<uint16_t>(percent, 1, 100) : 0;
    {
        Lock lock(m_rv2StepLock);
        // Nothing changed: return early, without raising the flag or saving.
        if (enabled == (settings.ValveAdjust.load() == 1) && held == settings.ValveAdjustPct.load())
            return;
        if (held > 0)
            settings.ValveAdjustPct = held;
        settings.ValveAdjust = enabled ? 1 : 0;
        m_rv2Channel.valveAdjustChanged = 1;
    }
    // Saves after the lock is released.
    LoadSaveSettings(1);
}

void CFlowControl::SetValveTestActive(bool active)
{
    Lock lock(m_rv2StepLock);
    Rv2Channel& c = m_rv2Channel;
    // Only a change raises valveAdjustChanged. The next running step then sends off for an active
    // test, or the setting's command again.
    if ((c.valveTestActive != 0) == active)
        return;
    c.valveTestActive = active ? 1 : 0;
    c.valveAdjustChanged = 1;
}

void CFlowControl::MarkRv2GainsPending(bool flowLoop)
{
    Lock lock(m_rv2StepLock);
    // flowLoop selects slot 1, sent as command 0x30A. Otherwise slot 0 is used, sent as 0x309.
    m_rv2Channel.gainsPending[flowLoop ? 1 : 0] = 1;
}

CFlowControl::Rv2Channel CFlowControl::GetRv2Channel() const
{
    // Returns a copy taken under the lock for readers on other threads.
    Lock lock(m_rv2StepLock);
    return m_rv2Channel;
}

// ---- The receive step ----

bool CFlowControl::TakeRv2Acknowledgement(int id)
{
    RV2Message ack = GetRv2Record(RV2Message::kAcknowledgement, id);
    // Byte 2 equal to 1 marks the acknowledgement as accepted. Resetting it to 0 makes each
    // acknowledgement count once. Any other value leaves the record untouched.
    if (ack.U8(2) != 1)
        return false;
    ack.SetU8(2, 0);
    SetRv2Record(ack);
    return true;
}

void CFlowControl::TakeRv2ChannelAcknowledgements()
{
    // Runs inside the receive step under its lock. Each pending flag clears only when an accepted
    // acknowledgement names its channel, so any other flag keeps its command repeating.
    Rv2Channel& c = m_rv2Channel;
    // The channel or sub-code an acknowledgement names, by its command.
    auto named = [this](int command) {
        return GetRv2Record(kAck, command + RV2Message::kAckOffset).U8(kChannelByte);
    };
    auto taken = [this](int command) { return TakeRv2Acknowledgement(command + RV2Message::kAckOffset); };

    // Each calibration channel on its own.
    auto calibration = [&](int channel, auto clearChanged) {
        // The named channel is checked before the acknowledgement is taken, so an acknowledgement
        // for another channel stays for its owner.
        if (c.calPending[channel] && named(kMeterCalId) == channel && taken(kMeterCalId)) {
            clearChanged();
            c.calPending[channel] = 0;
        }
    };
    calibration(0, [this] { m_calChanged = false; });
    calibration(1, [this] { m_dualCalChanged = false; });
    calibration(2, [&c] { c.hopperChanged = 0; });

    // Channel 0 comes first. Channel 1's TAD is checked only when channel 0 is not pending.
    if (c.tadPending) {
        if (named(kTadId) == 0 && taken(kTadId)) {
            m_tadChanged = false;
            c.tadPending = 0;
        }
    } else if (c.tad2Pending && named(kTadId) == 1 && taken(kTadId)) {
        m_tad2Changed = false;
        c.tad2Pending = 0;
    }

    // Device and extent acknowledgements name no channel, so only acceptance is checked.
    if (g_Rv2Settings.BCPri.load() && c.devicePending && taken(kDeviceId))
        c.devicePending = 0;
    if (c.extentPending && taken(kExtentId))
        c.extentPending = 0;
    if (c.switchPending && taken(kSwitchId)) {
        c.switchPending = 0;
        c.switchToSend = 0;
    }

    // The first trim that matches, taken only when accepted.
    constexpr uint8_t kTrimChannels[] = {0, 1, 3};
    // Stops at the first pending slot whose channel matches. An acknowledgement that is not
    // accepted leaves that slot pending.
    for (int slot = 0; slot < 3; ++slot) {
        if (c.trimPending[slot] && named(kTrimId) == kTrimChannels[slot]) {
            if (taken(kTrimId))
                c.trimPending[slot] = 0;
            break;
        }
    }

    for (int i = 0; i < 4; ++i)
        if (c.gainsPending[i] && taken(kPositionGainsId + i))
            c.gainsPending[i] = 0;

    // Taken only when it names valve 0, 1 or 3. The done flag then starts the holdoff that
    // RunRv2ValveAdjust honours.
    if (c.valveCommandPending) {
        const uint8_t valve = named(kValveId);
        if ((valve == 0 || valve == 1 || valve == 3) && taken(kValveId)) {
            c.valveCommandPending = 0;
            c.valveCommandDone = 1;
        }
    }

    // Sub-codes 0 and 1 must be named; 2 and 4 are taken as they come.
    const uint8_t sub = named(kSubCodeId);
    // The chain is if–else, so at most one sub-code acknowledgement is taken per receive step.
    if (c.subPending[0] && sub == 0) {
        if (taken(kSubCodeId))
            c.subPending[0] = 0;
    } else if (c.subPending[1] && sub == 1) {
        if (taken(kSubCodeId))
            c.subPending[1] = 0;
    } else if (c.subPending[2]) {
        if (taken(kSubCodeId))
            c.subPending[2] = 0;
    } else if (c.subPending[3]) {
        if (taken(kSubCodeId))
            std::fill(std::begin(c.subPending), std::end(c.subPending), 0);
    }

    // The rate acknowledgement names its channel in the same byte as the others.
    const uint8_t rateChannel = named(kRateId);
    if (c.ratePending[0] && rateChannel == 0) {
        if (taken(kRateId))
            c.ratePending[0] = 0;
    } else if (c.ratePending[1] && rateChannel == 1) {
        if (taken(kRateId))
            c.ratePending[1] = 0;
    }
}

void CFlowControl::ReadRv2ChannelReplies()
{
    Rv2Channel& c = m_rv2Channel;
    const RV2Message perChannel = GetRv2Record(kReply, kPerChannelId);
    // Byte 2 names channel 0 or 2. The value is bytes 3–6 read as a signed 32-bit number, and
    // other channels are ignored.
    if (perChannel.U8(2) == 0)
        c.perChannelValue[0] = static_cast<int32_t>(perChannel.U32(3));
    else if (perChannel.U8(2) == 2)
        c.perChannelValue[1] = static_cast<int32_t>(perChannel.U32(3));

    // Only positions 1–9999 are kept. Anything else, 0 included, leaves the previous position in
    // place.
    if (GetRv2TargetMode() == 0) {
        const uint16_t position = GetRv2Record(kReply, kValvePositionId).U16(2);
        if (position >= 1 && position <= 9999) {
            m_valvePosition1 = position;
            if (m_valveTestDisplay.load() && g_Menus.m_pPage.load())
                ShowValvePositions(false);
        }
    }

    // The transducer is read in tenths, so 123 becomes 12.3.
    if (g_Rv2Settings.PTPri.load())
        c.transducerReading = GetRv2Record(kReply, kTransducerId).U16(2) / 10.0;

    FilterRv2AppliedFlow();
}

void CFlowControl::FilterRv2AppliedFlow()
{
    Lock lock(m_rv2StepLock);
    // A nonzero suspend byte leaves the actual flow and rate as they stand.
    if (GetRv2Record(kReply, kFilterSuspendId).U8(2) != 0)
        return;
    // Bit 0 of byte 7 clear means nothing is applied: the histories and actual values go to zero.
    if (!(GetRv2Record(kReply, kAppliedFlowId).U8(7) & 1)) {
        FillHistories(0.0, 0.0);
        m_actualFlow = 0.0;
        m_actualRate = 0.0;
        return;
    }
    const double lastFlow = FlowHistoryLast();
    const double lastRate = RateHistoryLast();
    const double meanFlow = FlowHistoryMean(kNearMean);
    const double meanRate = RateHistoryMean(kNearMean);
    const double targetFlow = m_targetFlow.load();
    const double desiredRate = m_desiredRate.load();
    // A jump compares the current actual values with the newest history entries. On a jump, the
    // histories are filled with those entries so that later means start from the new level.
    const bool jump = Departs(m_actualFlow.load(), lastFlow) || Departs(m_actualRate.load(), lastRate);
    const bool near = Near(targetFlow, meanFlow) || Near(desiredRate, meanRate);
    if (jump)
        FillHistories(lastRate, lastFlow);
    // The first matching case wins: a zero reading, then near the target, then a jump, then the
    // 25-entry mean. For example, target flow 10 with last 9 gives (25 + 9) / 3.5 ≈ 9.714.
    if (lastFlow < kNoFlow || lastRate < kNoFlow) {
        FillHistories(0.0, 0.0);
        m_actualFlow = 0.0;
        m_actualRate = 0.0;
    } else if (near) {
        m_actualFlow = (kTargetWeight * targetFlow + lastFlow) / (kTargetWeight + 1.0);
        m_actualRate = (kTargetWeight * desiredRate + lastRate) / (kTargetWeight + 1.0);
    } else if (jump) {
        m_actualFlow = lastFlow;
        m_actualRate = lastRate;
    } else {
        m_actualFlow = FlowHistoryMean(kSteadyMean);
        m_actualRate = RateHistoryMean(kSteadyMean);
    }
}

// ---- The start ----

void CFlowControl::ResetRv2Channel()
{
    Rv2Channel& c = m_rv2Channel;
    // The trim reference and adjustment survive the reset. Trim mode 1 then recomputes only when
    // the target setting really changes, and the flows keep the last trim.
    const double reference = c.trimReferenceRate;
    const double adjustment = c.controllerTrimAdjustment;
    // Everything else returns to its default before being raised below.
    c = Rv2Channel{};
    c.trimReferenceRate = reference;
    c.controllerTrimAdjustment = adjustment;
    // Everything goes out once, and again on every step until acknowledged.
    m_calChanged = true;
    m_dualCalChanged = true;
    c.hopperChanged = 1;
    m_tadChanged = true;
    m_tad2Changed = true;
    c.extentPending = 1;
    c.switchToSend = 1;
    std::fill(std::begin(c.trimPending), std::end(c.trimPending), 1);
    c.valveCommandPending = 1;
    c.valveCommandDone = 1;
    std::fill(std::begin(c.subRaised), std::end(c.subRaised), uint8_t{1});
    std::fill(std::begin(c.gainsPending), std::end(c.gainsPending), 1);
    c.valveAdjustChanged = 1;
    // An acknowledgement of before the start must not end the new repetition.
    for (int id = kFirstChannelAck; id <= kLastChannelAck; ++id) {
        RV2Message ack = GetRv2Record(kAck, id);
        ack.SetU8(2, 0);
        SetRv2Record(ack);
    }
}
