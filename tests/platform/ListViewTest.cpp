/*
 * Tests the report-style list view control and the image list it draws from. The fixture's parent
 * popup hooks WM_NOTIFY: it logs every custom-draw stage as stage, item and subitem and lets an
 * optional per-test function answer it, and it logs item state changes and clicked item indices.
 * MakeList builds a three-column report list, and AddRow fills one row with its texts and
 * parameter. Each test drives the list, then compares the logged vectors with exact expected
 * sequences or counts pixels in a screenshot. The image test first draws images into a memory
 * bitmap and then into a list row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CImageList.h"
#include "platform/ui/CListCtrl.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::Pump;

// The parent of the list: it records the custom-draw conversation and answers it through a
// hook, and records the list's other notifications.
class ListViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        page.onMessage = [this](uint32_t msg, WPARAM, LPARAM lp) -> LRESULT {
            // The hook sends every message other than WM_NOTIFY back with -2.
            if (msg != WM_NOTIFY)
                return -2;
            auto* nm = reinterpret_cast<NMHDR*>(lp);
            if (nm->code == NM_CUSTOMDRAW) {
                auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
                // dwItemSpec is the item index for item stages; for whole-control stages the
                // logged item is 0, as the expected sequences show.
                stages.push_back({cd->nmcd.dwDrawStage, static_cast<int>(cd->nmcd.dwItemSpec), cd->iSubItem});
                // With no answer set, CDRF_DODEFAULT asks for no further stages, so only the
                // pre-paint stage is logged.
                return answer ? answer(cd) : CDRF_DODEFAULT;
            }
            if (nm->code == LVN_ITEMCHANGED) {
                auto* lv = reinterpret_cast<NMLISTVIEW*>(lp);
                changes.push_back({lv->iItem, lv->uOldState, lv->uNewState});
            } else if (nm->code == NM_CLICK) {
                clicks.push_back(reinterpret_cast<NMITEMACTIVATE*>(lp)->iItem);
            }
            return 0;
        };
        ASSERT_TRUE(page.MakePopup(40, 40, 500, 400));
        Pump();
    }
    void TearDown() override
    {
        // One test's answer captures a local variable by reference; clearing it before the page is
        // destroyed keeps any late paint from calling into that test's ended frame.
        answer = nullptr;
        page.DestroyWindow();
        Pump();
    }
    // The column widths of 100, 120 and 120 put column 1 at x 100 to 220, which the custom-draw
    // test reads pixels from.
    void MakeList(uint32_t style = 0)
    {
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | style,
                                CRect(10, 10, 410, 310), &page, 40));
        list.InsertColumn(0, "Mark", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Latitude", LVCFMT_LEFT, 120);
        list.InsertColumn(2, "Longitude", LVCFMT_RIGHT, 120);
    }
    void AddRow(int i, const std::string& a, const std::string& b, const std::string& c, LPARAM param)
    {
        // LVIF_PARAM stores param as the row's item data, which the find and sort tests search and
        // compare on; the subitem texts are set separately afterwards.
        list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, a, 0, 0, 0, param);
        list.SetItemText(i, 1, b);
        list.SetItemText(i, 2, c);
    }

    struct Stage {
        uint32_t stage;
        int item;
        int sub;
        // Equality over all three fields lets EXPECT_EQ compare whole logged vectors.
        bool operator==(const Stage& o) const { return stage == o.stage && item == o.item && sub == o.sub; }
    };
    struct Change {
        int item;
        uint32_t from;
        uint32_t to;
        bool operator==(const Change& o) const { return item == o.item && from == o.from && to == o.to; }
    };
    RecordingWindow page;
    CListCtrl list;
    std::vector<Stage> stages;
    std::vector<Change> changes;
    std::vector<int> clicks;
    std::function<LRESULT(NMLVCUSTOMDRAW*)> answer;
};

TEST_F(ListViews, TextsMoveWithTheirColumnsWhenColumnsComeAndGo)
{
    MakeList();
    AddRow(0, "1", "N 45", "W 97", 11);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
    // Inserting a column at 1 shifts the existing subitem texts one column to the right and leaves
    // the new column empty.
    EXPECT_EQ(list.InsertColumn(1, "Time", LVCFMT_LEFT, 80), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 4);
    EXPECT_EQ(list.GetItemText(0, 0), "1");
    EXPECT_EQ(list.GetItemText(0, 1), "");
    EXPECT_EQ(list.GetItemText(0, 2), "N 45");
    EXPECT_EQ(list.GetItemText(0, 3), "W 97");
    EXPECT_TRUE(list.DeleteColumn(0));
    // Deleting column 0 removes its labels while the row and its item data remain.
    EXPECT_EQ(list.GetItemText(0, 0), "") << "the labels went with their column";
    EXPECT_EQ(list.GetItemText(0, 1), "N 45");
    EXPECT_EQ(list.GetItemData(0), 11u);
    EXPECT_FALSE(list.DeleteColumn(7));
    EXPECT_EQ(list.GetItemText(0, 9), "");

    int order[3] = {2, 0, 1};
    EXPECT_TRUE(list.SetColumnOrderArray(3, order));
    int back[3] = {};
    EXPECT_TRUE(list.GetColumnOrderArray(back, 3));
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 0, 1}));
    int bad[3] = {0, 0, 1};
    // The duplicate 0 means this is not a permutation of 0, 1 and 2.
    EXPECT_FALSE(list.SetColumnOrderArray(3, bad)) << "not an order of the columns";
}

TEST_F(ListViews, CustomDrawAsksForEveryStageTheParentAnswersFor)
{
    MakeList();
    AddRow(0, "1", "N 45", "W 97", 1);
    AddRow(1, "2", "N 46", "W 98", 2);
    // Two columns remain, so item 0 produces subitem stages for subitems 0 and 1 only.
    list.DeleteColumn(2);
    Pump();
    stages.clear();
    answer = [](NMLVCUSTOMDRAW* cd) -> LRESULT {
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPREPAINT:
            // Only item 0 asks for subitem and post-paint stages; item 1 gets the default and so
            // logs only its pre-paint stage.
            return cd->nmcd.dwItemSpec == 0 ? CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            if (cd->iSubItem == 1) {
                // Colours set in the subitem stage apply to that cell alone, which is what the
                // pixel counts below check.
                cd->clrText = RGB(255, 255, 255);
                cd->clrTextBk = RGB(255, 0, 0);
            }
            return CDRF_NOTIFYPOSTPAINT;
        default:
            return CDRF_DODEFAULT;
        }
    };
    list.Invalidate();
    list.UpdateWindow();
    const uint32_t sub = CDDS_SUBITEM;
    // Expected sequence: the pre-paint stage, then item 0 with a pre and post stage for each
    // subitem inside its own item pre and post, then item 1's pre-paint alone, then the final
    // post-paint.
    EXPECT_EQ(stages, (std::vector<Stage>{{CDDS_PREPAINT, 0, 0},
                                          {CDDS_ITEMPREPAINT, 0, 0},
                                          {CDDS_ITEMPREPAINT | sub, 0, 0},
                                          {CDDS_ITEMPOSTPAINT | sub, 0, 0},
                                          {CDDS_ITEMPREPAINT | sub, 0, 1},
                                          {CDDS_ITEMPOSTPAINT | sub, 0, 1},
                                          {CDDS_ITEMPOSTPAINT, 0, 0},
                                          {CDDS_ITEMPREPAINT, 1, 0},
                                          {CDDS_POSTPAINT, 0, 0}}));
    SavedWindow shot(list.m_hWnd, "list_view_custom_colours");
    ASSERT_TRUE(shot.ok());
    CRect cell;
    ASSERT_TRUE(list.GetItemRect(0, &cell, LVIR_BOUNDS));
    // Row 0's second cell in the colours the parent gave; row 1 in the list's own.
    EXPECT_GT(shot.Count(CRect(100, cell.top, 220, cell.bottom), RGB(255, 0, 0)), 100 * cell.Height() / 2);
    // The band one row height below row 0 is row 1's cell, which must have no red.
    EXPECT_EQ(shot.Count(CRect(100, cell.bottom, 220, 2 * cell.bottom - cell.top), RGB(255, 0, 0)), 0);
}

TEST_F(ListViews, SelectionClearedAroundAPaintNeitherShowsNorRepaintsForever)
{
    MakeList();
    AddRow(0, "1", "N 45", "W 97", 1);
    AddRow(1, "2", "N 46", "W 98", 2);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    int itemPaints = 0;
    // The hook clears a row's selection at item pre-paint, paints it green, and sets the selection
    // again at post-paint. The test checks that this round trip causes no further repaint.
    answer = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            ++itemPaints;
            if (list.GetItemState(static_cast<int>(cd->nmcd.dwItemSpec), LVIS_SELECTED)) {
                list.SetItemState(static_cast<int>(cd->nmcd.dwItemSpec), 0, LVIS_SELECTED);
                cd->clrTextBk = RGB(0, 128, 0);
                return CDRF_NOTIFYPOSTPAINT;
            }
            return CDRF_DODEFAULT;
        }
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT)
            list.SetItemState(static_cast<int>(cd->nmcd.dwItemSpec), LVIS_SELECTED, LVIS_SELECTED);
        return CDRF_DODEFAULT;
    };
    changes.clear();
    list.Invalidate();
    // Running for 100 ms gives any repaint the state changes might trigger time to happen and be
    // counted.
    plat::testing::RunFor(100);
    // Two rows, each painted once.
    EXPECT_EQ(itemPaints, 2) << "one paint, no repaint caused by the state going and coming";
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);
    // Both transitions of row 1 reach the parent as item-changed notifications, in order.
    EXPECT_EQ(changes, (std::vector<Change>{{1, LVIS_SELECTED, 0}, {1, 0, LVIS_SELECTED}}));
    SavedWindow shot(list.m_hWnd, "list_view_selection_own_colour");
    ASSERT_TRUE(shot.ok());
    CRect row;
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    EXPECT_GT(shot.Count(row, RGB(0, 128, 0)), row.Width() * row.Height() / 2) << "the parent's colour, not the highlight";
    EXPECT_EQ(shot.Count(row, GetSysColor(COLOR_HIGHLIGHT)), 0);
}

TEST_F(ListViews, ATouchSelectsFocusesAndMarksOneRow)
{
    MakeList(0);
    for (int i = 0; i < 3; ++i)
        AddRow(i, std::to_string(i + 1), "N", "W", i + 1);
    // Full-row selection makes a click anywhere in the row's bounds select it.
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    changes.clear();
    CRect row;
    list.GetItemRect(2, &row, LVIR_BOUNDS);
    POINT p = row.CenterPoint();
    list.ClientToScreen(&p);
    plat::testing::Click(p);
    Pump();
    EXPECT_EQ(clicks, (std::vector<int>{2}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // The single-selection style makes the click first deselect row 0, then select and focus row
    // 2.
    EXPECT_EQ(changes, (std::vector<Change>{{0, LVIS_SELECTED, 0}, {2, 0, LVIS_SELECTED | LVIS_FOCUSED}}));
    SavedWindow shot(list.m_hWnd, "list_view_full_row_grid");
    ASSERT_TRUE(shot.ok());
    // The region spans from the row's left edge to x 340 and stops one pixel above the row's
    // bottom; more than 300 x 8 highlighted pixels means the whole row is highlighted, not just
    // its first cell.
    EXPECT_GT(shot.Count(CRect(row.left, row.top, 340, row.bottom - 1), GetSysColor(COLOR_HIGHLIGHT)), 300 * 8)
        << "the whole row is highlighted";
    // The pixel just above row 2 is the grid line between rows 1 and 2.
    EXPECT_EQ(shot.At(50, row.top - 1), GetSysColor(COLOR_BTNFACE)) << "a grid line between the rows";
}

TEST_F(ListViews, FindAndSortWorkOnTheRowsParameters)
{
    MakeList();
    const int params[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i)
        AddRow(i, "Mark " + std::to_string(params[i]), "", "", params[i]);
    LVFINDINFO f;
    f.flags = LVFI_PARAM;
    f.lParam = 20;
    // Row 2 holds parameter 20, so the search from -1 finds it.
    EXPECT_EQ(list.FindItem(&f, -1), 2);
    // The search from 2 starts after row 2, which is the last row, and finds nothing.
    EXPECT_EQ(list.FindItem(&f, 2), -1) << "no going round without LVFI_WRAP";
    f.flags = LVFI_PARAM | LVFI_WRAP;
    EXPECT_EQ(list.FindItem(&f, 2), 2);
    f.flags = LVFI_STRING;
    f.psz = "mark 10";
    // The match ignores case: "mark 10" finds row 1's "Mark 10".
    EXPECT_EQ(list.FindItem(&f), 1);

    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetSelectionMark(0);
    // Comparing the parameters ascending turns 30, 10, 20 into 10, 20, 30, so row 0, which was
    // selected and marked, ends up at index 2.
    ASSERT_TRUE(list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0));
    EXPECT_EQ(list.GetItemText(0, 0), "Mark 10");
    EXPECT_EQ(list.GetItemText(2, 0), "Mark 30");
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2) << "the state moved with its row";
    EXPECT_EQ(list.GetSelectionMark(), 2);
}

TEST_F(ListViews, ImagesAreDrawnWithTheirMaskColourLeftOut)
{
    // A strip of two 8 x 8 images: the first magenta with a blue centre, the second all blue.
    CBitmap strip;
    ASSERT_TRUE(strip.CreateBitmap(16, 8));
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(&strip);
        mem.FillSolidRect(0, 0, 8, 8, RGB(255, 0, 255));
        mem.FillSolidRect(2, 2, 4, 4, RGB(0, 0, 255));
        mem.FillSolidRect(8, 0, 8, 8, RGB(0, 0, 255));
        mem.SelectObject(old);
    }
    CImageList images;
    ASSERT_TRUE(images.Create(8, 8, ILC_COLOR24 | ILC_MASK, 2, 1));
    // Add returns 0, the index of the first image split from the strip; magenta becomes the mask
    // colour.
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);

    CBitmap target;
    ASSERT_TRUE(target.CreateBitmap(20, 10));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 20, 10, RGB(0, 128, 0));
    EXPECT_TRUE(images.Draw(&dc, 0, POINT{1, 1}, ILD_TRANSPARENT));
    EXPECT_TRUE(images.Draw(&dc, 1, POINT{10, 1}, ILD_NORMAL));
    // Index 2 is past the two images, so the draw fails.
    EXPECT_FALSE(images.Draw(&dc, 2, POINT{0, 0}, ILD_NORMAL));
    // The image is drawn at (1, 1), so target pixel (1, 1) is the image's magenta corner, where
    // the green shows through.
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 128, 0)) << "the magenta corner lets the green through";
    // Target (4, 4) is image pixel (3, 3), inside the blue centre at 2 to 5.
    EXPECT_EQ(dc.GetPixel(4, 4), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(10, 1), RGB(0, 0, 255));
    dc.SelectObject(old);

    MakeList();
    list.SetImageList(&images, LVSIL_SMALL);
    // The row uses image 1, the all-blue one.
    list.InsertItem(0, "Mark", 1);
    SavedWindow shot(list.m_hWnd, "list_view_image");
    ASSERT_TRUE(shot.ok());
    CRect row;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    // The all-blue 8 x 8 image gives 64 blue pixels, and nothing else in the row is blue.
    EXPECT_EQ(shot.Count(row, RGB(0, 0, 255)), 64) << "the row's image in its first cell";
}

}  // namespace
