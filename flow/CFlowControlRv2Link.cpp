// The second-generation controller's frames on the flow controller's port: sending a message
// as a frame, decoding a received frame into its record, and the records and histories the
// decoder fills.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

#include "app/CVelmoraDoc.h"

namespace {

constexpr int kAppliedFlowId = 0x320;
constexpr int kLatestWarningId = 0x371;
// Offsets in reply 0x320 and 0x371.
constexpr size_t kAppliedFlowOffset = 3;
constexpr size_t kAppliedRateOffset = 5;
constexpr size_t kWarningCodeOffset = 2;
// What the controller sends for a flow it does not have: 0xFFFF hundredths.
constexpr double kNoFlowFigure = 655.35;
constexpr int kNoWarningListBand = 3;

// The prefix, without regard to case, as the 16-bit text names it.
bool HasFramePrefix(const uint8_t* frame)
{
    const char16_t* prefix = CFlowControl::kRv2FramePrefixWide;
    for (size_t i = 0; i < CFlowControl::kRv2PrefixLength; ++i)
        if (std::tolower(frame[i]) != std::tolower(static_cast<int>(prefix[i])))
            return false;
    return true;
}

}  // namespace

int SendRv2Frame(int length, const uint8_t* bytes)
{
    return g_FlowControl.SendRv2Frame(length, bytes);
}

int CFlowControl::SendRv2Frame(int length, const uint8_t* bytes)
{
    // The frame carries exactly one message, so any other length or a null buffer returns 1; the
    // function returns 0 only when the port write reports SCOMM_OK.
    if (length != static_cast<int>(RV2Message::kSize) || !bytes)
        return 1;
    // The frame is the prefix, then the message bytes, then the line end.
    std::string frame(kRv2FramePrefix, kRv2PrefixLength);
    frame.append(reinterpret_cast<const char*>(bytes), RV2Message::kSize);
    frame.append(kRv2LineEnd, kRv2LineEndLength);
    bool switched = false;
    // The write may change the port to kRv2Baud, and switched reports when it did.
    const int result = WritePortAtRate(frame, kRv2Baud, kSendTimeoutSeconds, switched);
    // m_currentBaud is updated only when the rate really changed, so it keeps matching the port.
    if (switched)
        m_currentBaud = kRv2Baud;
    return result == SCOMM_OK ? 0 : 1;
}

int CFlowControl::DecodeRv2Frame(const uint8_t* frame, size_t size)
{
    // Returns -1 for a null buffer, a frame of the wrong size, or a prefix that does not match.
    if (!frame || size != kRv2FrameSize || !HasFramePrefix(frame))
        return -1;
    RV2Message message;
    // Only the bytes after the prefix form the message; the line end is left out.
    std::copy(frame + kRv2PrefixLength, frame + kRv2PrefixLength + RV2Message::kSize, message.Bytes());
    const int cls = message.Class();
    if (cls != RV2Message::kReply && cls != RV2Message::kAcknowledgement)
        return -1;
    // SetRv2Record fails for a class and id with no record, so an unknown message is rejected
    // before anything is taken from it.
    if (!SetRv2Record(message))
        return -1;
    if (cls == RV2Message::kReply && message.Id() == kAppliedFlowId) {
        // Both figures come in hundredths: a raw 12345 reads as 123.45.
        const double rate = message.U16(kAppliedRateOffset) / 100.0;
        double flow = message.U16(kAppliedFlowOffset) / 100.0;
        // A raw 0xFFFF reads as 655.35. In that case the flow is estimated from the applied rate,
        // the last speed sent and the active width.
        if (flow >= kNoFlowFigure)
            flow = rate * m_lastSpeedSent.load() * 60.0 * GetBoomSnapshot().GetActiveWidth() * 0.0001;
        // Rate and flow are added to their histories as one pair.
        PushRateAndFlow(rate, flow);
    } else if (cls == RV2Message::kReply && message.Id() == kLatestWarningId) {
        ProcessRv2Warning();
    }
    return 0;
}

void CFlowControl::ProcessRv2Warning()
{
    // Reads back the record that DecodeRv2Frame has just stored.
    const int code = GetRv2Record(RV2Message::kReply, kLatestWarningId).U16(kWarningCodeOffset);
    CVelmoraDoc* doc = g_pDoc;
    // Nothing is added when there is no document, or when the code falls in kNoWarningListBand.
    if (doc && RV2WarningBand(code) != kNoWarningListBand)
        doc->AddRV2Warning(code);
}

// ---- Records ----

size_t CFlowControl::FindRv2Record(int cls, int id) const
{
    // The class must fit in 4 bits and the id in 12; anything else is not found.
    if (cls < 0 || cls > 0x0F || id < 0 || id > 0x0FFF)
        return std::string::npos;
    // For example, class 2 and id 0x320 give the header 0x2320.
    const auto header = static_cast<uint16_t>(cls << 12 | id);
    for (size_t i = 0; i < m_rv2Records.size(); ++i)
        if (m_rv2Records[i].Header() == header)
            return i;
    return std::string::npos;
}

RV2Message CFlowControl::GetRv2Record(int cls, int id) const
{
    // FindRv2Record takes no lock itself, so every caller holds m_rv2Lock around it.
    std::lock_guard<std::mutex> lock(m_rv2Lock);
    const size_t at = FindRv2Record(cls, id);
    // An unknown class and id yield a default-constructed message.
    return at == std::string::npos ? RV2Message() : m_rv2Records[at];
}

bool CFlowControl::SetRv2Record(const RV2Message& message)
{
    std::lock_guard<std::mutex> lock(m_rv2Lock);
    const size_t at = FindRv2Record(message.Class(), message.Id());
    if (at == std::string::npos)
        return false;
    // Only existing slots are overwritten, so the set of records never grows.
    m_rv2Records[at] = message;
    return true;
}

bool CFlowControl::ResetRv2Record(int cls, int id)
{
    for (const RV2MessageDef& def : RV2Message::MessageSet()) {
        if (def.cls != cls || def.id != id)
            continue;
        // Stores the message built from the matching definition. This fails if no record has that
        // class and id, and the function returns false when no definition matches.
        return SetRv2Record(RV2Message(def));
    }
    return false;
}

// ---- Histories ----

void CFlowControl::PushRateAndFlow(double rate, double flow)
{
    // Both histories change under one lock, so a reader never sees a rate without its flow.
    std::lock_guard<std::mutex> lock(m_historyLock);
    m_rateHistory.Push(rate);
    m_flowHistory.Push(flow);
}

double CFlowControl::RateHistoryLast() const
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    return m_rateHistory.Last();
}

double CFlowControl::FlowHistoryLast() const
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    return m_flowHistory.Last();
}

double CFlowControl::RateHistoryMean(int n) const
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    return m_rateHistory.MeanOfLast(n);
}

double CFlowControl::FlowHistoryMean(int n) const
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    return m_flowHistory.MeanOfLast(n);
}

void CFlowControl::FillHistories(double rate, double flow)
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    // Both histories are filled with the one pair of values.
    m_rateHistory.Fill(rate);
    m_flowHistory.Fill(flow);
}
