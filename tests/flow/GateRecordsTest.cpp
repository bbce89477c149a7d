/*
 * Tests a SLUICOR-kind flow controller's binary gate records against a peer that plays the gate,
 * every record checked as the peer receives it and most also by the command-log line they leave.
 * GateRecordsTest opens the port, sets the kind and holds the tick still, so each test moves time
 * only through tick.Advance. Records going in enter through ParseGateInput and are read back
 * through GetGateStatus, GetGateProfile and the wait flags. A record still waiting for its
 * acknowledgement is repeated only when a state record arrives, so the repeat tests send first and
 * then feed state records. The profile and spray-off tests change shared globals (swath width,
 * document, menus, main window), which TearDown or the test itself puts back.
 */
#include "app/AppMessages.h"  // first: the registered ids before this file's fixtures

// The gate controllers' binary records against a gate peer on COM1: every record out byte for
// byte, the gate's records in (whole or not at all), the repeats of what waits for its
// acknowledgement, the notices, the gate profile applied over the pilot's values and withdrawn,
// the profile read whole while a page writes it, and the dual controller's secondary spray-off
// packet, shown on the diagnostics page from the user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flow/GateRecord.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/CodePage.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/DiagnosticsStandIn.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "ui/SVLDialog.h"

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Writes each byte as two upper-case hex digits and a space, then drops the last space: {0xA5,
// 0x11} gives "A5 11" and an empty string gives "". The cast to uint8_t keeps a negative char from
// widening to eight digits, and the four-byte buffer holds two digits, the space and the
// terminator.
std::string Hex(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", static_cast<uint8_t>(c));
        out += b;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// Each int is cut to one char, so the byte tables below can be written as 0x00 to 0xFF.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The pointer views the string's own storage, so it is valid only while that string lives and is
// unchanged.
const uint8_t* Raw(const std::string& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

// The gate's state record of the tests, as the gate sends it: M 3, R 1, 49.75 kg/min, 112.5
// kg/ha, level 96, encoder 400, target encoder 410, MT 7, GT 12, flags Cfg and G.
const std::string kState = Bytes({0xA5, 0x11, 0x44, 0x20, 0x00, 0x01, 0x03, 0x01, 0x00, 0x00, 0x47,
                                  0x42, 0x00, 0x00, 0xE1, 0x42, 0x60, 0x00, 0x90, 0x01, 0x9A, 0x01,
                                  0x07, 0x00, 0x0C, 0x00, 0x82, 0x00, 0x00, 0x00, 0xEC, 0x04});
// An acknowledgement fed as-is in the notice test, where it raises notice 6 and keeps a 300 ms
// window of its own, apart from the configuration's.
const std::string kCancelAck = Bytes({0xA5, 0x11, 0x44, 0x0A, 0x00, 0x03, 0x14, 0x00, 0x1B, 0x01});

// The profile every field of which shows which of two writers made it.
GateProfile Uniform(uint8_t v)
{
    GateProfile p;
    p.ApCode = p.MCode = p.UCode = p.GateUnitType = v;
    // Both bytes of the 16-bit field get v, so Uniform(1) logs as BS:257 and all ten configuration
    // bytes from offset 6 to 15 come out equal to v.
    p.BaseSpeed = static_cast<uint16_t>(v | v << 8);
    p.EverySpeed = p.AjCode = p.MaxLevel = p.LevelCount = v;
    return p;
}

// A flow controller of its own with kind SLUICOR on a gate peer at 38400, its profile file on a
// temp drive; the tick stands still unless a test moves it.
class GateRecordsTest : public FlowProfileFixture {
protected:
    InjectedTick tick;
    peers::ControllerPeer gate;

    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        // The width is saved before it is set to 20, so TearDown can put it back; 20 is the
        // S:20.00 and Swath: 20.00 in the expected records.
        m_swath = g_Swathing.GetSwathWidth();
        g_Swathing.SetSwathWidth(20.0);
        gate.PlayGate(peers::ControllerGate::Sluicor);
        // With acknowledgements off the peer answers nothing, so every wait stays set until a test
        // feeds in an acknowledgement itself.
        gate.SetGateAcknowledgements(false);
        ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
        // The kind is set after the port opens, and every gate record below is refused under any
        // other kind.
        flow.m_ctrlKind = FCK_SLUICOR;
    }
    void TearDown() override
    {
        g_Swathing.SetSwathWidth(m_swath);
        // The command-log switch and the document pointer are reset because tests set them, and
        // one points g_pDoc at a document that dies with the test.
        theApp.m_cmdFLCM = 0;
        g_pDoc = nullptr;
    }

    // Takes the units the peer received from index from on, so each test compares only what its
    // own calls sent.
    std::vector<peers::ControllerUnit> SentSince(size_t from) { return UnitsSince(flow, gate, from); }
    Texts HexSince(size_t from)
    {
        Texts out;
        for (const peers::ControllerUnit& u : SentSince(from))
            out.push_back(Hex(u.text));
        return out;
    }
    // The command log's entries without their time ("Now: <seconds> ") and line end; the
    // markers of the traffic left out.
    std::vector<std::string> LogLines()
    {
        // The log is closed before it is read so the file holds every entry written so far.
        flow.CloseCommandLog();
        const std::string all = plat::Utf16LeBytesToUtf8(TempDrive::Read(drive.OnC("Corvane/Data/FLOWCMDS.LST")));
        std::vector<std::string> lines;
        for (size_t at = all.find("Now: "); at != std::string::npos;) {
            const size_t next = all.find("Now: ", at + 1);
            std::string entry = all.substr(at, next == std::string::npos ? std::string::npos : next - at);
            // Cuts from the start up to the first space after "Now: <seconds>": "Now: 12.5 >>Rec"
            // keeps ">>Rec". If there is no such space, npos + 1 wraps to 0 and the entry is kept
            // whole.
            entry = entry.substr(std::min(entry.find(' ', 5) + 1, entry.size()));
            while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r'))
                entry.pop_back();
            // Traffic markers are dropped, so the last entry is the last record's own line.
            if (entry != ">>" + std::string(kTrafficMarker, 4))
                lines.push_back(entry);
            at = next;
        }
        return lines;
    }

private:
    double m_swath = 0.0;
};

// ---- Records out ----

TEST_F(GateRecordsTest, EveryRecordOutByteForByte)
{
    GateProfile profile;
    profile.ApCode = 'D';
    profile.MCode = 2;
    profile.UCode = 'E';
    profile.GateUnitType = 1;
    profile.BaseSpeed = 120;
    profile.EverySpeed = 5;
    profile.AjCode = 3;
    profile.MaxLevel = 60;
    profile.LevelCount = 10;
    flow.SetGateProfile(profile);
    // The command-log switch is on so that each case can check the line its send logs.
    theApp.m_cmdFLCM = 1;
    const struct {
        const char* name;
        int kind;
        std::function<int()> send;
        const char* bytes;
        const char* log;
    } cases[] = {
        {"10, configuration: 22 bytes, its sum over bytes 0 to 19", FCK_SLUICOR, [&] { return flow.SendGateConfig(); },
         "A5 11 47 16 00 0A 44 02 45 01 78 00 05 03 3C 0A 00 00 A0 41 50 03",
         ">>Output Rec 10: Ap:D, M:2, U:E, BS:120, ES:5, Aj:3, Max:60, L:10, S:20.00"},
        {"11, per fix", FCK_SLUICOR, [&] { return flow.SendGateFixRecord(12.5, 100.0, 96, 2); },
         "A5 11 47 14 00 0B 00 00 48 41 00 00 C8 42 60 00 02 00 11 03",
         ">>Output Rec 11: Spd:12.5, TKgHa:100.00, GL:96, SO:2"},
        {"12, swath", FCK_SLUICOR, [&] { return flow.SendGateSwath(20.0); }, "A5 11 47 0C 00 0C 00 00 A0 41 F6 01",
         ">>Output Rec 12: Swath:  20.00 Record SENT"},
        {"20, cancel", FCK_SLUICOR, [&] { return flow.SendGateCancelProfile(4); }, "A5 11 47 08 00 14 19 01",
         ">>Output Rec 20: Cancel CFG Profile, sent from Blends"},
        {"21, version request", FCK_SLUICOR, [&] { return flow.SendGateVersionRequest(); }, "A5 11 47 08 00 15 1A 01",
         ">>Output Rec 21: Request PWX Version"},
        {"PWX2 01, per fix", FCK_PWX2, [&] { return flow.SendPwx2FixRecord(12.5, 100.0, 96, 2); },
         "A6 23 47 14 00 01 00 00 48 41 00 00 C8 42 60 00 02 00 1A 03",
         ">>Rec 01: Spd:12.5, TKgHa:100.00, GL:96, SO:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.m_ctrlKind = c.kind;
        // The count is taken before each send, so exactly one new unit is expected from that send
        // alone.
        const size_t before = gate.Units().size();
        EXPECT_EQ(c.send(), SCOMM_OK);
        const std::vector<peers::ControllerUnit> sent = SentSince(before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Hex(sent[0].text), c.bytes);
        EXPECT_TRUE(sent[0].whole) << "the gate takes it";
        const std::vector<std::string> logged = LogLines();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), c.log);
    }
}

TEST_F(GateRecordsTest, EachRecordGoesOnlyToItsKindAndAClosedPortStillArmsTheWaits)
{
    // Under RIVULON every gate and PWX2 send is refused, and the check below shows nothing reached
    // the peer and no wait was armed.
    flow.m_ctrlKind = FCK_RIVULON;
    const size_t before = gate.Units().size();
    EXPECT_EQ(flow.SendGateConfig(), FCR_REFUSED);
    EXPECT_EQ(flow.SendGateFixRecord(1.0, 1.0, 1, 0), FCR_REFUSED);
    EXPECT_EQ(flow.SendGateSwath(20.0), FCR_REFUSED);
    EXPECT_EQ(flow.SendGateCancelProfile(4), FCR_REFUSED);
    EXPECT_EQ(flow.SendGateVersionRequest(), FCR_REFUSED);
    EXPECT_EQ(flow.SendPwx2FixRecord(1.0, 1.0, 1, 0), FCR_REFUSED);
    // PWX2 takes its own fix record but still refuses the SLUICOR configuration.
    flow.m_ctrlKind = FCK_PWX2;
    EXPECT_EQ(flow.SendGateConfig(), FCR_REFUSED);
    EXPECT_EQ(HexSince(before), Texts{});
    EXPECT_FALSE(flow.m_gateConfigWait || flow.m_gateSwathWait || flow.m_gateCancelWait);

    flow.m_ctrlKind = FCK_SLUICOR;
    // With the right kind and the port closed, each send returns FCR_NO_DATA, yet all three waits
    // are armed.
    flow.ClosePort();
    EXPECT_EQ(flow.SendGateConfig(), FCR_NO_DATA);
    EXPECT_EQ(flow.SendGateSwath(20.0), FCR_NO_DATA);
    EXPECT_EQ(flow.SendGateCancelProfile(4), FCR_NO_DATA);
    EXPECT_TRUE(flow.m_gateConfigWait && flow.m_gateSwathWait && flow.m_gateCancelWait);
}

// A swath width for the gate goes out as its record, which then waits for its acknowledgement.
TEST_F(GateRecordsTest, TheSwathWidthGoesToTheGateAsItsRecord)
{
    const size_t before = gate.Units().size();
    EXPECT_EQ(flow.SetSwathWidth(18.0), SCOMM_OK);
    // Same record as SendGateSwath(20.0) but for width 18, so only the width bytes and the sum
    // differ from the 20 m record.
    EXPECT_EQ(HexSince(before), Texts{"A5 11 47 0C 00 0C 00 00 90 41 E6 01"});
    EXPECT_TRUE(flow.m_gateSwathWait);
}

// ---- Records in ----

TEST_F(GateRecordsTest, TheStateRecordFillsTheGateStatusTheFlightLogReads)
{
    theApp.m_cmdFLCM = 1;
    // A nonzero actual flow shows that the state record sets it to 0.0 rather than copying AKgMin
    // into it.
    flow.m_actualFlow = 5.0;
    EXPECT_EQ(flow.ParseGateInput(Raw(kState), kState.size()), 0);
    const GateStatus g = flow.GetGateStatus();
    EXPECT_EQ(g.M, 3);
    EXPECT_EQ(g.R, 1);
    EXPECT_FLOAT_EQ(g.AKgMin, 49.75f);
    EXPECT_FLOAT_EQ(g.AKgHa, 112.5f);
    EXPECT_EQ(g.GL, 96);
    EXPECT_EQ(g.EPos, 400);
    EXPECT_EQ(g.TEPos, 410);
    EXPECT_EQ(g.MT, 7);
    EXPECT_EQ(g.GT, 12);
    EXPECT_EQ(g.flags, 0x82u);
    EXPECT_EQ(flow.m_valvePosition1, 400);
    EXPECT_EQ(flow.m_actualFlow, 0.0);
    // With the tick held still, the reply time must equal the injected tick's present value.
    EXPECT_EQ(flow.m_lastReplyTick, tick.Get());
    const std::vector<std::string> logged = LogLines();
    ASSERT_FALSE(logged.empty());
    // Flags 0x82 are logged as Cfg:1, Trig:0, G:1.
    EXPECT_EQ(logged.back(), "<<Input Rec 01: M:3, R:1, AKgMin:49.75, AKgHa:112.50, GL:96, EPos:400, TEPos:410, "
                             "MT:7, GT:12, Cfg:1, Trig:0, G:1");
    // The peer builds the same record.
    GateStatus same;
    same.M = 3;
    same.R = 1;
    same.AKgMin = 49.75f;
    same.AKgHa = 112.5f;
    same.GL = 96;
    same.EPos = 400;
    same.TEPos = 410;
    same.MT = 7;
    same.GT = 12;
    same.flags = 0x82;
    EXPECT_EQ(Hex(peers::ControllerPeer::GateStateRecord(same)), Hex(kState));
}

TEST_F(GateRecordsTest, ADamagedRecordChangesAndRepeatsNothing)
{
    // Changes one byte and leaves the sum as it was, so the sum check alone must refuse the
    // record.
    auto with = [](std::string bytes, size_t at, int value) {
        bytes[at] = static_cast<char>(value);
        return bytes;
    };
    // A record with a new id or direction and its sum made right again: only the sum was guarded.
    auto resummed = [](std::string bytes) {
        // Sums every byte except the last two and stores the result low byte first: for the
        // 31-byte case that is bytes 0 to 28, with the sum at 29 and 30.
        const uint16_t sum = GateRecord::Sum(Raw(bytes), bytes.size() - 2);
        bytes[bytes.size() - 2] = static_cast<char>(sum & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(sum >> 8);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a wrong sum", with(kState, 31, 0x05)},
        {"a byte changed", with(kState, 18, 0x91)},
        {"a length field one short", resummed(with(kState, 3, 0x1F))},
        {"one byte short", resummed(kState.substr(0, 31))},
        {"the direction of a record to the gate", resummed(with(kState, 2, 'G'))},
        {"the second family's sync", resummed(with(with(kState, 0, 0xA6), 1, 0x23))},
        {"an id the gate does not send", resummed(with(kState, 5, 0x04))},
        {"an acknowledgement's id at a state's size", resummed(with(kState, 5, 0x03))},
        {"a version's id at a state's size", resummed(with(kState, 5, 0x02))},
        {"nothing", std::string()},
    };
    flow.SetGateProfile(Uniform(1));
    // The configuration now waits, so any state record taken would repeat it; the empty HexSince
    // checks below show none of the damaged records was taken.
    EXPECT_EQ(flow.SendGateConfig(), SCOMM_OK);  // waits for its acknowledgement
    ASSERT_EQ(HexSince(0).size(), 1u);
    const GateStatus before = flow.GetGateStatus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sent = gate.Units().size();
        // 1 means refused; for each case neither the encoder nor the flags may change.
        EXPECT_EQ(flow.ParseGateInput(Raw(c.bytes), c.bytes.size()), 1);
        EXPECT_EQ(HexSince(sent), Texts{}) << "no record repeated";
        const GateStatus after = flow.GetGateStatus();
        EXPECT_EQ(after.EPos, before.EPos);
        EXPECT_EQ(after.flags, before.flags);
    }
    // A null pointer with a nonzero length is refused, not read.
    EXPECT_EQ(flow.ParseGateInput(nullptr, 32), 1);
    // The same record whole is taken (the fields are the test's, the sum right).
    EXPECT_EQ(flow.ParseGateInput(Raw(kState), kState.size()), 0);
}

TEST_F(GateRecordsTest, PendingRecordsRepeatWithEachStateRecordForTwoSecondsThenNoMore)
{
    theApp.m_cmdFLCM = 1;
    // Uniform(1) makes the logged configuration line show each field as 1, with Ap and U as raw
    // 0x01 characters.
    flow.SetGateProfile(Uniform(1));
    const std::string config = "A5 11 47 16 00 0A 01 01 01 01 01 01 01 01 01 01 00 00 A0 41 08 02";
    const std::string swath = "A5 11 47 0C 00 0C 00 00 A0 41 F6 01";
    const std::string cancel = "A5 11 47 08 00 14 19 01";
    const struct {
        const char* name;
        std::function<int()> send;
        std::string bytes;
        std::atomic<bool>* wait;
        uint16_t id;
        const char* repeatLog;
    } cases[] = {
        {"configuration", [&] { return flow.SendGateConfig(); }, config, &flow.m_gateConfigWait, 10,
         ">>Output Rec 10: Ap:\x01, M:1, U:\x01, BS:257, ES:1, Aj:1, Max:1, L:1, S:20.00"},
        {"swath", [&] { return flow.SendGateSwath(20.0); }, swath, &flow.m_gateSwathWait, 12,
         ">>Output Rec 12: Swath:  20.00 Record SENT"},
        {"cancel", [&] { return flow.SendGateCancelProfile(3); }, cancel, &flow.m_gateCancelWait, 20,
         ">>Output Rec 20: Cancel CFG Profile, sent from Timer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = gate.Units().size();
        EXPECT_EQ(c.send(), SCOMM_OK);
        EXPECT_EQ(HexSince(before), Texts{c.bytes});
        EXPECT_TRUE(*c.wait);
        // The advances add up, so the second pass runs 1999 ms after the send and the record still
        // repeats.
        for (const uint32_t later : {0u, 1999u}) {
            tick.Advance(later);
            before = gate.Units().size();
            EXPECT_EQ(flow.ParseGateInput(Raw(kState), kState.size()), 0);
            EXPECT_EQ(HexSince(before), Texts{c.bytes}) << later << " ms on";
            const std::vector<std::string> logged = LogLines();
            ASSERT_GE(logged.size(), 2u) << later << " ms on";
            // The last entry is the state record's input line, so the repeat's line is the one
            // before it; the cancel sent with reason 3 repeats as "sent from Timer".
            EXPECT_EQ(logged[logged.size() - 2], c.repeatLog);
        }
        // This brings the total to 2000 ms after the send, where repeats stop. Each case adds 2000
        // ms in all, so the next case's window starts at its own send.
        tick.Advance(1);
        before = gate.Units().size();
        EXPECT_EQ(flow.ParseGateInput(Raw(kState), kState.size()), 0);
        EXPECT_EQ(HexSince(before), Texts{}) << "2 s on: no more";
        // Stopping the repeats does not clear the wait; only the matching acknowledgement does,
        // and it also records its id as acknowledgedId.
        EXPECT_TRUE(*c.wait) << "the wait stays until its acknowledgement";
        const std::string ack = peers::ControllerPeer::GateAcknowledgement(c.id);
        EXPECT_EQ(flow.ParseGateInput(Raw(ack), ack.size()), 0);
        EXPECT_FALSE(*c.wait);
        EXPECT_EQ(flow.GetGateProfile().acknowledgedId, c.id);
    }
}

// A configuration record ends the cancel's wait; an acknowledgement ends only its own.
TEST_F(GateRecordsTest, AcknowledgementsEndTheirOwnWaits)
{
    EXPECT_EQ(flow.SendGateCancelProfile(4), SCOMM_OK);
    EXPECT_TRUE(flow.m_gateCancelWait);
    // Sending the configuration clears the cancel's wait.
    EXPECT_EQ(flow.SendGateConfig(), SCOMM_OK);
    EXPECT_FALSE(flow.m_gateCancelWait);
    EXPECT_EQ(flow.SendGateSwath(20.0), SCOMM_OK);
    const std::string swathAck = peers::ControllerPeer::GateAcknowledgement(12);
    EXPECT_EQ(flow.ParseGateInput(Raw(swathAck), swathAck.size()), 0);
    EXPECT_FALSE(flow.m_gateSwathWait);
    EXPECT_TRUE(flow.m_gateConfigWait);
    // Id 11 is the fix record's, which has no wait, so the configuration keeps waiting while
    // acknowledgedId still takes 11.
    const std::string other = peers::ControllerPeer::GateAcknowledgement(11);
    EXPECT_EQ(flow.ParseGateInput(Raw(other), other.size()), 0);
    EXPECT_TRUE(flow.m_gateConfigWait);
    EXPECT_EQ(flow.GetGateProfile().acknowledgedId, 11);
}

TEST_F(GateRecordsTest, TheGatesAcknowledgementsPostTheirNoticeAtMostOnceIn300ms)
{
    ASSERT_TRUE(plat::testing::StartUi());
    RecordingWindow main;
    ASSERT_TRUE(main.MakePopup(0, 0, 100, 100));
    // Only the ID_PU_DLG messages the main window receives are recorded.
    main.watched = {ID_PU_DLG};
    AfxSetMainWnd(&main);
    const std::string cfg = peers::ControllerPeer::GateAcknowledgement(10);
    const std::string swath = peers::ControllerPeer::GateAcknowledgement(12);
    const struct {
        const std::string* ack;
        uint32_t after;  // ms since the last
        std::vector<WPARAM> posted;
    } steps[] = {
        {&kCancelAck, 0, {6}}, {&kCancelAck, 299, {}}, {&cfg, 0, {5}}, {&swath, 0, {}},
        {&kCancelAck, 1, {6}}, {&cfg, 100, {}},        {&cfg, 200, {5}},
    };
    for (const auto& s : steps) {
        // Steps are in ms since the previous step. The 6 notice posts at 0, not at 299, then posts
        // again at 300; the 5 notice posts at 299, not at 400, and again at 600. The swath
        // acknowledgement at 299 posts nothing.
        tick.Advance(s.after);
        main.log.clear();
        EXPECT_EQ(flow.ParseGateInput(Raw(*s.ack), s.ack->size()), 0);
        // Posted messages reach the window only when the user-interface thread pumps them, so the
        // log is read after Pump.
        plat::testing::Pump();
        std::vector<WPARAM> posted;
        for (const RecordingWindow::Entry& e : main.log)
            posted.push_back(e.wParam);
        EXPECT_EQ(posted, s.posted) << "ack " << Hex(*s.ack);
    }
    AfxSetMainWnd(nullptr);
    main.DestroyWindow();
}

TEST_F(GateRecordsTest, TheCancelsReasonIsLogged)
{
    theApp.m_cmdFLCM = 1;
    const struct {
        int reason;
        const char* from;
    } cases[] = {{0, "First Initialization"}, {1, "Timer"}, {2, "PMap"}, {3, "JOB"},
                 {4, "Blends"},               {7, "No ID"}, {-1, "No ID"}};
    // Reasons 0 to 4 each have a name; 7 and -1 are outside that range and both log "No ID".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(flow.SendGateCancelProfile(c.reason), SCOMM_OK);
        const std::vector<std::string> logged = LogLines();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), std::string(">>Output Rec 20: Cancel CFG Profile, sent from ") + c.from);
    }
}

TEST_F(GateRecordsTest, TheVersionRecordNamesTheFirmware)
{
    // The record has a fixed 58 bytes. The firmware text is the given text past its first twelve
    // characters, and the controller text splits it at the double space into version and compile
    // time.
    const std::string record = peers::ControllerPeer::GateVersionRecord("GATECTRL-XYZ1.07  09:41:07 2023-03-14");
    ASSERT_EQ(record.size(), 58u);
    EXPECT_EQ(flow.ParseGateInput(Raw(record), record.size()), 0);
    EXPECT_EQ(flow.GetFirmwareText(), "1.07  09:41:07 2023-03-14");
    EXPECT_EQ(flow.GetControllerText(), "SLUICOR - Firmware Version: 1.07\r\nCompile Time/Date: 09:41:07 2023-03-14");

    // Characters past the code page's ASCII read as code page 1252; a text of nothing is nothing.
    const std::string accented = peers::ControllerPeer::GateVersionRecord("GATECTRL-XYZ2.00  M\xFC" "nster");
    EXPECT_EQ(flow.ParseGateInput(Raw(accented), accented.size()), 0);
    // Byte 0xFC read as code page 1252 is ü, which is C3 BC in UTF-8.
    EXPECT_EQ(flow.GetFirmwareText(), "2.00  M\xC3\xBCnster");
    const std::string empty = peers::ControllerPeer::GateVersionRecord("");
    // An empty text leaves both fields of the controller text empty, with the labels and the line
    // break kept.
    EXPECT_EQ(flow.ParseGateInput(Raw(empty), empty.size()), 0);
    EXPECT_EQ(flow.GetControllerText(), "SLUICOR - Firmware Version: \r\nCompile Time/Date: ");
}

TEST_F(GateRecordsTest, ThePwx2AcknowledgementIsTakenWholeOnly)
{
    // Parsing returns 0 when it takes a record and 1 when it refuses one.
    const std::string ack = peers::ControllerPeer::Pwx2Acknowledgement();
    EXPECT_EQ(Hex(ack), "A6 23 44 08 00 0A 1F 01");
    std::string badSum = ack;
    badSum[7] = 0x02;
    // Built with GateRecord(family, id, length, direction); only a second-family record with id
    // 10, length 8 and a right sum is taken, whether its direction is 'D' or 'F'.
    std::string otherId = GateRecord(GateRecord::SECOND_FAMILY, 11, 8, 'D').Bytes();
    const struct {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        {"whole", ack, 0},
        {"from the F side", GateRecord(GateRecord::SECOND_FAMILY, 10, 8, 'F').Bytes(), 0},
        {"a wrong sum", badSum, 1},
        {"another id", otherId, 1},
        {"the first family's", GateRecord(GateRecord::FIRST_FAMILY, 10, 8, 'D').Bytes(), 1},
        {"longer", GateRecord(GateRecord::SECOND_FAMILY, 10, 10, 'D').Bytes(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flow.ParsePwx2Acknowledgement(Raw(c.bytes), c.bytes.size()), c.result);
    }
}

// ---- The gate profile ----

TEST_F(GateRecordsTest, ApplyingAndWithdrawingAProfileSwapsTheLeadTimesAndTargetRate)
{
    CVelmoraDoc doc;
    g_pDoc = &doc;
    const struct {
        const char* name;
        bool map, job, blend;
        double pilotRate;
        double appliedRate;
        double restoredRate;
        bool mapDefault;
    } cases[] = {
        {"a map profile", true, false, false, 40.0, 90.0, 40.0, true},
        {"a blend profile", false, false, true, 40.0, 90.0, 40.0, true},
        {"a blend profile over a rate of nothing", false, false, true, 0.0, 90.0, 90.0, true},
        {"a job profile", false, true, false, 40.0, 75.0, 40.0, false},
        {"lead times alone", false, false, false, 40.0, 40.0, 40.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The map's default rate is put back to 1.0 each case, so 90 shows a map or blend profile
        // wrote it.
        doc.GetPrescriptionMap()->SetDefaultRate(1.0);
        flow.SetEdgeLeadTimeOn(0.10);
        flow.SetEdgeLeadTimeOff(0.20);
        flow.TargetRate = c.pilotRate;
        GateProfile p;
        p.LeadTimeOnMs = 350;
        p.LeadTimeOffMs = 40;
        p.profileTargetRate = 90.0f;
        p.jobTargetRate = 75.0f;
        p.mapProfile = c.map;
        p.jobProfile = c.job;
        p.blendProfile = c.blend;
        flow.SetGateProfile(p);

        flow.ApplyGateProfile();
        EXPECT_TRUE(flow.IsGateProfileApplied());
        // Profile lead times are in ms and become seconds: 350 gives 0.35, which is enabled.
        EXPECT_DOUBLE_EQ(flow.EdgeLeadTimeOn, 0.35);
        EXPECT_TRUE(flow.m_edgeLeadOnEnabled);
        EXPECT_DOUBLE_EQ(flow.EdgeLeadTimeOff, 0.04);
        // 40 ms becomes 0.04 s but leaves the off lead disabled, while the pilot's 0.20 comes back
        // enabled on withdrawal.
        EXPECT_FALSE(flow.m_edgeLeadOffEnabled) << "40 ms is no lead time";
        // Map and blend profiles take profileTargetRate (90), a job profile takes jobTargetRate
        // (75), and with no profile flag the pilot's 40 stays.
        EXPECT_DOUBLE_EQ(flow.TargetRate, c.appliedRate);
        EXPECT_DOUBLE_EQ(doc.GetPrescriptionMap()->GetDefaultRate(), c.mapDefault ? 90.0 : 1.0);

        // Applied again, the pilot's own values stay the ones that come back.
        flow.ApplyGateProfile();
        // The profile file is removed before each withdrawal; after the last one below, its
        // absence shows that a withdrawal with nothing applied writes no file.
        std::filesystem::remove(ProfilePath());
        flow.WithdrawGateProfile();
        EXPECT_FALSE(flow.IsGateProfileApplied());
        EXPECT_DOUBLE_EQ(flow.EdgeLeadTimeOn, 0.10);
        EXPECT_DOUBLE_EQ(flow.EdgeLeadTimeOff, 0.20);
        EXPECT_TRUE(flow.m_edgeLeadOffEnabled);
        // Withdrawing gives back the pilot's rate, except that a pilot rate of 0 leaves the
        // profile's 90 in place.
        EXPECT_DOUBLE_EQ(flow.TargetRate, c.restoredRate);
        EXPECT_EQ(std::stod(Stored("FlowCtrl", "TargetRate")), c.restoredRate) << "the settings are saved";

        // Nothing applied, nothing to give back.
        flow.TargetRate = 33.0;
        // With no profile applied, withdrawing leaves the rate as it is.
        std::filesystem::remove(ProfilePath());
        flow.WithdrawGateProfile();
        EXPECT_DOUBLE_EQ(flow.TargetRate, 33.0);
        EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
    }
}

TEST_F(GateRecordsTest, ACancelWithdrawsTheProfileOnlyWhenTheMapOrJobGaveItUp)
{
    const struct {
        const char* name;
        int mapCancel, jobCancel;
        bool withdrawn;
    } cases[] = {{"the map cleared", 1, 0, true}, {"the job reset", 0, 1, true}, {"a page's cancel", 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pilot's rate is 40 and the blend profile's is 90, so the rate afterwards shows
        // whether the profile was withdrawn.
        flow.TargetRate = 40.0;
        GateProfile p;
        p.blendProfile = true;
        p.profileTargetRate = 90.0f;
        p.sprayOffWord = 1;
        flow.SetGateProfile(p);
        flow.ApplyGateProfile();
        // The cancel flags are changed on the profile already applied, the way the map or job
        // would change them.
        flow.UpdateGateProfile([&](GateProfile& q) {
            q.mapCancel = c.mapCancel;
            q.jobCancel = c.jobCancel;
        });
        // Reason 2 is sent when the map cleared and 3 otherwise; only the map or job cancel flag
        // decides the withdrawal.
        EXPECT_EQ(flow.SendGateCancelProfile(c.mapCancel ? 2 : 3), SCOMM_OK);
        EXPECT_EQ(flow.IsGateProfileApplied(), !c.withdrawn);
        EXPECT_DOUBLE_EQ(flow.TargetRate, c.withdrawn ? 40.0 : 90.0);
        // Every cancel clears the spray-off word, whether the profile is withdrawn or not.
        EXPECT_EQ(flow.GetGateProfile().sprayOffWord, 0);
        // Withdrawing here starts the next case with nothing applied.
        flow.WithdrawGateProfile();
    }
}

TEST_F(GateRecordsTest, ClearingTheProfileLeavesWhatTheGateReported)
{
    // Every field is given a nonzero value and a state record is taken first, so the checks show
    // what clearing resets and what it leaves.
    GateProfile p = Uniform(7);
    p.gateLevel = 96;
    p.DefaultLevel = 8;
    p.mapProfile = p.jobProfile = p.blendProfile = true;
    p.mapCancel = p.jobCancel = 1;
    p.sprayOffWord = 2;
    p.acknowledgedId = 20;
    flow.SetGateProfile(p);
    ASSERT_EQ(flow.ParseGateInput(Raw(kState), kState.size()), 0);
    flow.ClearGateProfileIds();
    const GateProfile cleared = flow.GetGateProfile();
    EXPECT_EQ(cleared.ApCode, 0);
    EXPECT_EQ(cleared.BaseSpeed, 0);
    EXPECT_EQ(cleared.gateLevel, 0);
    EXPECT_EQ(cleared.DefaultLevel, 0);
    EXPECT_FALSE(cleared.mapProfile || cleared.jobProfile || cleared.blendProfile);
    EXPECT_EQ(cleared.mapCancel + cleared.jobCancel, 0);
    EXPECT_EQ(cleared.sprayOffWord, 0);
    EXPECT_EQ(cleared.acknowledgedId, 0);
    // The clearing resets the profile only; the status from the state record keeps encoder 400.
    EXPECT_EQ(flow.GetGateStatus().EPos, 400) << "the gate's own report stays for the flight log";
}

// A page loads profiles while the flow timer's thread sends the configuration: every record
// carries one whole profile.
TEST_F(GateRecordsTest, TheConfigurationCarriesOneWholeProfileWhileAPageWritesIt)
{
    std::atomic<bool> stop{false};
    // Writes alternate whole profiles of all 1s and all 2s until told to stop, so a record mixing
    // the two would show a profile read while it was half written.
    std::thread page([&] {
        for (uint8_t v = 1; !stop; v = v == 1 ? 2 : 1)
            flow.UpdateGateProfile([v](GateProfile& p) { p = Uniform(v); });
    });
    const size_t before = gate.Units().size();
    constexpr int kRecords = 300;
    // Each send must succeed while the page thread writes, and all 300 records must reach the peer
    // whole.
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(flow.SendGateConfig(), SCOMM_OK);
    stop = true;
    page.join();
    const std::vector<peers::ControllerUnit> sent = SentSince(before);
    ASSERT_EQ(sent.size(), static_cast<size_t>(kRecords));
    for (const peers::ControllerUnit& u : sent) {
        ASSERT_TRUE(u.whole);
        // Bytes 6 to 15 hold the ten profile fields, ApCode through LevelCount, in the order
        // EveryRecordOutByteForByte shows.
        const std::string fields = u.text.substr(6, 10);
        // A record is accepted if all ten fields are 1, all are 2, or all are zero.
        const bool one = fields == std::string(10, '\x01') || fields == std::string(10, '\x02') ||
                         fields == std::string(10, '\0');
        EXPECT_TRUE(one) << Hex(u.text);
    }
}

// ---- The secondary spray-off ----

TEST_F(GateRecordsTest, TheSecondarySprayOffPacketGoesOutOnlyWhenItsStateChanges)
{
    const struct {
        bool reversed;
        int mode;
        const char* sent;  // null: nothing
    } steps[] = {
        {false, 1, "AA 01 AB"}, {false, 1, nullptr},    {false, 0, "AA 00 AA"}, {false, 0, nullptr},
        {false, 9, "AA 01 AB"}, {true, 1, "AA 00 AA"},  {true, 0, "AA 01 AB"},  {true, 5, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "RevSec " << s.reversed << ", mode " << s.mode);
        // A packet goes out only when the state changes. Mode 9 sends 01 like mode 1; reversed,
        // mode 1 sends 00 and mode 0 sends 01, and reversed mode 5 after 01 sends nothing. The
        // third byte is the sum of the first two.
        flow.RevSec = s.reversed;
        const size_t before = gate.Units().size();
        EXPECT_EQ(flow.SetSecondarySprayOff(s.mode), SCOMM_OK);
        const std::vector<peers::ControllerUnit> sent = SentSince(before);
        EXPECT_EQ(sent.size(), s.sent ? 1u : 0u);
        if (s.sent && sent.size() == 1) {
            EXPECT_EQ(Hex(sent[0].text), s.sent);
            EXPECT_TRUE(sent[0].whole);
        }
    }
    // A closed port: the port's answer, and the state kept all the same.
    flow.ClosePort();
    flow.RevSec = false;
    // A change to 00 with the port closed returns FCR_NO_DATA but still records 0 as the state.
    EXPECT_EQ(flow.SetSecondarySprayOff(0), FCR_NO_DATA);
    EXPECT_EQ(flow.m_secondarySprayOffState, 0);
    // The stored state already matches, so the same request sends nothing and returns FCR_OK.
    EXPECT_EQ(flow.SetSecondarySprayOff(0), FCR_OK);
}

TEST_F(GateRecordsTest, TheDriverReleasesTheSecondarySprayOffAsItGoes)
{
    // The fixture's controller closes its port before a second controller opens one at 9600.
    flow.ClosePort();
    {
        // When this controller goes out of scope after turning the spray-off on, the peer must see
        // 01 followed by 00.
        CFlowControl going;
        ASSERT_EQ(going.OpenPort(9600), SCOMM_OK);
        EXPECT_EQ(going.SetSecondarySprayOff(1), SCOMM_OK);
    }
    // Waits up to five seconds for both packets to arrive, since they may reach the peer after the
    // scope ends.
    ASSERT_TRUE(gate.WaitForUnits(2, 5s));
    const std::vector<peers::ControllerUnit> units = gate.Units();
    EXPECT_EQ(Hex(units[units.size() - 2].text), "AA 01 AB");
    EXPECT_EQ(Hex(units.back().text), "AA 00 AA");
}

TEST_F(GateRecordsTest, TheDiagnosticsPageShowsThePacketFromTheUserInterfaceThread)
{
    ASSERT_TRUE(plat::testing::StartUi());
    RecordingWindow main;
    ASSERT_TRUE(main.MakePopup(0, 0, 100, 100));
    AfxSetMainWnd(&main);
    // The page deletes itself with its window, so the test only destroys the window and never
    // deletes the page.
    auto* page = new DiagnosticsStandIn;  // deletes itself with its window
    ASSERT_NE(page->m_hWnd, nullptr);
    g_Menus.m_pPage = page;
    // The text is written only while this page is the open one on screen 45 and the diagnostics
    // flag is 1.
    g_Menus.m_nScreen = 45;
    flow.m_diagnosticsDisplay = 1;

    // From the flow timer's thread the text waits for the user-interface thread.
    std::thread cycle([&] { flow.SetSecondarySprayOff(1); });
    // Called from another thread, the write is left for the user-interface thread, so the field is
    // still empty right after the join and fills once RunUntil pumps.
    cycle.join();
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kSprayOffField), "");
    EXPECT_TRUE(plat::testing::RunUntil(
        [&] { return page->GetDlgItemText(CFlowControl::kSprayOffField) == "0xAA 0x01 0xAB "; }));

    // A page that is no longer the open one is not written.
    std::thread again([&] { flow.SetSecondarySprayOff(0); });
    again.join();
    // The screen changes before the queued write runs, so when pumped it finds its page no longer
    // open and the field keeps the 01 text.
    g_Menus.m_nScreen = 44;
    plat::testing::Pump();
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kSprayOffField), "0xAA 0x01 0xAB ");

    // On the user-interface thread itself it is written at once; without the flag not at all.
    g_Menus.m_nScreen = 45;
    // On the user-interface thread the field is written within the call itself, as "0xAA 0xNN 0xSS
    // " with a trailing space.
    EXPECT_EQ(flow.SetSecondarySprayOff(1), SCOMM_OK);
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kSprayOffField), "0xAA 0x01 0xAB ");
    flow.SetSecondarySprayOff(0);
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kSprayOffField), "0xAA 0x00 0xAA ");
    // With the diagnostics flag 0, the change to 01 is not written and the field keeps the 00
    // text.
    flow.m_diagnosticsDisplay = 0;
    flow.SetSecondarySprayOff(1);
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kSprayOffField), "0xAA 0x00 0xAA ");

    g_Menus.m_pPage = nullptr;
    g_Menus.m_nScreen = MENU_NONE;
    page->DestroyWindow();
    AfxSetMainWnd(nullptr);
    main.DestroyWindow();
}

}  // namespace
