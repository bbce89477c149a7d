/*
 * Tests the list box and combo box controls against a running UI by driving them through program
 * calls and synthesized clicks and keys. Results are checked three ways: the controls' own state,
 * the WM_COMMAND notification codes their parent recorded, and screenshots taken with SavedWindow.
 * The Lists fixture owns the parent popup and a second popup that some tests use to hold the
 * focus. Combos adds a way to reach the window of a dropped-down list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Click;
using plat::testing::Pump;
using plat::testing::SendKey;

class Lists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the harness started and the parent shown before any control is created,
        // so a failure here stops the test.
        ASSERT_TRUE(plat::testing::StartUi());
        // The high word of wParam in WM_COMMAND is the notification code; the low word, the
        // control ID, is not kept. All controls' codes therefore go into one vector.
        page.onMessage = [this](uint32_t msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == WM_COMMAND)
                codes.push_back(HIWORD(wp));
            return -2;
        };
        page.colour = GetSysColor(COLOR_BTNFACE);
        ASSERT_TRUE(page.MakePopup(40, 40, 500, 400));
        Pump();
    }
    void TearDown() override
    {
        // Tests fix the input clock to chosen times; resetting it keeps one test's clock from
        // reaching the next.
        plat::testing::SetInputClock(nullptr);
        // The second popup is only created by tests that need a focus holder, so its handle may be
        // null here.
        if (view.m_hWnd)
            view.DestroyWindow();
        page.DestroyWindow();
        Pump();
    }
    // Converts a point in w's client area to screen coordinates, which is what Click takes.
    POINT OnScreen(CWnd& w, int x, int y)
    {
        POINT p{x, y};
        w.ClientToScreen(&p);
        return p;
    }
    // Counts matching entries; with codes {1, 4, 1}, Count(1) gives 2.
    int Count(uint32_t code) const
    {
        int n = 0;
        for (uint32_t c : codes)
            n += c == code;
        return n;
    }

    RecordingWindow page;
    RecordingWindow view;
    std::vector<uint32_t> codes;
};

TEST_F(Lists, TabStopsAreInDialogUnits)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_USETABSTOPS, CRect(10, 10, 410, 110), &page, 20));
    // Worked through the 1.5 factor: 90 gives 135, 125 gives 187.5 and 153 gives 229.5. The
    // tolerance of 2 below absorbs the rounding.
    const int stops[] = {90, 125, 153};
    ASSERT_TRUE(list.SetTabStops(3, stops));
    list.AddString("\tB");
    list.AddString("\t\tC");
    list.AddString("\t\t\tD");
    int h = list.GetItemHeight();
    SavedWindow shot(list.m_hWnd, "list_tab_stops");
    ASSERT_TRUE(shot.ok());
    COLORREF white = GetSysColor(COLOR_WINDOW);
    // Items start 2 pixels in; a stop of n dialog units is 1.5 n pixels at our base width.
    const int expected[] = {2 + 135, 2 + 188, 2 + 230};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(shot.FirstInkColumn(CRect(0, i * h, 400, (i + 1) * h), white), expected[i], 2) << "item " << i;
}

TEST_F(Lists, OnlyThePilotsSelectionIsToldToTheParent)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY, CRect(10, 10, 210, 210), &page, 20));
    ASSERT_EQ(list.SetItemHeight(0, 40), LB_OKAY);
    for (const char* s : {"Job 1", "Job 2", "Job 3", "Job 4"})
        list.AddString(s);
    codes.clear();
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(Count(LBN_SELCHANGE), 0) << "the program's choice is not a notification";

    // A fixed clock gives every later press the same time stamp, which is why the two presses on
    // item 3 below count as a double click.
    plat::testing::SetInputClock([] { return 1000u; });
    // y = 2 * 40 + 20 is the middle of the third 40-pixel item, index 2.
    Click(OnScreen(list, 50, 2 * 40 + 20));
    Pump();
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(Count(LBN_SELCHANGE), 1);
    SendKey(VK_DOWN);
    Pump();
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(Count(LBN_SELCHANGE), 2);
    Click(OnScreen(list, 50, 3 * 40 + 20));
    Click(OnScreen(list, 50, 3 * 40 + 20));
    Pump();
    EXPECT_EQ(Count(LBN_DBLCLK), 1) << "a second press on the same item at once";
    EXPECT_EQ(Count(LBN_SELCHANGE), 2) << "pressing the selected item changes nothing";
    // An index past the four items fails, and the next line shows the selection is cleared rather
    // than kept.
    EXPECT_EQ(list.SetCurSel(7), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), -1);
}

TEST_F(Lists, TopIndexKeepsTheLastPageFullAndTheScrollBarFollowsTheMetrics)
{
    NONCLIENTMETRICS saved;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    NONCLIENTMETRICS touch = saved;
    // Widening the scroll bar to 40 pixels lets the test see whether the list recomputes its item
    // area from the system metrics.
    touch.iScrollWidth = 40;
    ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof touch, &touch, 0));

    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL, CRect(10, 10, 210, 210), &page, 20));
    list.SetItemHeight(0, 40);
    for (int i = 0; i < 10; ++i)
        list.AddString("Mark " + std::to_string(i));
    EXPECT_EQ(list.SetTopIndex(8), LB_OKAY);
    // With ten items and five visible rows, the highest top index that still fills the page is 10
    // - 5 = 5, so 8 is pulled back to 5.
    EXPECT_EQ(list.GetTopIndex(), 5) << "five rows of 40 fit in 200";
    CRect r;
    list.GetItemRect(5, &r);
    EXPECT_EQ(r, CRect(0, 0, 160, 40)) << "the item area ends where the 40-pixel bar begins";
    list.SetCurSel(0);
    EXPECT_EQ(list.GetTopIndex(), 0) << "the selection was brought into view";

    SavedWindow shot(list.m_hWnd, "list_touch_scroll_bar");
    // The metrics are restored before the ASSERT so that a failed capture cannot leave the wide
    // scroll bar set on the system.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    ASSERT_TRUE(shot.ok());
    // Column 159 is the last column of the 160-pixel item area, and column 160 is the first column
    // of the bar.
    EXPECT_EQ(shot.At(159, 100), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(shot.At(160, 20), GetSysColor(COLOR_3DLIGHT)) << "the bar's up arrow, 40 wide";
}

TEST_F(Lists, SortedListsFindWithoutRegardToCase)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_SORT, CRect(10, 10, 210, 210), &page, 20));
    list.AddString("Wheat");
    list.AddString("barley");
    // The sort ignores case, giving barley, Corn, Wheat, so Corn lands at index 1.
    EXPECT_EQ(list.AddString("Corn"), 1);
    EXPECT_EQ(list.GetText(0), "barley");
    EXPECT_EQ(list.GetText(2), "Wheat");
    EXPECT_EQ(list.FindString(-1, "co"), 1);
    EXPECT_EQ(list.FindStringExact(-1, "WHEAT"), 2);
    // The search starts after index 2, the last item, and wraps around to index 0.
    EXPECT_EQ(list.FindString(2, "b"), 0) << "the search goes round";
    EXPECT_EQ(list.FindString(-1, "rye"), LB_ERR);
    list.SetItemData(2, 77);
    list.SetCurSel(2);
    // Deleting an item above the selection shifts the selected item from 2 to 1, and its item data
    // goes with it.
    list.DeleteString(0);
    EXPECT_EQ(list.GetCurSel(), 1) << "the selection moved up with its item";
    EXPECT_EQ(list.GetItemData(1), 77u);
    list.DeleteString(1);
    EXPECT_EQ(list.GetCurSel(), -1);
    // Index 5 is past the single remaining item: text comes back empty and its length as LB_ERR.
    EXPECT_EQ(list.GetText(5), "");
    EXPECT_EQ(list.GetTextLen(5), LB_ERR);
}

class Combos : public Lists {
protected:
    // Takes whatever window lies under the centre of the dropped list's rectangle, so it only
    // finds the list while the list is shown and uppermost at that point.
    HWND DroppedList(CComboBox& combo)
    {
        CRect r;
        combo.GetDroppedControlRect(&r);
        return WindowFromPoint(r.CenterPoint());
    }
};

TEST_F(Combos, TheProgramOpensStepsAndClosesTheListWhileTheFocusIsElsewhere)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 210, 200), &page, 30));
    combo.SetItemHeight(0, 30);
    for (const char* s : {"US", "Nautical", "Metric"})
        combo.AddString(s);
    combo.SetCurSel(0);
    // Keypad mode: the page is disabled and the map view has the focus.
    ASSERT_TRUE(view.MakePopup(300, 300, 100, 50));
    view.SetFocus();
    // Disabling the page makes sure the list can be stepped without its parent being enabled.
    page.EnableWindow(false);
    codes.clear();

    combo.ShowDropDown(true);
    Pump();
    EXPECT_TRUE(combo.GetDroppedState());
    HWND list = DroppedList(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, page.m_hWnd);
    EXPECT_EQ(GetFocus(), view.m_hWnd) << "the list never takes the focus";
    EXPECT_EQ(GetActiveWindow(), view.m_hWnd);

    EXPECT_EQ(combo.SetCurSel(2), 2);
    SavedWindow shot(list, "combo_dropped_stepped");
    ASSERT_TRUE(shot.ok());
    COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    // With a 1-pixel border and 30-pixel items, the third item covers y 61 to 90 in the list
    // window.
    EXPECT_GT(shot.Count(CRect(1, 61, 150, 90), hi), 1000) << "the third item is highlighted";
    EXPECT_EQ(shot.Count(CRect(1, 1, 150, 30), hi), 0);
    SavedWindow field(combo.m_hWnd, "combo_field_while_page_disabled");
    ASSERT_TRUE(field.ok());
    // The area is 96 x 16 = 1536 pixels; any count below that means some of them carry text ink.
    EXPECT_LT(field.Count(CRect(4, 4, 100, 20), GetSysColor(COLOR_WINDOW)), 96 * 16) << "the field shows the text";

    combo.ShowDropDown(false);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(codes, (std::vector<uint32_t>{CBN_DROPDOWN, CBN_CLOSEUP})) << "no selection change told";
    EXPECT_EQ(GetFocus(), view.m_hWnd);
}

TEST_F(Combos, ATouchOnAnItemSelectsItAndClosesTheList)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 210, 200), &page, 30));
    combo.SetItemHeight(0, 30);
    for (const char* s : {"Day", "Night"})
        combo.AddString(s);
    combo.SetCurSel(0);
    codes.clear();
    plat::testing::SetInputClock([] { return 1000u; });
    Click(CenterOf(combo.m_hWnd));
    Pump();
    ASSERT_TRUE(combo.GetDroppedState()) << "a press on the field drops the list";
    HWND list = DroppedList(combo);
    // x 15 lies inside the list, and y is the 1-pixel border plus the first 30-pixel item plus
    // half the second, so the point is the middle of item 1.
    POINT second{15, 1 + 30 + 15};
    ClientToScreen(list, &second);
    // Later presses are placed seconds apart so that none of them counts as a double click.
    plat::testing::SetInputClock([] { return 5000u; });
    Click(second);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);

    // A press elsewhere closes it and changes nothing.
    plat::testing::SetInputClock([] { return 9000u; });
    Click(CenterOf(combo.m_hWnd));
    Pump();
    ASSERT_TRUE(combo.GetDroppedState());
    plat::testing::SetInputClock([] { return 13000u; });
    // This point on the page lies outside the field and its dropped list.
    Click(OnScreen(page, 400, 350));
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);
}

// A list taller than the room on either side of its field drops to the larger side, cut to the
// whole items that fit, so that its last item and its scroll arrow stay on the screen.
TEST_F(Combos, AListTooTallForTheScreenStaysOnItInWholeItems)
{
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        int fieldTop;  // in the page's client area, which starts at the screen's top
        bool above;
    } cases[] = {{150, false}, {screenHeight - 150, true}};
    for (const auto& c : cases) {
        CComboBox combo;
        // The requested height of 1000 and the 49 items of 30 pixels (1470 in all) make the list
        // taller than the room on either side.
        ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, c.fieldTop, 210, c.fieldTop + 1000), &page, 31));
        combo.SetItemHeight(0, 30);
        for (int i = 0; i < 49; ++i)
            combo.AddString("Item " + std::to_string(i));
        combo.SetCurSel(48);
        combo.ShowDropDown(true);
        CRect field, list;
        combo.GetWindowRect(&field);
        combo.GetDroppedControlRect(&list);
        EXPECT_GE(list.top, 0) << c.fieldTop;
        EXPECT_LE(list.bottom, screenHeight) << c.fieldTop;
        // Subtracting the 2 border pixels leaves a height that must be a multiple of the 30-pixel
        // item height.
        EXPECT_EQ((list.Height() - 2) % 30, 0) << "whole items";
        EXPECT_EQ(list.bottom == field.top, c.above) << c.fieldTop;
        EXPECT_EQ(list.top == field.bottom, !c.above) << c.fieldTop;
        combo.ShowDropDown(false);
        combo.DestroyWindow();
    }
}

TEST_F(Combos, FieldAndItemHeightsAreSetApart)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 210, 300), &page, 30));
    // Index -1 sets the height of the field and index 0 the height of the list items; the next
    // lines show the two stay separate.
    ASSERT_EQ(combo.SetItemHeight(-1, 35), CB_OKAY);
    ASSERT_EQ(combo.SetItemHeight(0, 40), CB_OKAY);
    EXPECT_EQ(combo.GetItemHeight(-1), 35);
    EXPECT_EQ(combo.GetItemHeight(0), 40);
    CRect r;
    combo.GetWindowRect(&r);
    // 35 + 6 is the field height of 35 plus the sunken edge.
    EXPECT_EQ(r.Height(), 35 + 6) << "the field and its sunken edge";
    for (int i = 0; i < 3; ++i)
        combo.AddString("Field " + std::to_string(i));
    combo.ShowDropDown(true);
    combo.GetDroppedControlRect(&r);
    EXPECT_EQ(r.Height(), 3 * 40 + 2) << "three items and the list's border";
    // An item height of 300 is refused with CB_ERR.
    EXPECT_EQ(combo.SetItemHeight(0, 300), CB_ERR);

    combo.SetFocus();
    // The list that was dropped above stays dropped while its own field takes the focus.
    EXPECT_TRUE(combo.GetDroppedState());
    page.SetFocus();
    EXPECT_FALSE(combo.GetDroppedState()) << "the list closes when its field loses the focus";
    combo.SetFocus();
    codes.clear();
    combo.SetCurSel(0);
    // The key goes to the focused field, which moves the selection from 0 to 1 and sends one
    // CBN_SELCHANGE.
    SendKey(VK_DOWN);
    Pump();
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1) << "an arrow key is the pilot's change";
}

}  // namespace
