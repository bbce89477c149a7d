/*
 * Tests the edit control inside a popup window. The popup records the notification code of every
 * WM_COMMAND it receives, so each test can count or compare the notices sent to the parent. Keys
 * are fed through the harness one at a time and the message queue is pumped after each burst. The
 * tests cover typing, backspace and delete, the text limit with multi-byte text, read-only mode
 * and focus notices. They also cover a press whose focus moves away, margins and alignment read
 * back from screenshots, scrolling the caret into view, and line wrapping.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CEdit.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::Pump;
using plat::testing::SendKey;

class Edits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        // Keeps the high word of wParam, which is the notification code sent with WM_COMMAND.
        page.onMessage = [this](uint32_t msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == WM_COMMAND)
                codes.push_back(HIWORD(wp));
            return -2;
        };
        page.colour = GetSysColor(COLOR_BTNFACE);
        ASSERT_TRUE(page.MakePopup(40, 40, 500, 300));
        Pump();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        Pump();
    }
    void Type(const std::string& keys)
    {
        // Lower-case letters are sent as their upper-case key codes. Those keys arrive without
        // Shift, so typing "JOB12" yields "job12".
        for (char c : keys)
            SendKey(static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        Pump();
    }
    int Count(uint32_t code) const
    {
        int n = 0;
        for (uint32_t c : codes)
            n += c == code;
        return n;
    }

    RecordingWindow page;
    std::vector<uint32_t> codes;
};

TEST_F(Edits, TypingInsertsAtTheCaretAndBackspaceTakesTheCharacterBefore)
{
    CEdit e;
    ASSERT_TRUE(e.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 210, 40), &page, 10));
    e.SetFocus();
    Type("JOB12");
    EXPECT_EQ(e.GetWindowText(), "job12");
    // The caret at 3 sits after "job", so backspace removes 'b' and leaves "jo12". The '9' then
    // goes in at index 2, and the caret ends at 3.
    e.SetSel(3, 3);
    SendKey(VK_BACK);
    Type("9");
    EXPECT_EQ(e.GetWindowText(), "jo912");
    int s = 0, t = 0;
    e.GetSel(s, t);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(t, 3);
    // An end of -1 extends the selection to the end of the text.
    e.SetSel(0, -1);
    SendKey(VK_DELETE);
    Pump();
    EXPECT_EQ(e.GetWindowText(), "") << "a selection is deleted whole";
    EXPECT_TRUE(e.GetModify());
    // The text changes eight times in this test: five typed characters, one backspace, the '9' and
    // the delete.
    EXPECT_GE(Count(EN_CHANGE), 7);
}

TEST_F(Edits, TheLimitCountsCharactersAndTellsTheParentWhenReached)
{
    CEdit e;
    ASSERT_TRUE(e.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 210, 40), &page, 10));
    e.SetLimitText(4);
    EXPECT_EQ(e.GetLimitText(), 4u);
    e.SetFocus();
    // The fifth key is refused, and EN_MAXTEXT is sent once for it.
    Type("12345");
    EXPECT_EQ(e.GetWindowText(), "1234");
    EXPECT_EQ(Count(EN_MAXTEXT), 1);
    // Multi-byte characters count once each and are never cut in two.
    e.SetWindowText("");
    // Nine bytes make up five characters. A limit of four keeps four whole characters, which is
    // seven bytes. A byte count would have cut the text inside its third character.
    e.ReplaceSel("\xC3\xA9t\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(e.GetWindowText(), "\xC3\xA9t\xC3\xA9\xC3\xA9");
}

TEST_F(Edits, AReadOnlyEditIgnoresTypingButKeepsItsCaret)
{
    CEdit e;
    ASSERT_TRUE(e.Create(WS_VISIBLE | ES_READONLY, CRect(10, 10, 210, 40), &page, 10));
    e.SetWindowText("N 45 12.3");
    e.SetFocus();
    Type("7");
    SendKey(VK_BACK);
    SendKey(VK_END);
    Pump();
    EXPECT_EQ(e.GetWindowText(), "N 45 12.3");
    int s = 0, t = 0;
    e.GetSel(s, t);
    // "N 45 12.3" is nine characters long, so End puts the caret at 9 even though typing and
    // backspace were ignored.
    EXPECT_EQ(s, 9) << "End moved the caret";
    EXPECT_TRUE(e.SetReadOnly(false));
    // The caret stayed at the end, so the digit is appended.
    Type("4");
    EXPECT_EQ(e.GetWindowText(), "N 45 12.34");
}

TEST_F(Edits, FocusArrivingAndLeavingIsToldToTheParent)
{
    CEdit a, b;
    ASSERT_TRUE(a.Create(WS_VISIBLE, CRect(10, 10, 210, 40), &page, 10));
    ASSERT_TRUE(b.Create(WS_VISIBLE, CRect(10, 50, 210, 80), &page, 11));
    codes.clear();
    a.SetFocus();
    b.SetFocus();
    // Moving the focus from a to b first tells of a losing it and then of b gaining it.
    EXPECT_EQ(codes, (std::vector<uint32_t>{EN_SETFOCUS, EN_KILLFOCUS, EN_SETFOCUS}));
}

// A page that answers a touched field by moving the focus on (and opening a pad, or closing):
// the press then holds no capture, so the next touch reaches what it touches.
TEST_F(Edits, APressWhoseFocusWentElsewhereTakesNoCapture)
{
    // The same press is checked twice: once with a kept and once with a destroyed from inside its
    // own focus notice. a is on the heap so the handler can destroy it while b stays alive.
    for (const bool destroyed : {false, true}) {
        auto a = std::make_unique<CEdit>();
        CEdit b;
        ASSERT_TRUE(a->Create(WS_VISIBLE | ES_READONLY, CRect(10, 10, 210, 40), &page, 10));
        ASSERT_TRUE(b.Create(WS_VISIBLE, CRect(10, 50, 210, 80), &page, 11));
        page.onMessage = [&](uint32_t msg, WPARAM wp, LPARAM) -> LRESULT {
            // Reacts only to edit 10 gaining the focus, which the press on it causes.
            if (msg == WM_COMMAND && LOWORD(wp) == 10 && HIWORD(wp) == EN_SETFOCUS) {
                b.SetFocus();
                if (destroyed)
                    a->DestroyWindow();
            }
            return -2;
        };
        plat::testing::Press(plat::testing::CenterOf(a->m_hWnd));
        Pump();
        EXPECT_EQ(::GetCapture(), nullptr) << destroyed;
        EXPECT_EQ(::GetFocus(), b.m_hWnd) << destroyed;
        // Ends the press so that no button state carries into the next round.
        plat::testing::Release(plat::testing::CenterOf(b.m_hWnd));
        Pump();
        // The handler captures b by reference, and b goes out of scope at the end of each round.
        page.onMessage = nullptr;
        // When a was destroyed inside the handler, it is not destroyed a second time.
        if (a->m_hWnd)
            a->DestroyWindow();
        b.DestroyWindow();
        Pump();
    }
}

TEST_F(Edits, MarginsAndAlignmentPlaceTheText)
{
    struct Case {
        uint32_t style;
        int left, right;
        const char* name;
    };
    const Case cases[] = {
        {ES_LEFT, 10, 0, "edit_left_margin_10"},
        {ES_LEFT, 5, 0, "edit_left_margin_5"},
        {ES_CENTER | ES_MULTILINE, 0, 0, "edit_centred"},
        {ES_RIGHT, 0, 5, "edit_right_margin_5"},
    };
    COLORREF white = GetSysColor(COLOR_WINDOW);
    for (const Case& c : cases) {
        CEdit e;
        ASSERT_TRUE(e.Create(WS_VISIBLE | c.style, CRect(10, 10, 210, 40), &page, 10));
        e.SetMargins(static_cast<unsigned>(c.left), static_cast<unsigned>(c.right));
        // Left is packed into the low word and right into the high word. For example, right 5
        // gives 5<<16 = 327680.
        EXPECT_EQ(e.GetMargins(), static_cast<uint32_t>(c.left | (c.right << 16)));
        e.SetWindowText("WIDTH");
        SavedWindow shot(e.m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        CRect all(0, 0, 200, 30);
        int first = shot.FirstInkColumn(all, white), last = shot.LastInkColumn(all, white);
        ASSERT_GE(first, 0) << c.name;
        if (c.style & ES_CENTER)
            EXPECT_NEAR(first + last, 200, 4) << c.name;
        else if (c.style & ES_RIGHT)
            EXPECT_NEAR(last, 200 - 1 - c.right, 2) << c.name;
        else
            EXPECT_NEAR(first, c.left, 2) << c.name;
        e.DestroyWindow();
    }
}

TEST_F(Edits, TheCaretIsScrolledIntoView)
{
    CEdit e;
    ASSERT_TRUE(e.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 90, 40), &page, 10));
    // The text is much wider than the 80-pixel edit, so the end can only show if the view scrolls.
    e.SetWindowText("C:\\Corvane\\Data\\Jobs\\Wheat North 12.job");
    e.SetFocus();
    int end = e.GetWindowTextLength();
    e.SetSel(end, end);
    COLORREF white = GetSysColor(COLOR_WINDOW);
    SavedWindow shot(e.m_hWnd, "edit_caret_at_end");
    ASSERT_TRUE(shot.ok());
    // The end of the text shows: the last ink (the caret after ".job") stands near the right.
    int last = shot.LastInkColumn(CRect(0, 0, 80, 30), white);
    EXPECT_GT(last, 40);
    EXPECT_LT(last, 80);

    CEdit multi;
    ASSERT_TRUE(multi.Create(WS_VISIBLE | ES_MULTILINE, CRect(10, 60, 210, 100), &page, 11));
    multi.SetWindowText("one\r\ntwo\r\nthree\r\nfour\r\nfive");
    EXPECT_EQ(multi.GetLineCount(), 5);
    EXPECT_EQ(multi.LineIndex(2), 10);
    EXPECT_EQ(multi.LineFromChar(12), 2);
    // Index 23 is the start of "five", after 3+2+3+2+5+2+4+2 characters. The 40-pixel-high edit
    // cannot show all five lines.
    multi.SetSel(23, 23);  // in "five"
    int first = multi.GetFirstVisibleLine();
    EXPECT_GT(first, 0) << "the view moved down to the caret's line";
    EXPECT_LE(first, 4);
}

TEST_F(Edits, LongWordsWrapInAMultiLineEdit)
{
    CEdit e;
    // The edit is only 60 pixels wide, so the sentence must break into several lines.
    ASSERT_TRUE(e.Create(WS_VISIBLE | ES_MULTILINE | ES_CENTER | ES_READONLY, CRect(10, 10, 70, 110), &page, 10));
    e.SetWindowText("The pattern is not saved. Save it now?");
    EXPECT_GT(e.GetLineCount(), 2);
    e.SetWindowText("Short");
    EXPECT_EQ(e.GetLineCount(), 1);
}

}  // namespace
