// The on-screen keypad in touch input over the program's main frame: its buttons tapped as the
// pilot taps them, each reaching the command state machine, and the pad closing, staying or
// making way for the other scheme's pad as the keys complete their actions.
#include <atomic>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "guidance/CJob.h"
#include "guidance/PatternType.h"
#include "platform/ui/CRect.h"
#include "tests/support/Finger.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DKeypad.h"
#include "ui/DKeypadDay.h"
#include "ui/DKeypadNight.h"

namespace {

// The pads on the screen, wherever they came from.
std::vector<DKeypad*> OpenPads()
{
    std::vector<DKeypad*> pads;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (auto* pad = dynamic_cast<DKeypad*>(CWnd::FromHandlePermanent(h)))
            pads.push_back(pad);
    return pads;
}

class OnScreenKeypad : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        theApp.InputMode = INPUT_TOUCH;
        doc->DisplayMode = 0;
    }
    void TearDown() override
    {
        for (DKeypad* pad : OpenPads())
            pad->DestroyWindow();
        doc->DisplayMode = 0;
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        KeypadFixture::TearDown();
    }

    // The one pad open; fails the test when there is not exactly one.
    DKeypad* Pad()
    {
        const std::vector<DKeypad*> pads = OpenPads();
        EXPECT_EQ(pads.size(), 1u) << "one pad open";
        EXPECT_EQ(g_KeypadDlgOpen, pads.empty() ? 0 : 1);
        return pads.size() == 1 ? pads[0] : nullptr;
    }
    DKeypad* OpenPad()
    {
        view->CreateKeypadDialog();
        plat::testing::Pump();
        return Pad();
    }
    // Taps the pad's buttons in turn; after each, whether a pad is still open.
    std::vector<bool> Tap(std::initializer_list<int> buttons)
    {
        std::vector<bool> open;
        for (int id : buttons) {
            DKeypad* pad = Pad();
            if (!pad)
                break;
            finger.Tap(*pad, id);
            open.push_back(!OpenPads().empty());
        }
        return open;
    }

    Finger finger;
};

TEST_F(OnScreenKeypad, TheViewMakesOnePadOfTheDocumentsScheme)
{
    const struct {
        const char* name;
        int displayMode;
        bool night;
    } cases[] = {{"day", 0, false}, {"night", 1, true}};
    for (const auto& c : cases) {
        doc->DisplayMode = c.displayMode;
        DKeypad* pad = OpenPad();
        ASSERT_NE(pad, nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<DKeypadNight*>(pad) != nullptr, c.night) << c.name;
        // Never two pads: the view makes none while one is open, through either entry.
        view->CreateKeypadDialog();
        view->CreateKeypadDialogForwarder();
        plat::testing::Pump();
        EXPECT_EQ(OpenPads().size(), 1u) << c.name;
        // Every button shows its picture of the scheme, all of the keypad's size.
        for (int i = 0; i < DKeypad::kButtonCount; ++i) {
            const auto shown = reinterpret_cast<HBITMAP>(
                pad->GetDlgItem(DKeypad::ButtonId(i))->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0));
            BITMAP size{};
            ASSERT_NE(shown, nullptr) << c.name << " " << DKeypad::PictureName(i);
            ASSERT_TRUE(GetObject(shown, sizeof size, &size));
            EXPECT_EQ(size.bmWidth, 87) << DKeypad::PictureName(i);
            EXPECT_EQ(size.bmHeight, 74) << DKeypad::PictureName(i);
        }
        // Bottom right of the map view, 3 pixels in from its edges, the caption inside too.
        CRect client, placed;
        view->GetClientRect(&client);
        view->ClientToScreen(&client);
        pad->GetWindowRect(&placed);
        EXPECT_EQ(placed.right, client.right - DKeypad::kEdgeGap) << c.name;
        EXPECT_EQ(placed.bottom, client.bottom - DKeypad::kEdgeGap) << c.name;
        finger.Tap(*pad, DKeypad::kExit);
        EXPECT_TRUE(OpenPads().empty()) << c.name << ": EXIT closes the pad";
        EXPECT_EQ(g_KeypadDlgOpen, 0) << c.name;
    }
}

TEST_F(OnScreenKeypad, ThePadClosesOnlyWhenAKeyCompletesAnAction)
{
    const struct {
        const char* name;
        std::initializer_list<int> taps;
        std::vector<bool> open;  // after each tap
        int mode;                // the machine's mode at the end
        std::vector<int> answers{};  // keys answering the questions the taps ask
    } cases[] = {
        {"SET waits for its object; ABC then sets the step direction", {DKeypad::kSet, DKeypad::kAbc}, {true, false},
         KM_NONE},
        {"SET LOG waits; INFO completes it", {DKeypad::kSet, DKeypad::kLog, DKeypad::kInfo}, {true, true, false},
         KM_NONE},
        {"SET JOB and a digit wait; ENTER completes the number",
         {DKeypad::kSet, DKeypad::kJob, DKeypad::kReturn, DKeypad::kEnter},
         {true, true, true, false},
         KM_NONE},
        {"CLEAR waits, CLEAR again offers to end the program (NO) and completes",
         {DKeypad::kClear, DKeypad::kClear},
         {true, false},
         KM_NONE,
         {keys::EXIT}},
        {"CLEAR SWATH clears the coverage and leaves the pad up", {DKeypad::kClear, DKeypad::kSwath}, {true, true},
         KM_NONE},
        {"EXIT always closes", {DKeypad::kSet, DKeypad::kExit}, {true, false}, KM_NONE},
        {"INFO waits for its object", {DKeypad::kInfo}, {true}, KM_INFO},
    };
    for (const auto& c : cases) {
        doc->GetJob()->SetModified(false);  // no job-save question before the exit one
        ASSERT_NE(OpenPad(), nullptr) << c.name;
        questions.clear();
        AnswerInTurn(c.answers);
        EXPECT_EQ(Tap(c.taps), c.open) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), c.mode) << c.name;
        EXPECT_EQ(questions.size(), c.answers.size()) << c.name;
        for (DKeypad* pad : OpenPads())
            pad->DestroyWindow();
        g_KeyProcess.ResetMode();
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(OnScreenKeypad, SetSetSwapsThePadForTheOtherScheme)
{
    ASSERT_NE(OpenPad(), nullptr);
    {
        SavedWindow day(Pad()->m_hWnd, "DKeypadDay");
        ASSERT_TRUE(day.ok());
    }
    EXPECT_EQ(Tap({DKeypad::kSet, DKeypad::kSet}), (std::vector<bool>{true, true}));
    EXPECT_EQ(doc->DisplayMode, 1);
    DKeypad* night = Pad();
    ASSERT_NE(dynamic_cast<DKeypadNight*>(night), nullptr) << "the night pad took the day pad's place";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    {
        SavedWindow shown(night->m_hWnd, "DKeypadNight");
        ASSERT_TRUE(shown.ok());
        // The ground below the last row of buttons is black by night.
        CRect window, client;
        night->GetWindowRect(&window);
        night->GetClientRect(&client);
        POINT origin{0, 0};
        night->ClientToScreen(&origin);
        const int x = origin.x - window.left + client.Width() - 2;
        const int y = origin.y - window.top + client.Height() - 2;
        EXPECT_EQ(shown.At(x, y), RGB(0, 0, 0));
    }
    // And back to day.
    EXPECT_EQ(Tap({DKeypad::kSet, DKeypad::kSet}), (std::vector<bool>{true, true}));
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_NE(dynamic_cast<DKeypadDay*>(Pad()), nullptr);
}

TEST_F(OnScreenKeypad, SaveSaveOnThePadCancelsWithoutTogglingTheSpray)
{
    ASSERT_FALSE(doc->GetSprayOn());
    ASSERT_NE(OpenPad(), nullptr);
    EXPECT_EQ(Tap({DKeypad::kSave}), (std::vector<bool>{true}));
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SAVE);
    EXPECT_EQ(Pad()->GetWindowText(), "SAVE") << "the machine's status is the pad's caption";
    EXPECT_EQ(Tap({DKeypad::kSave}), (std::vector<bool>{true}));
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    EXPECT_FALSE(doc->GetSprayOn());
}

TEST_F(OnScreenKeypad, SetupClosesThePadAndOpensTheSetupPage)
{
    ASSERT_NE(OpenPad(), nullptr);
    Tap({DKeypad::kSetup});
    EXPECT_TRUE(OpenPads().empty());
    EXPECT_EQ(g_KeypadDlgOpen, 0);
    EXPECT_EQ(Screen(), MENU_SETUP1);
}

TEST_F(OnScreenKeypad, WithThePadOpenZoomModeDigitsLeaveTheMapDisplayMode)
{
    g_KeyProcess.SetZoomMode(true);
    view->SetMapDisplayMode(CVelmoraView::kModeFollow);
    const int before = view->GetDisplayMode();
    ASSERT_NE(OpenPad(), nullptr);
    Tap({DKeypad::kJob});
    EXPECT_EQ(view->GetDisplayMode(), before) << "JOB 9 on the pad";
    for (DKeypad* pad : OpenPads())
        pad->DestroyWindow();
    // Without a pad the same key picks display mode 9.
    g_KeyProcess.OnJobKey(nullptr);
    EXPECT_EQ(view->GetDisplayMode(), 9);
}

TEST_F(OnScreenKeypad, AModeLeftWaitingEndsOnThePadsTickAfterFifteenSeconds)
{
    InjectedTick tick;
    DKeypad* pad = OpenPad();
    ASSERT_NE(pad, nullptr);
    Tap({DKeypad::kSet});
    EXPECT_EQ(pad->GetWindowText(), "SET");
    tick.Advance(CKeyProcess::kModeTimeoutMs - 1);
    pad->SendMessage(WM_TIMER, DKeypad::kTimerId, 0);
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET);
    tick.Advance(2);
    pad->SendMessage(WM_TIMER, DKeypad::kTimerId, 0);
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    EXPECT_EQ(pad->GetWindowText(), "");
    EXPECT_EQ(OpenPads().size(), 1u) << "the pad stays";
}

// Closing the pad checks whether the pattern became the quick-track type since the map was
// left; its settings page then opens.
TEST_F(OnScreenKeypad, ClosingThePadChecksTheQuickTrackSwitch)
{
    doc->m_rememberedPatternType = PT_BACK_TO_BACK;
    g_Swathing.SetTypeAndDirection(PT_QUICKTRACK_X, PD_RIGHT);
    ASSERT_NE(OpenPad(), nullptr);
    Tap({DKeypad::kExit});
    EXPECT_TRUE(OpenPads().empty());
    EXPECT_EQ(Screen(), MENU_QTX_SETTINGS);
}

// The program as a new user meets it: touch input on the simulator, the pad the view makes,
// its buttons clicked with the mouse on the screen.
class OnScreenKeypadOnTheSimulator : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        ASSERT_TRUE(OpenFrame(false));
        ASSERT_NE(frame->GetSimDrive(), nullptr);
        g_KeyProcess.ResetMode();
        plat::testing::SetInputClock([this] { return m_now.load(); });
    }
    void TearDown() override
    {
        for (DKeypad* pad : OpenPads())
            pad->DestroyWindow();
        g_KeyProcess.ResetMode();
        plat::testing::SetInputClock(nullptr);
        MainFrameFixture::TearDown();
    }
    // A click a second after the last on the input clock, so two never make a double-click.
    void Click(DKeypad* pad, int id)
    {
        m_now += 1000;
        plat::testing::Click(plat::testing::CenterOf(pad->GetDlgItem(id)->m_hWnd));
        plat::testing::Pump();
    }
    // Read by every thread that posts a message (the map's draw thread among them).
    std::atomic<uint32_t> m_now{500000};
};

TEST_F(OnScreenKeypadOnTheSimulator, APadAnswersClicksAndSetSetBringsTheNightPad)
{
    g_pView->CreateKeypadDialog();
    plat::testing::Pump();
    ASSERT_EQ(OpenPads().size(), 1u);
    DKeypad* pad = OpenPads()[0];
    Click(pad, DKeypad::kSet);
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET);
    EXPECT_EQ(pad->GetWindowText(), "SET");
    ASSERT_TRUE(plat::testing::SaveScreen(plat::testing::OutputDir() + "/DKeypadOnTheMap.png"));
    Click(pad, DKeypad::kSet);
    ASSERT_EQ(OpenPads().size(), 1u);
    EXPECT_NE(dynamic_cast<DKeypadNight*>(OpenPads()[0]), nullptr);
    EXPECT_EQ(doc->DisplayMode, 1);
    ASSERT_TRUE(plat::testing::SaveScreen(plat::testing::OutputDir() + "/DKeypadNightOnTheMap.png"));
    Click(OpenPads()[0], DKeypad::kExit);
    EXPECT_TRUE(OpenPads().empty());
    doc->DisplayMode = 0;
}

}  // namespace
