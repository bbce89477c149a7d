// The receive side: what the controller sends, read in 50 ms turns and cut into units (text
// lines, gate records, status packets, second-generation frames), each handed to its parser;
// and the flow cycle's first step, which reacts to what was found.
#include "flow/CFlowControl.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/CVelmoraDoc.h"
#include "foundation/STimer.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/serial/CommDefs.h"
#include "view/CVelmoraView.h"

namespace {

// Bytes asked of the port per read; the block lives on the stack of each ParseInput call.
constexpr size_t kReadBlock = 2048;
// Characters before the first whole line beyond which the rate is taken to be wrong.
constexpr int kMaxGarbage = 120;

// A status packet is this start byte plus five more, and the sixth byte must equal the low 8 bits
// of the sum of bytes 1 to 4, e.g. 0x10+0x20+0x30+0xF0 = 0x130, so the sixth byte must be 0x30.
constexpr uint8_t kStatusPacketStart = 0xAA;
constexpr size_t kStatusPacketSize = 6;
// Each sync pair is looked for only at the high rate, and both of its bytes must be seen before a
// gate record begins.
constexpr uint8_t kFirstSync[] = {0xA5, 0x11};
constexpr uint8_t kSecondSync[] = {0xA6, 0x23};
// The kind is set when a text unit reaches exactly this prefix's length (7) and matches, so it is
// set once per line.
constexpr const char* kTranslandStart = "$TLAND,";
constexpr const char* kStatusSentenceStart = "$PDNT,S,";
// From this length on a carriage return may end a "$PDNT,S," line.
constexpr size_t kShortLine = 8;

// The gate records of the first family that come whole, by id and size.
struct GateUnit {
    uint8_t id;
    size_t size;
};
// A first-family record is complete when its length equals the size listed for the id at byte 5,
// e.g. id 2 completes at 58 bytes.
constexpr GateUnit kFirstFamilyUnits[] = {{1, 32}, {2, 58}, {3, 10}};
constexpr uint8_t kPwx2AcknowledgementId = 10;
constexpr size_t kPwx2AcknowledgementSize = 8;
// Until this many bytes are in, a gate record is not checked; from then on byte 2 must be 'D' or
// 'F' and byte 5 gives the id.
constexpr size_t kGateHeaderChecked = 8;
constexpr size_t kGateDirection = 2;
constexpr size_t kGateId = 5;

bool IsUnknownKind(int kind)
{
    return kind == FCK_UNKNOWN || kind == FCK_NODATA;
}

// A unit shorter than the start string never matches.
bool UnitStartsWith(const ReceiveUnit& unit, const char* start)
{
    const size_t n = std::strlen(start);
    return unit.length >= n && std::memcmp(unit.bytes, start, n) == 0;
}

// Compares the first kRv2PrefixLength bytes without regard to case; a shorter unit is not a frame.
bool IsFramePrefix(const ReceiveUnit& unit)
{
    const char* prefix = CFlowControl::kRv2FramePrefix;
    const size_t n = CFlowControl::kRv2PrefixLength;
    if (unit.length < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(unit.bytes[i]) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

// ---- The flow cycle's first step ----

int CFlowControl::Poll()
{
    // Without the view and the document nothing is read and the cycle is refused.
    if (!g_pView || !g_pDoc)
        return FCR_REFUSED;
    const int result = ParseInput();
    // While the kind is unknown, stale readings are cleared; too much garbage with a framing error
    // on the port means the rate is wrong, so it is toggled, but only before the switch to 38400
    // has been made.
    if (IsUnknownKind(m_ctrlKind.load())) {
        ClearReportedFlows();
        if (result == -1 && !m_switched9600.load() && (WaitPortFrameError(0) & CE_FRAME))
            ToggleBaud();
    }
    // A single controller recognised at the low rate (result 1 comes from HandLineOn's stop) moves
    // the port to 38400; the flag set first keeps the garbage check from toggling the rate back.
    if (m_currentBaud.load() == kLowBaud && m_ctrlKind.load() == FCK_RIVULON && result == 1) {
        m_switched9600 = true;
        ReopenAt38400();
    }
    if (m_ctrlKind.load() == FCK_CORVANE) {
        CVelmoraDoc* doc = g_pDoc;
        if (!doc || !doc->GetSprayOn()) {
            m_actualFlow = 0.0;
            m_actualRate = 0.0;
        } else {
            // CORVANE reports only flow, so the rate is derived from it, e.g. 20 L/min over 0.5
            // ha/min gives 40; a rate outside 0 to 1000 leaves the previous one in place.
            const double area = AreaPerMinute();
            const double rate = area > 0.0 ? m_actualFlow.load() / area : 0.0;
            if (rate >= 0.0 && rate < 1000.0)
                m_actualRate = rate;
        }
    }
    return result;
}

double CFlowControl::AreaPerMinute() const
{
    return AreaPerMinute(GetBoomSnapshot().GetActiveWidth());
}

// ---- Reading ----

int CFlowControl::ParseInput()
{
    // A lost port is reopened first; if that fails the turn reports no data.
    if (!IsPortOpen() && !ReopenLostPort())
        return FCR_NO_DATA;
    STimer turn(kReceiveMs);
    int result = FCR_OK;
    uint8_t block[kReadBlock];
    for (;;) {
        uint32_t got = 0;
        const int read = ReadPort(block, sizeof block, got);
        // A failing read (the controller's device gone) ends the turn as an empty one does.
        if (read != SCOMM_OK || got == 0) {
            if (read == SCOMM_SYSTEM_ERROR)
                LosePort();
            // An empty read reports no data only once the no-data timer, re-armed by each accepted
            // unit, has run out; before that the turn's result stands.
            if (IsTimerExpired(FT_NO_DATA))
                result = FCR_NO_DATA;
            return result;
        }
        // True when a parser asked for the turn to end; its result is returned as it is.
        if (ReceiveBlock(block, got, result))
            return result;
        // Yields between blocks, then goes on reading until the turn's time is up.
        Sleep(0);
        if (turn.IsExpired())
            return result;
    }
}

// Zeroes both channels' flow, rate and valve position, so nothing stale is shown while the
// controller is unknown.
void CFlowControl::ClearReportedFlows()
{
    m_actualFlow = 0.0;
    m_actualRate = 0.0;
    m_dualActualFlow = 0.0;
    m_dualActualRate = 0.0;
    m_valvePosition1 = 0;
    m_valvePosition2 = 0;
}

bool CFlowControl::ReceiveBlock(const uint8_t* block, size_t count, int& result)
{
    bool stop = false;
    // With nothing held, the block is parsed where it lies, without a copy.
    if (m_rx.held == 0) {
        TakeUnitBytes(block, count, result, stop);
        return stop;
    }
    // What the last block left undecided comes first.
    m_rxJoined.assign(m_rx.heldBytes, m_rx.heldBytes + m_rx.held);
    m_rxJoined.insert(m_rxJoined.end(), block, block + count);
    // The held count is cleared before parsing, because TakeUnitBytes may hold a new tail of the
    // joined bytes.
    m_rx.held = 0;
    TakeUnitBytes(m_rxJoined.data(), m_rxJoined.size(), result, stop);
    return stop;
}

// Every accepted unit re-arms the no-data timer and ends the garbage count.
void CFlowControl::UnitAccepted()
{
    ArmTimer(FT_NO_DATA, kNoDataReplyMs);
    m_garbageCount = 0;
}

void CFlowControl::TakeUnitBytes(const uint8_t* bytes, size_t count, int& result, bool& stop)
{
    ReceiveUnit& u = m_rx;
    auto begin = [&u](int state, uint8_t b) {
        u.state = state;
        u.bytes[0] = b;
        u.length = 1;
    };
    auto end = [&u] {
        u.state = ReceiveUnit::BETWEEN;
        u.length = 0;
    };
    // Keeps every byte left in the block, from the one that cannot yet be decided, and the caller
    // returns at once, so these bytes are read again at the front of the next block.
    auto hold = [&u](const uint8_t* at, size_t left) {
        std::memcpy(u.heldBytes, at, left);
        u.held = left;
    };
    const bool high = m_currentBaud.load() == kHighBaud;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        const size_t left = count - i;
        switch (u.state) {
        case ReceiveUnit::BETWEEN: {
            const int kind = m_ctrlKind.load();
            // Between units, each byte may start a gate record, a status packet or a text line,
            // tried in that order.
            if (high && (b == kFirstSync[0] || b == kSecondSync[0])) {
                if (left < 2) {
                    hold(bytes + i, left);  // its partner may come with the next block
                    return;
                }
                const uint8_t c = bytes[i + 1];
                if (b == kFirstSync[0] && c == kFirstSync[1]) {
                    if (IsUnknownKind(kind))
                        SetControllerKind(FCK_SLUICOR);
                    begin(ReceiveUnit::GATE_FIRST, b);
                    continue;
                }
                if (b == kSecondSync[0] && c == kSecondSync[1]) {
                    if (IsUnknownKind(kind) || kind == FCK_RIVULON)
                        SetControllerKind(FCK_PWX2);
                    begin(ReceiveUnit::GATE_SECOND, b);
                    continue;
                }
            }
            if (b == kStatusPacketStart) {
                if (left < kStatusPacketSize) {
                    hold(bytes + i, left);  // the packet may end in the next block
                    return;
                }
                // A failed sum is not a packet: its start byte goes on to be taken as text.
                if (static_cast<uint8_t>(bytes[i + 1] + bytes[i + 2] + bytes[i + 3] + bytes[i + 4]) == bytes[i + 5]) {
                    i += kStatusPacketSize - 1;
                    m_garbageCount = 0;
                    // Only a packet that passes the check names the kind; a known kind is left as
                    // it is.
                    if (IsUnknownKind(m_ctrlKind.load()))
                        SetControllerKind(FCK_RIVULON);
                    continue;
                }
            }
            // The gate controllers send no lines: what starts no record of theirs is noise.
            if (kind == FCK_SLUICOR || kind == FCK_PWX2)
                continue;
            // Any other byte starts a text line and is stored by the case below.
            u.state = ReceiveUnit::TEXT_LINE;
            u.length = 0;
            [[fallthrough]];
        }
        case ReceiveUnit::TEXT_LINE: {
            // Checked before the byte goes in: the unit never outgrows its buffer.
            if (u.length >= ReceiveUnit::kMaxUnit) {
                end();
                continue;
            }
            u.bytes[u.length++] = b;
            // A line turns into a second-generation frame only at exactly the prefix's length, so
            // a prefix seen later in a line is ignored.
            if (u.length == kRv2PrefixLength && IsFramePrefix(u)) {
                u.state = ReceiveUnit::RV2_FRAME;
                continue;
            }
            bool lineEnd = b == '\n';
            // kShortLine equals the length of "$PDNT,S,", so any such line may end at a carriage
            // return; other lines end only at a line feed.
            if (u.length >= kShortLine && b == '\r' && UnitStartsWith(u, kStatusSentenceStart)) {
                lineEnd = true;
            } else if (u.length == std::strlen(kTranslandStart) && UnitStartsWith(u, kTranslandStart)) {
                // Once a line: every TRANSLAND line names the kind and its control type.
                SetControllerKind(FCK_TRANSLAND);
                SetCtrlType(IsPrescriptionMapLoaded() ? FCT_VARIABLE_RATE : FCT_CONSTANT_RATE);
            }
            // Bytes are counted only until the first whole line; more than kMaxGarbage of them
            // gives result -1, which Poll treats as a sign of the wrong rate.
            if (m_firstLine.load() && ++m_garbageCount > kMaxGarbage) {
                m_garbageCount = 0;
                end();
                result = -1;
                stop = true;
                return;
            }
            if (!lineEnd)
                continue;
            const std::string line(reinterpret_cast<const char*>(u.bytes), u.length);
            end();
            m_firstLine = false;
            // A whole line clears the spray-off flag before it is parsed.
            SprayOFF = false;
            HandLineOn(line, result, stop);
            if (stop)
                return;
            continue;
        }
        case ReceiveUnit::GATE_FIRST:
        case ReceiveUnit::GATE_SECOND: {
            const bool first = u.state == ReceiveUnit::GATE_FIRST;
            // A record is dropped as soon as the kind no longer matches its family, or when it
            // would outgrow the buffer.
            if (m_ctrlKind.load() != (first ? FCK_SLUICOR : FCK_PWX2) || u.length >= ReceiveUnit::kMaxUnit) {
                end();
                continue;
            }
            u.bytes[u.length++] = b;
            if (u.length < kGateHeaderChecked)
                continue;
            // Checked again on every byte after the header; a record whose length matches no
            // listed size keeps growing until the size limit ends it.
            if (u.bytes[kGateDirection] != 'D' && u.bytes[kGateDirection] != 'F') {
                end();
                continue;
            }
            const uint8_t id = u.bytes[kGateId];
            if (first) {
                for (const GateUnit& g : kFirstFamilyUnits) {
                    if (g.id != id || g.size != u.length)
                        continue;
                    // The unit ends whether or not the parser accepts it; only acceptance re-arms
                    // the no-data timer.
                    const bool taken = ParseGateInput(u.bytes, u.length) == 0;
                    end();
                    if (taken)
                        UnitAccepted();
                    break;
                }
            } else if (id == kPwx2AcknowledgementId && u.length == kPwx2AcknowledgementSize) {
                const bool taken = ParsePwx2Acknowledgement(u.bytes, u.length) == 0;
                end();
                if (taken)
                    UnitAccepted();
            }
            continue;
        }
        case ReceiveUnit::RV2_FRAME:
        default:
            u.bytes[u.length++] = b;
            if (u.length < kRv2FrameSize)
                continue;
            // A frame is read to its fixed size and then always ends; it is accepted only if it
            // ends in a line feed, still has the prefix and decodes.
            if (b == '\n' && IsFramePrefix(u) && DecodeRv2Frame(u.bytes, u.length) == 0)
                UnitAccepted();
            end();
            continue;
        }
    }
}

// ---- Lines by kind ----

void CFlowControl::HandLineOn(const std::string& line, int& result, bool& stop)
{
    // -1 leaves the caller's result untouched.
    int parsed = -1;  // no parser ran
    const int kind = m_ctrlKind.load();
    const bool low = m_currentBaud.load() == kLowBaud;
    switch (kind) {
    case FCK_UNKNOWN:
    case FCK_NODATA:
    case FCK_SPRAY_OFF:
        if (low) {
            // The dual controller talks at 38400 only: its lines here are at the wrong rate.
            if (m_dualDetectionState.load() == 1) {
                result = 1;
                stop = true;
                return;
            }
            // A low-rate line names the kind through the first parser that accepts it; a single
            // controller found this way stops the turn so Poll can change the rate.
            const int named = RecogniseLowRateLine(line, parsed);
            if (named != FCK_UNKNOWN)
                SetControllerKind(named);
            if (named == FCK_RIVULON)
                stop = true;
        } else {
            if (!m_versionAcknowledged.load() && IsVersionAnswer(line))
                parsed = ParseVersionAnswer(line);
            parsed = ParseRivulonLine(line);
            if (parsed == 0) {
                SetControllerKind(FCK_RIVULON);
                TakeSingleChannelController();
                // Single is tried before dual, and each success sets the detection state that the
                // low-rate branch checks.
                m_dualDetectionState = 0;
            } else {
                parsed = ParseDualRivulonLine(line);
                if (parsed == 0) {
                    SetControllerKind(FCK_DUAL_RIVULON);
                    SetCtrlType(FCT_DUAL_VARIABLE_RATE);
                    m_dualDetectionState = 1;
                }
            }
            // Runs after every line handled here, whether or not a kind was found.
            LoadSaveSettings(1);
        }
        break;
    case FCK_CORVANE:
        parsed = ParseCorvaneLine(line);
        break;
    case FCK_SKIMWELL:
        parsed = ParseSkimwellLine(line);
        break;
    case FCK_PELLAM:
        parsed = ParsePellamLine(line);
        break;
    case FCK_TRANSLAND:
        parsed = ParseTranslandLine(line);
        break;
    case FCK_RIVULON:
    case FCK_DUAL_RIVULON:
        if (!m_versionAcknowledged.load() && IsVersionAnswer(line)) {
            parsed = ParseVersionAnswer(line);
        } else {
            parsed = kind == FCK_RIVULON ? ParseRivulonLine(line) : ParseDualRivulonLine(line);
            // At the low rate every single or dual status line ends the turn with result 1.
            stop = low;
        }
        break;
    default:
        break;
    }
    // Acceptance keeps the no-data timer alive; a stop always turns the result into 1.
    if (parsed == 0)
        UnitAccepted();
    if (parsed != -1)
        result = parsed;
    if (stop)
        result = 1;
}

// Tries the parsers in a fixed order; result holds the code of the last parser run, and each
// parser that accepts the line also takes in its values.
int CFlowControl::RecogniseLowRateLine(const std::string& line, int& result)
{
    if ((result = ParsePellamLine(line)) == 0)
        return FCK_PELLAM;
    if ((result = ParseSkimwellLine(line)) == 0)
        return FCK_SKIMWELL;
    if ((result = ParseCorvaneLine(line)) == 0)
        return FCK_CORVANE;
    if ((result = ParseRivulonLine(line)) == 0)
        return FCK_RIVULON;
    return FCK_UNKNOWN;
}

void CFlowControl::TakeSingleChannelController()
{
    // The control type follows whether a prescription map is loaded; the display shows channel 1.
    SetCtrlType(IsPrescriptionMapLoaded() ? FCT_VARIABLE_RATE : FCT_CONSTANT_RATE);
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_displayChannel = 1;
}

bool CFlowControl::IsVersionAnswer(const std::string& line) const
{
    // A line shorter than the answer start plus part number never matches.
    const std::string start = std::string(kVersionAnswerStart) + kPartNumber;
    return line.compare(0, start.size(), start) == 0;
}
