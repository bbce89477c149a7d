// The map view's run-time loop: the per-fix update against the serial receiver on a
// pseudo-terminal (its commands are what the receiver peer heard), the watchdog's repaint on a
// real window offscreen, the view's start and stop, the flow timer and the flow status.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/GpsBinBlock.h"
#include "devices/SGpsSerial.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/portio/PortIO.h"
#include "platform/kernel/portio/SimulatedLightbar.h"
#include "platform/kernel/portio/VirtualPit.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/peers/ReceiverPeer.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/GivenGps.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/QuietController.h"
#include "tests/support/TempDrive.h"
#include "ui/SVLDialog.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = Clock::now() + 10s;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class TestSerial : public SGpsSerial {
public:
    explicit TestSerial(const Timing& timing) : SGpsSerial(timing) {}
};

// The program's world around the view: drive C: with the profile, the texts, a document and
// the information panel.
class LoopWorld : public ::testing::Test {
protected:
    TempDrive drive;
    CVelmoraDoc doc;
    CInfoView panel;

    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        plat::SetProfileFile("C:\\Corvane\\Data\\Ornwell.ini");
        UseEnglishTexts();
        g_pDoc = &doc;
        g_PendingRateRequest = 0;
        g_LastFixTime = 0.0;
        m_diff = theApp.m_differentialSource;
    }
    void TearDown() override
    {
        theApp.m_differentialSource = m_diff;
        theApp.g_pGps = nullptr;
        g_pDoc = nullptr;
        g_pView = nullptr;
        plat::SetProfileFile("");
    }

private:
    int m_diff = 0;
};

// The per-fix update with the serial receiver on "COM2". The tick count stands still, so a
// fix stays fresh and no stale redraw comes between the test's steps.
class PerFixUpdate : public LoopWorld {
protected:
    static peers::ReceiverPeer::Options Quiet()
    {
        peers::ReceiverPeer::Options o;
        o.streaming = false;
        o.obeyCommands = false;  // "$JBIN" would start a stream of fixes the test does not time
        return o;
    }
    static SGpsSerial::Timing Unconfigured()
    {
        SGpsSerial::Timing t;
        t.reader.settleMs = 0xFFFFFFFFu;
        t.reader.openRetryMs = 10;
        return t;
    }

    InjectedTick tick;
    peers::ReceiverPeer receiver{Quiet()};
    peers::ComMapping com2{2, receiver.DevicePath()};
    std::unique_ptr<TestSerial> gps;
    CVelmoraView view;
    double timeOfWeek = 300000.0;
    int marks = 0;

    void SetUp() override
    {
        LoopWorld::SetUp();
        gps = std::make_unique<TestSerial>(Unconfigured());
        ASSERT_TRUE(WaitFor([&] { return gps->GetReader()->IsPortOpen() && gps->GetReader()->GetConfigStep() >= 1; }));
        theApp.g_pGps = gps.get();
        g_pView = &view;
    }
    void TearDown() override
    {
        theApp.g_pGps = nullptr;
        gps.reset();
        theApp.SetGpsPortName("");
        LoopWorld::TearDown();
    }

    // The receiver sends a satellite message and a position behind it (a new time unless told
    // otherwise), so the fix is taken with that message's DOP; the view's update runs until the
    // DOP and a new position have come through. Whether any of those updates handled a new fix.
    bool Fix(bool newTime = true)
    {
        GpsBin2 sats;
        sats.satelliteMask = 0x0F;
        sats.hdopX10 = static_cast<uint16_t>(++marks % 200 + 1);
        receiver.SendBlock(GpsBinBlock::kBin2Id, GpsBinBlock::Bin2Payload(sats));
        peers::Bin1Fix m;
        m.timeOfWeek = newTime ? (timeOfWeek += 0.1) : timeOfWeek;
        receiver.SendBlock(GpsBinBlock::kBin1Id, GpsBinBlock::Bin1Payload(m));
        bool handled = false;
        EXPECT_TRUE(WaitFor([&] {
            handled = view.UpdateOnNewFix() || handled;
            return gps->GetHdop() == sats.hdopX10 / 10.0 && (handled || !newTime);
        }));
        return handled;
    }

    std::vector<std::string> Commands() const
    {
        std::vector<std::string> texts;
        for (const auto& c : receiver.Commands())
            texts.push_back(c.text);
        return texts;
    }
};

TEST_F(PerFixUpdate, TheFirstFixAsksForFivePositionsASecond)
{
    doc.m_gpsRate = 2;
    ASSERT_TRUE(Fix());
    ASSERT_TRUE(receiver.WaitForCommands(1, 5s));
    EXPECT_EQ(Commands(), std::vector<std::string>{"$JBIN,1,5"});
    EXPECT_EQ(doc.m_gpsRate, 0);
    EXPECT_EQ(g_PendingRateRequest, 3);
    EXPECT_EQ(doc.m_hdop, gps->GetHdop());
}

// A fix whose time equals the last one is ignored: no guidance, no redraw, nothing sent.
TEST_F(PerFixUpdate, ARepeatedGpsTimeDoesNothing)
{
    ASSERT_TRUE(Fix());
    ASSERT_TRUE(receiver.WaitForCommands(1, 5s));
    const tagLOC3 aircraft = view.m_aircraft;
    view.GetMapDrawEvent().ResetEvent();
    const double hdop = doc.m_hdop;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Fix(false));
    EXPECT_FALSE(view.GetMapDrawEvent().Lock(0));
    EXPECT_EQ(doc.m_hdop, hdop);
    EXPECT_EQ(view.m_aircraft.latitude, aircraft.latitude);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(receiver.Commands().size(), 1u);
    EXPECT_TRUE(Fix());
}

// Once the fix time has changed nine times the receiver is asked for the document's rate, and
// the receiver's own differential is started with "$JRAD" unless another source is chosen.
TEST_F(PerFixUpdate, SettledFixesAskForTheRateAndNoJradUnlessTheReceiversOwnDifferential)
{
    const struct {
        int diff;
        std::vector<std::string> after;
    } cases[] = {
        {1, {"$JBIN,1,5", "$JBIN,1,5"}},
        {2, {"$JBIN,1,5", "$JBIN,1,5"}},
        {0, {"$JBIN,1,5", "$JBIN,1,5", "$JRAD,1,P", "$JRAD,2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diff);
        theApp.m_differentialSource = c.diff;
        CVelmoraView fresh;
        g_pView = &fresh;
        doc.m_fastRateSent = false;
        g_PendingRateRequest = 0;
        const size_t before = receiver.Commands().size();
        // The view under test is the fresh one.
        auto fix = [&] {
            peers::Bin1Fix m;
            m.timeOfWeek = (timeOfWeek += 0.1);
            receiver.SendBlock(GpsBinBlock::kBin1Id, GpsBinBlock::Bin1Payload(m));
            bool handled = false;
            EXPECT_TRUE(WaitFor([&] { return (handled = fresh.UpdateOnNewFix()); }));
        };
        for (int i = 0; i < 8; ++i)
            fix();
        ASSERT_TRUE(receiver.WaitForCommands(before + 1, 5s));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(receiver.Commands().size(), before + 1) << "nothing more before the ninth change";
        for (int i = 0; i < 5; ++i)
            fix();
        ASSERT_TRUE(receiver.WaitForCommands(before + c.after.size(), 5s));
        std::this_thread::sleep_for(100ms);
        std::vector<std::string> sent = Commands();
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
        EXPECT_EQ(sent, c.after);
        EXPECT_TRUE(doc.m_fastRateSent);
    }
}

// A real map view on a window offscreen, its settings on drive C:.
class MapViewWindow : public LoopWorld {
protected:
    QuietController controller;
    RecordingWindow frame;
    CVelmoraView* view = nullptr;

    void SetUp() override
    {
        LoopWorld::SetUp();
        ASSERT_TRUE(plat::testing::StartUi());
        ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480));
        view = new CVelmoraView;  // deletes itself with its window
        ASSERT_TRUE(view->CreateEx(0, nullptr, "map", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, frame.m_hWnd, 0));
    }
    void TearDown() override
    {
        // The start-up opens the main setup page once its steps have run on the fix timer, which
        // a test on a busy machine can outlast: a page left open would stand behind the next
        // test's map, where its buttons take no touch.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        if (view)
            view->DestroyWindow();
        frame.DestroyWindow();
        LoopWorld::TearDown();
    }
};

TEST_F(MapViewWindow, StartsAndStopsCleanly)
{
    std::ofstream(drive.OnC("Corvane/Data/Ornwell.ini")) << "[SwathView]\r\nViewIniVersion=4\r\nZoomFactor=2.5\r\n";
    EXPECT_TRUE(view->IsDrawThreadRunning());
    view->OnInitialUpdate();
    EXPECT_EQ(g_pView, view);
    EXPECT_EQ(g_pDoc, &doc);
    EXPECT_DOUBLE_EQ(view->m_working.zoomFactor, 2.5);
    EXPECT_NE(view->GetFlowTimerId(), 0u);
    // The first update started the flow controller: its link opened at 9600, the second-generation
    // exchange began with its start-up pattern (which sets the line to 38400 8N2) and, the kind
    // not known yet, "$CT,0" went out in the unknown kind's form. The flow timer's steps follow.
    EXPECT_TRUE(g_FlowControl.IsPortOpen());
    ASSERT_TRUE(controller.peer.WaitForUnits(2, 5s));
    const std::vector<std::string> texts = controller.peer.Texts();
    const std::string startup("$rv2,\x63\x4E\xAA\x55\x44\x33\x22\x11\r\n", 15);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 2),
              (std::vector<std::string>{startup, " $CT,0*0B\r\n"}));
    const std::vector<uint32_t> rates = controller.peer.Rates();
    EXPECT_EQ(std::vector<uint32_t>(rates.begin(), rates.begin() + std::min<size_t>(rates.size(), 2)),
              (std::vector<uint32_t>{9600, 38400}));
    // The layout: the map below the top strip, above the touch buttons; the follow box inside.
    const RECT map = view->GetMapRect();
    EXPECT_EQ(map.top, 36);
    EXPECT_EQ(map.bottom, theApp.InputMode == INPUT_TOUCH ? 430 : 480);
    EXPECT_EQ(view->GetFollowRect().left, 64);

    // The first paint makes the off-screen bitmap; later frames go to the window.
    view->Invalidate(false);
    view->UpdateWindow();
    EXPECT_TRUE(view->IsFirstPaintDone());
    view->RequestRedraw();
    ASSERT_TRUE(WaitFor([&] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        return view->GetPaintCopies() > 0;
    }));

    view->OnAppClose();
    EXPECT_FALSE(view->IsDrawThreadRunning());
    EXPECT_EQ(view->GetDrawState(), DRAW_ENDED);
    EXPECT_EQ(view->GetFlowTimerId(), 0u);
    EXPECT_EQ(GetPrivateProfileString("SwathView", "ViewIniVersion", "", plat::ProfileFile(), 16), "4");
    view->DestroyWindow();
    view = nullptr;
    EXPECT_EQ(g_pView, nullptr);
}

// With touch input the buttons share the bottom row and the point buttons the top one; they
// start disabled or hidden until the start-up steps have run.
TEST_F(MapViewWindow, TouchButtonsAreLaidOutInRows)
{
    ASSERT_EQ(theApp.InputMode, INPUT_TOUCH);
    view->OnInitialUpdate();
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(640, 480));
    const struct {
        int id;
        CRect place;
        bool visible;
        bool enabled;
        const char* caption;
    } cases[] = {
        {1143, CRect(5, 423, 127, 475), true, false, "MENU"},
        {1122, CRect(132, 423, 254, 475), true, false, "ZOOM PAN"},
        {1123, CRect(259, 423, 381, 475), true, false, "MARK"},
        {1126, CRect(386, 423, 508, 475), true, false, "STEP RIGHT"},
        {1121, CRect(513, 423, 635, 475), true, false, "STEP LEFT"},
        {1613, CRect(513, 423, 635, 475), false, true, "NAV"},
        {1611, CRect(40, 0, 300, 46), false, true, "-"},
        {1612, CRect(340, 0, 600, 46), false, true, "+"},
    };
    for (const auto& c : cases) {
        CButton* b = view->GetButton(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        CRect r;
        b->GetWindowRect(&r);
        view->ScreenToClient(&r);
        EXPECT_EQ(r, c.place) << c.id;
        EXPECT_EQ(b->IsWindowVisible(), c.visible) << c.id;
        EXPECT_EQ(b->IsWindowEnabled(), c.enabled) << c.id;
        EXPECT_EQ(b->GetWindowText(), c.caption) << c.id;
    }
    view->EnableMainButtons(true);
    view->ShowNavModeButton(false);
    view->ShowPointButtons(false);
    EXPECT_TRUE(view->GetButton(1143)->IsWindowEnabled());
    EXPECT_TRUE(view->GetButton(1613)->IsWindowVisible());
    EXPECT_TRUE(view->GetButton(1612)->IsWindowVisible());
    view->UpdateSwathButtonTexts("Boundary");
    EXPECT_EQ(view->GetButton(1121)->GetWindowText(), "Boundary");
}

// Twelve seconds without a fix repaint the map once; the next outage once more.
TEST_F(MapViewWindow, TwelveSecondsWithoutAFixRepaintOnce)
{
    InjectedTick tick;
    view->DestroyWindow();  // made before the tick stood still: a fresh one stamps it
    view = new CVelmoraView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "map", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, frame.m_hWnd, 0));
    g_pView = view;
    view->Invalidate(false);
    view->UpdateWindow();
    ASSERT_TRUE(view->IsFirstPaintDone());
    // The frame stands as the program's main window: the setup page the start-up opens looks
    // the document, the map and the panel up from it as it opens.
    struct MainWindow {
        explicit MainWindow(CWnd& frame) { AfxSetMainWnd(&frame); }
        ~MainWindow() { AfxSetMainWnd(nullptr); }
    } mainWindow(frame);
    const uint32_t start = tick.Get();
    auto runUntil = [&](uint32_t ms) {
        while (tick.Get() - start < ms) {
            tick.Advance(50);
            view->OnTimer(CVelmoraView::kFixTimer);
        }
    };
    runUntil(2000);
    // The start-up showed the main setup page; the pilot leaves it by its EXIT.
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
    SVLDialog* setup = g_Menus.m_pPage;
    ASSERT_NE(setup, nullptr);
    plat::testing::Touch(plat::testing::CenterOf(setup->GetDlgItem(SVLDialog::kExitButton)->m_hWnd));
    plat::testing::Pump();
    EXPECT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    EXPECT_EQ(g_pInfoView, &panel);
    runUntil(9950);
    EXPECT_EQ(view->GetStaleRepaintCount(), 0);
    runUntil(12000);
    EXPECT_EQ(view->GetStaleRepaintCount(), 1);
    runUntil(40000);
    EXPECT_EQ(view->GetStaleRepaintCount(), 1);
    // Without a GPS device the capture waits for a position.
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_NO_GPS);
    g_Swathing.SetCaptureState(CAPTURE_POINT_A);
}

// More than 2.5 s without a new fix, each watchdog step refreshes the lightbar.
TEST_F(MapViewWindow, AnOutageOfMoreThanTwoAndAHalfSecondsRefreshesTheLightbar)
{
    InjectedTick tick;
    view->DestroyWindow();
    view = new CVelmoraView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "map", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, frame.m_hWnd, 0));
    g_pView = view;
    view->Invalidate(false);
    view->UpdateWindow();
    ASSERT_TRUE(view->IsFirstPaintDone());
    plat::VirtualPit::Instance().Drive(1);
    LB_VBL = 1;
    g_Lightbar.Initialize();
    LB_VBL = 0;
    g_Lightbar.SetPatternStateIdle();
    g_PPIO.SetRunFlagForTest(true);
    plat::SimulatedLightbar& wire = plat::TheSimulatedLightbar();
    auto refreshed = [&] {
        wire.Clear();
        view->RunWatchdogStep();
        int indicators = 0;
        for (const auto& f : wire.Frames())
            indicators += f.command >= 32 && f.command <= 39;
        return indicators == 4;
    };
    const struct {
        uint32_t advanceMs;
        bool refreshed;
    } steps[] = {{2500, false}, {1, true}, {2500, true}, {10000, true}};
    for (const auto& s : steps) {
        tick.Advance(s.advanceMs);
        EXPECT_EQ(refreshed(), s.refreshed) << s.advanceMs;
    }
    g_PPIO.SetRunFlagForTest(false);
    plat::VirtualPit::Instance().Drive(0);
    g_Swathing.SetCaptureState(CAPTURE_POINT_A);
}

// The spray is applied when the controller reports flow under the pilot's spray switch.
void SetSprayActive(bool on)
{
    g_FlowControl.m_actualFlow = on ? 1.0 : 0.0;
    g_pDoc->SetSprayState(on);
}

// The flow status the flow cycle writes, by the controller's kind and the spray's state.
TEST_F(LoopWorld, FlowStatusTexts)
{
    CVelmoraView view;
    const struct {
        const char* name;
        int kind;
        int ctrlType;
        int mode;
        bool active;
        bool boomOn;
        bool autoBoom;
        int halfBoom;
        std::string boom;
        int colour;  // map palette entry
        std::string control;
        std::string half;
    } cases[] = {
        {"spraying", FCK_CORVANE, FCT_CONSTANT_RATE, FCM_LIQUID, true, false, false, 0, "SPRAYING", 7, "CONST RATE", ""},
        {"spreading", FCK_SLUICOR, FCT_VARIABLE_RATE, FCM_DRY, true, false, false, 1, "SPREADING", 7, "VAR RATE",
         "HALF BOOM"},
        {"off, liquid", FCK_CORVANE, FCT_MONITOR_ONLY, FCM_LIQUID, false, false, false, 2, "", 3, "MONITOR",
         "HALF BOOM"},
        {"off, dry", FCK_PELLAM, FCT_DUAL_VARIABLE_RATE, FCM_DRY, false, false, false, 0, "BOOM OFF", 8, "DUAL VAR RATE",
         ""},
        {"automatic boom", FCK_CORVANE, FCT_CONSTANT_RATE, FCM_LIQUID, true, true, true, 0, "SPRAYING", 7, "AUTO BOOM",
         ""},
        {"no controller answers", FCK_NODATA, FCT_CONSTANT_RATE, FCM_LIQUID, false, true, true, 0, "NO CTLR", 8,
         "----", ""},
        {"detection, control off, active", FCK_UNKNOWN, FCT_OFF, FCM_LIQUID, true, false, false, 0, "SPRAYING", 7,
         "----", ""},
        {"spray off only", FCK_RV2, FCT_SPRAY_OFF_ONLY, FCM_LIQUID, false, false, false, 0, "", 3, "OFF", ""},
    };
    for (const auto& c : cases) {
        g_FlowControl.m_ctrlKind = c.kind;
        g_FlowControl.CtrlType = c.ctrlType;
        g_FlowControl.CtrlMode = c.mode;
        SetSprayActive(c.active);
        g_FlowControl.m_boomOn = c.boomOn;
        g_FlowControl.AutoBoom = c.autoBoom;
        g_FlowControl.CurrentBoomMode = c.halfBoom;
        ASSERT_EQ(g_FlowControl.IsSprayActive(), c.active) << c.name;
        EXPECT_EQ(view.UpdateFlowStatusText(true), 0);
        EXPECT_EQ(view.GetBoomStatusText(), c.boom) << c.name;
        EXPECT_EQ(view.GetFlowStatusColour(), PickDayNightEntry(MapPalette, c.colour)) << c.name;
        EXPECT_EQ(view.GetControlTypeText(), c.control) << c.name;
        EXPECT_EQ(view.GetHalfBoomText(), c.half) << c.name;
    }
    // Without force, a known controller's boom text waits for a change or the 2 s refresh.
    g_FlowControl.m_ctrlKind = FCK_CORVANE;
    g_FlowControl.CtrlMode = FCM_LIQUID;
    SetSprayActive(true);
    view.UpdateFlowStatusText(true);
    view.ShowStatusMessage("kept", 0);
    EXPECT_EQ(view.GetBoomStatusText(), "SPRAYING");
    SetSprayActive(false);
    view.UpdateFlowStatusText(false);
    EXPECT_EQ(view.GetBoomStatusText(), "");
    // The spray switch on without flow is told apart from spraying.
    g_FlowControl.m_actualFlow = 0.0;
    g_pDoc->SetSprayState(true);
    ASSERT_FALSE(g_FlowControl.IsSprayActive());
    view.UpdateFlowStatusText(false);
    EXPECT_EQ(view.GetBoomStatusText(), "NO FLOW");
    EXPECT_EQ(view.GetFlowStatusColour(), PickDayNightEntry(MapPalette, 8));
    SetSprayActive(false);
    view.UpdateFlowStatusText(false);
    EXPECT_EQ(view.GetBoomStatusText(), "");
    // A change of the mode or of the controller's answer shows at once, not at the refresh.
    g_FlowControl.CtrlMode = FCM_DRY;
    view.UpdateFlowStatusText(false);
    EXPECT_EQ(view.GetBoomStatusText(), "BOOM OFF");
    g_FlowControl.m_ctrlKind = FCK_NODATA;
    view.UpdateFlowStatusText(false);
    EXPECT_EQ(view.GetBoomStatusText(), "NO CTLR");
    EXPECT_EQ(view.GetControlTypeText(), "----");
    g_FlowControl.m_ctrlKind = FCK_CORVANE;
    view.UpdateFlowStatusText(false);
    EXPECT_EQ(view.GetBoomStatusText(), "BOOM OFF");
    EXPECT_EQ(view.GetControlTypeText(), "OFF");
    g_FlowControl.CtrlMode = FCM_LIQUID;
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    g_FlowControl.CtrlType = FCT_OFF;
    g_FlowControl.m_boomOn = false;
    g_FlowControl.AutoBoom = false;
    g_FlowControl.CurrentBoomMode = 0;
}

// The flow timer's thread writes the status texts while the user-interface and draw threads
// read them: every read is one whole text.
TEST_F(LoopWorld, FlowStatusTextsAreReadWholeWhileTheFlowTimerWritesThem)
{
    CVelmoraView view;
    g_pView = &view;
    g_FlowControl.m_ctrlKind = FCK_CORVANE;
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    SetSprayActive(true);
    std::atomic<bool> stop{false};
    std::thread flow([&] {
        bool active = false;
        while (!stop) {
            // The pilot switches the spray on and off, the controller's flow following.
            SetSprayActive(active = !active);
            view.UpdateFlowStatusText(true);
            view.ShowStatusMessage(active ? "Boundary full: no more points can be added" : "", 3000);
        }
    });
    int reads = 0;
    for (; reads < 20000; ++reads) {
        const std::string boom = view.GetBoomStatusText();
        ASSERT_TRUE(boom == "SPRAYING" || boom == "") << boom;
        const std::string status = view.GetStatusMessage();
        ASSERT_TRUE(status.empty() || status == "Boundary full: no more points can be added") << status;
    }
    stop = true;
    flow.join();
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    g_FlowControl.CtrlType = FCT_OFF;
    SetSprayActive(false);
}

// The flow timer runs the cycle and its status update; a restart replaces the running timer.
TEST_F(LoopWorld, TheFlowTimerRunsOneCycleAtATime)
{
    CVelmoraView view;
    g_pView = &view;
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    const uint32_t first = view.StartFlowTimer(5);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(WaitFor([&] { return view.GetBoomStatusText() == "NO CTLR"; }));
    const uint32_t second = view.StartFlowTimer(5);
    EXPECT_NE(second, first);
    EXPECT_EQ(timeKillEvent(first), MMSYSERR_INVALPARAM) << "the first timer was stopped";
    view.StopFlowTimer();
    EXPECT_EQ(view.GetFlowTimerId(), 0u);
    EXPECT_EQ(timeKillEvent(second), MMSYSERR_INVALPARAM);
    g_FlowControl.CtrlType = FCT_OFF;
}

// The flow controller restarts the flow timer from the timer's own thread while a page may
// restart it from the user-interface thread: however the two meet, one timer runs afterwards.
TEST_F(LoopWorld, RestartsFromTwoThreadsLeaveOneFlowTimer)
{
    CVelmoraView view;
    constexpr int kRestarts = 200;
    std::vector<uint32_t> ids[2];
    std::thread page([&] {
        for (int i = 0; i < kRestarts; ++i)
            ids[1].push_back(view.ArmFlowTimer(50));
    });
    for (int i = 0; i < kRestarts; ++i)
        ids[0].push_back(view.ArmFlowTimer(50));
    page.join();
    const uint32_t running = view.GetFlowTimerId();
    ASSERT_NE(running, 0u);
    for (const std::vector<uint32_t>& started : ids)
        for (const uint32_t id : started)
            if (id != running)
                EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM) << "timer " << id << " still runs";
    view.DisarmFlowTimer();
    EXPECT_EQ(view.GetFlowTimerId(), 0u);
    EXPECT_EQ(timeKillEvent(running), MMSYSERR_INVALPARAM);
}

// A view that is going has closed its flow timer for good: a restart asked for afterwards,
// from the user-interface thread or from another (the flow controller's, a page's), starts
// none, so no cycle can read the view or the GPS device once they are gone.
TEST_F(LoopWorld, AClosedFlowTimerStartsNoMore)
{
    CVelmoraView view;
    g_pView = &view;
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    const uint32_t running = view.ArmFlowTimer(5);
    ASSERT_NE(running, 0u);
    EXPECT_TRUE(WaitFor([&] { return view.GetBoomStatusText() == "NO CTLR"; })) << "its cycles run";
    view.CloseFlowTimer();
    EXPECT_EQ(view.GetFlowTimerId(), 0u);
    EXPECT_EQ(timeKillEvent(running), MMSYSERR_INVALPARAM);
    uint32_t fromElsewhere = 1;
    std::thread other([&] { fromElsewhere = view.ArmFlowTimer(5); });
    other.join();
    EXPECT_EQ(fromElsewhere, 0u);
    EXPECT_EQ(view.ArmFlowTimer(5), 0u);
    EXPECT_EQ(view.GetFlowTimerId(), 0u);
    g_FlowControl.CtrlType = FCT_OFF;
}

// The controller on COM1, a link standing for its USB adapter's stable name, and the map's flow
// timer running the program's own cycle on each fix the test gives. The tick count is the
// test's: one step moves it on by a fix's interval and waits for the cycle to take the fix.
// The adapter is pulled by removing the link before its device goes, and plugged in again on
// another device under the same name: no port of the program is left pointing at a device
// number that another process may be given next.
class ControllerOnTheMap : public LoopWorld {
protected:
    // Each peer's own mapping goes to a port the program never opens: COM1 stays the link's.
    static constexpr int kPeersOwnPort = 99;
    static constexpr uint32_t kFixMs = 100;

    InjectedTick tick;
    GivenGps gps;
    CVelmoraView view;
    std::string link;
    std::optional<peers::ComMapping> com1;
    std::optional<peers::ControllerPeer> controller;
    FlowLinkTiming savedTiming;
    int savedFamily = 0;

    void SetUp() override
    {
        LoopWorld::SetUp();
        savedFamily = theApp.m_flowCtrlFamily.load();
        savedTiming = g_FlowControl.GetLinkTiming();
        theApp.m_flowCtrlFamily = 2;
        theApp.g_pGps = &gps;
        g_pView = &view;
        FlowLinkTiming fast = savedTiming;
        fast.reopenMs = 20;
        g_FlowControl.SetLinkTiming(fast);
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
        g_FlowControl.CtrlMode = FCM_LIQUID;
        g_FlowControl.AutoBoom = false;
        g_FlowControl.SprayOFF = false;
        doc.SetSprayState(true);
        link = drive.OnC("ttyUSB-controller");
        com1.emplace(1, link);
    }
    void TearDown() override
    {
        // Nothing of the program reaches for the port once the test is over.
        view.CloseFlowTimer();
        g_FlowControl.ClosePort();
        Unplug();
        com1.reset();
        doc.SetSprayState(false);
        g_FlowControl.SetLinkTiming(savedTiming);
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.CtrlType = FCT_OFF;
        g_FlowControl.CtrlMode = FCM_LIQUID;
        g_FlowControl.m_dualDetectionState = 0;
        g_FlowControl.m_actualFlow = 0.0;
        theApp.m_flowCtrlFamily = savedFamily;
        LoopWorld::TearDown();
    }

    void Plug(const std::string& stream)
    {
        controller.emplace(kPeersOwnPort);
        std::filesystem::create_symlink(controller->DevicePath(), link);
        controller->Speak(stream, 20ms);
    }
    void Unplug()
    {
        std::error_code none;
        std::filesystem::remove(link, none);
        controller.reset();
    }

    // One fix, the tick moved on to it, and the cycle that takes it. A cycle that waits on the
    // tick count itself (an older controller's valve pulse) has it moved on in small steps, as
    // the pilot's time goes on meanwhile.
    bool Step()
    {
        tick.Advance(kFixMs);
        const double gpsTime = tick.Get() / 1000.0;
        SPosGps fix;
        fix.latitude = 46.2;
        fix.longitude = -119.1;
        fix.speed = 50.0f;
        fix.gpsTime = gpsTime;
        gps.Give(fix);
        const auto start = Clock::now();
        // A fix aged by the tick's moving on is taken brought forward to the tick.
        while (g_FlowControl.m_lastFixTime.load() < gpsTime) {
            if (Clock::now() - start > 10s)
                return false;
            if (Clock::now() - start > 20ms)
                tick.Advance(10);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // The milliseconds of fixes until the top strip showed the texts; -1 when they did not
    // show within `limitMs`.
    int64_t StepsUntil(const std::string& boom, const std::string& control, uint32_t limitMs)
    {
        for (uint32_t ms = kFixMs; ms <= limitMs; ms += kFixMs) {
            if (!Step()) {
                ADD_FAILURE() << "the flow cycle did not take a fix within 10 s";
                return -1;
            }
            // The cycle that took the fix writes the texts after it: one more fix is allowed.
            if (view.GetBoomStatusText() == boom && view.GetControlTypeText() == control)
                return ms;
        }
        return -1;
    }
    std::string Shown() const
    {
        return "\"" + view.GetBoomStatusText() + "\", \"" + view.GetControlTypeText() + "\" with kind " +
               std::to_string(g_FlowControl.GetControllerKind()) + (g_FlowControl.IsPortOpen() ? ", port open" : "");
    }
};

// Each older controller reports, goes silent with its device still there, and then its adapter
// is pulled: within the five seconds without data the top strip says no controller either way,
// and once the controller speaks again, or its adapter is back on another device under the
// port's name, the strip shows it again.
TEST_F(ControllerOnTheMap, TheTopStripSaysNoControllerWhenItIsSilentOrGoneAndShowsItAgainWhenItIsBack)
{
    using peers::ControllerPeer;
    ControllerPeer::Report report;
    report.flow = 5.0;
    GateStatus gate;
    gate.flags = 0x02;
    const struct {
        const char* name;
        int baud;
        std::string stream;
        std::string boom;
        std::string control;
    } kinds[] = {
        {"RIVULON", 38400, ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377}), "SPRAYING", "CONST RATE"},
        {"DUAL RIVULON", 38400,
         ControllerPeer::DualRivulonStatus({40.0, 12.5, 0x80, 377}, {20.0, 6.0, 0x80, 200}, false), "SPRAYING",
         "DUAL VAR RATE"},
        {"SLUICOR", 38400, ControllerPeer::GateStateRecord(gate), "SPREADING", "CONST RATE"},
        {"PWX2", 38400, ControllerPeer::Pwx2Acknowledgement(), "SPREADING", "CONST RATE"},
        {"TRANSLAND", 38400, ControllerPeer::TranslandStatus(1), "SPREADING", "CONST RATE"},
        {"PELLAM", 9600, ControllerPeer::PellamReport(report), "SPRAYING", "CONST RATE"},
        {"SKIMWELL", 9600, ControllerPeer::SkimwellReport(report), "SPRAYING", "CONST RATE"},
        {"CORVANE", 9600, ControllerPeer::CorvaneReply("$FP,10.000,1", 21000), "SPRAYING", "CONST RATE"},
    };
    // The no-data time, and one fix for the cycle that writes the texts after the one that found it.
    const uint32_t inTime = CFlowControl::kNoDataReplyMs + 2 * kFixMs;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
        g_FlowControl.CtrlMode = FCM_LIQUID;
        g_FlowControl.m_dualDetectionState = 0;  // as the dual controller leaves it, 9600 would hear nobody
        Plug(k.stream);
        ASSERT_EQ(g_FlowControl.OpenPort(k.baud), SCOMM_OK);
        g_FlowControl.ArmTimer(CFlowControl::FT_NO_DATA, CFlowControl::kNoDataOpenMs);
        ASSERT_NE(view.ArmFlowTimer(10), 0u);
        if (StepsUntil(k.boom, k.control, 30000) < 0) {
            ADD_FAILURE() << "not found at first; shown " << Shown();
            view.DisarmFlowTimer();
            g_FlowControl.ClosePort();
            Unplug();
            continue;
        }

        controller->Speak("", 20ms);
        const int64_t silent = StepsUntil("NO CTLR", "----", 10000);
        EXPECT_GE(silent, 0) << "silent, its device open; shown " << Shown();
        EXPECT_LE(silent, inTime);
        controller->Speak(k.stream, 20ms);
        EXPECT_GE(StepsUntil(k.boom, k.control, 30000), 0) << "speaking again; shown " << Shown();

        Unplug();
        const int64_t gone = StepsUntil("NO CTLR", "----", 10000);
        EXPECT_GE(gone, 0) << "its device gone; shown " << Shown();
        EXPECT_LE(gone, inTime);
        EXPECT_TRUE(g_FlowControl.IsPortLost());
        Plug(k.stream);
        EXPECT_GE(StepsUntil(k.boom, k.control, 30000), 0) << "plugged in again; shown " << Shown();
        EXPECT_TRUE(g_FlowControl.IsPortOpen());

        view.DisarmFlowTimer();
        g_FlowControl.ClosePort();
        Unplug();
    }
}

}  // namespace

namespace {

// The day and night schemes go to the window layer's own colour table, and back.
TEST_F(LoopWorld, DayAndNightSchemesSetTheSystemColours)
{
    static constexpr int elements[] = {COLOR_BACKGROUND, COLOR_WINDOW, COLOR_BTNFACE, COLOR_BTNTEXT,
                                       COLOR_HIGHLIGHT, COLOR_ACTIVECAPTION, COLOR_INFOBK, COLOR_GRAYTEXT,
                                       COLOR_SCROLLBAR};
    COLORREF saved[std::size(elements)];
    for (size_t i = 0; i < std::size(elements); ++i)
        saved[i] = GetSysColor(elements[i]);
    const struct {
        int mode;
        COLORREF colours[std::size(elements)];
    } cases[] = {
        {1, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 128, 0), RGB(255, 0, 0),
             RGB(128, 128, 0), RGB(0, 128, 0), RGB(0, 0, 128)}},
        {0, {RGB(0, 0, 128), RGB(255, 255, 255), RGB(192, 192, 192), RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 0, 128),
             RGB(255, 255, 0), RGB(128, 128, 128), RGB(192, 192, 192)}},
    };
    CVelmoraView view;
    for (const auto& c : cases) {
        doc.DisplayMode = c.mode;
        view.ApplyDayNightColours();
        EXPECT_EQ(view.m_appliedDisplayMode, c.mode);
        for (size_t i = 0; i < std::size(elements); ++i)
            EXPECT_EQ(GetSysColor(elements[i]), c.colours[i]) << "mode " << c.mode << " element " << elements[i];
    }
    SetSysColors(static_cast<int>(std::size(elements)), elements, saved);
    doc.DisplayMode = 0;
}

}  // namespace

namespace {

// The 500 ms status step: the panel's speed and area in the pilot's units, the start-up steps
// in turn, the heading of the published fix.
TEST_F(LoopWorld, StatusStepWritesSpeedAndAreaAndRunsTheStartUpSteps)
{
    int elements[25];
    COLORREF saved[25];
    for (int i = 0; i < 25; ++i)
        saved[i] = GetSysColor(elements[i] = i);
    // A main window, as the program has: the setup page the start-up opens looks the document
    // and the panel up from it.
    ASSERT_TRUE(plat::testing::StartUi());
    RecordingWindow frame;
    ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480));
    struct MainWindow {
        explicit MainWindow(CWnd& frame) { AfxSetMainWnd(&frame); }
        ~MainWindow()
        {
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
            AfxSetMainWnd(nullptr);
        }
    } mainWindow(frame);
    CVelmoraView view;
    view.m_groundSpeed = 10.0f;
    doc.m_fieldArea = 12.5;
    const struct {
        int speedUnit;
        int areaUnit;
        const char* speed;
        const char* area;
    } cases[] = {
        {0, 0, " 22 MPH", "  30.9 Acres"},
        {1, 2, " 19 Knots", "  12.5 Hectares"},
        {2, 1, " 36 KPH", "  12.5 Hectares"},
    };
    for (const auto& c : cases) {
        g_Units.Speed = c.speedUnit;
        g_Units.Area = c.areaUnit;
        view.RunStatusStep();
        EXPECT_EQ(panel.GetSpeedText(), c.speed) << c.speedUnit;
        EXPECT_EQ(panel.GetAreaText(), c.area) << c.areaUnit;
    }
    // Three steps have run: the pattern was reset at the second, and the counter rests at 3.
    EXPECT_TRUE(view.m_startupDone);
    EXPECT_EQ(view.m_startupStep, 3);
    view.RunStatusStep();
    EXPECT_EQ(view.m_startupStep, 3);
    // The colours follow the document's day or night as it changes.
    EXPECT_EQ(view.m_appliedDisplayMode, 0);
    doc.DisplayMode = 1;
    view.RunStatusStep();
    EXPECT_EQ(view.m_appliedDisplayMode, 1);
    doc.DisplayMode = 0;
    view.RunStatusStep();
    g_Units.Speed = UNITS_US;
    g_Units.Area = UNITS_US;
    SetSysColors(25, elements, saved);
}

}  // namespace
