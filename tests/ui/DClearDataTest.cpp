// The clear-data page over the program's main frame: its buttons pressed from the keypad's
// focus table or touched, each clear asking the pilot first through the document.
#include <string>
#include <vector>

#include "guidance/CMarks.h"
#include "tests/support/Finger.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DClearData.h"

namespace {

// Each case reopens the page through Open, and TearDown empties the marks and closes the menus so
// that the next test starts with no marks and no menu screen.
class ClearDataPage : public KeypadFixture {
protected:
    void TearDown() override
    {
        g_Marks.ClearList();
        g_Menus.CloseMenus();
        KeypadFixture::TearDown();
    }
    // Two marks to clear, and the page as the advanced setup opens it.
    DClearData* Open()
    {
        // The list is emptied first, so every case starts with exactly the two marks added below,
        // both at the same fix.
        g_Marks.ClearList();
        SPosGps fix;
        fix.latitude = kLat;
        fix.longitude = kLon;
        g_Marks.AddMark(1, fix);
        g_Marks.AddMark(2, fix);
        // The page is reached from MENU_SETUP1, so that is the screen BACK and CLEAR return to.
        // The cast gives null when the page shown is not a DClearData, and the callers assert
        // against that.
        g_Menus.GotoMenuScreen(MENU_SETUP1);
        g_Menus.GoToScreen(33);
        return dynamic_cast<DClearData*>(g_Menus.m_pPage.load());
    }
};

TEST_F(ClearDataPage, TheKeypadPressesTheFocusedEntryWhichAsksFirst)
{
    // A positive decs is that many DEC presses to move the focus, and a negative one is that many
    // ABC presses; one ABC from entry 1 wraps to entry 6.
    const struct {
        const char* name;
        int decs;
        int press;
        int answer;
        const char* question;
        int marks;
    } cases[] = {
        {"SAVE on entry 6 clears all data after YES", 5, keys::SAVE, keys::ENTER, "Delete all data?", 0},
        {"ENTER on entry 2 keeps the marks after NO", 1, keys::ENTER, keys::EXIT, "Delete all marks?", 2},
        {"ENTER on entry 2 clears the marks after YES", 1, keys::ENTER, keys::ENTER, "Delete all marks?", 0},
        {"ABC from entry 1 wraps to entry 6", -1, keys::SAVE, keys::EXIT, "Delete all data?", 2},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Open(), nullptr) << c.name;
        // At most one of these two loops runs: decs 5 gives five DECs, and -1 gives one ABC.
        for (int i = 0; i < c.decs; ++i)
            Press({keys::DEC});
        for (int i = 0; i > c.decs; --i)
            Press({keys::ABC});
        // Earlier questions are cleared and the answer is queued before the press, so the one
        // question the clear asks is answered with it and recorded.
        questions.clear();
        AnswerWith(c.answer);
        Press({c.press});
        ASSERT_EQ(questions.size(), 1u) << c.name;
        EXPECT_EQ(questions[0], c.question) << c.name;
        EXPECT_EQ(g_Marks.GetCount(), c.marks) << c.name;
        EXPECT_EQ(Screen(), 33) << c.name << ": the page stays";
        // The menus are closed here so that the next case's Open builds the page afresh.
        g_Menus.CloseMenus();
    }
}

TEST_F(ClearDataPage, BackAndClearReturnToThePreviousScreenExitLeavesTheMenus)
{
    // Only one of key and button is used in each case, chosen by input; the other is zero.
    const struct {
        const char* name;
        int input;
        int key;     // with the keypad
        int button;  // touched
        int screen;
    } cases[] = {
        {"CLEAR", INPUT_KEYPAD, keys::CLEAR, 0, MENU_SETUP1},
        {"EXIT key", INPUT_KEYPAD, keys::EXIT, 0, MENU_NONE},
        {"BACK button", INPUT_TOUCH, 0, SVLDialog::kBackButton, MENU_SETUP1},
        {"EXIT button", INPUT_TOUCH, 0, SVLDialog::kExitButton, MENU_NONE},
    };
    for (const auto& c : cases) {
        theApp.InputMode = c.input;
        DClearData* page = Open();
        ASSERT_NE(page, nullptr) << c.name;
        if (c.input == INPUT_TOUCH) {
            // Only the BACK case saves a picture of the page, so it is taken once.
            if (c.button == SVLDialog::kBackButton) {
                SavedWindow shown(page->m_hWnd, "DClearData");
                ASSERT_TRUE(shown.ok());
            }
            Finger finger;
            finger.Tap(*page, c.button);
        } else {
            Press({c.key});
        }
        EXPECT_EQ(Screen(), c.screen) << c.name;
        // Leaving the page never clears anything, so both marks remain.
        EXPECT_EQ(g_Marks.GetCount(), 2) << c.name;
        g_Menus.CloseMenus();
    }
}

}  // namespace
