// The pilot's keys in flight: the whole program's loop on the simulator (the main frame with its
// document, map view and draw thread, offscreen), the hardware keypad's keys sent to the map view
// while the aircraft flies, the marks and the job in real files on drive C:. The 50 ms timer's
// steps are driven here, tick by tick.
#include <filesystem>
#include <initializer_list>

#include "app/CVLMenus.h"
#include "devices/CGpsDrive.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/SMark.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/SimulatedFlightFixture.h"
#include "tests/support/LaterSteps.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/support/WaitFor.h"
#include "ui/CKeyProcess.h"
#include "ui/DConfirm.h"
#include "ui/KeypadKey.h"

namespace {

using plat::testing::Pump;

class KeypadPilot : public SimulatedFlightFixture {
protected:
    LaterSteps later;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        ASSERT_NO_FATAL_FAILURE(OpenFlight());
        theApp.InputMode = INPUT_KEYPAD;
        view->SetFocus();
        m_ns = theApp.m_cmdNS;
        ASSERT_TRUE(later.Start());
    }

    void TearDown() override
    {
        later.Stop();
        g_KeyProcess.ResetMode();
        g_Swathing.SetBoundaryRecording(false);
        g_Swathing.ResetPattern();
        doc->GetJob()->ClearBoundaryPoints();
        doc->GetJob()->Reset();
        theApp.m_cmdNS = m_ns;
        MainFrameFixture::TearDown();
    }

    void Press(std::initializer_list<int> keys)
    {
        for (int key : keys)
            view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        Pump();
    }
    // The next question is answered by that key while it waits.
    void AnswerWith(int key)
    {
        later.Post([this, key] {
            ASSERT_NE(g_Menus.m_pConfirm, nullptr) << "a question waits";
            question = g_Menus.m_pConfirm->GetDlgItemText(DConfirm::kQuestion);
            view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
            tick.Advance(50);  // the box's wait runs on the tick count
        });
    }
    // The whole main window as the pilot sees it after a few more frames, saved to look at.
    std::unique_ptr<SavedWindow> Look(const std::string& name)
    {
        Fly(1000);
        // A frame begun after this moment, drawn whole and copied to the window.
        const int begun = view->GetFramesBegun();
        const int copies = view->GetPaintCopies();
        EXPECT_TRUE(WaitFor([&] {
            view->RequestRedraw();
            Pump();
            return view->GetFramesBegun() > begun + 1 && view->GetPaintCopies() > copies;
        }));
        return std::make_unique<SavedWindow>(frame->m_hWnd, name);
    }

    std::string question;

private:
    uint8_t m_ns = 1;
};

TEST_F(KeypadPilot, ABoundaryAMarkTheWayBackAPatternAClearAndNoExitByTheKeysInFlight)
{
    TimedMessageSpy spy("pilot_keys");  // the notices are recorded, not sat out
    Fly(1500);  // the view's start-up steps
    ASSERT_TRUE(view->m_startupDone);
    // Every start shows the main setup page over the map; EXIT leaves it for the map.
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
    Press({KEY_EXIT});
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    doc->m_currentJob = 3;
    doc->GetJob()->SetNumber(3);
    CJob& job = *doc->GetJob();

    // A boundary flown round a field: POLY POLY, then ABC at each corner.
    Press({KEY_POLY, KEY_POLY});
    ASSERT_TRUE(g_Swathing.IsBoundaryRecording());
    for (double heading : {90.0, 0.0, 270.0}) {
        Press({KEY_ABC});
        aircraft->SetHeading(heading);
        Fly(8000);
    }
    Press({KEY_ABC});
    EXPECT_EQ(job.GetBoundaryPointCount(), 4);
    auto recording = Look("pilot_boundary_recording");
    ASSERT_TRUE(recording->ok());
    Press({KEY_SAVE, KEY_POLY, '1', KEY_ENTER});
    EXPECT_FALSE(g_Swathing.IsBoundaryRecording());
    ASSERT_NE(job.FindPolygonById(1), nullptr) << "SAVE POLY 1";
    EXPECT_TRUE(std::filesystem::exists(drive.OnC("Corvane/Data/3.job")));

    // A mark stored here, flown away from, and flown back to.
    Press({KEY_SAVE, KEY_MARK, '5', KEY_ENTER});
    SMark stored;
    ASSERT_EQ(stored.Read(5), 0) << "SAVE MARK 5 in MARKS.DAT";
    aircraft->SetHeading(180.0);
    Fly(20000);
    Press({KEY_RETURN, '5'});
    EXPECT_EQ(doc->GetNavMode(), NAV_SINGLE_TARGET);
    EXPECT_EQ(doc->m_targetNumber, 5);
    EXPECT_NEAR(doc->GetTarget().latitude, stored.m_position.latitude, 1e-7);
    EXPECT_EQ(view->GetStatusMessage(), g_MsgTable.Get(MSG_PROMPT, 30942));
    Fly(1000);
    EXPECT_EQ(view->GetStatusMessage(), g_MsgTable.Get(MSG_PROMPT, 30942));
    auto returning = Look("pilot_return_to_mark");
    ASSERT_TRUE(returning->ok());

    // MARK opens the quick marks over the map; 2 stores mark 2 where MARK was pressed.
    Press({KEY_MARK});
    ASSERT_EQ(g_Menus.m_nScreen.load(), 15);
    const SPosGps markedAt = doc->GetMarkPosition();
    Fly(1000);
    SavedWindow quickMarks(SavedWindow::ScreenAsIs{}, "pilot_quick_marks");
    ASSERT_TRUE(quickMarks.ok());
    Press({'2'});
    EXPECT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    SMark two;
    ASSERT_EQ(two.Read(2), 0);
    EXPECT_NEAR(two.m_position.latitude, markedAt.latitude, 1e-7);
    EXPECT_TRUE(g_Marks.GetQuickMarkFlag(2));

    // PATTERN steps the pattern list; CLEAR SWATH clears the coverage; CLEAR CLEAR, NO: the
    // program goes on.
    const int type = g_Swathing.GetPatternType();
    Press({KEY_PATTERN});
    EXPECT_NE(g_Swathing.GetPatternType(), type);
    Press({KEY_CLEAR, KEY_SWATH});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    AnswerWith(KEY_EXIT);
    Press({KEY_CLEAR, KEY_CLEAR});
    EXPECT_EQ(question, g_MsgTable.Get(MSG_PROMPT, 30090));
    Fly(1000);
    EXPECT_TRUE(::IsWindow(frame->m_hWnd)) << "NO: the program goes on";
    EXPECT_EQ(theApp.m_cmdNS, 1);
}

}  // namespace
