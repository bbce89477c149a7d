/*
 * Drives the UI layer's button and static controls on a real popup window and checks two things:
 * what they paint, and which WM_COMMAND notifications reach their parent. Each test creates
 * controls as children of the fixture's page and pumps messages so they paint. It then captures
 * one control with SavedWindow and counts or samples pixel colours in that control's client area.
 * Clicks go through the harness's synthetic input. The commands vector keeps each notification's
 * control id and code in arrival order, and tests either compare it whole or filter it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CButton.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Click;
using plat::testing::Pump;

class ButtonsAndStatics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later step needs the UI running, and an ASSERT in SetUp ends the test before any
        // window is made.
        ASSERT_TRUE(plat::testing::StartUi());
        page.watched = {WM_COMMAND};
        // For WM_COMMAND the control id is the low word of wParam and the notification code the
        // high word, which is how each one is stored.
        page.onMessage = [this](uint32_t msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == WM_ERASEBKGND || msg == WM_PAINT)
                return -2;
            if (msg == WM_COMMAND)
                commands.push_back({LOWORD(wp), HIWORD(wp)});
            return -2;
        };
        // The page is given the button face colour, and the tests treat that colour as the colour
        // of no ink in their captures.
        page.colour = GetSysColor(COLOR_BTNFACE);
        ASSERT_TRUE(page.MakePopup(40, 40, 400, 300));
        Pump();
    }
    void TearDown() override
    {
        // The double-click test's clock lambda reads one of that test's locals, so the clock must
        // be cleared before the local is gone.
        plat::testing::SetInputClock(nullptr);
        page.DestroyWindow();
        Pump();
    }

    // A picture of one colour.
    static void Solid(CBitmap& b, int cx, int cy, COLORREF colour)
    {
        ASSERT_TRUE(b.CreateBitmap(cx, cy));
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(&b);
        mem.FillSolidRect(0, 0, cx, cy, colour);
        // Putting the previous bitmap back leaves b selected into no DC once the helper returns,
        // so a control can then use it.
        mem.SelectObject(old);
    }

    // One recorded notification; the equality operator lets whole vectors of them be compared with
    // EXPECT_EQ.
    struct Command {
        int id;
        uint32_t code;
        bool operator==(const Command& o) const { return id == o.id && code == o.code; }
    };
    RecordingWindow page;
    std::vector<Command> commands;
};

TEST_F(ButtonsAndStatics, BitmapButtonShowsItsPictureCentredInPlaceOfItsText)
{
    CBitmap picture;
    Solid(picture, 20, 10, RGB(255, 0, 0));
    CButton b;
    ASSERT_TRUE(b.Create("SETUP", WS_VISIBLE | BS_BITMAP, CRect(10, 10, 70, 40), &page, 1120));
    // SetBitmap returns the picture the button had before, which is null for a new button.
    EXPECT_EQ(b.SetBitmap(picture), nullptr);
    EXPECT_EQ(b.GetBitmap(), static_cast<HBITMAP>(picture));

    // The button is 60 x 30 and the picture 20 x 10, so centring puts the picture's corner at ((60
    // - 20) / 2, (30 - 10) / 2) = (20, 10).
    SavedWindow shot(b.m_hWnd, "bitmap_button");
    ASSERT_TRUE(shot.ok());
    // 60 x 30: the picture at (20, 10) to (40, 20).
    EXPECT_EQ(shot.Count(CRect(20, 10, 40, 20), RGB(255, 0, 0)), 200);
    EXPECT_EQ(shot.Count(CRect(0, 0, 60, 30), RGB(255, 0, 0)), 200) << "nothing red outside the picture";
    EXPECT_EQ(shot.Count(CRect(3, 3, 57, 27), GetSysColor(COLOR_BTNTEXT)), 0) << "no text on a picture button";
}

TEST_F(ButtonsAndStatics, PictureStaticTakesThePictureSizeUnlessItCentresIt)
{
    CBitmap picture;
    Solid(picture, 24, 12, RGB(0, 0, 255));
    CStatic plain, centred;
    ASSERT_TRUE(plain.Create("", WS_VISIBLE | SS_BITMAP, CRect(10, 10, 110, 110), &page));
    ASSERT_TRUE(centred.Create("", WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, CRect(150, 10, 250, 60), &page));
    plain.SetBitmap(picture);
    centred.SetBitmap(picture);
    EXPECT_EQ(plain.GetBitmap(), static_cast<HBITMAP>(picture));

    // Without SS_CENTERIMAGE the static resizes to the 24 x 12 picture. With it, the static keeps
    // its 100 x 50 size.
    CRect r;
    plain.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 24, 12));
    centred.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 100, 50));
    SavedWindow shot(centred.m_hWnd, "centred_picture_static");
    ASSERT_TRUE(shot.ok());
    // The picture is centred at ((100 - 24) / 2, (50 - 12) / 2) = (38, 19), so it fills (38, 19)
    // to (62, 31): 24 x 12 = 288 pixels.
    EXPECT_EQ(shot.Count(CRect(38, 19, 62, 31), RGB(0, 0, 255)), 24 * 12);
    // Column 37 is the first column left of the picture, so it must show the background.
    EXPECT_EQ(shot.At(37, 25), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonsAndStatics, StaticTextBreaksItsLinesAtCarriageReturnLineFeed)
{
    CStatic label;
    ASSERT_TRUE(label.Create("Spray\r\nON", WS_VISIBLE | SS_CENTER, CRect(10, 10, 210, 90), &page));
    SavedWindow shot(label.m_hWnd, "two_line_static");
    ASSERT_TRUE(shot.ok());
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    CRect all(0, 0, 200, 80);
    // FirstInkRow and LastInkRow give the top and bottom rows that hold any pixel other than the
    // face colour; a negative first row would mean nothing was drawn.
    int first = shot.FirstInkRow(all, face), last = shot.LastInkRow(all, face);
    ASSERT_GE(first, 0);
    EXPECT_GT(last - first, 12) << "two lines, one under the other";
    // A blank band between the lines.
    bool gap = false;
    // The scan stops at the first row whose 200 pixels are all the face colour, which can only
    // happen between the two lines because first and last both hold ink.
    for (int y = first; y < last && !gap; ++y)
        gap = shot.Count(CRect(0, y, 200, y + 1), face) == 200;
    EXPECT_TRUE(gap);
}

TEST_F(ButtonsAndStatics, GroupBoxFramesItsControlsAndLetsTheirClicksThrough)
{
    CButton group, inside;
    ASSERT_TRUE(group.Create("Boom", WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 210, 110), &page, 900));
    // The pushbutton is a sibling of the group box on the page, and its rectangle (60, 50)-(160,
    // 80) lies inside the box's (10, 10)-(210, 110).
    ASSERT_TRUE(inside.Create("Set", WS_VISIBLE, CRect(60, 50, 160, 80), &page, 901));
    Pump();
    SavedWindow shot(group.m_hWnd, "group_box");
    ASSERT_TRUE(shot.ok());
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The caption band (8, 0)-(60, 16) holds 52 x 16 = 832 pixels, and more than 10 of them off
    // the face colour means text was drawn there.
    EXPECT_GT(52 * 16 - shot.Count(CRect(8, 0, 60, 16), face), 10) << "the caption at the top left";
    // The box is 100 pixels high, so the etched bottom edge is a shadow row at y = 98 with a
    // highlight row under it at y = 99.
    EXPECT_EQ(shot.At(0, 60), GetSysColor(COLOR_BTNSHADOW)) << "the etched frame's left edge";
    EXPECT_EQ(shot.At(100, 98), GetSysColor(COLOR_BTNSHADOW)) << "its bottom edge, etched";
    EXPECT_EQ(shot.At(100, 99), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(shot.At(30, 50), face) << "the inside is left to the controls";

    // The click's point lies inside the group box's rectangle as well, yet the only command comes
    // from id 901 and none from the box's id 900.
    Click(CenterOf(inside.m_hWnd));
    Pump();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (Command{901, BN_CLICKED})) << "the button under the group box took the click";
}

TEST_F(ButtonsAndStatics, CheckBoxesAndRadioButtonsKeepTheirCheckState)
{
    CButton autoCheck, check, radio1, radio2, pushLike;
    ASSERT_TRUE(autoCheck.Create("Auto", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 30), &page, 1));
    ASSERT_TRUE(check.Create("Manual", WS_VISIBLE | BS_CHECKBOX, CRect(10, 40, 110, 60), &page, 2));
    ASSERT_TRUE(radio1.Create("One", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(10, 70, 110, 90), &page, 3));
    ASSERT_TRUE(radio2.Create("Two", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 100, 110, 120), &page, 4));
    ASSERT_TRUE(pushLike.Create("5", WS_VISIBLE | BS_CHECKBOX | BS_PUSHLIKE, CRect(150, 10, 200, 60), &page, 5));
    Pump();

    // Both clicks are queued before one pump, and their commands arrive in click order.
    Click(CenterOf(autoCheck.m_hWnd));
    Click(CenterOf(check.m_hWnd));
    Pump();
    EXPECT_EQ(autoCheck.GetCheck(), static_cast<int>(BST_CHECKED)) << "an automatic check box toggles itself";
    EXPECT_EQ(check.GetCheck(), static_cast<int>(BST_UNCHECKED)) << "a plain one leaves it to the program";
    EXPECT_EQ(commands, (std::vector<Command>{{1, BN_CLICKED}, {2, BN_CLICKED}}));

    // WS_GROUP on radio1 starts a group that radio2 joins, so clicking the automatic radio2 checks
    // it and clears radio1.
    radio1.SetCheck(BST_CHECKED);
    Click(CenterOf(radio2.m_hWnd));
    Pump();
    EXPECT_EQ(radio1.GetCheck(), static_cast<int>(BST_UNCHECKED));
    EXPECT_EQ(radio2.GetCheck(), static_cast<int>(BST_CHECKED));

    // Checked, a push-like check box looks pressed: its top-left edge is the dark frame.
    SavedWindow up(pushLike.m_hWnd, "push_like_unchecked");
    pushLike.SetCheck(BST_CHECKED);
    SavedWindow down(pushLike.m_hWnd, "push_like_checked");
    ASSERT_TRUE(up.ok() && down.ok());
    EXPECT_EQ(up.At(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(down.At(0, 0), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(ButtonsAndStatics, AQuickSecondPressIsADoubleClickOnlyForButtonsThatAskForIt)
{
    struct Case {
        uint32_t style;
        std::vector<uint32_t> codes;
    };
    // Plain pushbuttons report the second press as another click, while BS_NOTIFY, owner-drawn and
    // radio buttons report it as a double click.
    const Case cases[] = {
        {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
        {BS_PUSHBUTTON | BS_NOTIFY, {BN_CLICKED, BN_DOUBLECLICKED}},
        {BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
        {BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
    };
    uint32_t now = 50000;
    // The fake clock lets the test choose the time between presses: 100 apart counts as quick
    // enough for a double click.
    plat::testing::SetInputClock([&] { return now; });
    for (const Case& c : cases) {
        CButton b;
        ASSERT_TRUE(b.Create("1143", WS_VISIBLE | c.style, CRect(10, 10, 90, 60), &page, 1143));
        Pump();
        commands.clear();
        Click(CenterOf(b.m_hWnd));
        Pump();
        now += 100;
        Click(CenterOf(b.m_hWnd));
        Pump();
        // Only click and double-click codes are kept, so any other notification a style sends does
        // not affect the comparison.
        std::vector<uint32_t> codes;
        for (const Command& cmd : commands)
            if (cmd.code == BN_CLICKED || cmd.code == BN_DOUBLECLICKED)
                codes.push_back(cmd.code);
        EXPECT_EQ(codes, c.codes) << "style " << c.style;
        // Moving the clock 5000 ahead keeps this case's last press from pairing with the next
        // case's first press.
        now += 5000;
        b.DestroyWindow();
    }
}

}  // namespace
