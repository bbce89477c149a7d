/*
 * Tests a report-style list control that keeps colour, flag and font looks for each cell, row and
 * column beside its rows, while the caller's item data stays separate from them. The fixture
 * parents each list to a popup RecordingWindow, whose handler records selection changes from
 * LVN_ITEMCHANGED and counts LVN_DELETEITEM. Each test starts from Remake's three-column, two-row
 * list. The tests check that looks resolve cell before row before column, honouring the NO_ROW and
 * NO_COLUMN flags and separate selected looks. They also check that fonts are combined and
 * rebuilt, that looks follow column inserts, deletes and reorders, that bad indexes throw
 * CInvalidArgException without changing anything, and how the list paints and deletes its rows.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/CInvalidArgException.h"
#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/CListCtrlStyled.h"

namespace {

using plat::testing::Pump;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

class StyledLists : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Every message is answered with -2, the same value the handler at the end of this file
        // returns for messages it does not take.
        page.onMessage = [this](uint32_t msg, WPARAM, LPARAM lp) -> LRESULT {
            if (msg == WM_NOTIFY) {
                auto* nm = reinterpret_cast<NMHDR*>(lp);
                if (nm->code == LVN_ITEMCHANGED) {
                    auto* lv = reinterpret_cast<NMLISTVIEW*>(lp);
                    // Records the row and only its selected bit, so a deselect followed by a
                    // reselect shows up as two entries.
                    changes.push_back({lv->iItem, lv->uNewState & LVIS_SELECTED});
                } else if (nm->code == LVN_DELETEITEM) {
                    ++deleted;
                }
            }
            return -2;
        };
        ASSERT_TRUE(page.MakePopup(40, 40, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
        Remake();
    }
    void TearDown() override
    {
        // The list window is destroyed before its object is released, and both go before the
        // parent page.
        if (list)
            list->DestroyWindow();
        list.reset();
        page.DestroyWindow();
        ToolkitTest::TearDown();
    }
    // A fresh list of three columns and two rows that has painted once (the list's font seen).
    void Remake()
    {
        if (list)
            list->DestroyWindow();
        list = std::make_unique<CListCtrlStyled>();
        ASSERT_TRUE(list->Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 370, 250), &page, 70));
        // The font is made once and kept for the fixture's whole life, because every remade list
        // is given it and the looks' fonts are built from it.
        if (!listFont.m_hObject)
            listFont.CreatePointFont(120, "Arial");
        list->SetFont(&listFont);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(list->InsertColumn(c, std::string(1, static_cast<char>('A' + c)), LVCFMT_LEFT, 110), c);
        list->InsertItem(0, "Mark 1");
        list->InsertItem(1, "Mark 2");
        for (int r = 0; r < 2; ++r)
            for (int c = 1; c < 3; ++c)
                list->SetItemText(r, c, "cell " + std::to_string(r) + std::to_string(c));
        list->UpdateWindow();
        Pump();
    }
    // Reads a font's LOGFONT, so fonts can be compared by their attributes instead of their
    // handles.
    static LOGFONT Log(CFont* f)
    {
        LOGFONT lf;
        if (f)
            f->GetLogFont(&lf);
        return lf;
    }

    struct Change {
        int item;
        uint32_t selected;
        bool operator==(const Change& o) const { return item == o.item && selected == o.selected; }
    };
    RecordingWindow page;
    CFont listFont;  // the list's own, which the looks' fonts are made from
    std::unique_ptr<CListCtrlStyled> list;
    std::vector<Change> changes;
    int deleted = 0;
};

TEST_F(StyledLists, TheCallersItemDataIsKeptApartFromTheLooks)
{
    EXPECT_EQ(list->GetItemData(0), 0) << "inserted without LVIF_PARAM";
    // A row inserted without LVIF_PARAM refuses SetItemData until it is given data some other way.
    EXPECT_FALSE(list->SetItemData(0, 5));
    EXPECT_EQ(list->GetItemData(0), 0);
    ASSERT_EQ(list->InsertItem(LVIF_TEXT | LVIF_PARAM, 2, "Mark 3", 0, 0, 0, 77), 2);
    EXPECT_EQ(list->GetItemData(2), 77);
    EXPECT_TRUE(list->SetItemData(2, 78));
    EXPECT_EQ(list->GetItemData(2), 78);

    LVITEM it;
    it.mask = LVIF_PARAM | LVIF_TEXT;
    char text[32];
    it.pszText = text;
    it.cchTextMax = sizeof text;
    it.iItem = 0;
    ASSERT_TRUE(list->GetItem(&it));
    EXPECT_EQ(it.mask & LVIF_PARAM, 0u) << "a row without data answers without the flag";
    EXPECT_EQ(it.lParam, 0);
    EXPECT_STREQ(text, "Mark 1");
    it.mask = LVIF_PARAM;
    it.iItem = 2;
    ASSERT_TRUE(list->GetItem(&it));
    EXPECT_EQ(it.lParam, 78);

    // Giving LVIF_PARAM through SetItem does give the row data; the same call on row 9, which does
    // not exist, returns false instead of throwing.
    EXPECT_TRUE(list->SetItem(0, 0, LVIF_PARAM, nullptr, 0, 0, 0, 90));
    EXPECT_EQ(list->GetItemData(0), 90) << "set through SetItem, the row now has data";
    EXPECT_FALSE(list->SetItem(9, 0, LVIF_PARAM, nullptr, 0, 0, 0, 1));

    LVFINDINFO f;
    f.flags = LVFI_PARAM;
    f.lParam = 78;
    // A start of -1 searches from the first row; any other start searches only the rows after it.
    EXPECT_EQ(list->FindItem(&f, -1), 2);
    EXPECT_EQ(list->FindItem(&f, 2), -1) << "from the last row: nothing after it";
    f.lParam = 90;
    EXPECT_EQ(list->FindItem(&f, 0), -1) << "no going round";

    list->SetItemData(2, 10);
    list->SetItem(1, 0, LVIF_PARAM, nullptr, 0, 0, 0, 50);
    std::vector<LPARAM> seen;
    // The compare callback must be a plain function pointer, so it cannot capture and reaches the
    // vector through this static instead.
    static std::vector<LPARAM>* s_seen;
    s_seen = &seen;
    ASSERT_TRUE(list->SortItems(
        [](LPARAM a, LPARAM b, LPARAM) {
            s_seen->push_back(a);
            s_seen->push_back(b);
            // The compare sorts ascending by data, which puts "Mark 3" (data 10) first and the row
            // with 90 last.
            return static_cast<int>(a - b);
        },
        0));
    for (LPARAM v : seen)
        EXPECT_TRUE(v == 10 || v == 50 || v == 90) << "the compare gets item data, not looks: " << v;
    EXPECT_EQ(list->GetItemData(0), 10);
    EXPECT_EQ(list->GetItemData(2), 90);
    EXPECT_EQ(list->GetItemText(0, 0), "Mark 3");
}

TEST_F(StyledLists, CellRowAndColumnLooksResolveInThatOrder)
{
    struct Case {
        const char* name;
        std::function<void(CListCtrlStyled&)> looks;
        int subItem;
        bool selected;
        COLORREF text;  // CLR_DEFAULT: the list's own (or the selected default)
        COLORREF back;
    };
    // CLR_DEFAULT in a case means the list's own colour, or the system highlight colours when the
    // cell is selected.
    const COLORREF d = CLR_DEFAULT;
    const std::vector<Case> cases = {
        {"no looks", [](CListCtrlStyled&) {}, 1, false, d, d},
        {"a colour without its flag changes nothing", [](CListCtrlStyled& l) { l.SetCellTextColor(0, 1, kRed); }, 1,
         false, d, d},
        {"with its flag the cell takes it",
         [](CListCtrlStyled& l) {
             l.SetCellTextColor(0, 1, kRed);
             l.SetCellFlags(0, 1, STYLE_TEXT_COLOR);
         },
         1, false, kRed, d},
        {"a row look wins over a column look",
         [](CListCtrlStyled& l) {
             l.SetRowTextColor(0, kRed);
             l.SetRowFlags(0, STYLE_TEXT_COLOR);
             l.SetColumnTextColor(1, kBlue);
             l.SetColumnFlags(1, STYLE_TEXT_COLOR);
         },
         1, false, kRed, d},
        {"unless the column look ignores the row",
         [](CListCtrlStyled& l) {
             l.SetRowTextColor(0, kRed);
             l.SetRowFlags(0, STYLE_TEXT_COLOR);
             l.SetColumnTextColor(1, kBlue);
             l.SetColumnFlags(1, STYLE_TEXT_COLOR | STYLE_NO_ROW);
         },
         1, false, kBlue, d},
        {"the cell's own colour wins over both",
         [](CListCtrlStyled& l) {
             l.SetRowTextColor(0, kRed);
             l.SetRowFlags(0, STYLE_TEXT_COLOR);
             l.SetColumnTextColor(1, kBlue);
             l.SetColumnFlags(1, STYLE_TEXT_COLOR | STYLE_NO_ROW);
             l.SetCellTextColor(0, 1, kGreen);
             l.SetCellFlags(0, 1, STYLE_TEXT_COLOR);
         },
         1, false, kGreen, d},
        {"a cell that ignores the column",
         [](CListCtrlStyled& l) {
             l.SetColumnBackColor(1, kBlue);
             l.SetColumnFlags(1, STYLE_BACK_COLOR);
             l.SetCellFlags(0, 1, STYLE_NO_COLUMN);
         },
         1, false, d, d},
        {"a row that ignores the column",
         [](CListCtrlStyled& l) {
             l.SetColumnBackColor(1, kBlue);
             l.SetColumnFlags(1, STYLE_BACK_COLOR);
             l.SetRowFlags(0, STYLE_NO_COLUMN);
         },
         1, false, d, d},
        {"a column background elsewhere",
         [](CListCtrlStyled& l) {
             l.SetColumnBackColor(2, kBlue);
             l.SetColumnFlags(2, STYLE_BACK_COLOR);
         },
         2, false, d, kBlue},
        {"the row's first cell is the row node itself",
         [](CListCtrlStyled& l) {
             l.SetCellTextColor(0, 0, kGreen);
             l.SetCellFlags(0, 0, STYLE_TEXT_COLOR);
         },
         0, false, kGreen, d},
        {"selected without selected looks: the selected colours",
         [](CListCtrlStyled& l) {
             l.SetRowTextColor(0, kRed);
             l.SetRowFlags(0, STYLE_TEXT_COLOR);
         },
         1, true, d, d},
        {"a selected look of the row",
         [](CListCtrlStyled& l) {
             l.SetRowSelectedTextColor(0, kBlue);
             l.SetRowSelectedFlags(0, STYLE_TEXT_COLOR);
         },
         1, true, kBlue, d},
        {"other selected colours for the list",
         [](CListCtrlStyled& l) {
             l.SetSelectedTextColor(kGreen);
             l.SetSelectedBackColor(kRed);
         },
         1, true, kGreen, kRed},
    };
    for (const Case& c : cases) {
        Remake();
        c.looks(*list);
        CListCtrlStyled::CellLook look = list->ResolveCellLook(0, c.subItem, c.selected);
        // The defaults are resolved here, for example a selected cell with no selected looks
        // expects COLOR_HIGHLIGHTTEXT on COLOR_HIGHLIGHT.
        COLORREF text = c.text, back = c.back;
        if (text == CLR_DEFAULT)
            text = c.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : list->GetTextColor();
        if (back == CLR_DEFAULT)
            back = c.selected ? GetSysColor(COLOR_HIGHLIGHT) : list->GetTextBkColor();
        EXPECT_EQ(look.text, text) << c.name;
        EXPECT_EQ(look.back, back) << c.name;
        // No case sets a font style flag, so no font is made.
        EXPECT_EQ(look.font, nullptr) << c.name;
    }
}

TEST_F(StyledLists, FontStylesCombineAndAreMadeAgainWhenALookChanges)
{
    LOGFONT base;
    list->GetFont()->GetLogFont(&base);
    list->SetColumnFlags(1, STYLE_ITALIC);
    // Only column 1 has a style, so row 1's cell in it gets a font built from the list's own face
    // and height.
    CFont* columnOnly = list->ResolveCellLook(1, 1, false).font;
    ASSERT_NE(columnOnly, nullptr);
    EXPECT_EQ(Log(columnOnly).lfItalic, 1);
    EXPECT_EQ(Log(columnOnly).lfWeight, FW_NORMAL);
    EXPECT_STREQ(Log(columnOnly).lfFaceName, base.lfFaceName) << "made from the list's own font";
    EXPECT_EQ(Log(columnOnly).lfHeight, base.lfHeight);

    // Row 0's bold and column 1's italic are combined in a single font for cell (0, 1).
    list->SetRowFlags(0, STYLE_BOLD);
    CFont* combined = list->ResolveCellLook(0, 1, false).font;
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(Log(combined).lfWeight, FW_BOLD);
    EXPECT_EQ(Log(combined).lfItalic, 1);
    EXPECT_EQ(list->ResolveCellLook(0, 1, false).font, combined) << "kept in the cell";

    // SetRowFlags replaces the row's flags, so bold is dropped and the font is rebuilt as
    // underline plus the column's italic.
    list->SetRowFlags(0, STYLE_UNDERLINE);
    LOGFONT remade = Log(list->ResolveCellLook(0, 1, false).font);
    EXPECT_EQ(remade.lfWeight, FW_NORMAL);
    EXPECT_EQ(remade.lfUnderline, 1);
    EXPECT_EQ(remade.lfItalic, 1);

    // A font of the caller's, changed for another: the combination follows it.
    CFont tall, taller;
    tall.CreateFont(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    taller.CreateFont(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // A caller's font on the cell becomes the base of the combination: the cell then gets height
    // 30, and height 40 after the change, still underlined.
    list->SetCellFont(0, 1, &tall);
    EXPECT_EQ(Log(list->ResolveCellLook(0, 1, false).font).lfHeight, 30);
    list->SetCellFont(0, 1, &taller);
    LOGFONT now = Log(list->ResolveCellLook(0, 1, false).font);
    EXPECT_EQ(now.lfHeight, 40);
    EXPECT_EQ(now.lfUnderline, 1);
    // Row 1, column 2 has no font styles anywhere, so it gets no font.
    EXPECT_EQ(list->ResolveCellLook(1, 2, false).font, nullptr);

    // A selected row without selected fonts keeps its normal ones.
    EXPECT_EQ(Log(list->ResolveCellLook(1, 1, true).font).lfItalic, 1);
}

TEST_F(StyledLists, LooksMoveWithTheirColumns)
{
    list->SetColumnTextColor(2, kBlue);
    list->SetColumnFlags(2, STYLE_TEXT_COLOR);
    list->SetCellBackColor(0, 2, kGreen);
    list->SetCellFlags(0, 2, STYLE_BACK_COLOR);
    // Inserting at 1 shifts column 2's column and cell looks to index 3, just as it shifts the
    // texts.
    ASSERT_EQ(list->InsertColumn(1, "new", LVCFMT_LEFT, 50), 1);
    EXPECT_EQ(list->ResolveCellLook(0, 3, false).text, kBlue);
    EXPECT_EQ(list->ResolveCellLook(0, 3, false).back, kGreen);
    EXPECT_EQ(list->ResolveCellLook(0, 2, false).text, list->GetTextColor());
    EXPECT_EQ(list->GetItemText(0, 3), "cell 02") << "the texts moved the same way";
    // Deleting the inserted column moves the looks back to index 2.
    ASSERT_TRUE(list->DeleteColumn(1));
    EXPECT_EQ(list->ResolveCellLook(0, 2, false).text, kBlue);
    EXPECT_EQ(list->ResolveCellLook(0, 2, false).back, kGreen);

    // At column 0 the row node stays column 0's look: the first two columns' looks change places.
    list->SetCellTextColor(0, 0, kRed);
    list->SetCellFlags(0, 0, STYLE_TEXT_COLOR);
    list->SetCellTextColor(0, 1, kGreen);
    list->SetCellFlags(0, 1, STYLE_TEXT_COLOR);
    // Cell 0's red stays at column 0, cell 1's green moves to 2, and the new column 1 has no look.
    ASSERT_EQ(list->InsertColumn(0, "first", LVCFMT_LEFT, 50), 0);
    EXPECT_EQ(list->ResolveCellLook(0, 0, false).text, kRed);
    EXPECT_EQ(list->ResolveCellLook(0, 1, false).text, list->GetTextColor());
    EXPECT_EQ(list->ResolveCellLook(0, 2, false).text, kGreen);
    EXPECT_EQ(list->ResolveCellLook(0, 3, false).text, kBlue) << "column looks shift with the columns";

    // Deleting the only column deletes every row.
    Remake();
    deleted = 0;
    ASSERT_TRUE(list->DeleteColumn(2));
    ASSERT_TRUE(list->DeleteColumn(1));
    ASSERT_TRUE(list->DeleteColumn(0));
    EXPECT_EQ(list->GetItemCount(), 0);
    // Both rows are reported to the parent through LVN_DELETEITEM.
    EXPECT_EQ(deleted, 2);
}

TEST_F(StyledLists, IndexesOutsideTheListThrowAndChangeNothing)
{
    list->SetColumnTextColor(2, kBlue);
    list->SetColumnFlags(2, STYLE_TEXT_COLOR);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"a row past the end", [&] { list->SetCellTextColor(5, 0, kRed); }},
        {"a negative row", [&] { list->SetRowFlags(-1, STYLE_BOLD); }},
        {"a sub-item past the row's cells", [&] { list->SetCellFlags(0, 9, STYLE_BOLD); }},
        {"a negative sub-item", [&] { list->SetCellSelectedFlags(0, -2, STYLE_BOLD); }},
        {"a column past the looks", [&] { list->SetColumnTextColor(7, kRed); }},
        {"resolving a cell outside", [&] { list->ResolveCellLook(0, 7, false); }},
        {"deleting a column that is not there", [&] { list->DeleteColumn(3); }},
        {"deleting a negative column", [&] { list->DeleteColumn(-1); }},
        {"an order with a column twice", [&] {
             int order[3] = {0, 0, 1};
             // The order lists column 0 twice, which is refused like an index outside the list.
             list->SetColumnOrderArray(3, order);
         }},
    };
    // Each call must throw CInvalidArgException; the checks after the loop show that none of them
    // changed the columns, rows or looks.
    for (const auto& [name, call] : calls)
        EXPECT_THROW(call(), CInvalidArgException) << name;
    EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->ResolveCellLook(0, 2, false).text, kBlue) << "the looks are as they were";
    EXPECT_EQ(list->ResolveCellLook(0, 1, false).text, list->GetTextColor());

    // A valid order: display position 0 shows column 2, so resolving sub-item 0 gives column 2's
    // blue.
    int order[3] = {2, 0, 1};
    EXPECT_TRUE(list->SetColumnOrderArray(3, order));
    EXPECT_EQ(list->ResolveCellLook(0, 0, false).text, kBlue) << "entry 0 took the look of 2";
}

TEST_F(StyledLists, ASelectedRowPaintsInTheSelectedColoursAndStaysSelected)
{
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list->SetRowTextColor(0, kRed);
    list->SetRowFlags(0, STYLE_TEXT_COLOR | STYLE_BOLD);
    list->SetColumnBackColor(2, RGB(255, 255, 0));
    list->SetColumnFlags(2, STYLE_BACK_COLOR);
    list->SetSelectedBackColor(RGB(0, 128, 0));
    // Row 1 is selected and the pump delivers that change; the record is then cleared so only
    // changes made while painting remain.
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    changes.clear();
    list->Invalidate();
    // Taking the snapshot paints the list, which deselects and reselects the row around its own
    // drawing, as the next two checks expect.
    SavedWindow shot(list->m_hWnd, "styled_list");
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED), LVIS_SELECTED) << "selected again after the paint";
    EXPECT_EQ(changes, (std::vector<Change>{{1, 0}, {1, LVIS_SELECTED}})) << "the parent saw it go and come";

    CRect row0, row1;
    list->GetItemRect(0, &row0, LVIR_BOUNDS);
    list->GetItemRect(1, &row1, LVIR_BOUNDS);
    // Pixels 0 to 220 cover columns A and B of row 0, where the row's red bold text is drawn.
    EXPECT_GT(shot.Count(CRect(0, row0.top, 220, row0.bottom), kRed), 10) << "row 0 in red";
    EXPECT_GT(shot.Count(CRect(220, row0.top, 330, row0.bottom), RGB(255, 255, 0)), 100) << "column 2's background";
    // Across all three columns the selected row shows the list's selected background, not the
    // system highlight.
    EXPECT_GT(shot.Count(CRect(0, row1.top, 330, row1.bottom), RGB(0, 128, 0)), 1000) << "the selected background";
    EXPECT_EQ(shot.Count(row1, GetSysColor(COLOR_HIGHLIGHT)), 0) << "not the list's own highlight";
}

TEST_F(StyledLists, AnIndexErrorInAMessageHandlerIsTracedAndTheLoopGoesOn)
{
    int handled = 0;
    page.onMessage = [&](uint32_t msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg != WM_APP)
            return -2;
        ++handled;
        if (wp == 1)
            list->SetColumnTextColor(9, kRed);  // throws
        return 0;
    };
    page.PostMessage(WM_APP, 1);
    page.PostMessage(WM_APP, 2);
    Pump();
    EXPECT_EQ(handled, 2) << "the second message was handled after the first threw";
    EXPECT_TRUE(IsWindow(list->m_hWnd));
}

TEST_F(StyledLists, DestroyingTheListDeletesItsRows)
{
    deleted = 0;
    // Destroying the window deletes each row and notifies the parent once per row.
    list->DestroyWindow();
    EXPECT_EQ(deleted, 2);

    // An object deleted while its window lives frees its rows' looks all the same.
    Remake();
    list->SetCellFlags(1, 2, STYLE_BOLD);
    deleted = 0;
    // Releasing the object while its window still exists must delete the rows the same way,
    // including row 1, whose cell carries a look.
    list.reset();
    EXPECT_EQ(deleted, 2);
}

}  // namespace
