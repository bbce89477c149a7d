#include "app/AppMessages.h"
#include "app/CVLMenus.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "devices/CGPSDataReader.h"
#include "devices/SGps.h"
#include "devices/SGpsSerial.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternType.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "platform/ui/Resources.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TimedMessageSpy.h"
#include "ui/CKeyProcess.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

using plat::testing::Pump;

using MainFrame = MainFrameFixture;

TEST_F(MainFrame, ThePlacementIsReadFromWindowSizeAndWrittenBackOnClosing)
{
    struct Case {
        const char* name;
        const char* rect;  // null: no [Window Size] at all
        const char* icon;
        const char* max;
        uint32_t shown;
        RECT normal;
        const char* writtenIcon;
        const char* writtenMax;
    };
    const Case cases[] = {
        {"no section", nullptr, nullptr, nullptr, SW_SHOWNORMAL, {0, 0, 639, 479}, "0", "0"},
        // The size is kept, the frame goes back to the corner.
        {"normal", "0010 0020 0300 0200", "0", "0", SW_SHOWNORMAL, {0, 0, 290, 180}, "0", "0"},
        {"maximized", "0010 0020 0300 0200", "0", "1", SW_SHOWMAXIMIZED, {10, 20, 300, 200}, "0", "1"},
    };
    for (const Case& c : cases) {
        WritePrivateProfileString("Window Size", nullptr, nullptr, kProfile);
        if (c.rect) {
            WritePrivateProfileString("Window Size", "Rect", c.rect, kProfile);
            WritePrivateProfileString("Window Size", "Icon", c.icon, kProfile);
            WritePrivateProfileString("Window Size", "Max", c.max, kProfile);
        }
        ASSERT_TRUE(OpenFrame(false)) << c.name;
        WINDOWPLACEMENT wp;
        ASSERT_TRUE(frame->GetWindowPlacement(&wp));
        EXPECT_EQ(wp.showCmd, c.shown) << c.name;
        EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(c.normal)) << c.name;

        frame->DestroyWindow();
        frame = nullptr;
        const RECT& r = c.normal;
        EXPECT_EQ(Profile("Window Size", "Rect"),
                  plat::Format("%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom)) << c.name;
        EXPECT_EQ(Profile("Window Size", "Icon"), c.writtenIcon) << c.name;
        EXPECT_EQ(Profile("Window Size", "Max"), c.writtenMax) << c.name;
    }
}

// The screen changing size (a desktop maximising the program's window, a framebuffer of another
// size) is a change of display resolution: the maximised frame fills the new screen, its map
// view follows, and nothing of the screen is left unpainted.
TEST_F(MainFrame, AMaximisedFrameFillsTheScreenWhenItChangesSize)
{
    const SIZE before{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    WritePrivateProfileString("Window Size", "Max", "1", kProfile);
    ASSERT_TRUE(OpenFrame(false));
    const int opened = g_pView->GetPaintCopies();
    ASSERT_TRUE(plat::testing::RunUntil([&] { return g_pView->GetPaintCopies() > opened; }, 20000))
        << "a map frame shown";
    plat::testing::Pump();
    SavedWindow small(SavedWindow::ScreenAsIs{}, "main-frame-640x480");
    ASSERT_TRUE(small.ok());
    const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
    const COLORREF mapGround = small.At(600, 240);
    ASSERT_NE(mapGround, desktop);

    for (const SIZE size : {SIZE{1024, 768}, SIZE{800, 600}}) {
        plat::testing::ResizeScreen(size.cx, size.cy);
        CRect frameRect, mapRect;
        ASSERT_TRUE(plat::testing::RunUntil([&] {
            frame->GetWindowRect(&frameRect);
            g_pView->GetWindowRect(&mapRect);
            return frameRect.right >= size.cx && mapRect.right >= size.cx - 8;
        }, 10000)) << size.cx;
        EXPECT_LE(frameRect.left, 0);
        EXPECT_LE(frameRect.top, 0);
        EXPECT_GE(frameRect.bottom, size.cy);
        EXPECT_GE(mapRect.bottom, size.cy - 8);
        // The view has its new size: a frame of the old one is not copied to the screen, so the
        // next copy is of the new size.
        const int copies = g_pView->GetPaintCopies();
        ASSERT_TRUE(plat::testing::RunUntil([&] { return g_pView->GetPaintCopies() > copies; }, 20000))
            << size.cx << ": a map frame shown at the new size";
        plat::testing::Pump();
        SavedWindow large(SavedWindow::ScreenAsIs{}, plat::Format("main-frame-%dx%d", size.cx, size.cy));
        ASSERT_TRUE(large.ok());
        // The far right of the map, above its buttons, is map: its ground with what is drawn on it.
        const CRect farRight(size.cx - 60, size.cy / 2 - 30, size.cx, size.cy / 2 + 30);
        EXPECT_GT(large.Count(farRight, mapGround), farRight.Width() * farRight.Height() * 9 / 10) << size.cx;
        EXPECT_EQ(large.Count(CRect(0, 0, size.cx, size.cy), desktop), 0) << size.cx << ": the desktop shows";
    }
    plat::testing::ResizeScreen(before.cx, before.cy);
    ASSERT_TRUE(plat::testing::RunUntil([&] { return GetSystemMetrics(SM_CXSCREEN) == before.cx; }, 10000));
}

// With the controller's port unusable the map's start asks Abort, Retry or Ignore; in keypad
// mode the cockpit keypad answers it: ABC, DEC and SET move between the buttons, ENTER and SAVE
// take the one marked.
TEST_F(MainFrame, TheKeypadAnswersTheFlowPortError)
{
    theApp.InputMode = INPUT_KEYPAD;
    peers::ComMapping unusable(1, "/nonexistent/velmora-com1");
    struct Box {
        std::vector<uint32_t> keys;
        int answer;
    };
    const Box boxes[] = {
        {{VK_UP, VK_DOWN, VK_DOWN, VK_RIGHT}, IDRETRY},  // Ignore (round from Abort), Abort, Retry
        {{VK_LEFT, VK_BACK}, IDIGNORE},                  // back round to Ignore
    };
    std::vector<std::string> texts;
    std::vector<int> answers;
    plat::testing::OnModal([&](CDialog& box) {
        if (box.m_nIDTemplate != plat::kMessageBoxTemplate || answers.size() >= std::size(boxes)) {
            box.EndDialog(IDIGNORE);
            return;
        }
        texts.push_back(box.GetDlgItemText(IDC_STATIC));
        for (uint32_t key : boxes[answers.size()].keys) {
            plat::testing::SendKey(key);
            plat::testing::Pump();
            if (answers.empty() && key == VK_DOWN)
                plat::testing::SaveScreen(plat::testing::OutputDir() + "/flow-port-box-keypad.png");
        }
        answers.push_back(box.m_nModalResult);
        if (box.m_nModalResult == -1)
            box.EndDialog(IDIGNORE);  // the keys left it unanswered
    });
    ASSERT_TRUE(OpenFrame());
    plat::testing::OnModal(nullptr);
    ASSERT_EQ(answers.size(), std::size(boxes)) << "Retry asked again";
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i], boxes[i].answer) << i;
        EXPECT_EQ(texts[i], "ERROR 2 opening Flow Control port!\nThe system cannot find the file specified.") << i;
    }
}

// A test that expects no box does not wait for a person when one comes: the flow port's error at
// the map's start is ended with the answer a close gives (Abort: on without the controller), and
// the test fails with the box's caption and text.
TEST_F(MainFrame, ABoxNobodyAnswersIsEndedAndFailsTheTestWithItsText)
{
    peers::ComMapping unusable(1, "/nonexistent/velmora-com1");
    testing::TestPartResultArray failures;
    bool opened = false;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        opened = OpenFrame();
    }
    ASSERT_TRUE(opened);
    EXPECT_FALSE(g_FlowControl.IsPortOpen());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.GetTestPartResult(0).message(),
              std::string("Failed\nunexpected dialog 65520 \"Velmora\": ERROR 2 opening Flow Control port!\nThe system "
                          "cannot find the file specified."));
}

TEST_F(MainFrame, TheFrameCannotBeMoved)
{
    ASSERT_TRUE(OpenFrame());
    frame->SetWindowPos(nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    CRect r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
}

TEST_F(MainFrame, TheCaptionIsComposedFromTheDocumentTheLogAndTheFlowController)
{
    ASSERT_TRUE(OpenFrame());
    const std::string log = g_Logging.m_LogOut.GetLogName();
    struct Case {
        const char* pilot;
        const char* aircraft;
        int job;
        bool modified;
        int ctrlMode;
        int boomMode;
        int markMode;
        std::string expected;
    };
    const Case cases[] = {
        {"Ann", "", 7, true, FCM_DRY, 1, 2,
         "Ann : : North : " + log + "     Job 007*      Dry      Boom:Left      R/Mark = MODE 3"},
        {"", "ZK-ABC", 1000, false, FCM_LIQUID, 0, 6,
         ": ZK-ABC : North : " + log + "     No Job      Liquid      Boom:Full      R/Mark = N/A"},
        {"", "", -1, false, FCM_LIQUID, 2, 0,
         ": : North : " + log + "     No Job      Liquid      Boom:Right      R/Mark = MODE 1"},
    };
    doc->SetJobName("North");
    for (const Case& c : cases) {
        doc->SetPilotName(c.pilot);
        doc->SetAircraftName(c.aircraft);
        doc->m_currentJob = c.job;
        doc->GetJob()->SetModified(c.modified);
        g_FlowControl.CtrlMode = c.ctrlMode;
        g_FlowControl.BoomMode = c.boomMode;
        doc->m_markReturnMode = c.markMode;
        doc->RefreshCaption();
        EXPECT_EQ(frame->GetCaption(), c.expected);
    }
    g_FlowControl.CtrlMode = FCM_LIQUID;
    g_FlowControl.BoomMode = 0;
}

TEST_F(MainFrame, PostedNoticesPickTheirTextAndTimeByWParam)
{
    ASSERT_TRUE(OpenFrame());
    struct Case {
        unsigned message;
        WPARAM wParam;
        const char* text;
        uint32_t ms;
    };
    const Case cases[] = {
        {ID_PU_DLG, 1, "Job gate profile ignored: the map's profile is in use", 4000},
        {ID_PU_DLG, 3, "The job's gate profile is incomplete", 4000},
        {ID_PU_DLG, 4, "Gate profile loaded", 3000},
        {ID_PU_DLG, 6, "The controller cancelled the gate profile", 3000},
        {ID_PU_DLG, 0, "Notice", 5000},
        {ID_PU_DLG, 9, "Notice", 5000},
        {ID_LOG, 1, "The flight log was opened", 2000},
        {ID_LOG, 3, "Logging resumed in the mark's flight log", 2000},
        {ID_LOG, 4, "Unknown error", 2000},
    };
    for (const Case& c : cases) {
        TimedMessageSpy spy("frame-notice");
        ASSERT_TRUE(frame->PostMessage(c.message, c.wParam, 0));
        ASSERT_TRUE(plat::testing::RunUntil([&] { return !spy.shown().empty(); })) << c.wParam;
        EXPECT_EQ(spy.shown()[0].text, c.text) << c.wParam;
        EXPECT_EQ(spy.shown()[0].ms, c.ms) << c.wParam;
    }
}

// The frame fails, and with it the start-up, when the receiver reports a start-up error on a
// start the pilot chose to run, once its box has said why; the placement the pilot left stays
// as it was. A start the pilot declined needs no receiver: its frame is made, only to close
// again through the normal shut-down. The frame is made as the program makes it, at once after
// the receiver's device: it waits for the reader's first try of the port.
TEST_F(MainFrame, ARefusedReceiverKeepsTheFrameFromBeingMadeOnlyWhenThePilotChoseRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        int answer;  // g_MessageBoxAnswer after the start prompt
        bool made;
    } cases[] = {{"RUN", 1, false}, {"declined", 0, true}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                const int code = [&] {
                    theApp.m_gpsSimulation = 0;
                    theApp.g_MessageBoxAnswer = c.answer;
                    peers::ComMapping missing(2, "/nonexistent/velmora-tty");
                    int boxes = 0;
                    plat::testing::OnModal([&boxes](CDialog& box) {
                        ++boxes;
                        box.EndDialog(IDOK);
                    });
                    if (!SGpsSerial::Instance())
                        return 6;
                    const bool made = MakeFrame();
                    if (made != c.made)
                        return 1;
                    if (boxes != (made ? 0 : 1))
                        return 5;
                    if (!made)
                        return theApp.g_pGps != nullptr ? 2 : Profile("Window Size", "Rect") != "<none>" ? 3 : 0;
                    frame->SendMessage(WM_CLOSE, 0, 0);
                    return theApp.g_pGps == nullptr ? 0 : 4;
                }();
                // The child ran the test from its start, its own drive made with it.
                drive.Remove();
                std::_Exit(code);
            },
            testing::ExitedWithCode(0), "")
            << c.name;
    }
}

TEST_F(MainFrame, ClosingClosesThePopupWritesThePlacementAndDeletesTheGpsDevice)
{
    ASSERT_TRUE(OpenFrame());
    EXPECT_NE(dynamic_cast<SGpsSimulate*>(theApp.g_pGps.load()), nullptr);
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    const HWND popup = frame->GetPolyRotateAB()->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(Profile("Window Size", "Rect"), "0000 0000 0639 0479");
    EXPECT_EQ(theApp.g_pGps, nullptr);
    frame = nullptr;
}

// What had already happened when the frame's window went.
struct ClosingSeen {
    bool destroyed = false;
    bool drawThreadRunning = true;
    uint32_t flowTimer = 1;
    double savedZoom = 0.0;
    int marks = -1;
    bool documentThere = false;
    bool gpsThere = false;
};

// The frame as the program makes it, noting what it finds when its window goes.
class ClosingFrame : public CMainFrame {
public:
    static inline ClosingSeen seen;

protected:
    void OnDestroy()
    {
        CVelmoraView* view = g_pView;
        seen.destroyed = true;
        seen.drawThreadRunning = view && view->IsDrawThreadRunning();
        seen.flowTimer = view ? view->GetFlowTimerId() : 0;
        seen.savedZoom = std::atof(GetPrivateProfileString("SwathView", "ZoomFactor", "0", plat::ProfileFile()).c_str());
        seen.marks = g_Marks.GetCount();
        seen.documentThere = g_pDoc != nullptr;
        seen.gpsThere = theApp.g_pGps != nullptr;
        CMainFrame::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClosingFrame, CMainFrame)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// Closing while spraying stores mark 0 where the aircraft is; the view's threads and flow timer
// stop and its settings are saved before the window goes, while the document and the GPS device
// are still there; the placement follows and the device goes last.
TEST_F(MainFrame, ClosingStoresTheSprayMarkAndStopsTheViewBeforeTheWindowGoes)
{
    for (const bool spraying : {true, false}) {
        SCOPED_TRACE(spraying);
        g_Marks.ClearList();
        ClosingFrame::seen = {};
        ASSERT_TRUE(OpenFrame<ClosingFrame>());
        CVelmoraView* view = g_pView;
        ASSERT_TRUE(view->IsDrawThreadRunning());
        ASSERT_NE(view->GetFlowTimerId(), 0u);
        SPosGps fix;
        ASSERT_TRUE(plat::testing::RunUntil([&] {
            view->UpdateOnNewFix();
            return theApp.GetCurrentFix(fix);
        }));
        g_FlowControl.m_actualFlow = spraying ? 1.0 : 0.0;
        doc->SetSprayState(spraying);
        ASSERT_EQ(doc->IsSprayOn(), spraying);
        view->m_saved.zoomFactor = 3.5;

        frame->SendMessage(WM_CLOSE);
        Pump();
        frame = nullptr;
        const ClosingSeen& seen = ClosingFrame::seen;
        ASSERT_TRUE(seen.destroyed);
        EXPECT_FALSE(seen.drawThreadRunning);
        EXPECT_EQ(seen.flowTimer, 0u);
        EXPECT_DOUBLE_EQ(seen.savedZoom, 3.5);
        EXPECT_TRUE(seen.documentThere);
        EXPECT_TRUE(seen.gpsThere);
        ASSERT_EQ(seen.marks, spraying ? 1 : 0);
        if (spraying) {
            const CMarks::Entry* mark = g_Marks.GetEntry(0);
            EXPECT_EQ(mark->number, 0);
            EXPECT_NEAR(mark->position.latitude, fix.latitude, 1e-4);
            EXPECT_NEAR(mark->position.longitude, fix.longitude, 1e-4);
        }
        EXPECT_EQ(Profile("Window Size", "Rect"), "0000 0000 0639 0479");
        EXPECT_EQ(theApp.g_pGps, nullptr);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }
    g_FlowControl.m_actualFlow = 0.0;
    g_Marks.ClearList();
}

// The frame's GPS device, noting whether a flow cycle still ran when it went.
class WatchedGps : public SGpsSimulate {
public:
    static inline bool cycleRanAtDeletion = false;
    static inline bool deleted = false;
    explicit WatchedGps(CGpsDrive* drive) : SGpsSimulate(drive) {}
    ~WatchedGps() override
    {
        deleted = true;
        cycleRanAtDeletion = g_FlowControl.m_cycleRunning.load();
    }
};

class WatchedGpsFrame : public CMainFrame {
public:
    WatchedGpsFrame()
    {
        static CGpsDrive drive(46.2, -119.1, 120.0);  // outlives every device made over it
        delete theApp.g_pGps.exchange(new WatchedGps(&drive));
    }
};

// The frame goes while the flow cycle, run by the view's flow timer, is between a stop of its
// own timer and a new one (it reopens the controller's port at 38400, which here fails after
// its retries): the cycle, which reads the GPS device and the view, ends before either goes,
// and no flow timer is left behind.
TEST_F(MainFrame, ClosingWaitsForTheFlowCycleThatStoppedItsOwnTimerBeforeTheGpsDeviceGoes)
{
    const int family = theApp.m_flowCtrlFamily;
    theApp.m_flowCtrlFamily = 2;  // the serial controllers' cycle
    const FlowLinkTiming timing = g_FlowControl.GetLinkTiming();
    const struct {
        const char* name;
        bool pilotsClose;  // WM_CLOSE, else the window destroyed
    } cases[] = {
        {"closed as the pilot closes it", true},
        {"its window destroyed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedGps::deleted = false;
        WatchedGps::cycleRanAtDeletion = true;
        ASSERT_TRUE(OpenFrame<WatchedGpsFrame>());
        CVelmoraView* view = g_pView;
        ASSERT_NE(view->GetFlowTimerId(), 0u);
        view->StopDrawThread();  // the close is quick then, well inside the cycle's reopening

        // The link as it stands when a first controller is heard at 9600, the timer held.
        while (view->GetFlowTimerId() != 0)
            view->DisarmFlowTimer();
        g_FlowControl.ClosePort();
        ASSERT_EQ(g_FlowControl.OpenPort(9600), SCOMM_OK);
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.m_switched9600 = false;
        g_FlowControl.m_firstLine = false;
        g_FlowControl.ArmTimer(CFlowControl::FT_NO_DATA, -1);
        FlowLinkTiming slow = timing;
        slow.openRetryMs = 1000;
        g_FlowControl.SetLinkTiming(slow);
        plat::SetComDevice(1, "/nonexistent/velmora-controller");  // the reopen finds no port

        controller.peer.Send(peers::ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377}));
        const uint32_t armed = view->ArmFlowTimer(50);
        ASSERT_NE(armed, 0u);
        ASSERT_TRUE(plat::testing::RunUntil([&] {
            return g_FlowControl.GetControllerKind() == FCK_RIVULON && view->GetFlowTimerId() == 0;
        })) << "the cycle stops its own timer to reopen the port; kind " << g_FlowControl.GetControllerKind()
            << ", timer " << view->GetFlowTimerId() << ", baud " << g_FlowControl.m_currentBaud;

        if (c.pilotsClose)
            frame->SendMessage(WM_CLOSE);
        else
            frame->DestroyWindow();
        Pump();
        frame = nullptr;
        EXPECT_EQ(g_Menus.m_pPage.load(), nullptr) << "the page the start opened went with the frame";
        EXPECT_TRUE(WatchedGps::deleted);
        EXPECT_FALSE(WatchedGps::cycleRanAtDeletion) << "the device went while a flow cycle ran";
        EXPECT_FALSE(g_FlowControl.m_cycleRunning.load());
        EXPECT_EQ(timeKillEvent(armed), MMSYSERR_INVALPARAM) << "the timer the cycle stopped is gone";
        EXPECT_EQ(theApp.g_pGps, nullptr);

        g_FlowControl.SetLinkTiming(timing);
        plat::SetComDevice(1, controller.peer.DevicePath());
        g_FlowControl.ClosePort();
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.m_switched9600 = false;
        g_FlowControl.m_currentBaud = 9600;
    }
    theApp.m_flowCtrlFamily = family;
}

TEST_F(MainFrame, ANewSwathWidthSendsThePolygonPopupToItsEdgeSearch)
{
    ASSERT_TRUE(OpenFrame());
    g_Swathing.SetSwathWidth(20.0);  // no popup: nothing to tell
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    DPolyRotateAB* popup = frame->GetPolyRotateAB();
    popup->m_bestSwathCount = 5;
    g_Swathing.SetSwathWidth(21.0);
    EXPECT_TRUE(plat::testing::RunUntil([&] { return popup->m_bestSwathCount == DPolyRotateAB::kNoSearch; }));
    frame->ClosePolyRotateAB();
    EXPECT_FALSE(frame->IsPolyRotateABOpen());

    ASSERT_TRUE(frame->ShowPolyRotateAB());
    frame->GetPolyRotateAB()->DestroyWindow();
    EXPECT_FALSE(frame->IsPolyRotateABOpen()) << "a popup whose window went is not held";
    g_Swathing.SetSwathWidth(22.0);
    Pump();
}

// The tool bar's keys: display modes 1 to 9, zoom in and out, automatic scale, hide.
TEST_F(MainFrame, TheToolBarsCommandsReachTheMapView)
{
    // No start-up steps: the start-up menu over the map would hold the pan's frame back.
    ASSERT_TRUE(OpenFrame(false));
    CVelmoraView* view = g_pView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetActiveMapView(), view);
    const double start = view->GetScaleRatio();
    const struct {
        const char* name;
        unsigned command;
        int mode;         // -1: unchanged by the command
        double scale;     // 0: not looked at
        int scaleMode;
        uint8_t autoZoom;
    } cases[] = {
        {"zoom in", CMainFrame::kZoomIn, -1, start / 2, 1, 0},
        {"zoom out", CMainFrame::kZoomOut, -1, start, 1, 0},
        {"automatic scale", CMainFrame::kAutoScale, CVelmoraView::kModeFollow, 0.0, 0, 1},
        {"the cycle: nothing loaded shows everything", CMainFrame::kDisplayModeFirst + 4, CVelmoraView::kModeFitAll,
         0.0, 0, 0},
        {"back to following", CMainFrame::kDisplayModeFirst + 4, CVelmoraView::kModeFollow, 0.0, 0, 1},
    };
    for (const auto& c : cases) {
        frame->SendMessage(WM_COMMAND, c.command, 0);
        if (c.mode >= 0) {
            EXPECT_EQ(view->GetDisplayMode(), c.mode) << c.name;
        }
        if (c.scale > 0.0) {
            EXPECT_DOUBLE_EQ(view->GetScaleRatio(), c.scale) << c.name;
        }
        EXPECT_EQ(view->GetWorkingBlock().scaleMode, c.scaleMode) << c.name;
        EXPECT_EQ(AutoZoom, c.autoZoom) << c.name;
    }

    // A pan key: the draw thread takes the step and leaves the map where it went.
    const tagLOC2 centre = view->GetMapCentre();
    frame->SendMessage(WM_COMMAND, CMainFrame::kDisplayModeFirst + 7, 0);  // mode 8
    EXPECT_TRUE(plat::testing::RunUntil([&] { return view->GetDisplayMode() == CVelmoraView::kModeFree; }));
    EXPECT_NE(view->GetMapCentre().latitude, centre.latitude);
    EXPECT_EQ(AutoZoom, 0);

    // Hiding the tool bar ends ZOOM PAN mode and gives the view its ZOOM PAN button back.
    g_KeyProcess.OnZoomPanKey(nullptr);
    ASSERT_TRUE(g_KeyProcess.IsZoomMode());
    EXPECT_FALSE(view->IsZoomControlEnabled());
    frame->SendMessage(WM_COMMAND, CMainFrame::kHideToolBar, 0);
    EXPECT_FALSE(g_KeyProcess.IsZoomMode());
    EXPECT_TRUE(view->IsZoomControlEnabled());
}

// While the polygon popup is open with its window hidden (and ZOOM PAN mode off) the cycle
// stays on the job's polygons.
TEST_F(MainFrame, WithThePolygonPopupHiddenTheCycleStaysOnTheJobsPolygons)
{
    ASSERT_TRUE(OpenFrame());
    CVelmoraView* view = g_pView;
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    const struct {
        const char* name;
        bool hidden;
        bool zoomMode;
        int mode;
        uint8_t autoZoom;
    } cases[] = {
        {"hidden", true, false, CVelmoraView::kModeFitPolygon, 0},
        {"shown", false, false, CVelmoraView::kModeFitAll, 0},
        {"hidden in ZOOM PAN mode", true, true, CVelmoraView::kModeFitAll, 0},
    };
    for (const auto& c : cases) {
        view->SetAutoScale();
        frame->GetPolyRotateAB()->ShowWindow(c.hidden ? SW_HIDE : SW_SHOW);
        g_KeyProcess.SetZoomMode(c.zoomMode);
        view->SetMapDisplayMode(CVelmoraView::kModeFollow);
        EXPECT_EQ(view->GetDisplayMode(), c.mode) << c.name;
        EXPECT_EQ(AutoZoom, c.autoZoom) << c.name;
        EXPECT_EQ(view->GetPolygonIndex(), 0) << c.name;
    }
    g_KeyProcess.SetZoomMode(false);
    frame->ClosePolyRotateAB();
}

TEST_F(MainFrame, TheSplitterHoldsThePanelAndTheMapViewWhichIsActive)
{
    ASSERT_TRUE(OpenFrame());
    EXPECT_EQ(GetActiveDoc(), doc);
    EXPECT_EQ(frame->GetActiveView(), FindMapView());
    EXPECT_NE(FindInfoView(), nullptr);
}

}  // namespace

namespace {

// The caption bar: the summary in the caption colours of the time of day over the frame's own
// caption, and the strip down the left edge below it.
TEST_F(MainFrame, TheCaptionBarIsPaintedInTheCaptionColoursOfTheTimeOfDay)
{
    ASSERT_TRUE(OpenFrame());
    for (int mode : {0, 1}) {
        doc->DisplayMode = mode;
        doc->SetPilotName("Ann");
        doc->RefreshCaption();
        CRect w;
        frame->GetWindowRect(&w);
        SavedWindow picture(frame->m_hWnd, mode ? "frame_caption_night" : "frame_caption_day");
        ASSERT_TRUE(picture.ok());
        const COLORREF ground = PickDayNightEntry(CaptionColours, 0);
        const COLORREF ink = PickDayNightEntry(CaptionColours, 1);
        const RECT bar{0, 0, w.Width(), CMainFrame::kCaptionBottom};
        EXPECT_GT(picture.Count(bar, ground), w.Width() * CMainFrame::kCaptionBottom / 2) << mode;
        EXPECT_GT(picture.Count(RECT{2, 8, 200, CMainFrame::kCaptionBottom}, ink), 0) << mode;
        EXPECT_EQ(picture.At(2, w.Height() - 2), ground) << "the left strip, mode " << mode;
        // Not over the panel or the map, whose top lines begin right under the caption.
        POINT client{0, 0};
        ::ClientToScreen(frame->m_hWnd, &client);
        const RECT under{CMainFrame::kLeftStripWidth, static_cast<int>(client.y - w.top), w.Width(),
                         CMainFrame::kCaptionBottom};
        if (mode == 0)  // by night the panel is as black as the bar
            EXPECT_EQ(picture.Count(under, ground), 0);
    }
    doc->DisplayMode = 0;
}

// The cell-count warning asks the pilot to accept it over the map view.
TEST_F(MainFrame, TheCellCountWarningIsAcceptedInAPromptOverTheMap)
{
    ASSERT_TRUE(OpenFrame());
    std::string text;
    plat::testing::OnModal([&](CDialog& box) {
        text = box.GetWindowText();
        for (CWnd* child = box.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            text += "|" + child->GetWindowText();
        box.EndDialog(IDOK);
    });
    frame->SendMessage(ID_CELL_CNT, 1, 0);
    plat::testing::OnModal(nullptr);
    EXPECT_NE(text.find("The coverage memory is nearly full"), std::string::npos) << text;
}

}  // namespace

namespace {

// A remote switch read on the parallel port's thread reaches the swathing controller through
// the main window's queue.
TEST_F(MainFrame, ARemoteSwitchReachesTheSwathingControllerThroughTheFrame)
{
    ASSERT_TRUE(OpenFrame());
    SGps* gps = theApp.g_pGps;
    gps->TakeLatestPosition();  // the simulated aircraft's fix
    gps->SetFixValid(true);
    g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    g_Swathing.SetCaptureState(CAPTURE_POINT_A);
    std::thread([] { EXPECT_TRUE(PostRemoteSwitch(REMOTE_AB_KEY)); }).join();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A) << "not before the loop takes it";
    EXPECT_TRUE(plat::testing::RunUntil([] { return g_Swathing.GetCaptureState() == CAPTURE_POINT_B; }));
    g_Swathing.SetCaptureState(CAPTURE_IDLE);
    g_Swathing.ResetPattern();
}

}  // namespace
