/*
 * Makes the small indicator controls as children of a popup page and checks their pixels in saved
 * pictures: blinking LEDs, a blue progress bar, panel text that changes colours by night, and a
 * swatch of even colour bands. Each case creates its control, saves a picture, and compares single
 * pixels by position or counts a colour inside a rectangle. Controls are destroyed inside each
 * loop, so the next case draws on the bare page again.
 */
#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/CMyStatic.h"
#include "ui/HLeds.h"
#include "ui/HProgressBar.h"
#include "ui/SColorTest.h"

namespace {

using plat::testing::Pump;

// The page colour; finding it inside a control means the control painted nothing at that pixel.
constexpr COLORREF kPage = RGB(0, 128, 128);

class Indicators : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        page.colour = kPage;
        // Clipping children keeps the page's own painting out of the areas the controls' pictures
        // are taken from.
        ASSERT_TRUE(page.MakePopup(40, 40, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
        Pump();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        ToolkitTest::TearDown();
    }
    RecordingWindow page;
};

TEST_F(Indicators, AnLedShowsItsColourAtTheNextTickWithAGreyFrame)
{
    struct Case {
        const char* name;
        int code;
        int lit;
        COLORREF inside;
    };
    const Case cases[] = {
        {"led_green_lit", HLeds::kGreen, 1, RGB(0, 255, 0)},
        {"led_green_dark", HLeds::kGreen, 0, RGB(6, 60, 6)},
        {"led_red_lit", HLeds::kRed, 1, RGB(250, 0, 0)},
        {"led_red_lit_2_is_dark", HLeds::kRed, 2, RGB(85, 10, 10)},
        {"led_blue_dark", HLeds::kBlue, 0, RGB(0, 0, 0)},
        {"led_yellow_lit", HLeds::kYellow, 1, RGB(255, 255, 0)},
        {"led_yellow_dark", HLeds::kYellow, 0, RGB(75, 75, 20)},
        {"led_unknown_code", 2010, 1, kPage},
    };
    uint32_t now = 1000;
    // The LED reads this injected clock, so advancing now by kBlinkMs and pumping makes its tick
    // due without waiting on real time.
    plat::testing::SetInputClock([&] { return now; });
    for (const Case& c : cases) {
        HLeds led;
        ASSERT_TRUE(led.Create("", WS_VISIBLE, CRect(20, 20, 60, 50), &page));
        Pump();
        led.StartBlink();
        led.SetLed(c.code, c.lit);
        // IsLit gives back the lit value as set, 2 included, although 2 draws the dark colour.
        EXPECT_EQ(led.IsLit(), c.lit);
        {
            SavedWindow before(led.m_hWnd, std::string(c.name) + "_before_tick");
            ASSERT_TRUE(before.ok());
            // (20, 15) is the middle of the 40 x 30 LED; before the first tick it still shows the
            // page.
            EXPECT_EQ(before.At(20, 15), kPage) << c.name << ": nothing until the first tick";
        }
        now += HLeds::kBlinkMs;
        Pump();
        SavedWindow shot(led.m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        // The unknown code 2010 leaves the middle in the page colour, while the grey frame is
        // still expected.
        EXPECT_EQ(shot.At(20, 15), c.inside) << c.name;
        EXPECT_EQ(shot.At(0, 15), RGB(128, 128, 128)) << c.name << ": the left edge of the frame";
        EXPECT_EQ(shot.At(20, 0), RGB(128, 128, 128)) << c.name << ": the top edge";
        // Destroyed and pumped, so the next case's LED starts before its own first tick.
        led.DestroyWindow();
        Pump();
    }
}

TEST_F(Indicators, AProgressBarFillsItsShareInBlue)
{
    struct Case {
        const char* name;
        uint32_t style;
        int low, high, pos;
        CRect blue;  // empty: no bar
    };
    // 100 x 40. Horizontal: right edge = left + (width * pct / 100 + left).
    const Case cases[] = {
        {"hprogress_quarter", 0, 0, 200, 50, CRect(1, 1, 27, 40)},
        {"hprogress_full", 0, 0, 200, 200, CRect(1, 1, 100, 40)},
        {"hprogress_vertical_half", PBS_VERTICAL, 0, 100, 50, CRect(1, 20, 100, 40)},
        {"hprogress_empty_range", 0, 30, 30, 30, CRect()},
    };
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    for (const Case& c : cases) {
        HProgressBar bar;
        ASSERT_TRUE(bar.Create(WS_VISIBLE | c.style, CRect(20, 20, 120, 60), &page, 60));
        bar.SetRange32(c.low, c.high);
        bar.SetPos(c.pos);
        SavedWindow shot(bar.m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        // Counts blue over the whole 100 x 40 bar. In the quarter case, 50 in 0..200 is 25%, so
        // the fill spans x 1 to 26: 26 x 39 = 1014 pixels. An empty CRect expects 0.
        EXPECT_EQ(shot.Count(CRect(0, 0, 100, 40), kBlue), c.blue.Width() * c.blue.Height()) << c.name;
        // The shadow colour at (0, 0) is the sunken frame's outer corner, drawn in every case.
        EXPECT_EQ(shot.At(0, 0), GetSysColor(COLOR_BTNSHADOW)) << c.name << ": the sunken frame";
        if (!c.blue.IsRectEmpty()) {
            // The corners of the expected fill are checked, so the blue must sit where the case
            // puts it and not only match in count.
            EXPECT_EQ(shot.At(c.blue.left, c.blue.top), kBlue) << c.name;
            EXPECT_EQ(shot.At(c.blue.right - 1, c.blue.bottom - 1), kBlue) << c.name;
        }
        bar.DestroyWindow();
    }
    // A position the range has lost draws the frame only.
    HProgressBar bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(20, 20, 120, 60), &page, 60));
    bar.SetRange32(0, 200);
    bar.SetPos(150);
    bar.SetRange32(0, 100);  // the position is kept inside: 100, the full bar
    SavedWindow shot(bar.m_hWnd, "hprogress_range_shrunk");
    ASSERT_TRUE(shot.ok());
    // Shrinking the range pulls the position down to the new top, so the bar is as full as in the
    // full case: 99 x 39 blue pixels.
    EXPECT_EQ(bar.GetPos(), 100);
    EXPECT_EQ(shot.Count(CRect(0, 0, 100, 40), kBlue), 99 * 39);
}

TEST_F(Indicators, APanelTextTurnsOliveOnBlackOnlyByNight)
{
    TempDrive drive;
    CVelmoraDoc doc;
    // The panel text chooses day or night from the global document's DisplayMode, so the global is
    // pointed at this one.
    g_pDoc = &doc;
    CFont big;
    big.CreateFont(30, 0, 0, 0, FW_HEAVY, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CMyStatic text;
    ASSERT_TRUE(text.Create("88.8", WS_VISIBLE, CRect(20, 20, 220, 60), &page));
    text.SetFont(&big);
    {
        SavedWindow day(text.m_hWnd, "panel_text_day");
        ASSERT_TRUE(day.ok());
        // (199, 39) is the bottom-right pixel of the 200 x 40 control, where no text reaches and
        // only the background shows.
        EXPECT_EQ(day.At(199, 39), GetSysColor(COLOR_BTNFACE)) << "by day a plain static";
        EXPECT_GT(day.Count(CRect(0, 0, 200, 40), RGB(0, 0, 0)), 50);
    }
    // DisplayMode 1 is night; Invalidate makes the next picture show the new colours.
    doc.DisplayMode = 1;
    text.Invalidate();
    SavedWindow night(text.m_hWnd, "panel_text_night");
    ASSERT_TRUE(night.ok());
    EXPECT_EQ(night.At(199, 39), RGB(0, 0, 0));
    EXPECT_GT(night.Count(CRect(0, 0, 200, 40), RGB(128, 128, 0)), 50);

    // Disabled by night it asks for green; the answer is the black brush either way.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    text.EnableWindow(false);
    // The colour message goes to the page, the control's parent, with a memory DC whose text and
    // background colours are then read back.
    auto brush = page.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(mem.m_hDC),
                                  reinterpret_cast<LPARAM>(text.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(mem.GetTextColor(), RGB(0, 128, 0));
    EXPECT_EQ(mem.GetBkColor(), RGB(0, 0, 0));
    text.EnableWindow(true);
    // Enabled again, the text colour returns to olive; the returned brush is not checked this
    // time.
    page.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(mem.m_hDC), reinterpret_cast<LPARAM>(text.m_hWnd));
    EXPECT_EQ(mem.GetTextColor(), RGB(128, 128, 0));
}

TEST_F(Indicators, TheColourSwatchPaintsSeventeenEvenBands)
{
    struct Case {
        int width;
        int band;
    };
    int top = 20;
    for (const Case& c : {Case{170, 10}, Case{100, 5}}) {
        SColorTest swatch;
        ASSERT_TRUE(swatch.Create("", WS_VISIBLE, CRect(20, top, 20 + c.width, top + 40), &page));
        // Each swatch is placed 60 pixels below the last, so the 40-pixel-high swatches never
        // overlap.
        top += 60;
        EXPECT_EQ(swatch.GetStyle() & 0x0B, 0x0Bu);
        SavedWindow shot(swatch.m_hWnd, "colour_test_" + std::to_string(c.width));
        ASSERT_TRUE(shot.ok());
        // For each band, checks its first column at mid-height and its last column on the bottom
        // row: with bands of 10, band 3 spans x 30 to 39.
        for (int i = 0; i < SColorTest::kBands; ++i) {
            EXPECT_EQ(shot.At(i * c.band, 20), SColorTest::kColours[i]) << c.width << " band " << i;
            EXPECT_EQ(shot.At(i * c.band + c.band - 1, 39), SColorTest::kColours[i]) << c.width << " band " << i;
        }
        // Band width is the width divided by seventeen, rounded down: 100 gives 5, so 85 columns
        // are painted and x 85 to 99 keep the page colour.
        for (int x = SColorTest::kBands * c.band; x < c.width; ++x)
            EXPECT_EQ(shot.At(x, 20), kPage) << c.width << ": the rest is left unpainted, at " << x;
        swatch.DestroyWindow();
    }
}

}  // namespace
