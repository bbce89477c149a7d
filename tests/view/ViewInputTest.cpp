// The map view's touch input on the main frame: the buttons a touch-screen pilot flies with (a
// tap acts once the double-tap time has passed, a double tap has its own meaning), closing a
// recorded boundary with its questions answered by touch, dragging the map in ZOOM PAN mode,
// and the drive panel's hidden spot.
#include "app/AppMessages.h"  // first: the ids are built before this file's globals

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "devices/DGpsDrive.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/SPolygon.h"
#include "tests/support/Finger.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/ModalScript.h"
#include "tests/support/RunningTick.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DCalculator.h"
#include "ui/DConfirm.h"
#include "ui/DKeypad.h"
#include "ui/DNumKeypad.h"
#include "view/SViewTransform.h"

namespace {

// Walks the top-level windows in z-order and keeps those whose permanent window object is a
// DKeypad; windows that have no permanent object are skipped.
std::vector<DKeypad*> OpenPads()
{
    std::vector<DKeypad*> pads;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (auto* pad = dynamic_cast<DKeypad*>(CWnd::FromHandlePermanent(h)))
            pads.push_back(pad);
    return pads;
}

class TouchInput : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        // The flow timer is held before any test body runs, and it is released last in TearDown,
        // after the base fixture's teardown.
        m_flowTimer.Hold();
        theApp.InputMode = INPUT_TOUCH;
        view->EnableMainButtons(true);
        // The controller kind and the volume unit are changed by the boundary tests, so they are
        // saved here and put back in TearDown.
        m_kind = g_FlowControl.m_ctrlKind;
        m_volume = g_Units.Volume;
    }
    void TearDown() override
    {
        // Any pad left open would be counted by the next test's OpenPads.
        for (DKeypad* pad : OpenPads())
            pad->DestroyWindow();
        if (view->m_pGpsDrive)
            view->m_pGpsDrive->DestroyWindow();
        g_FlowControl.m_ctrlKind = m_kind;
        g_Units.Volume = m_volume;
        // The double-click flag, boundary recording and drive panel are reset so that no test
        // starts mid-gesture or mid-recording.
        g_DoubleClickFlag = 0;
        g_Swathing.SetBoundaryRecording(false);
        KeypadFixture::TearDown();
        m_flowTimer.Release();
    }

    HWND Button(int id) { return view->GetDlgItem(id)->m_hWnd; }
    // A touch on a button without a double-touch meaning, and what it caused handled. No Finger
    // here: it holds the message clock between its taps, and the timer that answers the
    // questions runs on that clock.
    void Touch(int id)
    {
        plat::testing::Touch(plat::testing::CenterOf(Button(id)));
        plat::testing::Pump();
    }

    // Boundary recording with the points taken north and east of the corner (metres).
    void Record(std::initializer_list<std::pair<double, double>> points)
    {
        view->BeginBoundaryRecording();
        // Recording is begun before any point is added; each (north, east) pair in metres from the
        // corner goes through At, and only its latitude and longitude are stored.
        for (const auto& [north, east] : points) {
            const tagLOC3 p = At(north, east);
            Job().AddBoundaryPoint(p.latitude, p.longitude);
        }
    }
    CJob& Job() { return *doc->GetJob(); }

    // A number typed on the numeric keypad and accepted, as the pilot would.
    static ModalScript::Step Types(const std::string& digits, std::vector<std::string>* titles = nullptr)
    {
        // The step first records the keypad's title, if asked to, then touches each digit and
        // finally Enter, so the typed number is accepted.
        return [digits, titles](CDialog& dialog) {
            if (titles)
                titles->push_back(dialog.GetWindowText());
            for (char c : digits) {
                // '0' and '.' have their own ids, and '1' to '9' count up from kDigit1, so '7' is
                // kDigit1 + 6; other characters are not meant to be passed.
                const int id = c == '0' ? DNumKeypad::kDigit0 : c == '.' ? DNumKeypad::kPoint
                                                                          : DNumKeypad::kDigit1 + (c - '1');
                plat::testing::Touch(plat::testing::CenterOf(dialog.GetDlgItem(id)->m_hWnd));
            }
            plat::testing::Touch(plat::testing::CenterOf(dialog.GetDlgItem(DNumKeypad::kEnterButton)->m_hWnd));
        };
    }

    // The taps wait the double-tap time on a tick that runs ten times as fast.
    RunningTick tick;
    // Held: on that tick the flow cycle would find the quiet controller silent within a second
    // or two and take back the controller kind a test gave.
    HeldFlowTimer m_flowTimer{false};

private:
    int m_kind = 0;
    int m_volume = 0;
};

TEST_F(TouchInput, ADoubleTapOnZoomPanTogglesTheScaleModeAndATapEntersZoomPan)
{
    Finger finger;
    const struct {
        int scaleModeBefore;
        int scaleModeAfter;
        uint16_t status;
    } cases[] = {{1, 0, 30862}, {0, 1, 30864}};
    for (const auto& c : cases) {
        view->SetScaleMode(c.scaleModeBefore);
        finger.DoubleTap(*view, CVelmoraView::kZoomPanButton);
        EXPECT_EQ(view->GetWorkingBlock().scaleMode, c.scaleModeAfter) << c.scaleModeBefore;
        EXPECT_EQ(view->GetStatusMessage(), g_MsgTable.Get(MSG_PROMPT, c.status));
        EXPECT_FALSE(g_KeyProcess.IsZoomMode()) << "the double tap is not also a tap";
        EXPECT_EQ(g_DoubleClickFlag, 0);
    }
    // The single tap comes after the double-tap cases, and it is the only thing here that enters
    // zoom mode.
    finger.Tap(Button(CVelmoraView::kZoomPanButton));
    EXPECT_TRUE(g_KeyProcess.IsZoomMode()) << "a single tap acts once the double-tap time has passed";
}

TEST_F(TouchInput, ATapOnTheKeypadButtonOpensThePadAndADoubleTapTheCalculator)
{
    Finger finger;
    ModalScript modals;
    bool calculatorShown = false;
    // The scripted step marks the calculator as shown and cancels it, so the double tap returns.
    modals.Then(DCalculator::kTemplate, [&](CDialog& calculator) {
        calculatorShown = true;
        calculator.EndDialog(IDCANCEL);
    });
    finger.DoubleTap(*view, CVelmoraView::kKeypadButton);
    EXPECT_TRUE(calculatorShown);
    EXPECT_TRUE(OpenPads().empty()) << "the double tap opens no pad";

    // The old hint is set first, so the check below proves that opening the pad cleared it.
    view->ShowStatusMessage("old hint", 0);
    finger.Tap(Button(CVelmoraView::kKeypadButton));
    ASSERT_EQ(OpenPads().size(), 1u);
    EXPECT_EQ(g_KeypadDlgOpen, 1);
    EXPECT_FALSE(view->m_redrawHold) << "redraws go on once the pad is made";
    EXPECT_EQ(view->GetStatusMessage(), "") << "the pad clears the map's hint";
    // A second click, sent straight as BN_CLICKED while a pad is open, must not make another.
    view->SendMessage(WM_COMMAND, MAKEWPARAM(CVelmoraView::kKeypadButton, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Button(CVelmoraView::kKeypadButton)));
    EXPECT_EQ(OpenPads().size(), 1u) << "never two pads";
    EXPECT_TRUE(modals.AllStepsTaken());
}

TEST_F(TouchInput, ADoubleTapOnMarkStoresMarkFourAtTheFix)
{
    Finger finger;
    // Mark 4 is deleted first so that finding it afterwards proves this double tap stored it; it
    // is deleted again at the end.
    g_Marks.DeleteMark(4);
    FlyTo(300.0, 40.0);
    finger.DoubleTap(*view, CVelmoraView::kMarkButton);
    tagLOC2 mark;
    ASSERT_TRUE(g_Marks.ReturnToMark(4, mark));
    const tagLOC3 expected = At(300.0, 40.0);
    // A tolerance of 1e-6 degrees is about a tenth of a metre.
    EXPECT_NEAR(mark.latitude, expected.latitude, 1e-6);
    EXPECT_NEAR(mark.longitude, expected.longitude, 1e-6);
    EXPECT_EQ(Screen(), MENU_NONE) << "the double tap does not also open the marks page";
    g_Marks.DeleteMark(4);
}

TEST_F(TouchInput, ClosingABoundaryOfTwoPointsSaysSoAndRecordingGoesOn)
{
    TimedMessageSpy spy("view-input-two-points");
    // Two points are too few to close a boundary: the right step button then shows prompt 31014
    // for 3000 ms, and recording goes on with both points kept.
    Record({{0.0, 0.0}, {0.0, 100.0}});
    Touch(CVelmoraView::kRightStepButton);
    bool shown = false;
    for (const auto& message : spy.shown())
        if (message.text == Prompt(31014)) {
            shown = true;
            EXPECT_EQ(message.ms, 3000u);
        }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(g_Swathing.IsBoundaryRecording());
    EXPECT_EQ(Job().GetBoundaryPointCount(), 2);
}

// The closing flow by controller kind and the pilot's answers; the polygon typed is 7.
TEST_F(TouchInput, ClosingABoundaryAsksTheIdAndTheBufferByControllerKind)
{
    const int yes = keys::ENTER, no = keys::EXIT;
    // The confirmation of a buffer rate, as typed and in the unit typed.
    const auto rateQuestion = [](double typed, uint16_t unit) {
        // The rate question is filled in with the polygon id 7, the rate as typed and the name of
        // the unit typed in.
        return plat::Format(Prompt(31008), 7, typed, g_MsgTable.Get(MSG_MAIN, unit));
    };
    const struct {
        const char* name;
        int kind;
        bool buffers;
        int volumeUnit;
        std::vector<int> answers;
        std::vector<std::string> typed;  // on the numeric keypads, in order
        bool closed;
        int screen;
        int bufferKind;
        double bufferRate;  // per hectare, internal units
        std::string lastQuestion;
    } cases[] = {
        {"buffers off: the id only", FCK_RIVULON, false, UNITS_US, {}, {"7"}, true, MENU_NONE, PBK_NONE, 0.0, ""},
        {"a controller without buffers", FCK_CORVANE, true, UNITS_US, {}, {"7"}, true, MENU_NONE, PBK_NONE, 0.0, ""},
        {"gate controller, YES: its page, the boundary open", FCK_SLUICOR, true, UNITS_US, {yes}, {}, false, 58,
         PBK_NONE, 0.0, Prompt(31006)},
        {"gate controller, NO: the id asked then", FCK_PWX2, true, UNITS_US, {no}, {"7"}, true, MENU_NONE, PBK_NONE,
         0.0, Prompt(31006)},
        {"US rate per acre stored per hectare", FCK_RIVULON, true, UNITS_US, {yes, yes}, {"7", "10"}, true, MENU_NONE,
         PBK_OTF, 10.0 * 3.785411784 / 0.40468564224, rateQuestion(10.0, 1381)},
        {"metric rate as typed", FCK_DUAL_RIVULON, true, UNITS_METRIC, {yes, yes}, {"7", "25"}, true, MENU_NONE,
         PBK_OTF, 25.0, rateQuestion(25.0, 1391)},
        {"NO to the rate: asked again from the id", FCK_RIVULON, true, UNITS_METRIC, {yes, no, yes, yes},
         {"3", "40", "7", "25"}, true, MENU_NONE, PBK_OTF, 25.0, rateQuestion(25.0, 1391)},
    };
    for (const auto& c : cases) {
        // The job is reset in each case, so a polygon 7 left over from an earlier case cannot pass
        // for this one.
        doc->GetJob()->Reset();
        g_FlowControl.m_ctrlKind = c.kind;
        g_Units.Volume = c.volumeUnit;
        doc->SetPolygonBufferEnabled(c.buffers);
        // Three points, enough to close, unlike the two in the test above.
        Record({{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}});
        ModalScript modals;
        std::vector<std::string> titles;
        for (const std::string& number : c.typed)
            modals.Then(DNumKeypad::kTemplate, Types(number, &titles));
        questions.clear();
        AnswerInTurn(c.answers);
        Touch(CVelmoraView::kRightStepButton);
        // A second pump handles the messages that the answered questions posted.
        plat::testing::Pump();
        EXPECT_TRUE(modals.AllStepsTaken()) << c.name;
        ASSERT_EQ(questions.size(), c.answers.size()) << c.name;
        ASSERT_EQ(titles.size(), c.typed.size()) << c.name;
        if (!questions.empty())
            EXPECT_EQ(questions[0], Prompt(31006)) << c.name;
        if (!questions.empty())
            EXPECT_EQ(questions.back(), c.lastQuestion) << c.name;
        if (c.answers.size() > 2) {  // the rate answered NO: the id, the buffer and the rate again
            EXPECT_EQ(questions[1], plat::Format(Prompt(31008), 3, 40.0, g_MsgTable.Get(MSG_MAIN, 1391))) << c.name;
            EXPECT_EQ(questions[2], Prompt(31006)) << c.name;
        }
        if (!titles.empty())
            EXPECT_EQ(titles[0], g_MsgTable.Get(MSG_POLY, 7502)) << c.name;
        // With an on-the-fly buffer, the second keypad is the one that takes the rate.
        if (c.bufferKind == PBK_OTF)
            EXPECT_EQ(titles[1], g_MsgTable.Get(MSG_FLOW, 6501)) << c.name;
        const SPolygon* polygon = Job().FindPolygonById(7);
        EXPECT_EQ(polygon != nullptr, c.closed) << c.name;
        EXPECT_EQ(Job().FindPolygonById(3), nullptr) << c.name << ": never under the id given up";
        EXPECT_EQ(g_Swathing.IsBoundaryRecording(), !c.closed) << c.name;
        EXPECT_EQ(Screen(), c.screen) << c.name;
        if (polygon) {
            EXPECT_EQ(polygon->GetBufferKind(), c.bufferKind) << c.name;
            // The dry flag is set exactly when the buffer kind is PBK_OTF.
            EXPECT_EQ(polygon->IsDry(), c.bufferKind == PBK_OTF) << c.name << ": the buffer flag";
            if (c.bufferKind == PBK_OTF)
                EXPECT_NEAR(polygon->GetBufferValue(), c.bufferRate, 1e-6) << c.name;
        } else {
            EXPECT_EQ(Job().GetBoundaryPointCount(), 3) << c.name << ": the boundary stays open";
        }
        // The opened page, the menus and the recording are closed so that the next case starts
        // from the map.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        view->EndBoundaryRecording();
    }
}

TEST_F(TouchInput, EndingRecordingOnTheLeftButtonIsAskedFirst)
{
    const struct {
        int answer;
        bool recording;
        int points;
    } cases[] = {{keys::EXIT, true, 2}, {keys::ENTER, false, 0}};
    for (const auto& c : cases) {
        Job().ClearBoundaryPoints();
        Record({{0.0, 0.0}, {0.0, 100.0}});
        questions.clear();
        AnswerInTurn({c.answer});
        Touch(CVelmoraView::kLeftStepButton);
        plat::testing::Pump();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], Prompt(31000));
        EXPECT_EQ(g_Swathing.IsBoundaryRecording(), c.recording);
        EXPECT_EQ(Job().GetBoundaryPointCount(), c.points);
    }
}

// The ground point under the pointer as the drag begins is under it as the drag ends.
TEST_F(TouchInput, DraggingMovesTheMapOnlyInZoomPanModeAtEveryRotation)
{
    const POINT screenCentre = g_ViewTransform.GetScreenCentre();
    const double angle = g_ViewTransform.GetAngle();
    // The screen centre and angle are saved above and put back after the loop, because
    // g_ViewTransform is shared with the rest of the view.
    g_ViewTransform.SetScreenCentre(320, 258);
    const POINT from{300, 250}, to{360, 210};
    const struct {
        bool zoomMode;
        double rotation;
    } cases[] = {{false, 0.0}, {true, 0.0}, {true, 90.0}};
    for (const auto& c : cases) {
        g_KeyProcess.SetZoomMode(c.zoomMode);
        view->m_mapRotation = c.rotation;
        g_ViewTransform.SetAngle(c.rotation);
        const tagLOC2 before = view->GetMapCentre();
        // The transform is centred on the view's map centre so that the grabbed point is the
        // ground under the pointer as the drag begins.
        g_ViewTransform.SetCentre(before.latitude, before.longitude);
        tagLOC2 grabbed;
        // The shown-point inverse is used because, on a turned map, it is the conversion that
        // undoes drawing.
        g_ViewTransform.ScreenToShownLatLon(from.x, from.y, grabbed);
        view->OnLButtonDown(0, from);
        view->OnMouseMove(0, to);
        view->OnLButtonUp(0, to);
        const tagLOC2 after = view->GetMapCentre();
        // Outside zoom mode the same gestures leave the centre exactly where it was and start no
        // drag.
        if (!c.zoomMode) {
            EXPECT_EQ(after.latitude, before.latitude);
            EXPECT_EQ(after.longitude, before.longitude);
            EXPECT_FALSE(view->IsDragging());
            continue;
        }
        EXPECT_EQ(view->GetDisplayMode(), CVelmoraView::kModeFree) << c.rotation;
        int x = 0, y = 0;
        g_ViewTransform.LatLonToScreen(grabbed, x, y);
        // Two pixels of slack allow for rounding at both ends of the drag.
        EXPECT_NEAR(x, to.x, 2) << c.rotation;
        EXPECT_NEAR(y, to.y, 2) << c.rotation;
    }
    g_ViewTransform.SetScreenCentre(screenCentre.x, screenCentre.y);
    // GetAngle's value is turned from radians into degrees and taken from 360, the form in which
    // SetAngle is given the saved angle back.
    g_ViewTransform.SetAngle(360.0 - angle * 180.0 / M_PI);
    g_KeyProcess.SetZoomMode(false);
}

// The registered message reads the pattern flown last back into the swathing controller: its
// line, and its width unless the pilot's change of pattern on the setup page asked to keep the
// width in use. A new A/B line (the reset) saves the engaged pattern first.
TEST_F(TouchInput, TheLastPatternMessageReadsTheLastPatternBack)
{
    const struct {
        bool keepRequest;
        double width;
    } cases[] = {{false, 33.0}, {true, 12.0}};
    for (const auto& c : cases) {
        // A line is captured at width 33, the reset clears it, and the width is then changed to 12
        // before the message is sent.
        g_Swathing.SetSwathWidth(33.0);
        CaptureLine();
        const tagLOC3 a = g_Swathing.GetABLine(0)->A;
        g_Swathing.ResetPattern();
        ASSERT_EQ(g_Swathing.GetABLine(0), nullptr);
        g_Swathing.SetSwathWidth(12.0);
        doc->m_keepPatternRequest = c.keepRequest ? 1 : 0;
        // The message returns 0 and brings back the line's A point in both cases; the width is 33
        // unless a keep request was pending.
        EXPECT_EQ(view->SendMessage(ID_CPA_PTTN, 0, 0), 0);
        EXPECT_NEAR(g_Swathing.GetSwathWidth(), c.width, 1e-6) << c.keepRequest;
        ASSERT_NE(g_Swathing.GetABLine(0), nullptr) << c.keepRequest;
        EXPECT_NEAR(g_Swathing.GetABLine(0)->A.latitude, a.latitude, 1e-7) << c.keepRequest;
        EXPECT_NEAR(g_Swathing.GetABLine(0)->A.longitude, a.longitude, 1e-7) << c.keepRequest;
        EXPECT_EQ(doc->m_keepPatternRequest, 0) << "the request is answered once";
    }
}

TEST_F(TouchInput, TheDrivePanelSpotWorksOnlyWithTheSimulator)
{
    // A drive panel opened at start-up is destroyed first, so each double-click below starts from
    // no panel.
    if (view->m_pGpsDrive)
        view->m_pGpsDrive->DestroyWindow();
    ASSERT_EQ(view->m_pGpsDrive, nullptr);
    const RECT spot = view->GetDrivePanelSpot();
    const POINT inside{spot.left + 5, spot.top + 5}, outside{spot.left - 5, spot.top + 5};
    // With the simulator off, a double-click inside the spot opens nothing; with it on, a
    // double-click 5 pixels left of the spot opens nothing either.
    theApp.m_gpsSimulation = 0;
    view->OnLButtonDblClk(0, inside);
    EXPECT_EQ(view->m_pGpsDrive, nullptr);
    theApp.m_gpsSimulation = 1;
    view->OnLButtonDblClk(0, outside);
    EXPECT_EQ(view->m_pGpsDrive, nullptr);
    // The focus is put on the view so the test can check that showing the panel leaves it there.
    view->SetFocus();
    view->OnLButtonDblClk(0, inside);
    ASSERT_NE(view->m_pGpsDrive, nullptr);
    DGpsDrive* panel = view->m_pGpsDrive;
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), view->m_hWnd) << "the panel shows without taking the map's keys";
    CRect r;
    panel->GetWindowRect(&r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, 44);
    // Later double-clicks toggle the same panel between hidden and shown.
    view->OnLButtonDblClk(0, inside);
    EXPECT_FALSE(panel->IsWindowVisible()) << "a second double-click hides it";
    view->OnLButtonDblClk(0, inside);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    panel->DestroyWindow();
    // Destroying the panel clears the view's pointer to it.
    EXPECT_EQ(view->m_pGpsDrive, nullptr) << "a closed panel is forgotten";
}

}  // namespace

namespace {

// The view's start-up on the main frame, its status steps run by hand.
class ViewStartUp : public MainFrameFixture {
protected:
    void TearDown() override
    {
        // Step A disables the info view; it is enabled again so that later tests find it usable.
        if (g_pInfoView && g_pInfoView->m_hWnd)
            g_pInfoView->EnableWindow(true);
        // ShowCursor returns the new display count, and the cursor shows only at 0 or above, so
        // the loop raises the count until the cursor is shown.
        while (ShowCursor(true) < 0) {
        }
        g_KeyProcess.SetZoomMode(false);
        MainFrameFixture::TearDown();
    }
};

TEST_F(ViewStartUp, InKeypadInputTheViewTakesTheKeysAndStepBOpensScreenOneOnce)
{
    theApp.InputMode = INPUT_KEYPAD;
    theApp.m_profileState = 1;
    ASSERT_TRUE(OpenFrame(false));
    CVelmoraView* view = g_pView;
    // With the draw thread stopped, the status steps run only when the test calls them.
    view->StopDrawThread();
    EXPECT_FALSE(view->GetButton(CVelmoraView::kKeypadButton)->IsWindowVisible()) << "no touch buttons";
    TimedMessageSpy spy("view-start-up");
    view->RunStatusStep();
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
    view->RunStatusStep();  // step A
    EXPECT_EQ(GetFocus(), view->m_hWnd);
    EXPECT_FALSE(g_pInfoView->IsWindowEnabled());
    // ShowCursor(false) lowers the count and returns it, so a result below -1 means the count was
    // already below 0 before this call; the next line undoes this call's decrement.
    EXPECT_LT(ShowCursor(false), -1) << "the cursor was hidden";
    ShowCursor(true);
    plat::testing::SendKey(KEY_ZOOM_PAN);
    plat::testing::Pump();
    EXPECT_TRUE(g_KeyProcess.IsZoomMode()) << "the keypad's key reached the key router";
    plat::testing::SendKey(KEY_EXIT);
    plat::testing::Pump();
    view->RunStatusStep();  // step B
    // Step B shows one timed message, prompt 30120 for 3000 ms, and opens screen 1.
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, g_MsgTable.Get(MSG_PROMPT, 30120));
    EXPECT_EQ(spy.shown()[0].ms, 3000u);
    EXPECT_EQ(g_Menus.m_nScreen, 1);
    g_Menus.CloseCurrentPage();
    plat::testing::Pump();
    g_Menus.Reset();
    // Two more steps neither reopen screen 1 nor show another message.
    view->RunStatusStep();
    view->RunStatusStep();
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE) << "screen 1 opens once";
    EXPECT_EQ(spy.shown().size(), 1u);
    theApp.m_profileState = 2;
}

TEST_F(ViewStartUp, TheMainWindowInTouchInputByDay)
{
    theApp.InputMode = INPUT_TOUCH;
    ASSERT_TRUE(OpenFrame(false));
    CVelmoraView* view = g_pView;
    view->EnableMainButtons(true);
    view->ApplyDayNightColours();
    g_pInfoView->Refresh();
    // The paint-copy count is read before the redraw is requested, so the wait ends only on a
    // frame drawn after it.
    const int copies = view->GetPaintCopies();
    view->RequestRedraw();
    ASSERT_TRUE(plat::testing::RunUntil([&] { return view->GetPaintCopies() > copies; }, 20000)) << "a map frame shown";
    for (int id : CVelmoraView::kMainButtonIds)
        EXPECT_TRUE(view->GetButton(id)->IsWindowVisible()) << id;
    EXPECT_NE(view->m_pGpsDrive, nullptr) << "the simulator's drive panel opens at the start";
    if (view->m_pGpsDrive)
        view->m_pGpsDrive->ShowWindow(SW_HIDE);
    plat::testing::Pump();
    EXPECT_TRUE(plat::testing::SaveScreen(plat::testing::OutputDir() + "/view-main-window-touch-day.png"));
    // The draw thread is stopped before the fixture's teardown.
    view->StopDrawThread();
}

}  // namespace
