/*
 * Creates fonts through CFont and measures them through a memory CDC, checking Arial's cell
 * metrics and widths, point sizes, a monospaced face and a symbol face. The fixture starts the UI
 * and sets up a DC compatible with the screen. Metrics and Extent each select the font, measure,
 * then select the previous font back, so every helper leaves the DC as it found it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/CDC.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

class Fonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        dc.CreateCompatibleDC(nullptr);
    }
    TEXTMETRIC Metrics(CFont& f)
    {
        CFont* old = dc.SelectObject(&f);
        TEXTMETRIC tm;
        EXPECT_TRUE(dc.GetTextMetrics(&tm));
        dc.SelectObject(old);
        return tm;
    }
    CSize Extent(CFont& f, const std::string& s)
    {
        CFont* old = dc.SelectObject(&f);
        CSize e = dc.GetTextExtent(s);
        dc.SelectObject(old);
        return e;
    }
    CDC dc;
};

// Only height, weight, charset and face are set; a width of 0 and the zero flags leave the rest to
// the font layer.
bool Make(CFont& f, int height, int weight, const char* face)
{
    return f.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

TEST_F(Fonts, ArialHasTheCellHeightAskedForAndMeasuresAsLiberationSans)
{
    // Cell heights the program asks for, with the ascent of Arial's Windows metrics
    // (1854 and 434 of 2048 units): round(1854 * h / 2288).
    struct Case {
        int height, weight, ascent;
    };
    // For example, height 14 gives round(1854 * 14 / 2288) = round(11.34) = 11 and a descent of 3.
    const Case cases[] = {
        {14, FW_BOLD, 11},     {14, FW_SEMIBOLD, 11}, {20, FW_EXTRABOLD, 16}, {22, FW_BOLD, 18},
        {22, FW_EXTRABOLD, 18}, {24, FW_BOLD, 19},     {28, FW_BOLD, 23},      {30, FW_BOLD, 24},
        {36, FW_EXTRABOLD, 29}, {17, FW_BOLD, 14},
    };
    const std::string sample = "Swath Width 12.5 m";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CFont arial, liberation;
        ASSERT_TRUE(Make(arial, c.height, c.weight, "Arial"));
        ASSERT_TRUE(Make(liberation, c.height, c.weight, "Liberation Sans"));
        TEXTMETRIC tm = Metrics(arial);
        EXPECT_EQ(tm.tmHeight, c.height);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.height - c.ascent);
        // For height 14 the em is round(14 * 2048 / 2288) = round(12.53) = 13, so the internal
        // leading is 14 - 13 = 1.
        EXPECT_EQ(tm.tmInternalLeading, c.height - static_cast<int>(std::lround(c.height * 2048.0 / 2288)));
        EXPECT_EQ(Extent(arial, sample), Extent(liberation, sample));
        EXPECT_EQ(Extent(arial, sample).cy, c.height);
    }
}

TEST_F(Fonts, WidthsFollowArialsAdvanceWidths)
{
    // Arial's advance widths in 2048ths of the em: S w a t h space W i d 1 2 . 5 m
    const int advances = 1366 + 1479 + 1139 + 569 + 1139 + 569 + 1933 + 455 + 1139 + 569 + 1139 + 1139 + 569 + 1139 +
                         569 + 1139 + 569 + 1706;
    const std::string sample = "Swath Width 12.5 m";
    for (int height : {14, 22, 36}) {
        CFont f;
        Make(f, height, FW_NORMAL, "Arial");
        // The em is rounded to whole pixels before scaling, for example 13 at height 14; the
        // tolerance is half a pixel per character, 9 for the 18 characters.
        double em = std::lround(height * 2048.0 / 2288);
        double expected = advances * em / 2048.0;
        EXPECT_NEAR(Extent(f, sample).cx, expected, sample.size() / 2.0) << height;
    }
}

TEST_F(Fonts, PointFontsAndNegativeHeightsAreCharacterHeights)
{
    CFont twenty;
    ASSERT_TRUE(twenty.CreatePointFont(200, "Arial"));
    LOGFONT lf;
    twenty.GetLogFont(&lf);
    // 200 is tenths of a point, and 20 points at 96 per inch is 26.67, rounded to 27 pixels. The
    // height is stored negative because it is a character height, not a cell height.
    EXPECT_EQ(lf.lfHeight, -27) << "20 points at 96 pixels per inch";
    TEXTMETRIC tm = Metrics(twenty);
    // Character height is the cell height less the internal leading, and the ascent 24 plus the
    // descent 6 make a cell of 30.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 27);
    EXPECT_EQ(tm.tmAscent, 24);
    EXPECT_EQ(tm.tmDescent, 6);
    EXPECT_EQ(std::string(lf.lfFaceName), "Arial");
    CFont* old = dc.SelectObject(&twenty);
    EXPECT_EQ(dc.GetTextFace(), "Arial");
    dc.SelectObject(old);
}

TEST_F(Fonts, CourierNewIsMonospacedAndWingdingsDrawsItsSymbols)
{
    CFont courier;
    Make(courier, 20, FW_NORMAL, "Courier New");
    // Equal widths for the narrowest and the widest letters show the face is fixed-pitch.
    EXPECT_EQ(Extent(courier, "iiii").cx, Extent(courier, "WWWW").cx);
    EXPECT_EQ(Metrics(courier).tmHeight, 20);

    CFont wingdings;
    Make(wingdings, 30, FW_NORMAL, "Wingdings");
    TEXTMETRIC tm = Metrics(wingdings);
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    CBitmap bm;
    bm.CreateBitmap(60, 60);
    CBitmap* oldBm = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
    CFont* oldFont = dc.SelectObject(&wingdings);
    // Transparent mode keeps the background white, so only the glyph's own pixels differ from it.
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(5, 5, "\xC3\xA0");  // Wingdings 0xE0: the right arrow of the keypads
    // More than 20 non-white pixels means a glyph was drawn, not a missing-character box or
    // nothing.
    int ink = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ink += dc.GetPixel(x, y) != RGB(255, 255, 255);
    EXPECT_GT(ink, 20);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBm);
}

}  // namespace
