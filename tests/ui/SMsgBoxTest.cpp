/*
 * Tests SMsgBox, a message panel with a text child and a progress bar hidden until asked for, and
 * ShowTimedMessage, which holds such a panel on screen for a wait. Panels are built over the
 * fixture's view. Helpers read child rectangles in panel client coordinates and the text actually
 * placed in the kText child, which is the message preceded by blank lines that centre it
 * vertically. Sizes are checked against the line height and font extents, and colours against
 * saved captures.
 */
#include <string>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CFont.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/PromptFixture.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"
#include "view/DayNight.h"

namespace {

using plat::testing::Pump;

// The centring blank lines are CRLF pairs, so expected shown text is this prefix followed by the
// message.
std::string Breaks(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\r\n";
    return s;
}

// Measures on a memory DC with the given font, the reference for FitToText's sizes.
CSize Extent(CFont& font, const std::string& text)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    CSize size = dc.GetTextExtent(text);
    dc.SelectObject(old);
    return size;
}

class MessagePanel : public PromptFixture {
protected:
    static CRect WindowRect(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    static CRect ChildRect(SMsgBox& panel, int id)
    {
        CRect r;
        panel.GetDlgItem(id)->GetWindowRect(&r);
        panel.ScreenToClient(&r);
        return r;
    }
    static std::string Shown(SMsgBox& panel) { return panel.GetDlgItem(SMsgBox::kText)->GetWindowText(); }
    // Sizes the panel so that its text area holds exactly that many lines.
    static void GiveLines(SMsgBox& panel, int lines)
    {
        CRect window = WindowRect(panel), client;
        panel.GetClientRect(&client);
        // The frame difference turns a client height into a window height; the extra 20 lies
        // outside the text area, whose height the first check of the next test compares with lines
        // times line height.
        panel.Resize(window.Width(), lines * panel.GetLineHeight() + 20 + window.Height() - client.Height());
    }
};

TEST_F(MessagePanel, TheTextIsCentredInTheHeightOfItsArea)
{
    struct Case {
        const char* name;
        std::string text;
        int areaLines;
        int blanks;
    };
    // Blank lines are (area lines - message lines) / 2, rounded down: 8 and 2 give 3, 8 and 3 give
    // 2, and a message taller than its area gets none. Breaks already at the start stay in the
    // text but are not counted as lines.
    const Case cases[] = {
        {"two lines in eight", "Copying\nlogs", 8, 3},
        {"three lines in eight", "a\nb\nc", 8, 2},
        {"taller than the area starts at the top", "1\n2\n3\n4\n5\n6\n7\n8\n9", 8, 0},
        {"leading breaks are kept and not counted", "\r\n\nCopying\nlogs", 8, 3},
        {"one line in one", "Saving", 1, 0},
    };
    for (const Case& c : cases) {
        SMsgBox panel(c.text, RGB(255, 255, 0), RGB(0, 0, 0), &view, nullptr);
        ASSERT_TRUE(panel.m_hWnd) << c.name;
        GiveLines(panel, c.areaLines);
        EXPECT_EQ(ChildRect(panel, SMsgBox::kText).Height(), c.areaLines * panel.GetLineHeight()) << c.name;
        EXPECT_EQ(Shown(panel), Breaks(c.blanks) + c.text) << c.name;
        // A new text is centred in the same area.
        panel.SetText("One line");
        // One line in the same area gets (areaLines - 1) / 2 blank lines, for example 3 in eight.
        EXPECT_EQ(Shown(panel), Breaks((c.areaLines - 1) / 2) + "One line") << c.name;
    }
}

TEST_F(MessagePanel, FitToTextSizesThePanelToItsLongestLine)
{
    CFont ownFont, givenFont;
    ownFont.CreateFont(24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    givenFont.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    struct Case {
        const char* name;
        CFont* font;
        bool progress;
    };
    const Case cases[] = {
        {"the panel's own font", nullptr, false},
        {"a font given", &givenFont, false},
        {"with the bar shown", nullptr, true},
    };
    const std::string longest = "Reading the prescription map";
    for (const Case& c : cases) {
        SMsgBox panel("\r\nShort\n" + longest, RGB(0, 255, 0), RGB(0, 0, 0), &view, c.font);
        panel.ShowProgress(c.progress);
        const CRect before = WindowRect(panel);
        panel.FitToText();
        // With no font given, the panel is expected to measure the same as ownFont.
        const CSize extent = Extent(c.font ? *c.font : ownFont, longest);
        const int bar = c.progress ? ChildRect(panel, SMsgBox::kProgress).Height() + 10 : 0;
        const CRect after = WindowRect(panel);
        EXPECT_EQ(after.Width(), extent.cx + 30) << c.name;
        // The leading CRLF is not counted, so the height is two lines, "Short" and the longest,
        // plus the bar and 10 pixels when it is shown, plus 30.
        EXPECT_EQ(after.Height(), 2 * extent.cy + bar + 30) << c.name;
        EXPECT_EQ(after.TopLeft(), before.TopLeft()) << c.name << ": the panel stays where it is";
        EXPECT_GE(ChildRect(panel, SMsgBox::kText).Width(), extent.cx) << c.name << ": the line fits unbroken";
    }
}

TEST_F(MessagePanel, TheProgressBarTakesItsRoomFromTheText)
{
    SMsgBox panel("Copying\nlogs", RGB(255, 255, 0), RGB(0, 0, 0), &view, nullptr);
    GiveLines(panel, 8);
    const CRect window = WindowRect(panel);
    CRect client;
    panel.GetClientRect(&client);
    EXPECT_FALSE(panel.GetDlgItem(SMsgBox::kProgress)->IsWindowVisible()) << "hidden until asked for";

    panel.ShowProgress(true);
    EXPECT_EQ(WindowRect(panel), window) << "the panel keeps its size";
    const CRect bar = ChildRect(panel, SMsgBox::kProgress), text = ChildRect(panel, SMsgBox::kText);
    EXPECT_TRUE(panel.GetDlgItem(SMsgBox::kProgress)->IsWindowVisible());
    // The bar is inset 10 pixels from the left, right and bottom of the client area.
    EXPECT_EQ(bar.left, 10);
    EXPECT_EQ(bar.right, client.right - 10);
    EXPECT_EQ(bar.bottom, client.bottom - 10);
    EXPECT_EQ(text.bottom, bar.top) << "the text ends where the bar begins";
    const int lines = text.Height() / panel.GetLineHeight();
    EXPECT_LT(lines, 8);
    // Whatever whole lines remain, the two-line message is centred with (lines - 2) / 2 blank
    // lines.
    EXPECT_EQ(Shown(panel), Breaks((lines - 2) / 2) + "Copying\nlogs") << "centred again in the smaller area";

    auto* progress = static_cast<CProgressCtrl*>(panel.GetDlgItem(SMsgBox::kProgress));
    panel.SetProgress(40);
    EXPECT_EQ(progress->GetPos(), 40);
    panel.SetProgress(250);
    EXPECT_EQ(progress->GetPos(), 100) << "the range is 0 to 100";

    panel.ShowProgress(false);
    // Hiding the bar gives its room back to the text, restoring eight lines and three blank lines.
    EXPECT_EQ(ChildRect(panel, SMsgBox::kText).Height(), 8 * panel.GetLineHeight());
    EXPECT_EQ(Shown(panel), Breaks(3) + "Copying\nlogs");
}

TEST_F(MessagePanel, ItPaintsInItsColoursAndTheSettersReturnThePreviousOnes)
{
    struct Case {
        const char* name;
        int displayMode;
    };
    const Case cases[] = {{"panel_day", 0}, {"panel_night", 1}};
    for (const Case& c : cases) {
        // DisplayMode picks which entry PickDayNightEntry returns, so each case paints in a
        // different pair.
        doc.DisplayMode = c.displayMode;
        const COLORREF ink = PickDayNightEntry(MessageColours, 2), ground = PickDayNightEntry(MessageColours, 3);
        SMsgBox panel("Pattern saved", ink, ground, &view, nullptr);
        panel.FitToText();
        CRect client;
        panel.GetClientRect(&client);
        {
            SavedWindow shot(panel.m_hWnd, c.name);
            ASSERT_TRUE(shot.ok());
            CRect window = WindowRect(panel);
            // Mid-width and three pixels down lies above the text, so it shows the background.
            EXPECT_EQ(shot.At(window.Width() / 2, 3), ground) << c.name;
            EXPECT_GT(shot.Count(CRect(0, 0, window.Width(), window.Height()), ink), 20) << c.name << ": the text";
        }
        EXPECT_EQ(panel.SetBkColour(RGB(0, 0, 128)), ground) << c.name;
        EXPECT_EQ(panel.SetTextColour(RGB(255, 255, 255)), ink) << c.name;
        // Each setter returns the colour it replaces, so a second SetBkColour gives back the one
        // just set.
        EXPECT_EQ(panel.SetBkColour(RGB(0, 0, 0)), RGB(0, 0, 128)) << c.name;
        SavedWindow shot(panel.m_hWnd, std::string(c.name) + "_recoloured");
        ASSERT_TRUE(shot.ok());
        CRect window = WindowRect(panel);
        EXPECT_EQ(shot.At(window.Width() / 2, 3), RGB(0, 0, 0)) << c.name;
        EXPECT_GT(shot.Count(CRect(0, 0, window.Width(), window.Height()), RGB(255, 255, 255)), 20) << c.name;
    }

    // Built with only a parent, the panel shows placeholder text in black on RGB(192, 192, 192).
    SMsgBox placeholder(&view);
    EXPECT_EQ(Shown(placeholder).find("<Your message here>") != std::string::npos, true);
    EXPECT_EQ(placeholder.SetTextColour(RGB(255, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(placeholder.SetBkColour(RGB(0, 0, 0)), RGB(192, 192, 192));
}

TEST_F(MessagePanel, ThePanelLeavesTheFocusWithItsOwner)
{
    struct Case {
        const char* name;
        CWnd* parent;
        CWnd* owner;
    };
    const Case cases[] = {
        {"a page or the map", &view, &view},
        {"no parent: the main window", nullptr, &frame},
    };
    for (const Case& c : cases) {
        // Focus is moved elsewhere first, so the check shows the panel hands it to the owner
        // rather than finding it already there.
        later.window.SetFocus();
        SMsgBox panel("Closing the menus", RGB(0, 0, 0), RGB(192, 192, 192), c.parent, nullptr);
        // Lets pending messages run before focus is read.
        Pump();
        EXPECT_EQ(CWnd::GetFocus(), c.owner) << c.name;
        EXPECT_EQ(panel.GetOwner(), c.owner) << c.name;
        // The cancel key takes the window down; the object stays its owner's.
        panel.OnCancel();
        EXPECT_EQ(panel.m_hWnd, nullptr) << c.name;
    }
}

TEST_F(MessagePanel, ATimedMessageIsOnTheScreenThroughoutItsWait)
{
    struct Case {
        const char* name;
        int ms;
        bool fit;
        uint32_t waited;
    };
    const Case cases[] = {
        {"timed_notice", 3000, false, 3000},
        {"timed_fitted", 800, true, 800},
        {"timed_at_once", 0, false, 0},
        {"timed_negative", -5, false, 0},
    };
    doc.DisplayMode = 1;
    const COLORREF ink = PickDayNightEntry(MessageColours, 4), ground = PickDayNightEntry(MessageColours, 5);
    // SetTimedMessageWait swaps in the function used for the wait and returns the one it replaced,
    // restored after the cases.
    const auto before = SetTimedMessageWait(nullptr);
    for (const Case& c : cases) {
        bool dispatched = false;
        // Queued work that the pump runs, used to show nothing is dispatched during the wait.
        Later([&] { dispatched = true; });
        HWND panel = nullptr;
        std::vector<uint32_t> waits;
        SetTimedMessageWait([&](uint32_t ms) {
            waits.push_back(ms);
            EXPECT_FALSE(dispatched) << c.name << ": nothing else runs during the wait";
            // While the wait runs, the panel is the topmost window.
            panel = GetTopWindow(nullptr);
            CRect r;
            ::GetWindowRect(panel, &r);
            SavedWindow screen(SavedWindow::ScreenAsIs{}, c.name);
            ASSERT_TRUE(screen.ok()) << c.name;
            EXPECT_EQ(screen.At(r.left + r.Width() / 2, r.top + 3), ground) << c.name;
            EXPECT_GT(screen.Count(r, ink), 20) << c.name << ": the text is painted before the wait";
        });
        ShowTimedMessage("Flow controller not found", ink, ground, c.ms, c.fit);
        // One wait per message, with a negative time waited as 0.
        EXPECT_EQ(waits, std::vector<uint32_t>{c.waited}) << c.name;
        EXPECT_NE(panel, nullptr) << c.name;
        EXPECT_FALSE(IsWindow(panel)) << c.name << ": the panel is gone afterwards";
        // After the panel is gone, pumping runs the queued work, so it was held back during the
        // wait, not lost.
        Pump();
        EXPECT_TRUE(dispatched) << c.name;
    }
    SetTimedMessageWait(before);
}

}  // namespace
