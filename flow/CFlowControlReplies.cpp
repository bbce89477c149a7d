// The controllers' text lines: CORVANE's scrambled replies, the SKIMWELL and PELLAM reports
// with their shared fields, the single and dual controllers' status and acknowledgements and
// version answer, TRANSLAND's status. Each parser takes a whole line and either accepts it
// (0) or leaves everything as it was (1).
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/SEncrypt.h"
#include "flow/FlowUnits.h"
#include "flowsetup/DFlowCtrlTestRV.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

constexpr double kLitresPerGallon = flowunits::kLitresPerGallon;
constexpr double kKilogramsPerPound = 0.45359237;
constexpr double kHectaresPerAcre = 0.40468564224000003;
constexpr double kMetresPerFoot = 0.3048;
constexpr int kMetricUnits = 2;  // PellamUnits "Liters"

// CORVANE's reply is read from a copy of this many characters.
constexpr size_t kCorvaneCopy = 79;
constexpr const char* kSkimwellVersion = "Corvane Skimwell Version";
// The shared report's fields after the sentence name: units 1, flow 4, area per minute 7,
// swath 8, calibration 10 and the value after it 11.
constexpr size_t kReportFields = 12;
// The acknowledgement's values are read to this many characters.
constexpr size_t kMaxAckValue = 19;
// Matches of an acknowledged value with what was sent.
constexpr double kAckTolerance = 0.01;
// The status flags: the controller asks for every parameter (bit 1); the valve is ok (bit 7).
constexpr uint32_t kResendAllFlag = 0x02;
constexpr uint32_t kValveOkFlag = 0x80;
// The dual controller's status carries one more field a channel beyond this many commas.
constexpr int kDualShortCommas = 8;
constexpr size_t kVersionLength = 12;
constexpr size_t kCompileTimeAt = 14;
// TRANSLAND's statuses that mean nothing flows.
constexpr int kTranslandStopped[] = {-10, -20};

std::string CutAtCr(std::string text)
{
    const size_t cr = text.find('\r');
    if (cr != std::string::npos)
        text.resize(cr);
    return text;
}

std::string WithoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Received bytes as text for the log and the pages.
std::string Shown(const std::string& bytes)
{
    return plat::Cp1252ToUtf8(bytes);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The one or two hexadecimal digits after the first '*' equal the checksum of the text from the
// first '$' up to it.
bool ChecksumHolds(const std::string& sentence)
{
    const size_t star = sentence.find('*');
    if (star == std::string::npos || star + 1 >= sentence.size())
        return false;
    int value = HexDigit(sentence[star + 1]);
    if (value < 0)
        return false;
    if (star + 2 < sentence.size() && HexDigit(sentence[star + 2]) >= 0)
        value = value * 16 + HexDigit(sentence[star + 2]);
    return value == CFlowControl::Checksum(sentence);
}

std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        fields.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

// A number at the field's start, as the controllers write them; whole means nothing may follow
// it. Not-a-number and infinities are no numbers of a controller.
bool ReadDouble(const std::string& field, double& value, bool whole = false)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return end != begin && std::isfinite(value) && (!whole || *end == '\0');
}

bool ReadLong(const std::string& field, long& value, int base, bool whole)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, base);
    return end != begin && errno == 0 && value >= INT32_MIN && value <= INT32_MAX && (!whole || *end == '\0');
}

bool ReadInt(const std::string& field, int& value, bool whole = false)
{
    long v = 0;
    if (!ReadLong(field, v, 10, whole))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadHex(const std::string& field, uint32_t& value)
{
    long v = 0;
    if (!ReadLong(field, v, 16, true) || v < 0)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// One channel of a status: flow, rate, flags, valve position.
struct ChannelStatus {
    double flow = 0.0;
    double rate = 0.0;
    uint32_t flags = 0;
    int valve = 0;
};

bool ReadChannel(const std::vector<std::string>& fields, size_t at, ChannelStatus& channel)
{
    return ReadDouble(fields[at], channel.flow, true) && ReadDouble(fields[at + 1], channel.rate, true) &&
           ReadHex(fields[at + 2], channel.flags) && ReadInt(fields[at + 3], channel.valve, true);
}

}  // namespace

// ---- CORVANE ----

int CFlowControl::ParseCorvaneLine(const std::string& line)
{
    // Unscrambled no further than the copy reaches.
    std::string copy = line.substr(0, kCorvaneCopy);
    SEncrypt::Unscramble(copy.data(), static_cast<int>(copy.size()));
    const size_t dollar = copy.find('$', 1);
    if (dollar == std::string::npos)
        return 1;
    const size_t star = copy.find('*', dollar);
    if (star == std::string::npos || !ChecksumHolds(copy.substr(dollar)))
        return 1;
    if (star < dollar + 3 || copy[dollar + 1] != 'F')
        return 1;
    m_lastReplyTick = GetTickCount();
    switch (copy[dollar + 2]) {
    case 'A':
    case 'B':
    case 'J':
    case 'N':
        return 0;
    case 'P': {
        const size_t comma = copy.find(',', dollar);
        double gallons = 0.0;
        if (comma == std::string::npos || comma > star || !ReadDouble(copy.substr(comma + 1, star - comma - 1), gallons))
            return 1;
        m_actualFlow = gallons * kLitresPerGallon;
        return 0;
    }
    case 'S':
        // The controller's status text (up to the checksum): nothing here keeps it.
        return 0;
    default:
        return 1;
    }
}

// ---- SKIMWELL and PELLAM ----

int CFlowControl::ParseSkimwellLine(const std::string& line)
{
    const size_t dollar = line.find('$');
    if (dollar == std::string::npos) {
        if (!line.starts_with(kSkimwellVersion))
            return 1;
        const size_t restAt = std::strlen(kSkimwellVersion) + 1;
        const std::string rest = WithoutLineEnd(line.size() > restAt ? line.substr(restAt) : std::string());
        SetControllerText(
            plat::Format("%s\r\n%s %s", KindName(FCK_SKIMWELL), g_MsgTable.Get(MSG_FLOW, 6791), Shown(rest)));
        return 0;
    }
    const std::string sentence = CutAtCr(line.substr(dollar));
    if (!sentence.starts_with("$SKW"))
        return 1;
    if (theApp.m_cmdACM)
        LogCommand(plat::Format("<<SKW %s", Shown(sentence)));
    return ParseSharedReply(sentence);
}

int CFlowControl::ParsePellamLine(const std::string& line)
{
    const size_t dollar = line.find('$');
    if (dollar == std::string::npos)
        return 1;
    const std::string sentence = CutAtCr(line.substr(dollar));
    if (!sentence.starts_with("$DS"))
        return 1;
    if (theApp.m_cmdACM)
        LogCommand(plat::Format("<<PELLAM %s\r\n", Shown(sentence)));
    return ParseSharedReply(sentence);
}

int CFlowControl::ParseSharedReply(const std::string& sentence)
{
    if (!g_pDoc || !g_pView)
        return 1;
    const std::vector<std::string> fields = SplitFields(sentence);
    if (fields.size() < kReportFields)
        return 1;
    int units = 0;
    double flow = 0.0;
    double area = 0.0;
    double swath = 0.0;
    int cal = 0;
    int value = 0;
    if (!ReadInt(fields[1], units) || !ReadDouble(fields[4], flow) || !ReadDouble(fields[7], area) ||
        !ReadDouble(fields[8], swath) || !ReadInt(fields[10], cal) || !ReadInt(fields[11], value))
        return 1;
    m_lastReplyTick = GetTickCount();
    const bool metric = units == kMetricUnits;
    PellamUnits = metric ? kMetricUnits : 1;
    if (!metric)
        flow *= CtrlMode.load() == FCM_DRY ? kKilogramsPerPound : kLitresPerGallon;
    m_actualFlow = flow;
    const double flown = AreaPerMinute();
    m_actualRate = flown > 0.0 ? flow / flown : 0.0;
    m_areaPerMinute = metric ? area : area * kHectaresPerAcre;
    const double width = metric ? swath : swath * kMetresPerFoot;
    m_controllerSwathWidth = width;
    m_controllerMeterCal = cal;
    m_controllerValue = value;
    if (GetControllerKind() == FCK_SKIMWELL &&
        (std::fabs(width - g_Swathing.GetSwathWidth()) > 0.1 || cal != MeterCal.load()) &&
        IsTimerExpired(FT_PARAM_RESEND)) {
        ResendSetup();
        ArmTimer(FT_PARAM_RESEND, 5000);
    }
    return 0;
}

// ---- The single and dual controllers ----

int CFlowControl::ParseRivulonLine(const std::string& line)
{
    return ParseSingleOrDual(line, false);
}

int CFlowControl::ParseDualRivulonLine(const std::string& line)
{
    return ParseSingleOrDual(line, true);
}

int CFlowControl::ParseSingleOrDual(const std::string& line, bool dual)
{
    if (m_diagnosticsDisplay.load() && g_Menus.m_pPage.load())
        ShowOnDiagnosticsPage(kReceivedSentenceField, Shown(line));
    const size_t dollar = line.find('$');
    if (dollar == std::string::npos)
        return 1;
    const std::string sentence = line.substr(dollar);
    if (sentence.starts_with(dual ? "$DFC," : "$FC,")) {
        if (theApp.m_cmdFLCM)
            LogCommand(plat::Format("<<%s", Shown(sentence)));
        const std::string cut = CutAtCr(sentence);
        if (!ChecksumHolds(cut))
            return 1;
        const int status = ParseStatus(cut, dual);
        return status == 1 ? SendLoopBoomFlags(3) : status;
    }
    if (sentence.starts_with(dual ? "$PDND," : "$PDNT,")) {
        if (theApp.m_cmdFLCM)
            LogCommand(plat::Format("<<%s\n", Shown(sentence)));
        return ParseAcknowledgement(sentence, dual);
    }
    if (sentence.starts_with(dual ? "$FC," : "$DFC,")) {
        // The other controller of the two is on the line: detection starts again.
        SetControllerKind(FCK_UNKNOWN);
        return 1;
    }
    return 1;
}

int CFlowControl::ParseStatus(const std::string& sentence, bool dual)
{
    const size_t star = sentence.find('*');
    const size_t comma = sentence.find(',');
    const std::vector<std::string> fields = SplitFields(sentence.substr(comma + 1, star - comma - 1));
    int commas = 0;
    for (const char c : sentence)
        commas += c == ',' ? 1 : 0;
    const bool longForm = dual && commas > kDualShortCommas;
    // Single: flow, rate, flags, valve and one more. Dual: the four of each channel, each with
    // one more in the long form.
    const size_t perChannel = dual ? (longForm ? 5 : 4) : 5;
    const size_t channels = dual ? 2 : 1;
    if (fields.size() != perChannel * channels)
        return 1;
    ChannelStatus status[2];
    for (size_t c = 0; c < channels; ++c) {
        if (!ReadChannel(fields, c * perChannel, status[c]))
            return 1;
        int dropped = 0;
        if (perChannel == 5 && !ReadInt(fields[c * perChannel + 4], dropped, true))
            return 1;
    }
    if (dual)
        m_commaCount = commas;
    m_lastReplyTick = GetTickCount();
    m_dataSeen = true;
    const double area = AreaPerMinute();
    m_areaPerMinute = area;
    m_statusWord = status[0].flags;
    auto take = [this, area](const ChannelStatus& s, std::atomic<double>& flow, std::atomic<double>& rate,
                             std::atomic<int>& valve) {
        flow = s.flow;
        rate = area > 0.0 ? s.rate : 0.0;
        if (s.flags & kResendAllFlag)
            m_resendAll = true;
        else
            m_valveOk = (s.flags & kValveOkFlag) != 0;
        if ((s.flags & kResendAllFlag) || !m_valveOk.load()) {
            flow = 0.0;
            rate = 0.0;
        }
        valve = s.valve;
    };
    take(status[0], m_actualFlow, m_actualRate, m_valvePosition1);
    if (dual)
        take(status[1], m_dualActualFlow, m_dualActualRate, m_valvePosition2);
    if (m_valveTestDisplay.load() && g_Menus.m_pPage.load())
        ShowValvePositions(dual);
    return longForm ? SendLoopBoomFlags(2) : 0;
}

int CFlowControl::ParseAcknowledgement(const std::string& sentence, bool dual)
{
    // A list without its end is no whole acknowledgement.
    const size_t listAt = std::strlen("$PDNT,");
    if (sentence.find_first_of("*\r\n", listAt) == std::string::npos)
        return 1;
    // A checksum that does not hold means the line was garbled: its values confirm nothing.
    if (sentence.find('*') != std::string::npos && !ChecksumHolds(CutAtCr(sentence)))
        return 1;
    auto confirm = [this, dual](char tag, double value) {
        auto near = [value](double sent) { return std::fabs(value - sent) <= kAckTolerance; };
        switch (tag) {
        case 'W':
            // The width sent is the boom's active width: with half the boom off it is not the
            // swathing width, and comparing with that would resend the width forever.
            if (near(GetBoomSnapshot().GetActiveWidth()))
                m_swathChanged = false;
            break;
        case 'R':
            if (near(dual ? TargetRate.load() : m_desiredRate.load()))
                m_rateChanged = false;
            break;
        case 'r':
            if (dual && near(m_desiredRate.load()))
                m_dualRateChanged = false;
            break;
        case 'C':
            if (near(MeterCal.load() / kLitresPerGallon))
                m_calChanged = false;
            break;
        case 'c':
            if (dual && near(DualMeterCal.load() / kLitresPerGallon))
                m_dualCalChanged = false;
            break;
        case 'D':
            if (value == TAD.load())
                m_tadChanged = false;
            break;
        case 'd':
            if (dual && value == TAD2.load())
                m_tad2Changed = false;
            break;
        default:  // 'E', 'e' and the echoed speed: nothing to confirm
            break;
        }
    };
    auto isEnd = [](char c) { return c == '*' || c == '\r' || c == '\n'; };
    size_t i = listAt;
    while (i < sentence.size()) {
        const char tag = sentence[i];
        // The tag's field runs to its comma; an end inside it ends the list.
        for (; i < sentence.size() && sentence[i] != ','; ++i)
            if (isEnd(sentence[i]))
                return 0;
        ++i;
        std::string value;
        bool ended = false;
        for (; i < sentence.size(); ++i) {
            const char c = sentence[i];
            if (c == ',') {
                ++i;
                break;
            }
            if (isEnd(c)) {
                ended = true;
                break;
            }
            if ((std::isdigit(static_cast<unsigned char>(c)) || c == '.') && value.size() < kMaxAckValue)
                value.push_back(c);
        }
        if (!value.empty())
            confirm(tag, std::atof(value.c_str()));
        if (ended)
            return 0;
    }
    return 0;
}

int CFlowControl::ParseVersionAnswer(const std::string& line)
{
    m_versionAcknowledged = false;
    std::string firmware = WithoutLineEnd(line);
    if (firmware.starts_with(kVersionAnswerStart))
        firmware.erase(0, std::strlen(kVersionAnswerStart));
    const std::string version = firmware.substr(0, kVersionLength);
    const std::string compiled = firmware.size() > kCompileTimeAt ? firmware.substr(kCompileTimeAt) : std::string();
    if (!version.empty()) {
        const int last = std::toupper(static_cast<unsigned char>(version.back()));
        m_versionAcknowledged = last >= 'F' && last <= 'Z';
    }
    SetFirmwareText(Shown(firmware));
    SetControllerText(plat::Format("%s - Firmware Version: %s\r\nCompile Date/Time: %s",
                                   KindName(GetControllerKind()), Shown(version), Shown(compiled)));
    return 0;
}

// ---- TRANSLAND ----

int CFlowControl::ParseTranslandLine(const std::string& line)
{
    const size_t dollar = line.find('$');
    if (dollar == std::string::npos)
        return 1;
    const std::string sentence = CutAtCr(line.substr(dollar));
    if (!sentence.starts_with("$TLA") || !ChecksumHolds(sentence))
        return 1;
    // From the line's start: the name, two integers, the status, four numbers, then '*'.
    const std::vector<std::string> fields = SplitFields(sentence.substr(0, sentence.find('*')));
    if (fields.size() != 8)
        return 1;
    int dropped = 0;
    int status = 0;
    if (!ReadInt(fields[1], dropped, true) || !ReadInt(fields[2], dropped, true) || !ReadInt(fields[3], status, true))
        return 1;
    for (size_t f = 4; f < 8; ++f) {
        double number = 0.0;
        if (!ReadDouble(fields[f], number, true))
            return 1;
    }
    m_translandStatus = status;
    // A stopped controller reports nothing flowing; the rate is not the commanded one then.
    if (std::find(std::begin(kTranslandStopped), std::end(kTranslandStopped), status) != std::end(kTranslandStopped)) {
        m_actualFlow = 0.0;
        m_actualRate = 0.0;
    } else {
        m_actualRate = m_desiredRate.load();
    }
    return 0;
}

// ---- The pages ----

void CFlowControl::ShowValvePositions(bool dual)
{
    const auto first = static_cast<unsigned>(m_valvePosition1.load());
    const auto second = static_cast<unsigned>(m_valvePosition2.load());
    RunOnOpenPage([dual, first, second](SVLDialog& page) {
        // Only the valve-test page has the fields; another page in its place is left alone.
        auto* test = dynamic_cast<DFlowCtrlTestRV*>(&page);
        if (!test)
            return;
        test->ShowValvePosition(0, first);
        if (dual)
            test->ShowValvePosition(1, second);
    });
}
