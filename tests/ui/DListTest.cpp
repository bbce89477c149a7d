// The list picker as the jobs, marks and swathing code show it: filled, handed to the navigator
// as the list screen, driven by the keypad's keys through the map view's router or by touch, and
// reporting the choice to the caller's callback.
#include <string>
#include <vector>

#include "tests/support/Finger.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DList.h"

namespace {

// What the callback was told, and the line's text it read then.
int s_chosen = -99;
std::string s_chosenText;
DList* s_list = nullptr;

void OnChosen(int selection)
{
    s_chosen = selection;
    if (s_list)
        s_list->GetSelectedText(s_chosenText);
}

class ListPicker : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        s_chosen = -99;
        s_chosenText = "<none>";
    }
    void TearDown() override
    {
        s_list = nullptr;
        KeypadFixture::TearDown();
    }

    // Three lines shown over a screen that was open; the list is the open page.
    DList* Show(bool selectable, int over)
    {
        g_Menus.GotoMenuScreen(over);
        auto* list = new DList(nullptr);
        list->SetTitle("Things");
        list->SetMessage("Pick one:");
        for (const char* line : {"line 0", "line 1", "line 2"})
            EXPECT_GE(list->InsertItem(-1, line), 0);
        list->SetSelectable(selectable);
        list->SetSelectCallback(OnChosen);
        s_list = list;
        EXPECT_EQ(g_Menus.ShowAsScreen(list), 0);
        return list;
    }
};

TEST_F(ListPicker, KeysMoveTheSelectionAndEnterReportsIt)
{
    const struct {
        const char* name;
        bool selectable;
        std::vector<int> keys;  // before ENTER, CLEAR or EXIT
        std::vector<int> selections;  // after each of them
        int last;                     // ENTER, CLEAR or EXIT
        int chosen;
        const char* text;
    } cases[] = {
        {"DEC twice selects line 2, a third DEC stays", true, {keys::DEC, keys::DEC, keys::DEC}, {1, 2, 2}, keys::ENTER,
         2, "line 2"},
        {"ABC goes back up and stops at line 0", true, {keys::DEC, keys::ABC, keys::ABC}, {1, 0, 0}, keys::ENTER, 0,
         "line 0"},
        {"ENTER at once takes the preselected line", true, {}, {}, keys::ENTER, 0, "line 0"},
        {"view-only: ENTER still calls back, with no selection", false, {}, {}, keys::ENTER, -1, ""},
        {"CLEAR cancels without calling back", true, {keys::DEC}, {1}, keys::CLEAR, -99, "<none>"},
        {"EXIT cancels without calling back", true, {}, {}, keys::EXIT, -99, "<none>"},
    };
    for (const auto& c : cases) {
        DList* list = Show(c.selectable, MENU_SETUP1);
        EXPECT_EQ(Screen(), MENU_LIST) << c.name;
        EXPECT_EQ(list->GetSelection(), c.selectable ? 0 : -1) << c.name << ": line 0 preselected when selectable";
        EXPECT_EQ(list->GetDlgItem(DList::kSelectButton)->IsWindowVisible(), c.selectable) << c.name;
        EXPECT_EQ(list->GetDlgItemText(DList::kCancelLabel), c.selectable ? "To Cancel" : "To Go Back") << c.name;
        std::vector<int> selections;
        for (int key : c.keys) {
            Press({key});
            selections.push_back(list->GetSelection());
            if (c.selectable)
                EXPECT_EQ(Finger::Selection(*list, DList::kList), list->GetSelection()) << c.name << ": the list shows it";
        }
        EXPECT_EQ(selections, c.selections) << c.name;
        Press({c.last});
        EXPECT_EQ(s_chosen, c.chosen) << c.name;
        EXPECT_EQ(s_chosenText, c.text) << c.name;
        EXPECT_EQ(Screen(), MENU_SETUP1) << c.name << ": back to the screen the list was shown over";
        s_chosen = -99;
        s_chosenText = "<none>";
        g_Menus.CloseMenus();
    }
}

TEST_F(ListPicker, TouchesChooseALineAndSelectReportsIt)
{
    theApp.InputMode = INPUT_TOUCH;
    Finger finger;
    DList* list = Show(true, MENU_SETUP1);
    finger.TapLine(*list, DList::kList, 2);
    EXPECT_EQ(list->GetSelection(), 2);
    {
        SavedWindow shown(list->m_hWnd, "DListSelectable");
        ASSERT_TRUE(shown.ok());
    }
    finger.Tap(*list, DList::kSelectButton);
    EXPECT_EQ(s_chosen, 2);
    EXPECT_EQ(s_chosenText, "line 2");
    EXPECT_EQ(Screen(), MENU_SETUP1);

    // CANCEL only goes back.
    s_chosen = -99;
    list = Show(false, MENU_SETUP1);
    {
        SavedWindow shown(list->m_hWnd, "DListViewOnly");
        ASSERT_TRUE(shown.ok());
    }
    finger.Tap(*list, DList::kCancelButton);
    EXPECT_EQ(s_chosen, -99);
    EXPECT_EQ(Screen(), MENU_SETUP1);
}

}  // namespace
