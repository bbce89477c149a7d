/*
 * Draws on Canvas bitmaps through CDC and checks individual pixels and the box of drawn ink,
 * covering line ends, shape extents, fill rules, pen styles and caps, and wide lines against the
 * toolkit's own stroker. It also covers dash phase, blits, save and restore, text alignment and
 * wrapping, drawing from several threads, and stale handles. Each test starts the UI in SetUp.
 * Canvas.At reads one pixel, giving CLR_INVALID outside the bitmap, and Canvas.Ink gives the box
 * around drawn pixels. With no pen selected, lines come out black on the white canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CPen.h"
#include "platform/ui/backend/Backend.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/Canvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class Gdi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
};

TEST_F(Gdi, LinesLeaveOutTheirEndPixel)
{
    struct Case {
        POINT from, to, lastDrawn, end;
    };
    // Every direction, including right to left, draws its first pixel and stops one pixel short of
    // its end.
    const Case cases[] = {
        {{2, 5}, {12, 5}, {11, 5}, {12, 5}},
        {{5, 2}, {5, 12}, {5, 11}, {5, 12}},
        {{2, 2}, {12, 12}, {11, 11}, {12, 12}},
        {{12, 3}, {2, 3}, {3, 3}, {2, 3}},
    };
    for (const Case& c : cases) {
        Canvas cv(20, 20);
        cv.dc.MoveTo(c.from);
        cv.dc.LineTo(c.to);
        EXPECT_EQ(cv.At(c.from.x, c.from.y), kBlack);
        EXPECT_EQ(cv.At(c.lastDrawn.x, c.lastDrawn.y), kBlack);
        EXPECT_EQ(cv.At(c.end.x, c.end.y), kWhite) << "end " << c.end.x << "," << c.end.y;
        // MoveTo returns the previous position, which must be the end of the line just drawn.
        CPoint pos = cv.dc.MoveTo(0, 0);
        EXPECT_EQ(pos, CPoint(c.to)) << "the current position moves to the end";
    }
    Canvas dot(5, 5);
    dot.dc.MoveTo(2, 2);
    dot.dc.LineTo(2, 2);
    EXPECT_EQ(dot.At(2, 2), kWhite) << "a line of no length draws nothing";
}

TEST_F(Gdi, RectanglesAndEllipsesStayInsideRightAndBottom)
{
    Canvas cv(20, 20);
    CBrush red(kRed);
    cv.dc.SelectObject(&red);
    // With the default pen the outline covers columns 2 to 9 and rows 2 to 7: right and bottom are
    // excluded, and the brush fills inside the outline.
    cv.dc.Rectangle(2, 2, 10, 8);
    EXPECT_EQ(cv.At(2, 2), kBlack);
    EXPECT_EQ(cv.At(9, 7), kBlack);
    EXPECT_EQ(cv.At(5, 5), kRed);
    EXPECT_EQ(cv.At(10, 8), kWhite);
    EXPECT_EQ(cv.At(10, 5), kWhite);

    // Without a pen the fill stops one short of right and bottom.
    Canvas np(20, 20);
    np.dc.SelectObject(&red);
    np.dc.SelectStockObject(NULL_PEN);
    np.dc.Rectangle(2, 2, 10, 8);
    EXPECT_EQ(np.At(2, 2), kRed);
    EXPECT_EQ(np.At(8, 6), kRed);
    EXPECT_EQ(np.At(9, 7), kWhite);

    // A hollow ellipse: its outline and not its middle.
    Canvas el(30, 30);
    el.dc.SelectStockObject(HOLLOW_BRUSH);
    el.dc.Ellipse(5, 5, 25, 25);
    EXPECT_EQ(el.At(15, 15), kWhite);
    EXPECT_EQ(el.At(15, 5), kBlack);
    // The outline of the ellipse reaches exactly the bounding rectangle.
    EXPECT_EQ(el.Ink(30, 30), CRect(5, 5, 25, 25));

    Canvas fr(20, 20);
    CRect r(3, 3, 7, 9);
    fr.dc.FillRect(&r, &red);
    EXPECT_EQ(fr.Ink(20, 20), r);
    // The top-left colour draws the top and left edges, and the bottom-right colour draws the
    // right column (17) and the bottom row (17).
    fr.dc.Draw3dRect(CRect(10, 10, 18, 18), RGB(1, 1, 1), RGB(2, 2, 2));
    EXPECT_EQ(fr.At(10, 10), RGB(1, 1, 1));
    EXPECT_EQ(fr.At(17, 10), RGB(2, 2, 2));
    EXPECT_EQ(fr.At(10, 17), RGB(2, 2, 2));
    EXPECT_EQ(fr.At(14, 14), kWhite);
}

TEST_F(Gdi, PolygonsFillByWindingOrAlternateRule)
{
    // A five-pointed star drawn in one stroke: its middle is inside twice.
    const POINT star[] = {{50, 5}, {79, 95}, {3, 39}, {97, 39}, {21, 95}};
    struct Case {
        int mode;
        COLORREF middle;
    };
    // The centre of the star is covered twice: WINDING fills it and ALTERNATE leaves it empty.
    const Case cases[] = {{WINDING, kRed}, {ALTERNATE, kWhite}};
    for (const Case& c : cases) {
        Canvas cv(100, 100);
        CBrush red(kRed);
        cv.dc.SelectObject(&red);
        cv.dc.SelectStockObject(NULL_PEN);
        cv.dc.SetPolyFillMode(c.mode);
        EXPECT_EQ(cv.dc.GetPolyFillMode(), c.mode);
        cv.dc.Polygon(star, 5);
        EXPECT_EQ(cv.At(50, 50), c.middle) << "mode " << c.mode;
        EXPECT_EQ(cv.At(50, 20), kRed) << "a point is filled either way";
        EXPECT_EQ(cv.At(5, 5), kWhite);
    }
}

TEST_F(Gdi, PensDotDashWidthCapsAndNull)
{
    // Counts black pixels along row 10 and returns the count with the ink box; a solid 1-pixel
    // line from 5 to 75 sets 70 pixels because its end is left out.
    auto coverage = [](uint32_t style, int width) {
        Canvas cv(80, 20);
        CPen pen(style, width, kBlack);
        cv.dc.SelectObject(&pen);
        cv.dc.MoveTo(5, 10);
        cv.dc.LineTo(75, 10);
        int n = 0;
        for (int x = 0; x < 80; ++x)
            n += cv.At(x, 10) == kBlack;
        return std::make_pair(n, cv.Ink(80, 20));
    };
    EXPECT_EQ(coverage(PS_SOLID, 1).first, 70);
    int dots = coverage(PS_DOT, 1).first, dashes = coverage(PS_DASH, 1).first;
    EXPECT_GT(dots, 25);
    EXPECT_LT(dots, 45) << "dotted: about half";
    EXPECT_GT(dashes, dots) << "dashes are longer than their gaps";
    EXPECT_LT(dashes, 70);
    EXPECT_EQ(coverage(PS_NULL, 1).first, 0);
    EXPECT_EQ(coverage(PS_SOLID, 5).second.Height(), 5) << "a wide pen is that wide";

    // Geometric pens: square caps reach past the ends by half the width, flat ones do not.
    auto capped = [](uint32_t caps) {
        Canvas cv(60, 20);
        LOGBRUSH lb;
        lb.lbColor = kBlack;
        CPen pen(PS_GEOMETRIC | PS_SOLID | caps | PS_JOIN_BEVEL, 4, &lb);
        cv.dc.SelectObject(&pen);
        cv.dc.MoveTo(10, 10);
        cv.dc.LineTo(50, 10);
        return cv.Ink(60, 20);
    };
    // With width 4, a square cap extends each end by 2, to 8 and 52, while a flat cap stops at 10
    // and 50.
    CRect square = capped(PS_ENDCAP_SQUARE), flat = capped(PS_ENDCAP_FLAT);
    EXPECT_EQ(flat.left, 10);
    EXPECT_EQ(flat.right, 50);
    EXPECT_EQ(square.left, 8);
    EXPECT_EQ(square.right, 52);
}

// Wide solid lines with flat ends, which the drawing layer steps into the bitmap itself, set the
// pixels the toolkit's stroker sets: field outlines of many short segments, sharp and shallow
// turns, long lines, repeated points, closed figures and lines running off the bitmap, for the
// map's 2-pixel outline pen (mitred) and wider pens. A pixel may differ only at a join, by one
// pixel; one line on its own matches exactly.
TEST_F(Gdi, WideFlatLinesSetTheToolkitsPixels)
{
    constexpr int kSize = 160;
    std::vector<std::vector<POINT>> figures;
    // Ragged field outlines, closed as the map draws them, from near whole to a few pixels.
    for (int f = 0; f < 12; ++f) {
        std::vector<POINT> outline;
        // Corner counts cycle through 20, 60, 100 and 140, and radii grow from 6 to 105. The
        // x-axis is stretched by 1.4.
        const int corners = 20 + 40 * (f % 4);
        const double radius = 6.0 + 9.0 * f;
        // At i == corners the angle wraps to 0, so the last corner already repeats the first;
        // pushing the front again adds one more repeated point.
        for (int i = 0; i <= corners; ++i) {
            const double a = 2.0 * 3.14159265358979 * (i % corners) / corners;
            const double r = radius * (1.0 + 0.15 * std::sin(7.0 * a + f) + 0.05 * std::sin(53.0 * a));
            outline.push_back(POINT{static_cast<int32_t>(std::lround(80 + r * 1.4 * std::cos(a))),
                                    static_cast<int32_t>(std::lround(80 + r * std::sin(a)))});
        }
        outline.push_back(outline.front());
        figures.push_back(outline);
    }
    figures.push_back({{10, 10}, {150, 12}, {12, 150}, {150, 148}});                  // long, sharp turns
    figures.push_back({{20, 20}, {60, 20}, {20, 21}, {60, 23}, {21, 25}});             // folding back
    figures.push_back({{30, 30}, {30, 30}, {70, 70}, {70, 70}, {110, 30}, {110, 30}});  // repeated points
    figures.push_back({{40, 100}, {80, 101}, {120, 100}, {121, 140}, {122, 100}});     // shallow and sharp
    figures.push_back({{-5, 40}, {80, -6}, {165, 80}, {80, 170}, {-5, 40}});           // off every side
    figures.push_back({{5, 5}, {5, 155}, {155, 155}, {155, 5}, {5, 5}});               // along the edges
    // One point lies millions of pixels off the bitmap, so the lines to and from it must be
    // clipped.
    figures.push_back({{20, 140}, {3000000, 90}, {140, 20}});                         // far off the bitmap
    // A walk of random steps, short and long.
    uint32_t seed = 12345;
    // A linear congruential step with a fixed seed, so every run draws the same walk; each call
    // returns a value from -range to range.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(2 * range + 1)) - range;
    };
    for (int w = 0; w < 6; ++w) {
        std::vector<POINT> walk{{80, 80}};
        const int step = w < 3 ? 4 : 40;
        // Steps are clamped to stay at least 2 pixels inside the bitmap. The first three walks
        // take steps of up to 4 pixels and the last three up to 40.
        for (int i = 0; i < 60; ++i)
            walk.push_back(POINT{std::clamp(walk.back().x + next(step), 2, kSize - 3),
                                 std::clamp(walk.back().y + next(step), 2, kSize - 3)});
        figures.push_back(walk);
    }

    struct Pen {
        int width;
        uint32_t join;
    };
    // Mitred pens draw each figure as one Polyline and compare it with PolylineByToolkit. The
    // round-join pen draws every segment as a separate line and compares it with LineByToolkit.
    for (const Pen pen : {Pen{2, PS_JOIN_MITER}, Pen{3, PS_JOIN_MITER}, Pen{6, PS_JOIN_MITER}, Pen{2, PS_JOIN_ROUND}}) {
        for (size_t f = 0; f < figures.size(); ++f) {
            const std::vector<POINT>& pts = figures[f];
            SCOPED_TRACE("figure " + std::to_string(f) + ", width " + std::to_string(pen.width) +
                         (pen.join == PS_JOIN_MITER ? ", mitred" : ", single lines"));
            Canvas stepped(kSize, kSize);
            Canvas toolkit(kSize, kSize);
            LOGBRUSH lb{BS_SOLID, kRed, 0};
            CPen steppedPen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | pen.join, pen.width, &lb);
            CPen toolkitPen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | pen.join, pen.width, &lb);
            stepped.dc.SelectObject(&steppedPen);
            toolkit.dc.SelectObject(&toolkitPen);
            if (pen.join == PS_JOIN_MITER) {
                stepped.dc.Polyline(pts.data(), static_cast<int>(pts.size()));
                ASSERT_TRUE(plat::backend::PolylineByToolkit(toolkit.dc, pts.data(), static_cast<int>(pts.size())));
            } else {
                for (size_t i = 1; i < pts.size(); ++i) {
                    stepped.dc.MoveTo(pts[i - 1]);
                    stepped.dc.LineTo(pts[i]);
                    ASSERT_TRUE(plat::backend::LineByToolkit(toolkit.dc, pts[i - 1], pts[i]));
                }
            }
            // The reference must set at least one pixel, so two empty bitmaps cannot pass.
            int drawn = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const COLORREF want = toolkit.At(x, y);
                    drawn += want == kRed;
                    if (stepped.At(x, y) == want)
                        continue;
                    // Only beside a join, and only by a pixel that the other drew next to it.
                    bool nearJoin = false;
                    // Only interior points count as joins, and only for mitred pens, within twice
                    // the width on both axes. A pixel that differs on the separate-lines pass
                    // therefore always fails.
                    for (size_t i = 1; i + 1 < pts.size() && pen.join == PS_JOIN_MITER; ++i)
                        nearJoin = nearJoin || (std::abs(pts[i].x - x) <= 2 * pen.width && std::abs(pts[i].y - y) <= 2 * pen.width);
                    bool beside = false;
                    // A neighbour off the bitmap reads CLR_INVALID, which never equals the wanted
                    // colour.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            beside = beside || stepped.At(x + dx, y + dy) == want;
                    ASSERT_TRUE(nearJoin && beside) << "pixel " << x << "," << y;
                }
            }
            EXPECT_GT(drawn, 0);
        }
    }
}

// A styled 1-pixel polyline runs its dash pattern on along the whole line, pixel by pixel as it
// steps: each pixel's place in the pattern is its step count from the first point.
TEST_F(Gdi, DashesRunOnAlongAStyledPolyline)
{
    const std::vector<POINT> pts = {{3, 3}, {90, 10}, {20, 60}, {20, 61}, {95, 95}, {5, 90}};
    const uint32_t user[] = {5, 2, 1, 3};
    struct Style {
        uint32_t style;
        std::vector<int> dashes;
    };
    // The last one a pattern of the caller's own.
    const Style styles[] = {{PS_DASH, {18, 6}},         {PS_DOT, {3, 3}},
                            {PS_DASHDOT, {9, 6, 3, 6}}, {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
                            {PS_SOLID, {5, 2, 1, 3}}};
    for (const Style& st : styles) {
        SCOPED_TRACE(st.style);
        Canvas cv(100, 100);
        LOGBRUSH lb{BS_SOLID, kBlack, 0};
        CPen pen;
        // The PS_SOLID entry stands for the cosmetic pen with the caller's four-entry pattern.
        if (st.style == PS_SOLID)
            pen.CreatePen(PS_COSMETIC | PS_SOLID, 1, &lb, 4, user);
        else
            pen.CreatePen(st.style, 1, kBlack);
        cv.dc.SelectObject(&pen);
        cv.dc.Polyline(pts.data(), static_cast<int>(pts.size()));
        std::vector<std::vector<bool>> expected(100, std::vector<bool>(100, false));
        int length = 0;
        for (int d : st.dashes)
            length += d;
        // The step count carries on across segments and is never reset, which is what makes the
        // pattern run on.
        int step = 0;
        for (size_t i = 1; i < pts.size(); ++i) {
            int x = pts[i - 1].x, y = pts[i - 1].y;
            // Each segment is stepped with the error-term line walk from its start and stops
            // before its end point, as the line end rule requires; the final point of the polyline
            // is never drawn.
            const int dx = std::abs(pts[i].x - x), dy = -std::abs(pts[i].y - y);
            const int sx = x < pts[i].x ? 1 : -1, sy = y < pts[i].y ? 1 : -1;
            int err = dx + dy;
            while (x != pts[i].x || y != pts[i].y) {
                // For PS_DASH (18 on, 6 off, length 24), step 20 gives at = 20; subtracting 18
                // leaves 2, then subtracting 6 goes negative with k = 1, so the pixel is off. Step
                // 5 gives k = 0, so it is on.
                int at = step++ % length;
                size_t k = 0;
                while ((at -= st.dashes[k]) >= 0)
                    ++k;
                if (k % 2 == 0)
                    expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
                const int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y += sy;
                }
            }
        }
        // Every pixel must match exactly, both drawn and undrawn.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(cv.At(x, y) == kBlack, expected[static_cast<size_t>(y)][static_cast<size_t>(x)]) << x << "," << y;
    }
}

TEST_F(Gdi, BitBltCopiesAndSaveRestoreKeepPenAndBrush)
{
    Canvas src(20, 20), dst(20, 20);
    src.dc.FillSolidRect(5, 5, 4, 4, kRed);
    ASSERT_TRUE(dst.dc.BitBlt(10, 10, 4, 4, &src.dc, 5, 5, SRCCOPY));
    EXPECT_EQ(dst.Ink(20, 20), CRect(10, 10, 14, 14));
    EXPECT_EQ(dst.At(13, 13), kRed);
    // Onto itself, overlapping.
    ASSERT_TRUE(dst.dc.BitBlt(12, 12, 4, 4, &dst.dc, 10, 10, SRCCOPY));
    EXPECT_EQ(dst.Ink(20, 20), CRect(10, 10, 16, 16));

    CPen pen(PS_SOLID, 1, kRed);
    CPen* before = dst.dc.GetCurrentPen();
    // After RestoreDC the pen handle selected before SaveDC is back, compared by handle.
    int saved = dst.dc.SaveDC();
    dst.dc.SelectObject(&pen);
    EXPECT_EQ(dst.dc.GetCurrentPen(), &pen);
    dst.dc.RestoreDC(saved);
    EXPECT_EQ(dst.dc.GetCurrentPen()->m_hObject, before->m_hObject);
    // SetPixel returns the colour it set, and reading outside the bitmap gives CLR_INVALID.
    EXPECT_EQ(dst.dc.SetPixel(1, 1, RGB(9, 8, 7)), RGB(9, 8, 7));
    EXPECT_EQ(dst.At(1, 1), RGB(9, 8, 7));
    EXPECT_EQ(dst.At(40, 1), CLR_INVALID);
}

TEST_F(Gdi, TextOutAlignsLeftTopRightAndCentreBottom)
{
    CFont font;
    font.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    struct Case {
        uint32_t align;
        bool leftOf, rightOf, above, below;  // where the ink lies relative to (100, 40)
    };
    // The reference point is (100, 40). With baseline alignment the ink lies both above the point
    // and below it, because the descender of "g" drops below the baseline.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, false, true, false, true},
        {TA_RIGHT | TA_TOP, true, false, false, true},
        {TA_CENTER | TA_BOTTOM, true, true, true, false},
        {TA_LEFT | TA_BASELINE, false, true, true, true},
    };
    for (const Case& c : cases) {
        Canvas cv(200, 80);
        cv.dc.SelectObject(&font);
        cv.dc.SetBkMode(TRANSPARENT);
        cv.dc.SetTextAlign(c.align);
        cv.dc.TextOut(100, 40, "Wgh");
        CRect ink = cv.Ink(200, 80);
        SCOPED_TRACE(c.align);
        EXPECT_EQ(ink.left < 100, c.leftOf);
        EXPECT_EQ(ink.right > 100, c.rightOf);
        EXPECT_EQ(ink.top < 40, c.above);
        EXPECT_EQ(ink.bottom > 40, c.below);
        EXPECT_LE(ink.Width(), cv.dc.GetTextExtent("Wgh").cx + 1);
    }
    // Opaque text fills its cell with the background colour.
    Canvas op(200, 80);
    op.dc.SelectObject(&font);
    op.dc.SetBkColor(kRed);
    op.dc.TextOut(10, 10, "W");
    CSize ext = op.dc.GetTextExtent("W");
    EXPECT_EQ(op.Ink(200, 80), CRect(10, 10, 10 + ext.cx, 10 + ext.cy));
}

TEST_F(Gdi, DrawTextWrapsWordsAndCentres)
{
    CFont font;
    font.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    Canvas cv(200, 200);
    cv.dc.SelectObject(&font);
    TEXTMETRIC tm;
    ASSERT_TRUE(cv.dc.GetTextMetrics(&tm));
    cv.dc.SetBkMode(TRANSPARENT);
    CRect box(20, 20, 120, 180);
    std::string text = "Select differential source now";
    CRect calc = box;
    // With DT_CALCRECT the call returns the height, shrinks calc to fit, and draws nothing; an
    // empty canvas reports its ink as (width, height, -1, -1).
    int h = cv.dc.DrawText(text, &calc, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 3 * tm.tmHeight) << "words wrap onto several lines";
    EXPECT_EQ(calc.Height(), h);
    EXPECT_EQ(cv.Ink(200, 200), CRect(200, 200, -1, -1)) << "measuring draws nothing";
    cv.dc.DrawText(text, &box, DT_CENTER | DT_WORDBREAK);
    CRect ink = cv.Ink(200, 200);
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    EXPECT_NEAR((ink.left + ink.right) / 2, (box.left + box.right) / 2, 3) << "centred";
    EXPECT_LE(ink.bottom, box.top + h);

    // "\n" breaks lines; one line centred both ways with DT_SINGLELINE.
    Canvas two(200, 200);
    two.dc.SelectObject(&font);
    CRect r2(0, 0, 200, 200);
    // One "\n" yields exactly two line heights.
    EXPECT_EQ(two.dc.DrawText("Clear\nLogs", &r2, DT_CENTER | DT_CALCRECT), 2 * tm.tmHeight);
    Canvas one(200, 100);
    one.dc.SelectObject(&font);
    one.dc.SetBkMode(TRANSPARENT);
    CRect r1(0, 0, 200, 100);
    one.dc.DrawText("OK", &r1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect okInk = one.Ink(200, 100);
    // DT_VCENTER works only together with DT_SINGLELINE; the ink must be centred near 50 and 100.
    EXPECT_NEAR((okInk.top + okInk.bottom) / 2, 50, 4);
    EXPECT_NEAR((okInk.left + okInk.right) / 2, 100, 2);
}

TEST_F(Gdi, FourThreadsDrawIntoTheirOwnBitmapsWhileTheWindowsRun)
{
    plat::testing::ToolkitWarnings();
    RecordingWindow view;
    view.watched = {WM_TIMER};
    ASSERT_TRUE(view.MakePopup(0, 0, 200, 200));
    view.SetTimer(1, 10);
    // All threads share one font handle, wrapped through FromHandle, which is deleted only after
    // every thread has joined.
    HFONT shared = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    std::atomic<int> finished{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, shared, &finished, &failures] {
            // Each thread's colour differs from every other thread's and from black and white; for
            // example t = 0 gives (10, 200, 0) and t = 3 gives (130, 110, 15).
            COLORREF mine = RGB(40 * t + 10, 200 - 30 * t, 5 * t);
            for (int round = 0; round < 40; ++round) {
                CDC dc;
                dc.CreateCompatibleDC(nullptr);
                CBitmap bm;
                bm.CreateCompatibleBitmap(&dc, 480, 440);
                CBitmap* old = dc.SelectObject(&bm);
                dc.FillSolidRect(0, 0, 480, 440, kWhite);
                CPen pen(PS_SOLID, 3, mine);
                CBrush brush(mine);
                CFont font;
                font.CreateFont(-14 - t, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
                dc.SelectObject(&pen);
                dc.SelectObject(&brush);
                const POINT tri[] = {{100, 100}, {200, 100}, {150, 200}};
                dc.Polygon(tri, 3);
                dc.MoveTo(10, 300);
                dc.LineTo(400, 300);
                dc.SelectObject(&font);
                dc.TextOut(10, 10, "Thread " + std::to_string(t));
                CFont* f = CFont::FromHandle(shared);
                dc.SelectObject(f);
                CSize ext = dc.GetTextExtent("Swath 12");
                dc.TextOut(10, 350, "Swath 12");
                // The text in the shared font: ink inside its extent, none just past it.
                int ink = 0;
                for (int y = 350; y < 350 + ext.cy; ++y)
                    for (int x = 10; x < 10 + ext.cx; ++x)
                        ink += dc.GetPixel(x, y) == kBlack;
                // Failures are counted rather than asserted inside the thread. The triangle centre
                // and a point on the line must be the thread's colour. A corner, a point below the
                // triangle and a pixel 3 past the text must stay white, and the text must leave at
                // least 20 black pixels.
                if (dc.GetPixel(150, 150) != mine || dc.GetPixel(200, 300) != mine || dc.GetPixel(5, 5) != kWhite ||
                    dc.GetPixel(150, 250) != kWhite || ext.cx <= 0 || ink < 20 ||
                    dc.GetPixel(10 + ext.cx + 3, 350 + ext.cy / 2) != kWhite)
                    ++failures;
                dc.SelectObject(old);
            }
            ++finished;
        });
    }
    // The user-interface thread keeps running its windows meanwhile.
    EXPECT_TRUE(plat::testing::RunUntil([&] { return finished == 4; }, 60000));
    for (auto& th : threads)
        th.join();
    DeleteObject(shared);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(view.Count(WM_TIMER), 0);
    EXPECT_TRUE(plat::testing::ToolkitWarnings().empty());
}

TEST_F(Gdi, StaleHandlesAndDeletedObjectsAreHarmless)
{
    Canvas cv(10, 10);
    CPen* pen = new CPen(PS_SOLID, 1, kRed);
    HGDIOBJ h = pen->m_hObject;
    cv.dc.SelectObject(pen);
    // Deleting the CPen while it is selected does not stop the context from drawing red.
    delete pen;  // still selected: the context keeps drawing with it
    cv.dc.MoveTo(0, 5);
    cv.dc.LineTo(9, 5);
    EXPECT_EQ(cv.At(4, 5), kRed);
    // The handle no longer names an object, so deleting, selecting or querying it fails quietly.
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_EQ(SelectObject(cv.dc.m_hDC, h), nullptr);
    LOGPEN lp;
    EXPECT_EQ(GetObject(h, sizeof lp, &lp), 0);
    // DeleteObject reports success for a stock object, but the object remains usable afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    EXPECT_NE(GetObject(GetStockObject(BLACK_PEN), sizeof lp, &lp), 0);
}

}  // namespace
