/*
 * Drives the menu controller g_Menus inside the real main frame: opening screens by id, its BACK
 * stack, pages handed to it directly, keypad key routing and leaving for the map. GoToScreen
 * closes the open page and pushes the screen left onto m_nBackStack, and GoBack pops it and
 * reopens that screen. An id with no page closes the menus and empties the stack. The tests read
 * the controller's members directly to check its state after each call.
 */
#include <vector>

#include "flowsetup/DFlowControl.h"
#include "app/DSetup1.h"
#include "app/DSetup2.h"
#include "guidance/CSwathing.h"
#include "guidance/DQtxSettings.h"
#include "guidance/PatternType.h"
#include "tests/app/MainFrameFixture.h"
#include "ui/DMessageBox.h"

namespace {

using plat::testing::Pump;

class Menus : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // No start-up steps: the start-up menu would come at its own moment and join the way back.
        ASSERT_TRUE(OpenFrame(false));
    }

    // Copies only the first m_nBackCount entries, oldest first, so stale entries past the count
    // never take part in a comparison.
    std::vector<int> BackStack() const
    {
        return std::vector<int>(g_Menus.m_nBackStack, g_Menus.m_nBackStack + g_Menus.m_nBackCount);
    }
    // m_pPage is atomic, hence load(); with no page open the result is null.
    static HWND PageWindow() { return g_Menus.m_pPage ? g_Menus.m_pPage.load()->m_hWnd : nullptr; }
    // Expects a page to be open, since it reads m_pPage without a check.
    static bool BackButtonShown()
    {
        CWnd* back = g_Menus.m_pPage.load()->GetDlgItem(SVLDialog::kBackButton);
        return back && back->IsWindowVisible();
    }
};

TEST_F(Menus, GoingToScreensRemembersTheWayBackAndBackReopensThem)
{
    EXPECT_EQ(g_Menus.GoToScreen(MENU_SETUP1), 0);
    EXPECT_NE(dynamic_cast<DSetup1*>(g_Menus.m_pPage.load()), nullptr);
    EXPECT_TRUE(g_Menus.GetSetupFlag());
    EXPECT_TRUE(g_Menus.GetSetupFlag2());
    EXPECT_FALSE(BackButtonShown()) << "a top-level page has no BACK";
    const HWND setup1 = PageWindow();

    EXPECT_EQ(g_Menus.GoToScreen(2), 0);
    EXPECT_FALSE(::IsWindow(setup1)) << "the page left is closed";
    EXPECT_FALSE(g_Menus.GetSetupFlag()) << "cleared with every screen opened";
    EXPECT_TRUE(BackButtonShown());
    const HWND setup2 = PageWindow();
    // Opening the screen already open pushes nothing, which is why 2 stands only once in the stack
    // checked below.
    EXPECT_EQ(g_Menus.GoToScreen(2), 0);
    EXPECT_EQ(PageWindow(), setup2) << "the screen already open stays as it is";

    EXPECT_EQ(g_Menus.GoToScreen(39), 0);
    EXPECT_NE(dynamic_cast<DFlowControl*>(g_Menus.m_pPage.load()), nullptr);
    EXPECT_EQ(BackStack(), (std::vector<int>{1, 2}));

    EXPECT_EQ(g_Menus.GoBack(), 0);
    EXPECT_EQ(g_Menus.m_nScreen, 2);
    EXPECT_NE(dynamic_cast<DSetup2*>(g_Menus.m_pPage.load()), nullptr);
    EXPECT_EQ(BackStack(), (std::vector<int>{1}));
    EXPECT_EQ(g_Menus.GoBack(), 0);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
    EXPECT_TRUE(BackStack().empty()) << "screen 1 starts the menus afresh";
    EXPECT_EQ(g_Menus.GoBack(), MENUS_BACK_EMPTY);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1) << "BACK with nothing to go back to changes nothing";
}

TEST_F(Menus, AnIdWithoutAPageClosesTheMenus)
{
    // These are ids with no page of their own; MENU_LIST is among them because it is shown only
    // through ShowAsScreen. Each round first opens 2 and then 5, so there is a page and a stack to
    // lose.
    for (int id : {8, 11, 48, static_cast<int>(MENU_LIST), 67, -1, 1000}) {
        ASSERT_EQ(g_Menus.GoToScreen(2), 0);
        ASSERT_EQ(g_Menus.GoToScreen(5), 0);
        const HWND open = PageWindow();
        EXPECT_EQ(g_Menus.GoToScreen(id), MENUS_UNKNOWN_SCREEN) << id;
        EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE) << id;
        EXPECT_EQ(g_Menus.m_pPage, nullptr) << id;
        EXPECT_TRUE(BackStack().empty()) << id;
        EXPECT_FALSE(::IsWindow(open)) << id;
    }
}

TEST_F(Menus, AnUnknownScreenOpenedDirectlyClosesThePageThatWasOpen)
{
    ASSERT_EQ(g_Menus.GoToScreen(5), 0);
    const HWND open = PageWindow();
    EXPECT_EQ(g_Menus.GotoMenuScreen(1000), MENUS_UNKNOWN_SCREEN);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
    EXPECT_EQ(g_Menus.m_pPage, nullptr);
    EXPECT_FALSE(::IsWindow(open));
}

TEST_F(Menus, AListShownAsScreen55ReturnsToItsScreenAndBackThenClosesTheMenus)
{
    EXPECT_EQ(g_Menus.ShowAsScreen(nullptr), MENUS_NO_PAGE);
    ASSERT_EQ(g_Menus.GoToScreen(2), 0);
    ASSERT_EQ(g_Menus.GoToScreen(39), 0);
    auto* list = new DSetup2(g_pView);  // any page the caller made itself
    // The controller takes the page as MENU_LIST and remembers 39, the screen that was open, as
    // where ReturnFromScreen goes.
    EXPECT_EQ(g_Menus.ShowAsScreen(list), 0);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_LIST);
    EXPECT_EQ(g_Menus.m_pPage, list);
    EXPECT_EQ(g_Menus.m_nReturnScreen, 39);

    const HWND listWindow = list->m_hWnd;
    EXPECT_EQ(g_Menus.ReturnFromScreen(), 0);
    EXPECT_FALSE(::IsWindow(listWindow));
    EXPECT_EQ(g_Menus.m_nScreen, 39);
    // Returning pushes MENU_LIST on top of 2. The next BACK then tries to reopen MENU_LIST by id,
    // finds no page and closes the menus.
    EXPECT_EQ(BackStack(), (std::vector<int>{2, MENU_LIST}));
    EXPECT_EQ(g_Menus.GoBack(), MENUS_UNKNOWN_SCREEN);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
}

TEST_F(Menus, AFullBackStackDropsItsOldestScreen)
{
    // Thirteen screens push twelve previous ones, 2 through 30. The stack holds kBackStackSize
    // entries, expected here to be 10, so the oldest two, 2 and 3, are dropped.
    const int screens[] = {2, 3, 4, 5, 6, 7, 9, 10, 18, 28, 29, 30, 31};
    for (int id : screens)
        ASSERT_EQ(g_Menus.GoToScreen(id), 0) << id;
    EXPECT_EQ(g_Menus.m_nBackCount, CVLMenus::kBackStackSize);
    EXPECT_EQ(BackStack(), (std::vector<int>{4, 5, 6, 7, 9, 10, 18, 28, 29, 30}));
    // Each BACK reopens the screen pushed last: i = 10 expects screens[11], which is 30, and i = 1
    // expects screens[2], which is 4. After that the stack is empty.
    for (int i = 10; i >= 1; --i) {
        EXPECT_EQ(g_Menus.GoBack(), 0);
        EXPECT_EQ(g_Menus.m_nScreen, screens[i + 1]);
    }
    EXPECT_EQ(g_Menus.GoBack(), MENUS_BACK_EMPTY);
}

TEST_F(Menus, WithTheKeypadThePageIsDisabledAndItsKeysComeThroughTheRouter)
{
    // RouteKey returns the key when nothing takes it and 0 when the page used it.
    EXPECT_EQ(g_Menus.RouteKey(VK_F3), static_cast<int>(VK_F3)) << "no screen open: the key comes back";
    theApp.InputMode = INPUT_KEYPAD;
    ASSERT_EQ(g_Menus.GoToScreen(2), 0);
    ASSERT_EQ(g_Menus.GoToScreen(39), 0);
    CWnd* page = g_Menus.m_pPage;
    EXPECT_FALSE(page->IsWindowEnabled());
    EXPECT_TRUE(page->IsWindowVisible()) << "disabled, yet shown";
    EXPECT_EQ(::GetFocus(), g_pView->m_hWnd);

    EXPECT_EQ(g_Menus.RouteKey('5'), '5') << "a key the page leaves";
    EXPECT_EQ(g_Menus.RouteKey(VK_F3), 0) << "CLEAR goes back";
    EXPECT_EQ(g_Menus.m_nScreen, 2);
    EXPECT_EQ(g_Menus.RouteKey(VK_F4), 0) << "EXIT leaves the menus";
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
}

TEST_F(Menus, LeavingTheMenusSavesTheDocumentAndRefreshesTheCaption)
{
    ASSERT_EQ(g_Menus.OpenFromMap(2), 0);
    // The key is absent before the exit and reads 4 after it, showing that ExitToMap writes the
    // document's settings.
    EXPECT_EQ(Profile("SwathDoc", "DocIniVersion"), "<none>");
    g_Menus.ExitToMap();
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
    EXPECT_EQ(g_Menus.m_pPage, nullptr);
    EXPECT_EQ(Profile("SwathDoc", "DocIniVersion"), "4");
    EXPECT_NE(frame->GetCaption().find("R/Mark = "), std::string::npos);
    EXPECT_EQ(::GetFocus(), g_pView->m_hWnd) << "the map takes the keys back";
}

TEST_F(Menus, LeavingAfterSwitchingToDizeroroveDOpensItsSettingsInstead)
{
    g_Swathing.SetPatternType(PT_BACK_TO_BACK);
    ASSERT_EQ(g_Menus.OpenFromMap(2), 0);
    // Switching to QuickTrack X while the menus are open makes the first ExitToMap open the
    // QuickTrack X settings page instead of leaving.
    g_Swathing.SetPatternType(PT_QUICKTRACK_X);
    g_Menus.ExitToMap();
    EXPECT_EQ(g_Menus.m_nScreen, MENU_QTX_SETTINGS);
    EXPECT_NE(dynamic_cast<DQtxSettings*>(g_Menus.m_pPage.load()), nullptr);
    g_Menus.ExitToMap();
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE) << "asked once: the second EXIT leaves";
    // Puts the pattern type back so that later tests start from back-to-back.
    g_Swathing.SetPatternType(PT_BACK_TO_BACK);
}

// Keypad mode with no map view to keep the keys: the pilot is told and the page stays open.
TEST_F(MainFrameFixture, WithTheKeypadButNoMapViewThePilotIsTold)
{
    theApp.InputMode = INPUT_KEYPAD;
    std::string told;
    // Each modal box is answered at once: its text is kept and it is closed with OK, so the test
    // never waits on a pilot.
    plat::testing::OnModal([&](CDialog& box) {
        if (CWnd* text = box.GetDlgItem(DMessageBox::kText))
            told = text->GetWindowText();
        box.EndDialog(IDOK);
    });
    // Without OpenFrame there is no map view to take the keys, so GoToScreen shows the box and
    // reports MENUS_NO_PAGE.
    EXPECT_EQ(g_Menus.GoToScreen(2), MENUS_NO_PAGE);
    plat::testing::OnModal(nullptr);
    EXPECT_NE(told.find("GotoMenuScreen g_pView ERROR!"), std::string::npos) << told;
    // The page is still made and the screen id taken, even though the call reports no page.
    EXPECT_NE(g_Menus.m_pPage, nullptr);
    EXPECT_EQ(g_Menus.m_nScreen, 2);
}

}  // namespace
