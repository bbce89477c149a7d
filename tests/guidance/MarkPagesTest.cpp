// The quick-marks page as the pilot reaches it (the MARK key on the map), and the return/mark
// mode page as its setup page runs it, over the program's main frame offscreen.
#include <string>

#include "guidance/CMarks.h"
#include "guidance/DMarkMode.h"
#include "guidance/DMarks.h"
#include "guidance/SMark.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/Finger.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"

namespace {

// Keypad fixture over the main frame. The mark list and quick-mark flags 1 to 9 are cleared before
// and after each test, and the return mode goes back to 0 afterwards, so nothing stored carries
// over.
class MarkPages : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        g_Marks.ClearList();
        for (int n = 1; n <= 9; ++n)
            g_Marks.SetQuickMarkFlag(n, false);
    }
    void TearDown() override
    {
        g_Menus.CloseMenus();
        g_Marks.ClearList();
        for (int n = 1; n <= 9; ++n)
            g_Marks.SetQuickMarkFlag(n, false);
        doc->m_markReturnMode = 0;
        KeypadFixture::TearDown();
    }

    // The open page as the quick-marks page, or null when another page or none is open. This is
    // how a test sees that the page closed.
    DMarks* Page() const { return dynamic_cast<DMarks*>(g_Menus.m_pPage.load()); }
    bool Checked(int k) const
    {
        DMarks* page = Page();
        // Button k, from 1 to 9, is kFirstButton + k - 1. A missing page or button reads as not
        // checked.
        CWnd* button = page ? page->GetDlgItem(DMarks::kFirstButton + k - 1) : nullptr;
        return button && button->SendMessage(BM_GETCHECK) == BST_CHECKED;
    }
    static std::string Stored(const char* key)
    {
        // The value in the SwathDoc section of the profile file, or empty when none is written.
        return GetPrivateProfileString("SwathDoc", key, "", plat::ProfileFile());
    }
};

TEST_F(MarkPages, AQuickMarkIsStoredWhereTheMarkKeyWasPressedAndShowsCheckedNextTime)
{
    FlyTo(100.0, 0.0);
    Press({keys::MARK});
    ASSERT_NE(Page(), nullptr) << "MARK opens screen 15";
    EXPECT_EQ(g_Menus.m_nScreen.load(), 15);
    EXPECT_FALSE(Checked(5));
    SavedWindow opened(Page()->m_hWnd, "quick_marks_page");
    ASSERT_TRUE(opened.ok());

    // The aircraft flies on; 5 stores the place of the MARK key.
    FlyTo(400.0, 0.0);
    // Pressing 5 stores the place recorded when MARK was pressed at 100 m, not where the aircraft
    // is now at 400 m. The page then closes back to the map.
    Press({'5'});
    EXPECT_EQ(Page(), nullptr) << "back to the map";
    EXPECT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    SMark stored;
    // Read returns 0 once mark 5 exists. Its latitude is that of the 100 m point.
    ASSERT_EQ(stored.Read(5), 0);
    EXPECT_NEAR(stored.m_position.latitude, At(100.0, 0.0).latitude, 1e-7);
    EXPECT_TRUE(g_Marks.GetQuickMarkFlag(5));

    Press({keys::MARK});
    ASSERT_NE(Page(), nullptr);
    EXPECT_TRUE(Checked(5));
    EXPECT_FALSE(Checked(4));
    SavedWindow checked(Page()->m_hWnd, "quick_marks_5_checked");
    ASSERT_TRUE(checked.ok());
    Press({keys::EXIT});
    ASSERT_EQ(Page(), nullptr);

    // With the touch screen the MARK button opens the page (a keypad's page takes keys only)
    // and a touch on button 3 stores mark 3.
    theApp.InputMode = INPUT_TOUCH;
    ASSERT_EQ(g_KeyProcess.MarkCurrentPosition(), 0);
    ASSERT_NE(Page(), nullptr);
    {
        Finger finger;
        // kFirstButton + 2 is button 3.
        finger.Tap(*Page(), DMarks::kFirstButton + 2);
    }
    theApp.InputMode = INPUT_KEYPAD;
    EXPECT_EQ(Page(), nullptr);
    EXPECT_TRUE(g_Marks.GetQuickMarkFlag(3));
    // EXIT and CLEAR leave without storing.
    const struct {
        const char* name;
        int key;
    } leaves[] = {{"EXIT", keys::EXIT}, {"CLEAR", keys::CLEAR}};
    for (const auto& leave : leaves) {
        Press({keys::MARK});
        ASSERT_NE(Page(), nullptr) << leave.name;
        Press({leave.key});
        EXPECT_EQ(Page(), nullptr) << leave.name;
    }
    SMark none;
    // None of the EXIT or CLEAR visits stored anything, so mark 1 is not found.
    EXPECT_EQ(none.Read(1), MARK_NOT_FOUND);
}

TEST_F(MarkPages, TheModePageMovesItsCursorSetsTheModeAtOnceAndSavesItWhenLeft)
{
    doc->m_markReturnMode = 5;
    doc->LoadSaveSettings(false);
    // The stored text carries the mode plus one, so mode 5 is saved as RMMode6.
    ASSERT_EQ(Stored("MarkReturnMode"), "RMMode6");

    ModalScript script;
    struct Seen {
        int opened = -1, afterDec = -1, afterAbc = -1, afterTwoDecs = -1, modeAfterEnter = -1;
        std::string storedAfterEnter, instructions;
    } seen;
    // The script runs inside DoModal once the dialog with this template is up, so keys go to the
    // live page. What it sees is kept in seen and checked after DoModal returns.
    script.Then(DMarkMode::kTemplate, [&](CDialog& dialog) {
        auto& page = dynamic_cast<DMarkMode&>(dialog);
        seen.opened = page.GetCursorRow();
        plat::testing::SendKey(KEY_DEC);
        plat::testing::Pump();
        seen.afterDec = page.GetCursorRow();
        plat::testing::SendKey(KEY_ABC);
        plat::testing::Pump();
        seen.afterAbc = page.GetCursorRow();
        plat::testing::SendKey(KEY_DEC);
        plat::testing::SendKey(KEY_DEC);
        plat::testing::Pump();
        seen.afterTwoDecs = page.GetCursorRow();
        plat::testing::SendKey(KEY_ENTER);
        plat::testing::Pump();
        seen.modeAfterEnter = doc->m_markReturnMode;
        seen.storedAfterEnter = Stored("MarkReturnMode");
        seen.instructions = page.GetDlgItemText(DMarkMode::kInstructions);
        // After the cursor reaches row 2 and ENTER is pressed, the list's selection mark and
        // selected state move to row 2, and row 5 is no longer selected.
        EXPECT_EQ(page.GetList().GetSelectionMark(), 2);
        EXPECT_EQ(page.GetList().GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
        EXPECT_EQ(page.GetList().GetItemState(5, LVIS_SELECTED), 0u);
        SavedWindow shot(page.m_hWnd, "return_mark_mode_page");
        EXPECT_TRUE(shot.ok());
        theApp.InputMode = INPUT_TOUCH;
        Finger finger;
        finger.Tap(page, SVLDialog::kBackButton);
        theApp.InputMode = INPUT_KEYPAD;
    });
    DMarkMode page(view);
    page.DoModal();
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(seen.opened, 5) << "the document's mode is the cursor's row";
    EXPECT_EQ(seen.afterDec, 0) << "DEC on the last row wraps to row 0";
    EXPECT_EQ(seen.afterAbc, 0) << "ABC on row 0 stays";
    EXPECT_EQ(seen.afterTwoDecs, 2);
    EXPECT_EQ(seen.modeAfterEnter, 2) << "ENTER sets the mode at once";
    EXPECT_EQ(seen.storedAfterEnter, "RMMode6") << "but does not save it";
    EXPECT_EQ(seen.instructions, g_MsgTable.Get(MSG_SVLDIALOG, 20210));
    EXPECT_EQ(Stored("MarkReturnMode"), "RMMode3") << "BACK writes the settings";

    // A mode outside 1 to 5 opens on row 0; CLEAR leaves and saves as BACK does.
    doc->m_markReturnMode = 0;
    // Mode 0 opens on row 0. DEC moves to row 1, ENTER sets mode 1, and CLEAR saves it as RMMode2.
    script.Then(DMarkMode::kTemplate, [&](CDialog& dialog) {
        auto& again = dynamic_cast<DMarkMode&>(dialog);
        seen.opened = again.GetCursorRow();
        plat::testing::SendKey(KEY_DEC);
        plat::testing::SendKey(KEY_ENTER);
        plat::testing::SendKey(KEY_CLEAR);
        plat::testing::Pump();
    });
    DMarkMode again(view);
    again.DoModal();
    EXPECT_EQ(seen.opened, 0);
    EXPECT_EQ(Stored("MarkReturnMode"), "RMMode2");
}

// By touch: the row touched is the one SELECT stores, and the keys go on from it.
TEST_F(MarkPages, SelectStoresTheRowTouchedAsWellAsTheRowTheKeysMoved)
{
    doc->m_markReturnMode = 1;
    theApp.InputMode = INPUT_TOUCH;
    ModalScript script;
    int afterSelect = -1, afterAbc = -1;
    script.Then(DMarkMode::kTemplate, [&](CDialog& dialog) {
        auto& page = dynamic_cast<DMarkMode&>(dialog);
        Finger finger;
        RECT row{};
        ASSERT_TRUE(page.GetList().GetItemRect(4, &row, LVIR_BOUNDS));
        // The centre of row 4 is turned into screen coordinates because TapAt takes a screen
        // point.
        POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        page.GetList().ClientToScreen(&at);
        finger.TapAt(at);
        EXPECT_EQ(page.GetList().GetNextItem(-1, LVNI_SELECTED), 4) << "the touch selected row 4";
        finger.Tap(page, DMarkMode::kSelectButton);
        afterSelect = doc->m_markReturnMode;
        plat::testing::SendKey(KEY_ABC);
        plat::testing::Pump();
        plat::testing::SendKey(KEY_ENTER);
        plat::testing::Pump();
        afterAbc = doc->m_markReturnMode;
        finger.Tap(page, SVLDialog::kBackButton);
    });
    DMarkMode page(view);
    page.DoModal();
    theApp.InputMode = INPUT_KEYPAD;
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(afterSelect, 4) << "SELECT stores the row touched";
    EXPECT_EQ(afterAbc, 3) << "ABC moves on from the row touched";
    // BACK saves mode 3, reached by ABC from row 4, as RMMode4.
    EXPECT_EQ(Stored("MarkReturnMode"), "RMMode4") << "BACK writes the settings";
}

}  // namespace
