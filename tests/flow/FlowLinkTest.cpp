// The controller link against controller peers on COM1: the hunt for the controller's rate and
// what it sends while the link opens, the pilot's answer when the port will not open, the probes
// while the kind is not known, each kind's opening message, and the reopenings at the other rate
// with the flow timer stopped and started around them.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flow/GateRecord.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/kernel/serial/SerialPort.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/RunningTick.h"
#include "tests/support/WaitFor.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;
using Rates = std::vector<uint32_t>;
using Texts = std::vector<std::string>;

// What CORVANE, or a controller of a kind not yet known, reads: the blank, the text, its
// checksum, CR LF.
std::string Corvane(const std::string& text)
{
    // The checksum covers the text alone; kinds not yet known get the same framing, as the probe
    // and start tests below expect.
    return plat::Format(" %s*%02X\r\n", text, CFlowControl::Checksum(text));
}

// The length is given because the bytes include a zero, at which the constructor taking a plain C
// string would stop.
const std::string kVersionRequest("\xA5\x11G\x08\x00\x15\x1A\x01", 8);

// Bundles the four link waits, in tick milliseconds, into the FlowLinkTiming that SetLinkTiming
// takes.
FlowLinkTiming Timing(uint32_t openRetryMs, uint32_t frameErrorWaitMs, uint32_t settleMs, uint32_t detectMs)
{
    FlowLinkTiming t;
    t.openRetryMs = openRetryMs;
    t.frameErrorWaitMs = frameErrorWaitMs;
    t.settleMs = settleMs;
    t.detectMs = detectMs;
    return t;
}

// For controllers that talk, with the waits on a HeardTick.
FlowLinkTiming Listening()
{
    // Frame-error and settle waits of 250 ms give a talking controller time to be heard; under
    // HeardTick those milliseconds pass only while its bytes wait unread.
    return Timing(20, 250, 250, 50);
}

// For controllers that say nothing.
FlowLinkTiming Quick()
{
    // Waits of a few milliseconds, so the seven rate switches made for a silent peer end quickly.
    return Timing(20, 10, 10, 5);
}

// The tick count of a hunt for a controller that talks: it stands still while nothing the
// controller sent waits on the line, and moves a millisecond at each look while something does.
// So the hunt's waits end only once the controller was heard at the rate the port is set to,
// however late its thread gets to talk on a busy machine.
class HeardTick {
public:
    explicit HeardTick(const peers::ControllerPeer& controller)
    {
        // The peer is kept in a function-local static because the tick source is a plain function
        // pointer with no state of its own; only one HeardTick may exist at a time.
        Controller() = &controller;
        plat::SetTickSource(&Read);
    }
    ~HeardTick()
    {
        plat::SetTickSource(nullptr);
        Controller() = nullptr;
    }
    // Copying is deleted: a copy's destructor would clear the tick source while the original still
    // relies on it.
    HeardTick(const HeardTick&) = delete;
    HeardTick& operator=(const HeardTick&) = delete;

private:
    static const peers::ControllerPeer*& Controller()
    {
        static const peers::ControllerPeer* controller = nullptr;
        return controller;
    }
    static uint32_t Read()
    {
        // Shared by every HeardTick and never reset, so a later case goes on from where the
        // previous one stopped; atomic so that reads from several threads each take a distinct
        // step.
        static std::atomic<uint32_t> now{1000000};
        const peers::ControllerPeer* controller = Controller();
        // Worked: with bytes unread, three reads give 1000001, 1000002 and 1000003; with none,
        // every read gives the last value, so a 250 ms wait needs 250 reads made while bytes are
        // waiting.
        return controller && controller->Unread() > 0 ? ++now : now.load();
    }
};

// A flow controller of its own in family 2, with a map view whose flow timer it starts and
// stops. The profile file lies on a temp drive.
class FlowLinkTest : public FlowProfileFixture {
protected:
    // Its flow timer is the one OpenAndDetect, Start and the reopen calls arm and stop; TearDown
    // disarms it.
    CVelmoraView view;

    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        // The family is app-wide and tests change it, so it is saved here and put back in
        // TearDown.
        m_family = theApp.m_flowCtrlFamily.load();
        theApp.m_flowCtrlFamily = 2;
        g_pView = &view;
        // Quick by default, for peers that stay silent; tests with a talking peer switch to
        // Listening or their own timing.
        flow.SetLinkTiming(Quick());
    }
    void TearDown() override
    {
        // The timer and the global pointers are cleared so nothing refers to this test's view or
        // document after it ends.
        view.DisarmFlowTimer();
        g_pView = nullptr;
        g_pDoc = nullptr;
        theApp.m_flowCtrlFamily = m_family;
    }

    // Tells whether a call wrote the profile; tests delete the file first so the answer is about
    // that call alone.
    bool ProfileSaved() const { return std::filesystem::exists(ProfilePath()); }

private:
    int m_family = 0;
};

// ---- The hunt for the rate ----

TEST_F(FlowLinkTest, AControllerTalkingOnlyAt38400IsOpenedAt9600ThenRecognisedAt38400)
{
    GateStatus gate;
    gate.EPos = 400;
    // Each row is a way a controller talks only at 38400; each must be named after the hunt opens
    // at 9600 and switches once.
    const struct {
        const char* name;
        std::string talk;
        int kind;
    } cases[] = {
        {"status packet", peers::ControllerPeer::StatusPacket(0x10, 0x20, 0x30, 0x05), FCK_RIVULON},
        {"first gate family", peers::ControllerPeer::GateStateRecord(gate), FCK_SLUICOR},
        {"second gate family", peers::ControllerPeer::Pwx2Acknowledgement(), FCK_PWX2},
    };
    flow.SetLinkTiming(Listening());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer per row, so Rates() holds only that row's openings.
        peers::ControllerPeer controller;
        controller.SetLineRate(38400);
        controller.Speak(c.talk, 5ms);
        // Declared after the peer, so it is destroyed first and the tick source is gone before the
        // peer it reads.
        HeardTick tick(controller);
        flow.m_ctrlKind = FCK_UNKNOWN;
        // 0 once a kind is named; the rates then show one open at 9600 and one switch to 38400.
        EXPECT_EQ(flow.OpenAndDetect(), 0);
        EXPECT_EQ(flow.GetControllerKind(), c.kind);
        EXPECT_EQ(controller.Rates(), (Rates{9600, 38400}));
        EXPECT_EQ(flow.m_currentBaud, 38400);
        EXPECT_TRUE(flow.IsPortOpen());
        EXPECT_NE(view.GetFlowTimerId(), 0u) << "the flow timer runs afterwards";
        // Naming the kind arms FT_NO_DATA, so it has not run out yet.
        EXPECT_FALSE(flow.IsTimerExpired(CFlowControl::FT_NO_DATA));
        // Stopped and closed per row so the next row's hunt starts from a closed port and no
        // timer.
        view.DisarmFlowTimer();
        flow.ClosePort();
    }
}

TEST_F(FlowLinkTest, ASilentControllerGivesUpAfterTheSeventhSwitchWithTheTimerRunning)
{
    peers::ControllerPeer controller;
    // -2 after seven openings alternating from 9600 with no kind named; the port stays open at the
    // seventh rate, 9600.
    EXPECT_EQ(flow.OpenAndDetect(), -2);
    EXPECT_EQ(controller.Rates(), (Rates{9600, 38400, 9600, 38400, 9600, 38400, 9600}));
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    EXPECT_TRUE(flow.IsPortOpen()) << "the cycle probes on at the last rate";
    EXPECT_EQ(flow.m_currentBaud, 9600);
    EXPECT_NE(view.GetFlowTimerId(), 0u);
    // A second call on the open port returns 0 and switches nothing: the rate count stays at
    // seven.
    EXPECT_EQ(flow.OpenAndDetect(), 0) << "an open port is left as it is";
    EXPECT_EQ(controller.Rates().size(), 7u);
}

// Noise, a status packet whose sum is wrong, gate records at the rate the gates do not talk at:
// heard at the controller's own rate, none of them names a kind.
TEST_F(FlowLinkTest, AGarbledControllerAtItsOwnRateIsRecognisedAsNothing)
{
    GateStatus gate;
    gate.EPos = 400;
    const std::string noise("\x31\x7F\x02\x99\x41\xF0\x13\x66\x85\x20", 10);
    const std::string badSum("\xAA\x01\x02\x03\x04\xFF", 6);
    const struct {
        const char* name;
        uint32_t lineRate;
        std::string talk;
    } cases[] = {
        {"noise", 38400, noise},
        {"a status packet with a wrong sum", 38400, badSum},
        {"gate records at 9600", 9600, peers::ControllerPeer::GateStateRecord(gate)},
    };
    // Garbled talk still moves HeardTick, so these waits run out during the seven switches while
    // the peer talks.
    flow.SetLinkTiming(Timing(20, 40, 120, 50));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::ControllerPeer controller;
        controller.SetLineRate(c.lineRate);
        controller.Speak(c.talk, 5ms);
        HeardTick tick(controller);
        flow.m_ctrlKind = FCK_UNKNOWN;
        // Every row ends like a silent peer: -2, no kind, seven rate openings.
        EXPECT_EQ(flow.OpenAndDetect(), -2);
        EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
        EXPECT_EQ(controller.Rates().size(), 7u);
        // Sent() holds what the peer put on the line, so the row shows it did talk and was still
        // named nothing.
        EXPECT_NE(controller.Sent().find(c.talk), std::string::npos) << "it talked at its own rate";
        flow.ClosePort();
    }
}

TEST_F(FlowLinkTest, FamiliesWithoutSerialKindsOpenOnceAt9600)
{
    for (const int family : {0, 1, 3}) {
        SCOPED_TRACE(family);
        // Families 0, 1 and 3 make no hunt: a single open at 9600, no kind named, and the flow
        // timer started.
        theApp.m_flowCtrlFamily = family;
        peers::ControllerPeer controller;
        EXPECT_EQ(flow.OpenAndDetect(), 0);
        EXPECT_EQ(controller.Rates(), Rates{9600});
        EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
        EXPECT_NE(view.GetFlowTimerId(), 0u);
        view.DisarmFlowTimer();
        flow.ClosePort();
    }
}

TEST_F(FlowLinkTest, TranslandNamesItselfAndItsControlTypeByThePrescriptionMap)
{
    CVelmoraDoc doc;
    g_pDoc = &doc;
    // A TLAND line heard at 9600, the port's first rate, so no switch is made.
    const std::string line = "$TLAND,1,0,21,12.50,18.29,55.0,12.50*4C\r\n";
    flow.SetLinkTiming(Listening());
    for (const bool map : {false, true}) {
        SCOPED_TRACE(map ? "with a map" : "without a map");
        if (map)
            doc.GetPrescriptionMap()->SetLoaded("FIELD7", "", 12.0);
        peers::ControllerPeer controller;
        controller.SetLineRate(9600);
        controller.Speak(line, 5ms);
        HeardTick tick(controller);
        flow.m_ctrlKind = FCK_UNKNOWN;
        // Reset before each row so the control type shows only what recognition set.
        flow.CtrlType = FCT_OFF;
        EXPECT_EQ(flow.OpenAndDetect(), 0);
        EXPECT_EQ(flow.GetControllerKind(), FCK_TRANSLAND);
        EXPECT_EQ(flow.CtrlType, map ? FCT_VARIABLE_RATE : FCT_CONSTANT_RATE);
        EXPECT_EQ(controller.Rates(), Rates{9600});
        flow.ClosePort();
    }
    // The second row left the map loaded; it is reset before the test ends.
    doc.GetPrescriptionMap()->Reset();
}

// ---- What comes while the link opens, block by block ----

TEST_F(FlowLinkTest, TheRecogniserByRateKindAndLine)
{
    CVelmoraDoc doc;
    const std::string packet = peers::ControllerPeer::StatusPacket(0x10, 0x20, 0x30, 0x05);
    const std::string longLine = std::string(230, 'x') + "\n";
    const std::string status = peers::ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    const std::string dual = peers::ControllerPeer::DualRivulonStatus({40.0, 12.5, 0x80, 377}, {1, 2, 0x80, 3}, false);
    // Each row feeds DetectInBlock the listed blocks at a rate and from a kind. A result of 0
    // means a kind was named and 1 that feeding may go on; 2 appears only in rows starting with
    // m_dualDetectionState 1 at 9600. A status packet or the A5 11 pair must lie whole in one
    // block, while $TLAND, is found across blocks through the DetectionLine.
    const struct {
        const char* name;
        int baud;
        int kindBefore;
        std::vector<std::string> blocks;
        int result;
        int kind;
        // The control type expected afterwards; FCT_OFF where recognition leaves it alone, as in
        // the status packet rows.
        int ctrlType = FCT_OFF;
        bool map = false;
        // The starting value of m_dualDetectionState; 1 in the rows that try the dual controller's
        // cases.
        int dualState = 0;
    } cases[] = {
        {"a status packet at 9600", 9600, FCK_UNKNOWN, {packet}, 0, FCK_RIVULON},
        {"a status packet at 38400", 38400, FCK_UNKNOWN, {packet}, 0, FCK_RIVULON},
        {"a status packet with a wrong sum", 38400, FCK_UNKNOWN, {std::string("\xAA\x01\x02\x03\x04\x0B", 6)}, 1,
         FCK_UNKNOWN},
        {"a status packet cut by the block", 9600, FCK_UNKNOWN, {packet.substr(0, 5), packet.substr(5)}, 1,
         FCK_UNKNOWN},
        {"a good packet inside a line", 9600, FCK_UNKNOWN, {"ab" + packet}, 1, FCK_UNKNOWN},
        {"A5 11 at 38400", 38400, FCK_UNKNOWN, {"\xA5\x11"}, 0, FCK_SLUICOR},
        {"A5 11 at 9600", 9600, FCK_UNKNOWN, {"\xA5\x11"}, 1, FCK_UNKNOWN},
        {"A5 11 inside a line", 38400, FCK_UNKNOWN, {"version \xA5\x11"}, 0, FCK_SLUICOR},
        {"A5 11 while NODATA", 38400, FCK_NODATA, {"\xA5\x11"}, 0, FCK_SLUICOR},
        {"A5 11 to a known kind", 38400, FCK_RIVULON, {"\xA5\x11"}, 1, FCK_RIVULON},
        {"A5 11 split by the block", 38400, FCK_UNKNOWN, {"\xA5", "\x11"}, 1, FCK_UNKNOWN},
        {"A6 23 at 38400", 38400, FCK_UNKNOWN, {"\xA6\x23"}, 0, FCK_PWX2},
        {"A6 23 at 9600", 9600, FCK_UNKNOWN, {"\xA6\x23"}, 1, FCK_UNKNOWN},
        {"$TLAND,", 9600, FCK_UNKNOWN, {"$TLAND,1,0,21"}, 0, FCK_TRANSLAND, FCT_CONSTANT_RATE},
        {"$TLAND, with a map", 38400, FCK_UNKNOWN, {"$TLAND,"}, 0, FCK_TRANSLAND, FCT_VARIABLE_RATE, true},
        {"$TLAND, over two blocks", 9600, FCK_UNKNOWN, {"$TLA", "ND,"}, 0, FCK_TRANSLAND, FCT_CONSTANT_RATE},
        {"$TLAND, after a line", 9600, FCK_UNKNOWN, {"$FC,1*00\r\n$TLAND,"}, 0, FCK_TRANSLAND, FCT_CONSTANT_RATE},
        {"$TLAND, inside a line", 9600, FCK_UNKNOWN, {"x$TLAND,1"}, 1, FCK_UNKNOWN},
        {"$TLAN", 9600, FCK_UNKNOWN, {"$TLAN"}, 1, FCK_UNKNOWN},
        {"noise", 38400, FCK_UNKNOWN, {std::string("\x31\x7F\x02\x99\x41\xF0\x13\x66\x85\x20", 10)}, 1, FCK_UNKNOWN},
        {"a line at 9600 for the dual controller", 9600, FCK_UNKNOWN, {"abc\n", packet}, 2, FCK_UNKNOWN, FCT_OFF,
         false, 1},
        {"a status line's CR for the dual controller", 9600, FCK_UNKNOWN, {"$PDNT,S,12.5\r"}, 2, FCK_UNKNOWN,
         FCT_OFF, false, 1},
        {"a short line's CR", 9600, FCK_UNKNOWN, {"$PDNT,S\r"}, 1, FCK_UNKNOWN, FCT_OFF, false, 1},
        {"a line at 38400 for the dual controller", 38400, FCK_UNKNOWN, {"abc\n"}, 1, FCK_UNKNOWN, FCT_OFF, false, 1},
        {"a line too long for the dual controller", 9600, FCK_UNKNOWN, {longLine}, 1, FCK_UNKNOWN, FCT_OFF, false, 1},
        {"PELLAM's report at 9600", 9600, FCK_UNKNOWN, {"\n", peers::ControllerPeer::PellamReport({})}, 0, FCK_PELLAM},
        {"SKIMWELL's report at 9600", 9600, FCK_UNKNOWN, {peers::ControllerPeer::SkimwellReport({})}, 0, FCK_SKIMWELL},
        {"SKIMWELL's version at 9600", 9600, FCK_UNKNOWN, {peers::ControllerPeer::SkimwellVersion("2.31")}, 0,
         FCK_SKIMWELL},
        {"CORVANE's reply at 9600", 9600, FCK_UNKNOWN, {peers::ControllerPeer::CorvaneReply("$FA", 21000)}, 0,
         FCK_CORVANE},
        {"a single controller's status at 9600", 9600, FCK_UNKNOWN, {status.substr(0, 9), status.substr(9)}, 0,
         FCK_RIVULON},
        {"a single controller's status at 38400", 38400, FCK_UNKNOWN, {status}, 0, FCK_RIVULON, FCT_CONSTANT_RATE},
        {"the same with a map", 38400, FCK_UNKNOWN, {status}, 0, FCK_RIVULON, FCT_VARIABLE_RATE, true, 1},
        {"a dual controller's status after one", 38400, FCK_UNKNOWN, {dual}, 0, FCK_DUAL_RIVULON,
         FCT_DUAL_VARIABLE_RATE, false, 1},
        {"a dual controller's status unexpected", 38400, FCK_UNKNOWN, {dual}, 1, FCK_UNKNOWN},
        {"a report of another kind at 38400", 38400, FCK_UNKNOWN, {peers::ControllerPeer::PellamReport({})}, 1,
         FCK_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_pDoc = &doc;
        // The map is loaded or reset in every row, so one row's map never carries into the next.
        if (c.map)
            doc.GetPrescriptionMap()->SetLoaded("FIELD7", "", 12.0);
        else
            doc.GetPrescriptionMap()->Reset();
        // Rate, kind, type, dual state and display channel are all reset each row; the result and
        // the checks below depend on each of them.
        flow.m_currentBaud = c.baud;
        flow.m_ctrlKind = c.kindBefore;
        flow.CtrlType = FCT_OFF;
        flow.m_dualDetectionState = c.dualState;
        doc.m_displayChannel = 0;
        // A fresh line buffer per row; it carries an unfinished text line from one block to the
        // next, as in the $TLA then ND, row.
        DetectionLine line;
        int result = 1;
        // Blocks go in order until one returns other than 1; the blocks after it are not fed.
        for (const std::string& block : c.blocks) {
            result = flow.DetectInBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(), line);
            if (result != 1)
                break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(flow.GetControllerKind(), c.kind);
        EXPECT_EQ(flow.CtrlType, c.ctrlType);
        // These checks run only for a RIVULON row at 38400 whose first block begins with $FC,.
        if (c.kind == FCK_RIVULON && c.baud == 38400 && c.blocks[0].rfind("$FC,", 0) == 0) {
            EXPECT_EQ(flow.m_dualDetectionState, 0) << "a single controller was seen last";
            EXPECT_EQ(doc.m_displayChannel, 1) << "the lightbar shows its channel";
            EXPECT_EQ(Stored("Rivulon", "CTRLMode"), "0") << "and the settings say so";
        }
    }
    // Map and dual state put back for later tests.
    doc.GetPrescriptionMap()->Reset();
    flow.m_dualDetectionState = 0;
}

// A whole line ends with its line feed and lets a silent port mean NODATA again; a line longer
// than any controller's is dropped without.
TEST_F(FlowLinkTest, AWholeLineClearsTheSprayOffSetting)
{
    const struct {
        std::string bytes;
        bool cleared;
    } cases[] = {{"$FC,1*00\r\n", true}, {std::string(199, 'x') + "\n", true}, {std::string(200, 'x') + "\n", false},
                 {"$FC,1*00", false}};
    flow.m_currentBaud = 9600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // Set before each row so a row that clears it shows false afterwards.
        flow.SprayOFF = true;
        DetectionLine line;
        flow.DetectInBlock(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), line);
        EXPECT_EQ(flow.SprayOFF, !c.cleared);
    }
    flow.SprayOFF = false;
}

// ---- The port that will not open ----

class FlowLinkBoxTest : public FlowLinkTest {
protected:
    void SetUp() override
    {
        FlowLinkTest::SetUp();
        // The UI is started so the port-error box can be shown and answered; family 0 keeps the
        // open to a single try at 9600 with no hunt.
        ASSERT_TRUE(plat::testing::StartUi());
        theApp.m_flowCtrlFamily = 0;
    }
    void TearDown() override
    {
        // Handler and stored answers are dropped so no later test's box is answered by this one's.
        plat::testing::OnModal(nullptr);
        plat::testing::ClearModalAnswers();
        FlowLinkTest::TearDown();
    }

    // A controller that was there and has gone.
    void Vanish()
    {
        // The peer is made and hung up at once, and kept in the fixture for the rest of the test.
        m_gone.emplace();
        m_gone->HangUp();
    }
    std::optional<peers::ControllerPeer> m_gone;
};

TEST_F(FlowLinkBoxTest, ThePilotRetriesOnceTheControllerIsBack)
{
    Vanish();
    std::optional<peers::ControllerPeer> back;
    std::vector<std::string> asked;
    // Each box shown is recorded; the first is saved as a screenshot, the peer is plugged back in,
    // and the answer is Retry the first time and Abort after.
    plat::testing::OnModal([&](CDialog& box) {
        asked.push_back(box.GetDlgItemText(IDC_STATIC));
        if (asked.size() == 1)
            plat::testing::SaveScreen(plat::testing::OutputDir() + "/flow-port-box.png");
        back.emplace();  // plugged in again
        box.EndDialog(asked.size() == 1 ? IDRETRY : IDABORT);
    });
    // The retry opened the port, so only one box was shown and the result is 0.
    EXPECT_EQ(flow.OpenAndDetect(), 0);
    ASSERT_EQ(asked.size(), 1u);
    // rfind at 0 tests that the text starts with the heading; the longer length shows the system's
    // reason follows it.
    EXPECT_EQ(asked[0].rfind("ERROR 2 opening Flow Control port!\n", 0), 0u) << asked[0];
    EXPECT_GT(asked[0].size(), std::string("ERROR 2 opening Flow Control port!\n").size()) << "the system's reason";
    EXPECT_TRUE(flow.IsPortOpen());
    // The returned peer saw a single open at 9600: family 0, no hunt.
    EXPECT_EQ(back->Rates(), Rates{9600});
    EXPECT_NE(view.GetFlowTimerId(), 0u);
}

TEST_F(FlowLinkBoxTest, IgnoreGoesOnWithoutAPortAndAbortReportsThePortsError)
{
    // Ignore returns 0 and leaves the flow timer stopped; Abort returns the port's error yet
    // starts the timer. Either way the port stays closed.
    const struct {
        int answer;
        int result;
        bool timerRuns;
    } cases[] = {{IDIGNORE, 0, false}, {IDABORT, SCOMM_SYSTEM_ERROR, true}};
    Vanish();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        int boxes = 0;
        plat::testing::OnModal([&](CDialog& box) {
            ++boxes;
            box.EndDialog(c.answer);
        });
        EXPECT_EQ(flow.OpenAndDetect(), c.result);
        EXPECT_EQ(boxes, 1);
        EXPECT_FALSE(flow.IsPortOpen());
        EXPECT_EQ(view.GetFlowTimerId() != 0, c.timerRuns);
        // A closed port answers FCR_NO_DATA rather than sending.
        EXPECT_EQ(flow.SendSentence("$CT,0", CFlowControl::kSentencePlain), FCR_NO_DATA);
        view.DisarmFlowTimer();
    }
}

// This thread without the superuser's leave to open any file (its other rights kept), for as
// long as the object lives: what a pilot's own user account meets.
class WithoutFileOverride {
public:
    WithoutFileOverride()
    {
        // Version 3 makes capget fill two data words; CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
        // both fall in the first.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        // If the capabilities cannot be read nothing is lowered, m_lowered stays false and the
        // destructor does nothing.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is lowered; the permitted set is kept, which lets the destructor
        // raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // The raw capset syscall changes the calling thread only, so other threads keep their
        // rights.
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileOverride()
    {
        // Puts back only what was lowered.
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// A serial device node whose driver has no UART there: the first port of the PC's serial driver
// (major 4, minors from 64) that the machine lacks, as /dev/ttyS1 is on most PCs. Empty, with
// the reason in whyNot, when none can be made here: reading the driver's ports and making a
// device node are the superuser's.
std::string PortWithoutUart(const std::string& folder, std::string& whyNot)
{
    // If the file does not exist the text stays empty, every port counts as having no UART, and
    // port 1 is taken.
    std::ifstream ports("/proc/tty/driver/serial");
    if (!ports && errno != ENOENT) {  // without the driver no port has a UART
        whyNot = plat::Format("/proc/tty/driver/serial cannot be read (%s)", std::strerror(errno));
        return {};
    }
    std::string text((std::istreambuf_iterator<char>(ports)), std::istreambuf_iterator<char>());
    // Ports 1 to 31; port 0 is never tried.
    for (int n = 1; n < 32; ++n) {
        const std::string line = plat::Format("\n%d: uart:", n);
        const size_t at = text.find(line);
        // A line for port n with anything but unknown after uart: is a real UART; a port with no
        // line at all is taken as one without.
        if (at != std::string::npos && text.compare(at + line.size(), 7, "unknown") != 0)
            continue;  // a real UART
        const std::string path = plat::Format("%s/ttyS%d", folder, n);
        // Major 4 with minor 64 + n is ttyS<n>; e.g. n = 1 makes minor 65 under the name ttyS1 in
        // the folder.
        if (mknod(path.c_str(), S_IFCHR | 0600, makedev(4, 64 + n)) != 0) {
            whyNot = plat::Format("no device node can be made (%s)", std::strerror(errno));
            return {};
        }
        struct statvfs mounted{};
        // A node on a nodev file system exists but cannot be opened as a device, so that case is
        // reported as not made.
        if (statvfs(folder.c_str(), &mounted) == 0 && (mounted.f_flag & ST_NODEV) != 0) {
            whyNot = "the temporary folder's file system opens no device nodes (nodev)";
            return {};
        }
        return path;
    }
    // Reached only when ports 1 to 31 all show a UART.
    whyNot = "every port of the serial driver has a UART";
    return {};
}

// The box says why the port did not open, as Windows would: a port that is not there (no such
// device, or a serial device without its UART behind it) cannot be found; "Access is denied."
// only for a port another program holds or the user may not open.
TEST_F(FlowLinkBoxTest, TheBoxSaysWhyThePortDidNotOpenAsWindowsWould)
{
    const std::string notFound = "ERROR 2 opening Flow Control port!\nThe system cannot find the file specified.";
    const std::string denied = "ERROR 5 opening Flow Control port!\nAccess is denied.";
    peers::ControllerPeer controller;
    // The process id keeps the folder apart from other runs at the same time.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/velmora-ports-" +
                               std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // Opened in one case and reset at the start of every row, so only the in-use case holds the
    // port.
    std::optional<plat::SerialPort> holder;  // another open of the port, holding it
    struct Case {
        const char* name;
        // Empty when the case cannot be made; whyNot says so when this machine cannot make it.
        std::function<std::string(std::string& whyNot)> device;
        std::string shown;
        bool asUser = false;
    };
    const Case cases[] = {
        {"no such device", [](std::string&) { return std::string("/nonexistent/velmora-com1"); }, notFound},
        {"a serial device without its UART", [&](std::string& whyNot) { return PortWithoutUart(folder, whyNot); },
         notFound},
        {"in use by another program",
         [&](std::string&) {
             // This mapping lasts only inside the lambda, long enough for holder to open COM1; the
             // row maps COM1 again before the open under test.
             peers::ComMapping com1(1, controller.DevicePath());
             holder.emplace();
             return holder->Open("COM1") ? controller.DevicePath() : std::string();
         },
         denied},
        {"not permitted to the user",
         [&](std::string&) {
             // Mode 0 alone does not stop the superuser, so the row runs with the file overrides
             // dropped (asUser); the mode is set back to 0620 at the end.
             chmod(controller.DevicePath().c_str(), 0);
             return controller.DevicePath();
         },
         denied, true},
    };
    std::string unmade;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holder.reset();
        std::string whyNot;
        const std::string device = c.device(whyNot);
        // An empty device with no reason is a failure; with a reason, the row is collected for the
        // skip at the end and the remaining rows still run.
        if (device.empty()) {
            if (whyNot.empty())
                ADD_FAILURE() << "the case could not be made";
            else
                unmade += plat::Format("%s\"%s\": %s", unmade.empty() ? "" : "; ", c.name, whyNot);
            continue;
        }
        peers::ComMapping com1(1, device);
        std::vector<std::string> shown;
        plat::testing::OnModal([&](CDialog& box) {
            shown.push_back(box.GetDlgItemText(IDC_STATIC));
            box.EndDialog(IDIGNORE);
        });
        {
            // The rights are lowered only around OpenAndDetect, and only for asUser rows.
            std::optional<WithoutFileOverride> user;
            if (c.asUser)
                user.emplace();
            // 0 because every box is answered Ignore.
            EXPECT_EQ(flow.OpenAndDetect(), 0);
        }
        // Exactly one box, with the heading and reason for this row.
        EXPECT_EQ(shown, std::vector<std::string>{c.shown});
        EXPECT_FALSE(flow.IsPortOpen());
    }
    // The holder, the device mode and the folder are undone before any skip.
    holder.reset();
    chmod(controller.DevicePath().c_str(), 0620);
    std::filesystem::remove_all(folder);
    if (!unmade.empty())
        GTEST_SKIP() << "not made on this machine, the other cases ran: " << unmade;
}

// From a thread with nobody to ask, the box answers as Abort: the failure is reported, nothing
// waits for a pilot.
TEST_F(FlowLinkTest, AskedFromAWorkerThePortsErrorIsTheAnswer)
{
    peers::ComMapping missing(1, "/nonexistent/velmora-controller");
    int result = 0;
    // OpenAndDetect runs on a thread with nobody to answer the box; it returns SCOMM_SYSTEM_ERROR,
    // the Abort answer, without waiting.
    std::thread worker([&] { result = flow.OpenAndDetect(); });
    worker.join();
    EXPECT_EQ(result, SCOMM_SYSTEM_ERROR);
    EXPECT_FALSE(flow.IsPortOpen());
}

// ---- Reopening at the other rate ----

TEST_F(FlowLinkTest, AControllerGoneBeforeAReopenLeavesTheTimerStoppedUntilANewStart)
{
    // Family 0: the opens make no hunt for the rate.
    theApp.m_flowCtrlFamily = 0;
    const struct {
        const char* name;
        std::function<int()> reopen;
    } cases[] = {
        {"reopening at 38400", [&] { return flow.ReopenAt38400(); }},
        {"toggling the rate", [&] { return flow.ToggleBaud(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<peers::ControllerPeer> controller;
        controller.emplace();
        // Open and running before the peer hangs up, so the reopen has a timer to stop.
        ASSERT_EQ(flow.OpenAndDetect(), 0);
        ASSERT_NE(view.GetFlowTimerId(), 0u);
        controller->HangUp();
        // The reopen fails and stops the flow timer without starting it again, leaving the port
        // closed.
        EXPECT_NE(c.reopen(), SCOMM_OK);
        EXPECT_EQ(view.GetFlowTimerId(), 0u) << "flow control stays stopped";
        EXPECT_FALSE(flow.IsPortOpen());

        // The gone peer is destroyed before a new one is made for COM1.
        controller.reset();
        peers::ControllerPeer back;
        // Only a new Start brings the timer and the port back.
        EXPECT_EQ(flow.Start(), 0);
        EXPECT_NE(view.GetFlowTimerId(), 0u);
        EXPECT_TRUE(flow.IsPortOpen());
        // Opened at 9600; the second-generation start-up pattern then sets the line to 38400.
        EXPECT_EQ(back.Rates(), (Rates{9600, 38400}));
        view.DisarmFlowTimer();
        flow.ClosePort();
    }
}

// From a timer's own thread, as the receive side runs it: the flow timer is stopped and a new
// one runs once the port is open at 38400.
TEST_F(FlowLinkTest, ReopeningAt38400FromATimersThreadRestartsTheFlowTimer)
{
    peers::ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    // The timer id before the reopen, kept to check it was stopped and replaced.
    const uint32_t before = view.ArmFlowTimer(50);
    // Armed at -1, run out; the reopen must arm it again, as the last check shows.
    flow.ArmTimer(CFlowControl::FT_NO_DATA, -1);
    // The promise carries ReopenAt38400's result from the timer thread to the test; the struct
    // stays alive because the test waits on its future.
    struct Call {
        CFlowControl* flow;
        std::promise<int> result;
    } call{&flow, {}};
    std::future<int> done = call.result.get_future();
    // A one-shot 1 ms timer runs the reopen on the timer's own thread.
    const uint32_t oneShot = timeSetEvent(
        1, 0,
        [](uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
            auto* c = reinterpret_cast<Call*>(user);
            c->result.set_value(c->flow->ReopenAt38400());
        },
        reinterpret_cast<uintptr_t>(&call), TIME_ONESHOT);
    ASSERT_NE(oneShot, 0u);
    // Bounded so a reopen that never returns fails after 10 s instead of hanging.
    ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(done.get(), SCOMM_OK);
    EXPECT_EQ(flow.m_currentBaud, 38400);
    EXPECT_EQ(controller.Rates(), (Rates{9600, 38400}));
    const uint32_t after = view.GetFlowTimerId();
    EXPECT_NE(after, 0u);
    EXPECT_NE(after, before);
    // Killing the old id is refused, as it was already stopped.
    EXPECT_EQ(timeKillEvent(before), MMSYSERR_INVALPARAM) << "the old timer was stopped";
    EXPECT_FALSE(flow.IsTimerExpired(CFlowControl::FT_NO_DATA));
}

TEST_F(FlowLinkTest, ToggleBaudTwiceWithinThreeSecondsChangesTheRateOnce)
{
    InjectedTick tick;
    peers::ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    EXPECT_EQ(flow.ToggleBaud(), SCOMM_OK);
    EXPECT_EQ(flow.m_currentBaud, 38400);
    EXPECT_NE(view.GetFlowTimerId(), 0u);
    // Worked: toggled at the start, refused with 3000 ms gone, allowed at 3001; a second toggle
    // needs more than 3 s.
    tick.Advance(3000);
    EXPECT_EQ(flow.ToggleBaud(), FCR_REFUSED);
    EXPECT_EQ(flow.m_currentBaud, 38400);
    tick.Advance(1);
    EXPECT_EQ(flow.ToggleBaud(), SCOMM_OK);
    EXPECT_EQ(flow.m_currentBaud, 9600);
    // Three openings: 9600, one toggle to 38400, one back.
    EXPECT_EQ(controller.Rates(), (Rates{9600, 38400, 9600}));
}

// ---- The probes ----

TEST_F(FlowLinkTest, ProbePassesByRateOnceASecondWithTheKindPutBack)
{
    UseEnglishTexts();
    // The global controller is set, not the fixture's flow; it is put back to FCT_OFF at the end.
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;  // the view tells there is no controller
    InjectedTick tick;
    peers::ControllerPeer controller;
    // Sent as is at 38400; the length is asserted so a changed literal fails at once.
    const std::string access = "Jj)(!Rr58Tt#Uu2Vv)(&*Yy%Ww$\n";
    ASSERT_EQ(access.size(), 28u);
    const struct {
        int baud;
        Texts sent;
        std::vector<bool> scrambled;
    } cases[] = {
        {9600, {"$CT,0\r\n", "$GS,080,\r\n", "$TRW,0350,\r\n", Corvane("$FA")}, {false, false, false, true}},
        {38400, {"version\n", access, kVersionRequest}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        ASSERT_EQ(flow.OpenPort(c.baud), SCOMM_OK);
        flow.m_ctrlKind = FCK_NODATA;
        // Set so the pass shows it clears the cycle-active flag.
        flow.m_cycleActive = 1;
        // More than a second since the last pass, so the probes go out.
        tick.Advance(1001);
        size_t before = controller.Units().size();
        flow.SendDetectionProbes();
        const std::vector<peers::ControllerUnit> units = UnitsSince(flow, controller, before);
        Texts texts;
        std::vector<bool> scrambled;
        for (const peers::ControllerUnit& u : units) {
            texts.push_back(u.text);
            scrambled.push_back(u.scrambled);
            // Every probe arrives as one whole unit.
            EXPECT_TRUE(u.whole);
        }
        EXPECT_EQ(texts, c.sent);
        EXPECT_EQ(scrambled, c.scrambled);
        EXPECT_EQ(flow.GetControllerKind(), FCK_NODATA) << "the kind is put back";
        // After the pass no detection is in progress.
        EXPECT_FALSE(flow.m_detecting);
        EXPECT_EQ(flow.m_cycleActive, 0);
        EXPECT_EQ(view.GetBoomStatusText(), "NO CTLR") << "the view's status texts were refreshed";

        // Within the second only the cycle-active flag is cleared.
        tick.Advance(1000);
        before = controller.Units().size();
        flow.SendDetectionProbes();
        EXPECT_EQ(TextsSince(flow, controller, before), Texts{});
    }
    // A closed port: nothing at all.
    flow.ClosePort();
    flow.m_cycleActive = 1;
    tick.Advance(5000);
    flow.SendDetectionProbes();
    // With the port closed the pass does nothing, not even clearing the flag.
    EXPECT_EQ(flow.m_cycleActive, 1);
    flow.m_ctrlKind = FCK_UNKNOWN;
    g_FlowControl.CtrlType = FCT_OFF;
}

// ---- The kinds ----

TEST_F(FlowLinkTest, SetControllerKindByFamilyAndKind)
{
    RunningTick tick;  // the valve pulse of the older kinds waits 2 s on the tick count
    peers::ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    // Rows: family, kind before, kind asked; then the return, kind after, texts sent, whether the
    // profile was saved, CtrlMode after, nudge state and controller text. A refusal leaves the
    // kind unknown; family 2 refuses RV2 and kind 12, family 0 refuses RIVULON and SKIMWELL,
    // families 0, 1 and 3 take RV2, and asking for the kind already set saves nothing and keeps
    // the text.
    const struct {
        int family;
        int from;
        int kind;
        int result;
        int after;
        Texts sent;
        bool saved;
        int ctrlMode;
        bool nudging;  // the valve nudge enabled and not yet made
        const char* text = nullptr;
    } cases[] = {
        {2, FCK_UNKNOWN, FCK_RV2, FCR_REFUSED, FCK_UNKNOWN, {}, false, FCM_DRY, false},
        {2, FCK_PELLAM, 12, FCR_REFUSED, FCK_UNKNOWN, {}, false, FCM_DRY, false},
        {0, FCK_UNKNOWN, FCK_RIVULON, FCR_REFUSED, FCK_UNKNOWN, {}, false, FCM_DRY, false},
        {0, FCK_RV2, FCK_SKIMWELL, FCR_REFUSED, FCK_UNKNOWN, {}, false, FCM_DRY, false},
        {0, FCK_UNKNOWN, FCK_RV2, FCR_OK, FCK_RV2, {}, true, FCM_LIQUID, false},
        {1, FCK_UNKNOWN, FCK_RV2, FCR_OK, FCK_RV2, {}, true, FCM_DRY, false},
        {3, FCK_UNKNOWN, FCK_RV2, FCR_OK, FCK_RV2, {}, true, FCM_LIQUID, false},
        // A kind that answers its version request is named until it does: never the search's "???".
        {2, FCK_UNKNOWN, FCK_RIVULON, FCR_OK, FCK_RIVULON, {"version\n"}, true, FCM_LIQUID, false, "RIVULON"},
        {2, FCK_UNKNOWN, FCK_DUAL_RIVULON, FCR_OK, FCK_DUAL_RIVULON, {"version\n"}, true, FCM_LIQUID, false,
         "DUAL RIVULON"},
        {2, FCK_UNKNOWN, FCK_SLUICOR, FCR_OK, FCK_SLUICOR, {kVersionRequest}, true, FCM_DRY, false, "SLUICOR"},
        {2, FCK_UNKNOWN, FCK_PWX2, FCR_OK, FCK_PWX2, {}, true, FCM_DRY, false, "PWX2"},
        {2, FCK_UNKNOWN, FCK_TRANSLAND, FCR_OK, FCK_TRANSLAND, {}, true, FCM_DRY, false, "TRANSLAND"},
        {2, FCK_UNKNOWN, FCK_SPRAY_OFF, FCR_OK, FCK_SPRAY_OFF, {}, true, FCM_LIQUID, true, "SPRAY OFF"},
        {2, FCK_UNKNOWN, FCK_CORVANE, FCR_OK, FCK_CORVANE, {Corvane("$FC,999.99,2")}, true, FCM_DRY, true, "CORVANE"},
        {2, FCK_UNKNOWN, FCK_PELLAM, FCR_OK, FCK_PELLAM, {}, true, FCM_DRY, true, "PELLAM"},
        {2, FCK_CORVANE, FCK_NODATA, FCR_OK, FCK_NODATA, {}, true, FCM_DRY, true, "NODATA"},
        {2, FCK_PELLAM, FCK_UNKNOWN, FCR_OK, FCK_UNKNOWN, {}, true, FCM_DRY, true, "???"},
        {2, FCK_RIVULON, FCK_RIVULON, FCR_OK, FCK_RIVULON, {}, false, FCM_DRY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << ", " << CFlowControl::KindName(c.from) << " to "
                                        << c.kind);
        theApp.m_flowCtrlFamily = c.family;
        flow.m_ctrlKind = c.from;
        // Each flag is set to the opposite of what a successful change leaves, so each check shows
        // what this call changed.
        flow.CtrlMode = FCM_DRY;
        flow.SprayOFF = true;
        flow.m_versionAcknowledged = true;
        flow.m_nudgeEnabled = false;
        flow.m_nudged = true;
        flow.m_cycleActive = 1;
        flow.SetControllerText("before");
        // Removed so ProfileSaved reports this call's save alone.
        std::filesystem::remove(ProfilePath());
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.SetControllerKind(c.kind), c.result);
        EXPECT_EQ(flow.GetControllerKind(), c.after);
        EXPECT_EQ(TextsSince(flow, controller, before), c.sent);
        EXPECT_EQ(ProfileSaved(), c.saved);
        EXPECT_EQ(flow.CtrlMode, c.ctrlMode);
        EXPECT_EQ(flow.m_nudgeEnabled && !flow.m_nudged, c.nudging);
        EXPECT_EQ(flow.GetControllerText(), c.text ? c.text : "before");
        // A successful change clears the cycle-active flag.
        if (c.result == FCR_OK) {
            EXPECT_EQ(flow.m_cycleActive, 0);
        }
        // Becoming RIVULON from another kind clears the version acknowledgement.
        if (c.after == FCK_RIVULON && c.from != FCK_RIVULON) {
            EXPECT_FALSE(flow.m_versionAcknowledged);
        }
        // RV2 clears SprayOFF.
        if (c.after == FCK_RV2) {
            EXPECT_FALSE(flow.SprayOFF);
        }
    }
    // A new kind has its send timers run out at once.
    theApp.m_flowCtrlFamily = 2;
    flow.m_ctrlKind = FCK_UNKNOWN;
    // Armed far ahead, then expected run out: setting a kind expires all three.
    for (const auto timer : {CFlowControl::FT_KIND, CFlowControl::FT_SPEED, CFlowControl::FT_SEND})
        flow.ArmTimer(timer, 100000);
    flow.SetControllerKind(FCK_PWX2);
    for (const auto timer : {CFlowControl::FT_KIND, CFlowControl::FT_SPEED, CFlowControl::FT_SEND})
        EXPECT_TRUE(flow.IsTimerExpired(timer)) << timer;
}

TEST_F(FlowLinkTest, SkimwellIsAskedItsVersionSentItsParametersAndItsValvePulsedTwoSeconds)
{
    // The 2 s valve pulse waits on a tick count that moves by itself.
    RunningTick tick;
    peers::ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    flow.m_ctrlKind = FCK_UNKNOWN;
    flow.CtrlMode = FCM_DRY;
    // Taken before the call, so the $MS tick measured from it covers the whole pulse.
    const uint32_t start = tick.Get();
    EXPECT_EQ(flow.SetControllerKind(FCK_SKIMWELL), FCR_OK);
    const std::vector<peers::ControllerUnit> units = UnitsSince(flow, controller, 0);
    Texts texts;
    for (const peers::ControllerUnit& u : units)
        texts.push_back(u.text);
    // In order: the version request, the stored parameters, $CT,0, then the valve pulse's $MO and
    // $MS.
    EXPECT_EQ(texts, (Texts{"$VER\r\n", "$MIN,15,\r\n", "$MAX,100,\r\n", "$PG,2.0,\r\n", "$IG,0.0,\r\n", "$DG,5.0,\r\n",
                            "$DB,3,\r\n", "$DLY,500,\r\n", "$CT,0\r\n", "$MO\r\n", "$MS\r\n"}));
    // Asserted before units[10] is read.
    ASSERT_EQ(units.size(), 11u);
    // "$MS" comes 2 s after "$MO" went out, which was after the start.
    EXPECT_GE(units[10].tick - start, 2000u) << "the valve was let go early";
    EXPECT_EQ(flow.CtrlMode, FCM_LIQUID);
    EXPECT_TRUE(flow.m_nudgeEnabled);
    EXPECT_FALSE(flow.m_nudged);
    EXPECT_TRUE(flow.m_automaticMode);
    // The parameters were stored in the profile as well as sent.
    EXPECT_EQ(Stored("Skimwell", "MIN"), "15");
}

TEST_F(FlowLinkTest, VersionRequestsByKind)
{
    peers::ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    // RequestVersion sends only for CORVANE; RequestFirmwareVersion sends for SLUICOR and the
    // RIVULON kinds and returns 1 without sending for CORVANE, PWX2 and SKIMWELL.
    const struct {
        int kind;
        int version;
        Texts versionSent;
        int firmware;
        Texts firmwareSent;
    } cases[] = {
        {FCK_CORVANE, SCOMM_OK, {Corvane("$FA")}, 1, {}},
        {FCK_SLUICOR, FCR_REFUSED, {}, SCOMM_OK, {kVersionRequest}},
        {FCK_RIVULON, FCR_REFUSED, {}, SCOMM_OK, {"version\n"}},
        {FCK_DUAL_RIVULON, FCR_REFUSED, {}, SCOMM_OK, {"version\n"}},
        {FCK_PWX2, FCR_REFUSED, {}, 1, {}},
        {FCK_SKIMWELL, FCR_REFUSED, {}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CFlowControl::KindName(c.kind));
        flow.m_ctrlKind = c.kind;
        size_t before = controller.Units().size();
        EXPECT_EQ(flow.RequestVersion(), c.version);
        EXPECT_EQ(TextsSince(flow, controller, before), c.versionSent);
        before = controller.Units().size();
        EXPECT_EQ(flow.RequestFirmwareVersion(), c.firmware);
        EXPECT_EQ(TextsSince(flow, controller, before), c.firmwareSent);
    }
    // Kind put back for later tests.
    flow.m_ctrlKind = FCK_UNKNOWN;
}

// ---- The start ----

TEST_F(FlowLinkTest, StartOpensDetectsStartsWithNoKindReadsTheSettingsAndSendsCt0)
{
    // The start reads this profile: TargetRate is set to 1.0 before each start and must come back
    // as 55.5.
    WriteProfile("[FlowCtrl]\r\nTargetRate=55.5\r\n");
    // The second-generation families start their exchange first: the start-up pattern's frame.
    const std::string startup("$rv2,\x63\x4E\xAA\x55\x44\x33\x22\x11\r\n", 15);
    const struct {
        int family;
        int result;
        Texts sent;
    } cases[] = {{0, 0, {startup, Corvane("$CT,0")}}, {2, -2, {Corvane("$CT,0")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        theApp.m_flowCtrlFamily = c.family;
        peers::ControllerPeer controller;
        flow.m_ctrlKind = FCK_UNKNOWN;
        flow.TargetRate = 1.0;
        EXPECT_EQ(flow.Start(), c.result);
        // The kind stays unknown after the start, though the settings were read.
        EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
        EXPECT_DOUBLE_EQ(flow.TargetRate, 55.5);
        // From unit 0: all this peer got, since a new peer is made in each row.
        EXPECT_EQ(TextsSince(flow, controller, 0), c.sent);
        EXPECT_NE(view.GetFlowTimerId(), 0u);
        view.DisarmFlowTimer();
        flow.ClosePort();
    }
}

}  // namespace
