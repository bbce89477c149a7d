/*
 * Tests of SVLButton's owner-drawn face on a popup RecordingWindow made for each test. SavedWindow
 * takes a picture of a button so single pixels, counts of a colour or rows of ink can be checked.
 * The face colour, the focus mark's arrow and the frame follow theApp.InputMode and the scheme set
 * by SVLButton::SetNightMode, and each case sets both before creating its button. Other tests
 * check the grey of disabled text, the centring and measuring of two-line captions, captions
 * wrapped to fit their face, and that the scheme is one value for all buttons.
 */
#include <string>

#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/PageLayout.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/SVLButton.h"

namespace {

using plat::testing::Pump;

// Colours the pictures' pixels are compared against.
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kOlive = RGB(128, 128, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class SVLButtons : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The page colour is none of the faces expected below, so a page pixel cannot pass for a
        // face.
        page.colour = RGB(0, 128, 128);
        ASSERT_TRUE(page.MakePopup(40, 40, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
        Pump();
    }
    // The page goes before the base tears down the toolkit.
    void TearDown() override
    {
        page.DestroyWindow();
        ToolkitTest::TearDown();
    }
    RecordingWindow page;
};

TEST_F(SVLButtons, FaceAndFocusMarkFollowTheInputModeAndTheScheme)
{
    // mark turns the focus mark on; kAutomaticColour lets the input mode and scheme choose the
    // face; face is the pixel expected at (90, 8) and arrow whether (6, 30) is black.
    struct Case {
        const char* name;
        int inputMode;  // 0 keypad, 1 touch
        int night;
        bool mark;
        COLORREF background;
        COLORREF face;
        bool arrow;
    };
    const Case cases[] = {
        {"button_keypad_day", 0, 0, false, SVLButton::kAutomaticColour, kGrey, false},
        {"button_keypad_day_focus", 0, 0, true, SVLButton::kAutomaticColour, kYellow, true},
        {"button_keypad_night", 0, 1, false, SVLButton::kAutomaticColour, kRed, false},
        {"button_keypad_night_focus", 0, 1, true, SVLButton::kAutomaticColour, kOlive, true},
        {"button_touch_day_focus", 1, 0, true, SVLButton::kAutomaticColour, kGrey, false},
        {"button_touch_night_focus", 1, 1, true, SVLButton::kAutomaticColour, kRed, false},
        {"button_keypad_night_focus_blue", 0, 1, true, RGB(0, 0, 255), RGB(0, 0, 255), true},
        {"button_touch_day_blue", 1, 0, false, RGB(0, 0, 255), RGB(0, 0, 255), false},
    };
    // Keypad day with the mark gives a yellow face and the arrow; in touch input the mark changes
    // neither. An explicit background is the face in either mode.
    for (const Case& c : cases) {
        theApp.InputMode = c.inputMode;
        SVLButton::SetNightMode(c.night);
        SVLButton b;
        ASSERT_TRUE(b.Create("SET", WS_VISIBLE, CRect(10, 10, 110, 70), &page, 1001));
        // The button must be owner-drawn for its own painting to run.
        EXPECT_EQ(b.GetButtonStyle() & BS_TYPEMASK, BS_OWNERDRAW) << c.name;
        b.SetBkColour(c.background);
        b.SetFocusMark(c.mark);
        SavedWindow shot(b.m_hWnd, c.name);
        ASSERT_TRUE(shot.ok()) << c.name;
        EXPECT_EQ(shot.At(90, 8), c.face) << c.name;
        // The arrow's middle, at the left of the face.
        EXPECT_EQ(shot.At(6, 30) == kBlack, c.arrow) << c.name;
        // The corner pixel tells the frames apart: black in keypad input, the system 3D light
        // colour in touch.
        if (c.inputMode == 0)
            EXPECT_EQ(shot.At(0, 0), kBlack) << c.name << ": the keypad frame";
        else
            EXPECT_EQ(shot.At(0, 0), GetSysColor(COLOR_3DLIGHT)) << c.name << ": the touch frame";
        b.DestroyWindow();
    }
}

TEST_F(SVLButtons, DisabledTextIsGreyInBothSchemes)
{
    theApp.InputMode = 0;
    CFont big;
    // A heavy 30-pixel font gives the four M's enough ink to pass the count of 100 grey pixels.
    big.CreateFont(30, 0, 0, 0, FW_HEAVY, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int night : {0, 1}) {
        SVLButton::SetNightMode(night);
        SVLButton b;
        ASSERT_TRUE(b.Create("MMMM", WS_VISIBLE | WS_DISABLED, CRect(10, 10, 110, 70), &page, 1001));
        b.SetFont(&big);
        SavedWindow shot(b.m_hWnd, night ? "button_disabled_night" : "button_disabled_day");
        ASSERT_TRUE(shot.ok());
        // In the picture's coordinates: the button is 100 by 60, so this box lies inside its face.
        CRect text(6, 10, 94, 50);
        EXPECT_GT(shot.Count(text, RGB(128, 128, 128)), 100) << night;
        EXPECT_EQ(shot.Count(text, kBlack), 0) << night;
        b.DestroyWindow();
    }
}

TEST_F(SVLButtons, TwoLinesAreCentredAsOneBlock)
{
    theApp.InputMode = 0;
    SVLButton b;
    ASSERT_TRUE(b.Create("Clear\nLogs", WS_VISIBLE, CRect(10, 10, 110, 110), &page, 1001));
    b.SetTextColour(RGB(0, 0, 255));
    SavedWindow shot(b.m_hWnd, "button_two_lines");
    ASSERT_TRUE(shot.ok());
    CRect inside(4, 4, 96, 96);
    // Ink rows are those holding any colour but the grey face; a 100-pixel-high button has its
    // middle at 50, and the block of both lines must centre within 4 of it.
    int first = shot.FirstInkRow(inside, kGrey), last = shot.LastInkRow(inside, kGrey);
    ASSERT_GE(first, 0);
    EXPECT_GT(last - first, 20) << "two lines";
    EXPECT_NEAR((first + last) / 2, 50, 4) << "the block stands in the middle";

    CClientDC dc(&b);
    dc.SelectObject(b.GetFont());
    // MeasureText of two lines must give exactly twice the height of one.
    CSize one = b.MeasureText(&dc, "Clear");
    CSize two = b.MeasureText(&dc, "Clear\nLogs");
    EXPECT_EQ(two.cy, 2 * one.cy);
}

// A caption too long for its face, as the cockpit's pages have them in the dialog font: every
// line its words wrap to is shown inside the face, clear of the frame and, in keypad input, of
// the focus mark's arrow, in a smaller size of the font where the button's own does not fit.
TEST_F(SVLButtons, ACaptionIsShownWholeInsideItsFace)
{
    CFont dialogFont;
    // A 22-pixel extra-bold Arial, the dialog font the pages' captions use.
    dialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const struct {
        const char* name;
        int inputMode;
        const char* text;
        int width, height;
        int lines;
    } cases[] = {
        {"button_wraps_to_two_lines", 1, "Reset Current", 135, 50, 2},
        {"button_wraps_to_two_lines_keypad", 0, "Reset Current", 135, 50, 2},
        {"button_clear_of_the_arrow", 0, "Select Return/Mark\nMODE", 195, 58, 2},
        {"button_two_lines_in_a_low_face", 1, "SELECT\nPOLYGON", 180, 36, 2},
        {"button_one_long_word", 0, "LEFT/RIGHT", 126, 49, 1},
    };
    for (const auto& c : cases) {
        theApp.InputMode = c.inputMode;
        SVLButton b;
        ASSERT_TRUE(b.Create(c.text, WS_VISIBLE, CRect(10, 10, 10 + c.width, 10 + c.height), &page, 1001));
        b.SetFont(&dialogFont);
        // Each caption the page layout finds crowded becomes its own failure.
        for (const std::string& crowded : page_layout::CrowdedCaptions(page.m_hWnd))
            ADD_FAILURE() << c.name << ": " << crowded;
        SavedWindow shot(b.m_hWnd, c.name);
        ASSERT_TRUE(shot.ok()) << c.name;
        // The frame is 3 pixels in keypad input and 2 in touch; lines of ink are counted only
        // inside it.
        const int frame = c.inputMode == 0 ? 3 : 2;
        EXPECT_EQ(shot.InkLines(CRect(frame, frame, c.width - frame, c.height - frame)), c.lines) << c.name;
        b.DestroyWindow();
    }
}

TEST_F(SVLButtons, TheSchemeIsOneForAllButtons)
{
    // SetNightMode returns the scheme it replaces: setting 1, then 0, then 0 again gives 0, 1 and
    // 0.
    EXPECT_EQ(SVLButton::SetNightMode(1), 0);
    EXPECT_EQ(SVLButton::SetNightMode(0), 1);
    EXPECT_EQ(SVLButton::SetNightMode(0), 0);
}

}  // namespace
