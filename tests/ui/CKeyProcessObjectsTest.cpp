// The keypad machine's marks, boundaries, polygons, patterns, jobs and exit, key by key through
// the router, with the marks and jobs in real files on drive C:.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CJobs.h"
#include "guidance/CMarks.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternFactory.h"
#include "guidance/SMark.h"
#include "guidance/SPolygon.h"
#include "logging/CLogViewTracker.h"
#include "platform/kernel/PowerOff.h"
#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DFieldEditSup.h"
#include "ui/SEditBox.h"
#include "view/CLightbar.h"
#include "view/DayNight.h"

namespace {

using namespace keys;

class KeyObjects : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        m_flowTimer.Hold();
        m_distanceUnit = g_Units.Distance;
        m_xtrackUnit = g_Units.XTrack;
        m_ns = theApp.m_cmdNS;
        g_ReturningToMark = 0;
        doc->m_currentJob = 7;
        doc->GetJob()->SetNumber(7);
        view->ReadAircraftFix();
    }

    void TearDown() override
    {
        g_Units.Distance = m_distanceUnit;
        g_Units.XTrack = m_xtrackUnit;
        theApp.m_cmdNS = m_ns;
        g_ReturningToMark = 0;
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        doc->SetPolygonBufferEnabled(false);
        g_Swathing.SetBoundaryRecording(false);
        g_Swathing.ClearPendingPattern();
        doc->GetJob()->ClearBoundaryPoints();
        doc->GetJob()->Reset();
        g_Marks.ClearList();
        frame->ClosePolyRotateAB();
        if (m_shot)
            m_shot->DestroyWindow();
        KeypadFixture::TearDown();
        m_flowTimer.Release();
    }

    // Mark n stored at a point north and east of the field's corner.
    void StoreMark(int n, double north, double east)
    {
        const tagLOC3 p = At(north, east);
        SPosGps fix;
        fix.latitude = p.latitude;
        fix.longitude = p.longitude;
        fix.heading = 90.0f;
        g_Marks.AddMark(n, fix);
    }
    // Mark n as the marks file holds it; false when it holds none.
    static bool MarkInFile(int n, tagLOC2& at)
    {
        SMark record;
        if (record.Read(n) != 0)
            return false;
        at = record.m_position;
        return true;
    }
    static bool MarkInFile(int n)
    {
        tagLOC2 at;
        return MarkInFile(n, at);
    }


    // A boundary of points taken with ABC at the places given (metres north, east).
    void RecordBoundary(std::initializer_list<std::pair<double, double>> points)
    {
        for (const auto& [north, east] : points) {
            FlyTo(north, east);
            Press({ABC});
        }
    }

    // The timed messages of the keys: the flight log's own notices (a fix opens the log) left out.
    static std::vector<TimedMessageSpy::Shown> Notices(const TimedMessageSpy& spy)
    {
        std::vector<TimedMessageSpy::Shown> notices;
        for (const auto& shown : spy.shown())
            if (shown.text != g_MsgTable.Get(MSG_LOG, 5414))
                notices.push_back(shown);
        return notices;
    }

    CJob& Job() { return *doc->GetJob(); }
    // A square field polygon of the job, 100 m a side, its south-west corner north and east of
    // the field's corner.
    SPolygon* AddSquare(int id, double north, double east, const std::string& name)
    {
        tagLOC2 corners[4];
        const double offsets[4][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        for (int i = 0; i < 4; ++i)
            corners[i] = At(north + offsets[i][0], east + offsets[i][1]);
        return Job().CreatePolygon(id, POLY_INCLUSION, corners, 4, name, 0.0, PBK_NONE, false);
    }
    // The map as the next frame draws it, saved as a PNG to look at.
    std::unique_ptr<SavedWindow> SaveMap(const std::string& name)
    {
        view->ReadAircraftFix();
        view->UpdateCamera();
        // The stopped draw thread left the bitmap ended; the test's thread draws the frames. A
        // first frame may only grow the coverage selection.
        view->SetDrawState(DRAW_FREE);
        bool drawn = false;
        for (int i = 0; i < 3 && !drawn; ++i)
            drawn = view->RenderMapForTest();
        view->SetDrawState(DRAW_ENDED);
        EXPECT_TRUE(drawn);
        const RECT r = view->GetBitmapRect();
        m_shot = std::make_unique<RecordingWindow>();
        m_shot->onMessage = [this, r](uint32_t message, WPARAM, LPARAM) -> LRESULT {
            if (message != WM_PAINT)
                return -2;
            CPaintDC dc(m_shot.get());
            dc.BitBlt(0, 0, r.right - r.left, r.bottom - r.top, &view->GetMemoryDC(), 0, 0, SRCCOPY);
            return 0;
        };
        EXPECT_TRUE(m_shot->MakePopup(0, 0, r.right - r.left, r.bottom - r.top));
        return std::make_unique<SavedWindow>(m_shot->m_hWnd, name);
    }
    // Whether a WM_CLOSE waits for the main window; taken off the queue. Other windows' closes
    // (a box that went) are handled as the queue would.
    bool TakeClose()
    {
        bool found = false;
        MSG msg;
        while (PeekMessage(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
            if (msg.hwnd == frame->m_hWnd)
                found = true;
            else
                DispatchMessage(&msg);
        }
        return found;
    }
    std::unique_ptr<RecordingWindow> m_shot;
    std::filesystem::path JobFile(int n) const { return drive.OnC("Corvane/Data/" + std::to_string(n) + ".job"); }

private:
    // Held: the flow cycle finds the quiet controller silent 20 s after the frame opened and
    // takes back a controller kind a test gave, which a busy machine's test can outlast.
    HeldFlowTimer m_flowTimer{false};
    int m_distanceUnit = 0;
    int m_xtrackUnit = 0;
    uint8_t m_ns = 1;
};

// The keys' cases in three suites, a process each: marks, boundaries and polygons, patterns and jobs.
class KeyMarks : public KeyObjects {};
class KeyPolygons : public KeyObjects {};
class KeyPatternsAndJobs : public KeyObjects {};

TEST_F(KeyMarks, ReturnAndADigitFliesBackToThatQuickMark)
{
    StoreMark(3, 300.0, 0.0);
    StoreMark(7, 700.0, 0.0);
    StoreMark(4, 1200.0e3, 0.0);  // 1200 km north: within 999 miles, beyond 999 km
    StoreMark(6, 2000.0e3, 0.0);  // beyond 999 miles too
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        int unit;
        int flown;  // the mark flown to, -1 none
        std::string status;
    } cases[] = {
        {"RETURN 3, no ENTER", {RETURN, LR}, UNITS_US, 3, Prompt(30942)},
        {"RETURN RETURN: quick mark 7", {RETURN, RETURN}, UNITS_US, 7, Prompt(30942)},
        {"1200 km in kilometres", {RETURN, MARK}, UNITS_METRIC, -1,
         plat::Format(Prompt(30605), g_MsgTable.Get(MSG_MAIN, 1104))},
        {"1200 km in miles", {RETURN, MARK}, UNITS_US, 4, Prompt(30942)},
        {"2000 km in miles", {RETURN, POLY}, UNITS_US, -1, plat::Format(Prompt(30605), g_MsgTable.Get(MSG_MAIN, 1055))},
    };
    for (const auto& c : cases) {
        g_Units.Distance = c.unit;
        doc->SetNavMode(NAV_NONE);
        doc->m_targetNumber = -1;
        g_ReturningToMark = 0;
        Press(c.keys);
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
        EXPECT_EQ(Status(), c.status) << c.name;
        EXPECT_TRUE(doc->m_returnStarted) << c.name;
        if (c.flown < 0) {
            EXPECT_EQ(doc->GetNavMode(), NAV_NONE) << c.name << ": not flown to";
            EXPECT_EQ(g_ReturningToMark, 0) << c.name;
            continue;
        }
        tagLOC2 mark;
        ASSERT_TRUE(MarkInFile(c.flown, mark));
        EXPECT_EQ(doc->GetNavMode(), NAV_SINGLE_TARGET) << c.name;
        EXPECT_EQ(doc->m_targetNumber, c.flown) << c.name;
        EXPECT_NEAR(doc->GetTarget().latitude, mark.latitude, 1e-7) << c.name;
        EXPECT_EQ(g_ReturningToMark, 1) << c.name;
        EXPECT_TRUE(view->m_returnFlag) << c.name;
        EXPECT_FALSE(g_Swathing.GetResumePattern()) << c.name << ": no pattern to resume";
    }

    // A mark stored while a pattern was flown brings the pattern back, and it is resumed there.
    CaptureLine();
    StoreMark(3, 300.0, 0.0);
    g_Swathing.ResetPattern();
    ASSERT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    Press({RETURN, LR});
    EXPECT_TRUE(g_Swathing.GetResumePattern());
    EXPECT_NE(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(Status(), Prompt(30940));
}

TEST_F(KeyMarks, AMissingMarkPutsTheReturningFlagsBackSilently)
{
    TimedMessageSpy spy("keypad_missing_mark");
    for (uint8_t returning : {0, 1}) {
        g_ReturningToMark = returning;
        Press({RETURN, WPT});
        EXPECT_EQ(g_ReturningToMark, returning);
        EXPECT_FALSE(doc->m_returnPending);
        EXPECT_FALSE(view->m_returnFlag);
        EXPECT_EQ(doc->GetNavMode(), NAV_NONE);
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    }
    EXPECT_TRUE(Notices(spy).empty()) << "the keys do not report a missing mark";

    // Asked to report it, the pilot is told.
    EXPECT_EQ(g_KeyProcess.ReturnToMark(5, true), -1);
    EXPECT_EQ(g_KeyProcess.ReturnToMark(0, true), -1);
    ASSERT_EQ(Notices(spy).size(), 2u);
    EXPECT_EQ(Notices(spy)[0].text, plat::Format(Prompt(30304), 5));
    EXPECT_EQ(Notices(spy)[1].text, Prompt(30310));
}

TEST_F(KeyMarks, SaveTakesTheFixOfTheSaveKeyAndStoresTheTypedMark)
{
    const struct {
        const char* name;
        int object;
        int number;
    } cases[] = {
        {"SAVE MARK 12", MARK, 12},
        {"SAVE RETURN 3: a quick mark", RETURN, 3},
    };
    for (const auto& c : cases) {
        FlyTo(100.0 + c.number, 40.0);
        Press({SAVE});
        FlyTo(900.0, 900.0);  // where the aircraft is at ENTER does not count
        Press({c.object});
        for (char digit : std::to_string(c.number))
            Press({digit});
        Press({ENTER});
        tagLOC2 at;
        ASSERT_TRUE(MarkInFile(c.number, at)) << c.name;
        EXPECT_NEAR(at.latitude, At(100.0 + c.number, 40.0).latitude, 1e-7) << c.name;
        EXPECT_NEAR(at.longitude, At(100.0 + c.number, 40.0).longitude, 1e-7) << c.name;
        EXPECT_EQ(g_Marks.GetQuickMarkFlag(c.number), c.number < 10) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
    }

    // SET RETURN with a number out of range, answered YES: SET MARK takes it again.
    AnswerWith(ENTER);
    Press({SET, RETURN, '1', '2', '0', ENTER});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], plat::Format(Prompt(30601), Prompt(30478), 120, 0, 99));
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET_MARK);
    EXPECT_EQ(g_KeypadEntry.active, 1);
    Press({'1', '2', ENTER});
    EXPECT_EQ(doc->m_targetNumber, 12) << "and flies to mark 12";
}

TEST_F(KeyMarks, ClearMarkDeletesOneMarkOrAllOfThem)
{
    for (int n : {2, 3, 4})
        StoreMark(n, 100.0 * n, 0.0);
    TimedMessageSpy spy("keypad_clear_mark");
    Press({CLEAR, MARK, LR, ENTER});
    EXPECT_FALSE(MarkInFile(3));
    EXPECT_TRUE(MarkInFile(2) && MarkInFile(4)) << "CLEAR MARK 3 only mark 3";
    EXPECT_FALSE(g_Marks.GetQuickMarkFlag(3));
    ASSERT_EQ(Notices(spy).size(), 1u);
    EXPECT_EQ(Notices(spy)[0].text, plat::Format(Prompt(30303), 3));
    EXPECT_GT(Notices(spy)[0].Pixels(PickDayNightEntry(MessageColours, 8)), 0) << "in the confirmation colours";

    Press({CLEAR, RETURN, INFO, ENTER});
    EXPECT_FALSE(MarkInFile(2) || MarkInFile(4)) << "CLEAR RETURN 0 deletes every mark";
    ASSERT_EQ(Notices(spy).size(), 2u);
    EXPECT_EQ(Notices(spy)[1].text, Prompt(30302));
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);

    // Without a number the return under way is cancelled.
    StoreMark(5, 500.0, 0.0);
    Press({RETURN, WPT});
    ASSERT_EQ(doc->GetNavMode(), NAV_SINGLE_TARGET);
    Press({CLEAR, MARK, ENTER});
    EXPECT_EQ(doc->GetNavMode(), NAV_NONE);
    ASSERT_EQ(Notices(spy).size(), 3u);
    EXPECT_EQ(Notices(spy)[2].text, Prompt(30308));
    EXPECT_TRUE(MarkInFile(5)) << "the mark itself stays";
}

TEST_F(KeyMarks, MarkOpensTheMarksPageWithTheFixOrWaitsWithoutOne)
{
    {
        // The simulator flies on by the tick count: held, the aircraft is where FlyTo put it when
        // MARK takes the fix, however long a busy machine takes between the two. The drive's last
        // step lies seconds back, as after a pause: the aircraft still starts where it is put.
        InjectedTick tick(GetTickCount());
        tick.Advance(5000);
        FlyTo(250.0, 10.0);
        Press({MARK});
        EXPECT_EQ(Screen(), 15);
        EXPECT_NEAR(doc->GetMarkPosition().latitude, At(250.0, 10.0).latitude, 1e-9);
    }
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    LoseFix();
    Press({SET, MARK});
    g_KeyProcess.SetMode(KM_INFO);
    EXPECT_NE(g_KeyProcess.MarkCurrentPosition(), 0);
    EXPECT_EQ(Screen(), MENU_NONE) << "nothing opens without a fix";
}

TEST_F(KeyPolygons, PolyTwiceRecordsABoundaryThatTheKeysEditAndSavePolyCloses)
{
    Job().AddBoundaryPoint(kLat, kLon);
    Press({POLY});
    EXPECT_FALSE(g_Swathing.IsBoundaryRecording()) << "one POLY does not start it";
    Press({POLY});
    ASSERT_TRUE(g_Swathing.IsBoundaryRecording());
    EXPECT_EQ(Job().GetBoundaryPointCount(), 0) << "it starts empty";
    EXPECT_EQ(Status(), Prompt(31002));
    EXPECT_EQ(view->GetStatusMessageMs(), 500000);
    // The banner over the map says the same as the status line: ABC takes a point.
    EXPECT_EQ(Prompt(31004), Prompt(31002));

    RecordBoundary({{0.0, 0.0}, {0.0, 200.0}});
    EXPECT_EQ(Job().GetBoundaryPointCount(), 2) << "ABC takes points";
    Press({CLEAR});
    EXPECT_EQ(Job().GetBoundaryPointCount(), 1) << "CLEAR drops the last";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << "and is no prefix while recording";
    RecordBoundary({{0.0, 200.0}, {200.0, 200.0}});
    Press({DEC});
    EXPECT_EQ(Job().GetBoundaryPointCount(), 2) << "DEC drops the last";
    g_Menus.m_nScreen = MENU_SETUP1;
    g_KeyProcess.OnClearKey(nullptr);
    g_KeyProcess.OnDecKey(nullptr);
    g_Menus.m_nScreen = MENU_NONE;
    EXPECT_EQ(Job().GetBoundaryPointCount(), 2) << "nothing on the main setup page";

    TimedMessageSpy spy("keypad_short_boundary");
    Press({SAVE, POLY});
    ASSERT_EQ(Notices(spy).size(), 1u);
    EXPECT_EQ(Notices(spy)[0].text, Prompt(31014)) << "two points are no boundary";
    EXPECT_TRUE(g_Swathing.IsBoundaryRecording());
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);

    RecordBoundary({{200.0, 0.0}});
    Press({PATTERN});
    EXPECT_TRUE(g_Swathing.IsBoundaryRecording()) << "PATTERN is ignored while recording";
    Press({SAVE, POLY});
    EXPECT_FALSE(g_Swathing.IsBoundaryRecording()) << "SAVE POLY ends the recording";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SAVE_POLY);
    Press({MARK, ENTER});
    const SPolygon* polygon = Job().FindPolygonById(4);
    ASSERT_NE(polygon, nullptr) << "SAVE POLY 4 closes polygon 4";
    EXPECT_EQ(polygon->GetCornerCount() >= 3, true);
    EXPECT_EQ(doc->GetPolygonNumberId(), 4);
    EXPECT_EQ(Job().GetBoundaryPointCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(JobFile(7))) << "and the job is saved";
    EXPECT_EQ(Status(), "");
}

TEST_F(KeyPolygons, ExitWhileRecordingAsksWhetherToEndIt)
{
    Press({POLY, POLY});
    RecordBoundary({{0.0, 0.0}, {0.0, 100.0}});
    AnswerWith(EXIT);
    Press({EXIT});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], Prompt(31000));
    EXPECT_TRUE(g_Swathing.IsBoundaryRecording()) << "NO: recording goes on";
    EXPECT_EQ(Job().GetBoundaryPointCount(), 2);

    AnswerWith(ENTER);
    Press({EXIT});
    EXPECT_FALSE(g_Swathing.IsBoundaryRecording()) << "YES ends it";
    EXPECT_EQ(Job().GetBoundaryPointCount(), 0) << "and forgets the points";
    EXPECT_EQ(Status(), "");
}

// The boundary's buffer question of SAVE POLY, by controller kind and answer.
TEST_F(KeyPolygons, SavePolyAsksForABufferOnlyForTheControllersThatUseThem)
{
    const struct {
        const char* name;
        int kind;
        bool buffers;
        int answer;        // 0: no question
        bool closed;       // the polygon closed by the question itself
        bool popup;        // the buffer-rate popup open
        int screen;
    } cases[] = {
        {"a controller without buffers", FCK_CORVANE, true, 0, true, false, MENU_NONE},
        {"buffers off", FCK_RIVULON, false, 0, true, false, MENU_NONE},
        {"NO: closed without a buffer", FCK_RIVULON, true, EXIT, true, false, MENU_NONE},
        {"YES, the gate controller: its page", FCK_SLUICOR, true, ENTER, false, false, 58},
        {"YES, another: the rate popup", FCK_PWX2, true, ENTER, false, true, MENU_NONE},
    };
    for (const auto& c : cases) {
        Job().Reset();
        Press({POLY, POLY});
        RecordBoundary({{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}});
        g_FlowControl.m_ctrlKind = c.kind;
        doc->SetPolygonBufferEnabled(c.buffers);
        questions.clear();
        if (c.answer)
            AnswerWith(c.answer);
        Press({SAVE, POLY, SWATH, ENTER});
        EXPECT_EQ(questions.size(), c.answer ? 1u : 0u) << c.name;
        if (!questions.empty())
            EXPECT_EQ(questions[0], Prompt(31006)) << c.name;
        const SPolygon* polygon = Job().FindPolygonById(2);
        EXPECT_EQ(polygon != nullptr, c.closed) << c.name;
        if (polygon)
            EXPECT_EQ(polygon->GetBufferKind(), PBK_NONE) << c.name;
        EXPECT_EQ(Router().GetPopup() != nullptr, c.popup) << c.name;
        EXPECT_EQ(Screen(), c.screen) << c.name;
        if (c.popup) {
            DFieldEditSup* popup = Router().GetPopup();
            EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt1),
                      plat::Format("%s in %s\n0 - 999.99", g_MsgTable.Get(MSG_FLOW, 6501),
                                   g_MsgTable.Get(MSG_MAIN, g_Units.XTrack == UNITS_US ? 1301 : 1321)));
            EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt2), plat::Format(Prompt(31010), 2));
            EXPECT_EQ(popup->GetField()->GetText(), "1.00");
            // The rate accepted: the router closes the boundary with it as the buffer.
            EXPECT_EQ(FieldEditKind, FEK_BUFFER_RATE);
            Press({EXIT});
            EXPECT_EQ(Router().GetPopup(), nullptr) << c.name;
            polygon = Job().FindPolygonById(2);
            ASSERT_NE(polygon, nullptr) << c.name;
            EXPECT_EQ(polygon->GetBufferKind(), PBK_OTF) << c.name;
        } else if (c.screen == 58) {
            EXPECT_EQ(Job().GetBoundaryPointCount(), 3) << "the gate page closes the boundary itself";
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_Swathing.SetBoundaryRecording(false);
    }
}

TEST_F(KeyPolygons, EnterPolyPatternOpensTheAbFromPolygonPopupOnTheCurrentPolygon)
{
    AddSquare(1, 100.0, 100.0, "NORTH");
    Press({ENTER, POLY});
    EXPECT_TRUE(g_KeyProcess.IsPolyChord());
    Press({PATTERN});
    ASSERT_TRUE(frame->IsPolyRotateABOpen());
    DPolyRotateAB* popup = frame->GetPolyRotateAB();
    EXPECT_EQ(popup->m_loaded, 1) << "it took ID_RP_OPS_DLG and loaded the polygon";
    EXPECT_EQ(popup->m_polygonNumber, 0);
    EXPECT_EQ(popup->m_edgeCount, 4) << "the closed square's edges";
    EXPECT_FALSE(g_KeyProcess.IsPolyChord());
    EXPECT_FALSE(g_KeyProcess.IsEnterArmed());
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    frame->ClosePolyRotateAB();

    TimedMessageSpy spy("keypad_polygon_ab_up");
    view->m_abFromPolygon = true;
    Press({ENTER, POLY, PATTERN});
    view->m_abFromPolygon = false;
    EXPECT_FALSE(frame->IsPolyRotateABOpen()) << "not a second time";
    ASSERT_EQ(Notices(spy).size(), 1u);
    EXPECT_EQ(Notices(spy)[0].text, Prompt(31405));

    // Without the chord PATTERN steps the pattern list (of a pattern not engaged: the popup
    // left guidance on the line it laid).
    g_Swathing.ResetPattern();
    const int type = g_Swathing.GetPatternType();
    Press({PATTERN});
    EXPECT_EQ(g_Swathing.GetPatternType(), PatternTypeFromListIndex(PatternListIndexFromType(type) + 1));
    doc->m_patternKeyLock = true;
    Press({PATTERN});
    EXPECT_EQ(g_Swathing.GetPatternType(), PatternTypeFromListIndex(PatternListIndexFromType(type) + 1))
        << "not while a pattern holds the key";
    doc->m_patternKeyLock = false;
}

// The chord is ENTER, POLY, PATTERN one after the other: an ENTER long before, or any key
// between, makes no chord of a later POLY and PATTERN.
TEST_F(KeyPolygons, TheChordOpensThePopupOnlyFromItsOwnKeysInARow)
{
    AddSquare(1, 100.0, 100.0, "NORTH");
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        bool opens;
        int mode;
    } cases[] = {
        {"the chord", {ENTER, POLY, PATTERN}, true, KM_NONE},
        {"SAVE PATTERN after a SET POLY given up", {ENTER, SET, POLY, EXIT, SAVE, PATTERN}, false, KM_SAVE_PATTERN},
        {"a key between ENTER and POLY", {ENTER, JOB, POLY, PATTERN}, false, KM_NONE},
        {"a key between POLY and PATTERN", {ENTER, POLY, JOB, PATTERN}, false, KM_NONE},
        {"an ENTER that completed a number", {SET, JOB, '7', ENTER, POLY, PATTERN}, false, KM_NONE},
    };
    for (const auto& c : cases) {
        g_KeyProcess.ResetMode();
        Press(c.keys);
        EXPECT_EQ(frame->IsPolyRotateABOpen(), c.opens) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), c.mode) << c.name;
        EXPECT_FALSE(g_KeyProcess.IsPolyChord()) << c.name;
        EXPECT_FALSE(g_KeyProcess.IsEnterArmed()) << c.name;
        frame->ClosePolyRotateAB();
    }
}

// SET or SAVE while a number is typed gives the number up first: the prefix starts a new
// command, and the keys after it act as the status line says.
TEST_F(KeyMarks, SetOrSaveWhileANumberIsTypedStartsAfresh)
{
    Press({SET, JOB, '7', SET});
    EXPECT_EQ(Status(), "SET");
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET);
    EXPECT_EQ(g_KeypadEntry.active, 0);
    Press({JOB});
    EXPECT_EQ(Status(), "SET JOB 00") << "JOB after it is SET JOB, not a digit";
    Press({EXIT});

    FlyTo(120.0, 40.0);
    Press({SET, WPT, '9', SAVE});
    EXPECT_EQ(Status(), "SAVE");
    FlyTo(900.0, 900.0);
    Press({MARK, '5'});
    EXPECT_EQ(Status(), "SAVE MARK 05");
    Press({ENTER});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    tagLOC2 at;
    ASSERT_TRUE(MarkInFile(5, at)) << "SAVE MARK 5 stored the mark";
    EXPECT_NEAR(at.latitude, At(120.0, 40.0).latitude, 1e-7) << "where SAVE was pressed";
}

// The A/B-from-polygon popup takes the typed polygon only when the job holds it, wherever the
// map's current polygon is.
TEST_F(KeyPolygons, SetPolyWithThePopupOpenTakesATypedPolygonTheJobHolds)
{
    AddSquare(1, 0.0, 0.0, "WEST");
    AddSquare(2, 0.0, 300.0, "EAST");
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    const struct {
        const char* name;
        int current;  // the view's polygon index before
        char typed;
        int index;  // after
        int mode;
    } cases[] = {
        {"polygon 2 from the first", 0, '2', 1, CVelmoraView::kModeFitPolygon},
        {"polygon 1 with the index at the end", 2, '1', 0, CVelmoraView::kModeFitPolygon},
        {"polygon 5: beyond the job's", 0, '5', 0, CVelmoraView::kModeFree},
    };
    for (const auto& c : cases) {
        view->SetPolygonIndex(c.current);
        view->SetMapDisplayMode(CVelmoraView::kModeFree);
        frame->GetPolyRotateAB()->m_loaded = 0;
        Press({SET, POLY, c.typed, ENTER});
        EXPECT_EQ(view->GetPolygonIndex(), c.index) << c.name;
        EXPECT_EQ(view->GetDisplayMode(), c.mode) << c.name;
        EXPECT_EQ(frame->GetPolyRotateAB()->m_loaded, c.mode == CVelmoraView::kModeFree ? 0 : 1) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
    }
    frame->ClosePolyRotateAB();

    // Without the popup SET POLY flies to the polygon.
    Press({SET, POLY, SWATH, ENTER});
    EXPECT_EQ(doc->GetNavMode(), NAV_ENTRY_TARGET);
    EXPECT_EQ(doc->m_targetNumber, 2);
    EXPECT_EQ(doc->GetTargetName(), "EAST");
    TimedMessageSpy spy("keypad_no_polygon");
    Press({SET, POLY, JOB, ENTER});
    ASSERT_EQ(Notices(spy).size(), 1u);
    EXPECT_EQ(Notices(spy)[0].text, plat::Format("%s %s %d", Prompt(30462), Prompt(30476), 9));
}

TEST_F(KeyPatternsAndJobs, PatternsAreSavedIntoTheJobSelectedAndDeleted)
{
    CaptureLine();
    doc->m_totalAreaSprayed = 12.5;
    Press({SAVE, PATTERN, LR, ENTER});
    const SPattern* saved = Job().FindPatternById(3);
    ASSERT_NE(saved, nullptr) << "SAVE PATTERN 3";
    EXPECT_NE(saved, g_Swathing.GetCurrentPattern()) << "a copy";
    EXPECT_DOUBLE_EQ(saved->GetAreaSprayed(), 12.5);
    EXPECT_NEAR(saved->GetAltitude(), 120.0, 1e-3);
    EXPECT_TRUE(std::filesystem::exists(JobFile(7)));

    TimedMessageSpy spy("keypad_patterns");
    doc->m_totalAreaSprayed = 0.0;
    Press({SET, PATTERN, LR, ENTER});
    EXPECT_EQ(g_Swathing.GetPendingPattern(), saved);
    EXPECT_EQ(doc->GetNavMode(), NAV_PATTERN_TARGET);
    EXPECT_NEAR(doc->GetTarget().latitude, saved->GetABLine(0)->A.latitude, 1e-9);
    EXPECT_DOUBLE_EQ(doc->m_totalAreaSprayed, 12.5);
    EXPECT_EQ(Status(), Prompt(30940));
    Press({SET, PATTERN, ROUTE, ENTER});
    ASSERT_EQ(Notices(spy).size(), 1u);
    EXPECT_EQ(Notices(spy)[0].text, plat::Format(Prompt(30364), 8));

    // CLEAR PATTERN: asked, deleted, and the entry flag set on every path.
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        int answer;  // 0: not asked
        bool held;   // pattern 3 still in the job after
        size_t notices;
    } cases[] = {
        {"NO keeps it", {CLEAR, PATTERN, LR, ENTER}, EXIT, true, 1},
        {"YES deletes it", {CLEAR, PATTERN, LR, ENTER}, ENTER, false, 1},
        {"a pattern the job lacks", {CLEAR, PATTERN, LR, ENTER}, ENTER, false, 2},
        {"no number: the pattern reset", {CLEAR, PATTERN, ENTER}, 0, false, 2},
    };
    for (const auto& c : cases) {
        doc->SetEntryFlag(false);
        questions.clear();
        if (c.answer)
            AnswerWith(c.answer);
        Press(c.keys);
        ASSERT_EQ(questions.size(), c.answer ? 1u : 0u) << c.name;
        if (c.answer)
            EXPECT_EQ(questions[0], plat::Format(Prompt(30800), plat::Format("%s %d", Prompt(30475), 3))) << c.name;
        EXPECT_EQ(Job().FindPatternById(3) != nullptr, c.held) << c.name;
        EXPECT_TRUE(doc->GetEntryFlag()) << c.name;
        EXPECT_EQ(Notices(spy).size(), c.notices) << c.name;
    }
    ASSERT_GE(Notices(spy).size(), 2u);
    EXPECT_EQ(Notices(spy)[1].text, plat::Format("%s %s %d", Prompt(30462), Prompt(30475), 3));
    EXPECT_EQ(g_Swathing.GetPendingPattern(), nullptr) << "the deleted pattern is no longer flown to";
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    doc->SetEntryFlag(false);
}

TEST_F(KeyPatternsAndJobs, ClearJobAsksAndDeletesTheJobEmptyingTheCurrentOneFirst)
{
    for (int n : {7, 12}) {
        CJob job;
        job.SetNumber(n);
        ASSERT_EQ(job.SaveJob(doc->GetDataFolder().c_str(), nullptr), 0);
    }
    AddSquare(1, 0.0, 0.0, "FIELD");
    TimedMessageSpy spy("keypad_clear_job");
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        int answer;
        int job;
        bool fileAfter;
        int currentPolygons;
        size_t notices;
    } cases[] = {
        {"NO keeps job 12", {CLEAR, JOB, PATTERN, SWATH, ENTER}, EXIT, 12, true, 1, 0},
        {"YES deletes job 12", {CLEAR, JOB, PATTERN, SWATH, ENTER}, ENTER, 12, false, 1, 0},
        {"job 12 is gone", {CLEAR, JOB, PATTERN, SWATH, ENTER}, ENTER, 12, false, 1, 1},
        {"the current job 7", {CLEAR, JOB, RETURN, ENTER}, ENTER, 7, false, 0, 1},
    };
    for (const auto& c : cases) {
        questions.clear();
        AnswerWith(c.answer);
        Press(c.keys);
        ASSERT_EQ(questions.size(), 1u) << c.name;
        EXPECT_EQ(questions[0], plat::Format(Prompt(30800), plat::Format("%s %d", Prompt(30470), c.job))) << c.name;
        EXPECT_EQ(std::filesystem::exists(JobFile(c.job)), c.fileAfter) << c.name;
        EXPECT_EQ(Job().GetPolygonCount(), c.currentPolygons) << c.name;
        EXPECT_EQ(Notices(spy).size(), c.notices) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
    }
    ASSERT_FALSE(Notices(spy).empty());
    EXPECT_EQ(Notices(spy)[0].text, plat::Format("%s %s %d", Prompt(30462), Prompt(30470), 12));
    EXPECT_EQ(g_Jobs.DeleteJob(1000), JOB_BAD_NUMBER);

    // CLEAR JOB without a number empties the current job only.
    AddSquare(2, 0.0, 0.0, "FIELD");
    Press({CLEAR, JOB, ENTER});
    EXPECT_EQ(Job().GetPolygonCount(), 0);
}

TEST_F(KeyPatternsAndJobs, ClearSwathClearsTheCoverageTracksAndIndicatorsButNotTheSpraySwitch)
{
    doc->SetSprayState(true);
    for (int i = 0; i < 5; ++i) {
        FlyTo(10.0 * i, 0.0);
        SPosGps fix;
        theApp.GetCurrentFix(fix);
        view->RecordBreadcrumb(fix, true);
    }
    ASSERT_FALSE(view->GetBreadcrumbBlocks().empty());
    CLogViewTracker::Instance()->AddLog("06140907.log");
    g_Lightbar.SetIndicatorOn(4, false);
    doc->SetNavMode(NAV_PATTERN_TARGET);

    TimedMessageSpy spy("keypad_clear_swath");
    // Sent without running the queue after: the next tick would paint and record again.
    view->SendMessage(WM_KEYDOWN, CLEAR, 0);
    view->SendMessage(WM_KEYDOWN, SWATH, 0);
    bool crumbs = false;
    for (const auto& block : view->GetBreadcrumbBlocks())
        crumbs = crumbs || !block.empty();
    EXPECT_FALSE(crumbs) << "the breadcrumbs";
    EXPECT_TRUE(CLogViewTracker::Instance()->AtEnd()) << "the logged tracks";
    EXPECT_FALSE(g_Lightbar.IsIndicatorOn(4)) << "the indicators";
    ASSERT_EQ(doc->GetCoverageStripCount(), 1) << "the coverage: one empty strip to start again";
    EXPECT_EQ(doc->GetCoverageStrip(0)->pairCount, 0);
    EXPECT_TRUE(doc->GetSprayOn()) << "the spray switch stays";
    EXPECT_EQ(doc->GetNavMode(), NAV_NONE) << "the pattern flown to is given up";
    ASSERT_EQ(Notices(spy).size(), 1u);
    EXPECT_EQ(Notices(spy)[0].text, Prompt(30904));
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    doc->SetSprayState(false);
}

TEST_F(KeyPatternsAndJobs, ClearClearSavesAChangedJobAndOffersToEndTheProgram)
{
    TimedMessageSpy spy("keypad_exit");  // the job saved is told without waiting
    int powerOffs = 0;
    plat::SetPowerOffHook([&] {
        ++powerOffs;
        return true;
    });
    const struct {
        const char* name;
        bool changed;
        int job;
        std::vector<int> answers;
        bool saveAsked;
        bool saved;      // the job's file written
        bool close;      // WM_CLOSE posted
        uint8_t ns;      // the no-shutdown flag after
    } cases[] = {
        {"a changed job 7: YES saves it, NO stays", true, 7, {ENTER, EXIT}, true, true, false, 1},
        {"a changed job 7: NO does not save", true, 7, {EXIT, EXIT}, true, false, false, 1},
        {"a changed job 0 is saved unasked", true, 0, {EXIT}, false, true, false, 1},
        {"no job is saved as job 0", true, -1, {EXIT}, false, true, false, 1},
        {"YES: the end, the computer off", false, 7, {ENTER}, false, false, true, 0},
        {"MAYBE: the end, the computer on", false, 7, {RETURN}, false, false, true, 1},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(JobFile(7));
        std::filesystem::remove(JobFile(0));
        doc->m_currentJob = c.job;
        Job().SetNumber(c.job);
        Job().SetModified(c.changed);
        theApp.m_cmdNS = 1;
        questions.clear();
        AnswerInTurn(c.answers);
        // Sent without running the queue after, so the posted close stays to be seen.
        view->SendMessage(WM_KEYDOWN, CLEAR, 0);
        view->SendMessage(WM_KEYDOWN, CLEAR, 0);
        EXPECT_EQ(TakeClose(), c.close) << c.name;
        plat::testing::Pump();
        ASSERT_EQ(questions.size(), c.answers.size()) << c.name;
        if (c.saveAsked)
            EXPECT_EQ(questions[0], plat::Format("%s %d %s\r\n%s", Prompt(30470), c.job, Prompt(30740), Prompt(30742)))
                << c.name;
        EXPECT_EQ(questions.back(), Prompt(30090)) << c.name;
        const int savedAs = c.job > 0 ? c.job : 0;
        EXPECT_EQ(std::filesystem::exists(JobFile(savedAs)), c.saved) << c.name;
        EXPECT_EQ(theApp.m_cmdNS, c.ns) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
    }
    EXPECT_EQ(powerOffs, 0) << "nothing was powered off here";
    plat::SetPowerOffHook(nullptr);
}

// The map while a boundary is recorded, and once a return to a mark has begun. Saved as
// keypad_boundary_recording.png and keypad_return_to_mark.png to look at.
TEST_F(KeyMarks, TheMapWhileRecordingAndOnTheWayBackToAMark)
{
    const COLORREF text = RGB(0, 0, 128);
    Press({POLY, POLY});
    RecordBoundary({{0.0, 0.0}, {0.0, 150.0}, {150.0, 150.0}});
    view->ShowStatusMessage(Prompt(31002), 500000);
    {
        auto shot = SaveMap("keypad_boundary_recording");
        ASSERT_TRUE(shot->ok());
        const RECT map = view->GetMapRect();
        EXPECT_GT(shot->Count(map, text), 20) << "the recording hint";
    }
    Press({SAVE, POLY, SWATH, ENTER});
    ASSERT_NE(Job().FindPolygonById(2), nullptr);

    StoreMark(3, 600.0, 300.0);
    FlyTo(0.0, 0.0);
    Press({RETURN, LR});
    ASSERT_EQ(doc->GetNavMode(), NAV_SINGLE_TARGET);
    auto shot = SaveMap("keypad_return_to_mark");
    ASSERT_TRUE(shot->ok());
    EXPECT_GT(shot->Count(view->GetMapRect(), text), 20) << "the way back named in the status line";
}

}  // namespace
