// The map's line figures: where their points land, when they are worked out again, what the
// pen-up markers do, and the three arrows of the compass group drawn on a window offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CPen.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/Canvas.h"
#include "tests/support/SavedWindow.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SFigure.h"

namespace {

constexpr POINT kUp{0, -100};
constexpr POINT kMark{SFigure::kPenUp, SFigure::kPenUp};

// Screen y grows downwards: a positive angle turns a figure anticlockwise.
TEST(SFigure, PointsAreScaledTurnedAndMovedToTheOffset)
{
    const struct {
        POINT point;
        double scale;
        double angle;
        POINT offset;
        POINT expected;
    } cases[] = {
        {kUp, 0.2, 0.0, {100, 100}, {100, 80}},
        {kUp, 0.2, 90.0, {100, 100}, {80, 100}},   // 20 pixels left of the offset
        {kUp, 0.2, 180.0, {100, 100}, {100, 120}},
        {kUp, 1.0, 45.0, {0, 0}, {-70, -70}},  // truncated towards zero
        {{30, 10}, 0.5, 30.0, {40, 40}, {55, 36}},
        {{-26, -35}, 0.2, 0.0, {30, 40}, {24, 33}},
    };
    for (const auto& c : cases) {
        const SFigure f(&c.point, 1, c.scale, c.angle, c.offset.x, c.offset.y);
        EXPECT_EQ(f.GetPixelPoint(0).x, c.expected.x) << c.angle << " " << c.point.x << "," << c.point.y;
        EXPECT_EQ(f.GetPixelPoint(0).y, c.expected.y) << c.angle << " " << c.point.x << "," << c.point.y;
    }
}

// A value set again as it was costs nothing; a changed one is worked in once.
TEST(SFigure, TheSameValueTwiceRecomputesOnce)
{
    const POINT points[] = {{0, 90}, kUp, kMark, {-30, 0}, {30, 0}};
    SFigure f(points, 5, 0.2, 0.0, 30, 40);
    const struct {
        const char* name;
        void (*change)(SFigure&);
        int recomputes;
    } steps[] = {
        {"an angle", [](SFigure& g) { g.SetAngle(30.0); }, 1},
        {"the same angle", [](SFigure& g) { g.SetAngle(30.0); }, 0},
        {"the same scale", [](SFigure& g) { g.SetScale(0.2); }, 0},
        {"another scale", [](SFigure& g) { g.SetScale(0.3); }, 1},
        {"the same offset", [](SFigure& g) { g.SetOffset(30, 40); }, 0},
        {"the same angle and offset", [](SFigure& g) { g.SetAngleAndOffset(30.0, POINT{30, 40}); }, 0},
        {"both changed at once", [](SFigure& g) { g.SetAngleAndOffset(60.0, POINT{50, 50}); }, 1},
        {"only the offset changed", [](SFigure& g) { g.SetAngleAndOffset(60.0, POINT{51, 50}); }, 1},
    };
    for (const auto& s : steps) {
        const int before = f.GetRecomputeCount();
        s.change(f);
        EXPECT_EQ(f.GetRecomputeCount() - before, s.recomputes) << s.name;
    }
    EXPECT_EQ(f.GetAngle(), 60.0);
    EXPECT_EQ(f.GetOffset().x, 51);
    // The marker stays a marker wherever the figure goes.
    EXPECT_EQ(f.GetPixelPoint(2).x, SFigure::kPenUp);
}

// A marker lifts the pen and is never moved to: no stroke starts or ends at (-9999, -9999).
TEST(SFigure, PenUpMarkersOnlyLiftThePen)
{
    ASSERT_TRUE(plat::testing::StartUi());
    constexpr int kSize = 80;
    const RECT none{kSize, kSize, -1, -1};
    const struct {
        const char* name;
        std::vector<POINT> points;
        RECT ink;  // left, top, right, bottom
    } cases[] = {
        {"a marker second: a move alone", {{10, 10}, kMark, {60, 10}}, none},
        {"two markers in a row", {{10, 10}, {50, 10}, kMark, kMark, {10, 50}, {50, 50}}, {10, 10, 50, 51}},
        {"a marker first", {kMark, {10, 30}, {50, 30}}, {10, 30, 50, 31}},
        {"a marker last", {{20, 20}, {20, 60}, kMark}, {20, 20, 21, 60}},
        {"no points", {}, none},
    };
    for (const auto& c : cases) {
        Canvas canvas(kSize, kSize);
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = canvas.dc.SelectObject(&pen);
        SFigure f(c.points.data(), static_cast<int>(c.points.size()), 1.0, 0.0, 0, 0);
        f.Draw(&canvas.dc);
        canvas.dc.SelectObject(old);
        const RECT ink = canvas.Ink(kSize, kSize);
        EXPECT_EQ(ink.left, c.ink.left) << c.name;
        EXPECT_EQ(ink.top, c.ink.top) << c.name;
        EXPECT_EQ(ink.right, c.ink.right) << c.name;
        EXPECT_EQ(ink.bottom, c.ink.bottom) << c.name;
    }
}

// The compass group's three arrows at a few angles, with the pens of the map's compass: the
// north arrow grey with a background-coloured rim, the prescription-map arrow dark red, the wind
// arrow blue. Saved as map_arrows.png to look at.
TEST(SFigure, TheMapArrowsDrawnOffscreen)
{
    ASSERT_TRUE(plat::testing::StartUi());
    CVelmoraView view;  // its figures, made with it
    const double angles[] = {0.0, 45.0, 90.0, 200.0, 315.0};
    constexpr int kCell = 80;
    const COLORREF background = PickDayNightEntry(MapPalette, 2);
    const COLORREF north = PickDayNightEntry(MapPalette, 31);
    const COLORREF pmap = PickDayNightEntry(MapPalette, 32);
    const COLORREF wind = PickDayNightEntry(MapPalette, 33);
    auto anchor = [](int column, int row) { return POINT{kCell / 2 + column * kCell, kCell / 2 + row * kCell}; };

    RecordingWindow window;
    window.onMessage = [&](uint32_t message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_PAINT)
            return -2;
        CPaintDC dc(&window);
        dc.FillSolidRect(0, 0, 5 * kCell, 4 * kCell, background);
        auto geometric = [](int width, COLORREF colour) {
            LOGBRUSH brush;
            brush.lbColor = colour;
            return std::make_unique<CPen>(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, width, &brush);
        };
        auto draw = [&](SFigure& figure, double angle, POINT at, int width, COLORREF colour) {
            auto pen = geometric(width, colour);
            CPen* old = dc.SelectObject(pen.get());
            figure.SetAngleAndOffset(angle, at);
            figure.Draw(&dc);
            dc.SelectObject(old);
        };
        for (int i = 0; i < 5; ++i) {
            // Row 0 the north arrow, drawn twice as the compass does; row 1 the prescription-map
            // arrow; row 2 the wind arrow; row 3 all three on one anchor.
            draw(view.m_northArrow, angles[i], anchor(i, 0), 5, background);
            draw(view.m_northArrow, angles[i], anchor(i, 0), 3, north);
            draw(view.m_pmapArrow, angles[i], anchor(i, 1), 2, pmap);
            draw(view.m_windArrow, angles[i], anchor(i, 2), 2, wind);
            draw(view.m_northArrow, 0.0, anchor(i, 3), 5, background);
            draw(view.m_northArrow, 0.0, anchor(i, 3), 3, north);
            draw(view.m_pmapArrow, angles[i], anchor(i, 3), 2, pmap);
            draw(view.m_windArrow, 360.0 - angles[i], anchor(i, 3), 2, wind);
        }
        return 0;
    };
    ASSERT_TRUE(window.MakePopup(0, 0, 5 * kCell, 4 * kCell));
    SavedWindow saved(window.m_hWnd, "map_arrows");
    ASSERT_TRUE(saved.ok());

    // Each arrow's shaft runs from 90 units behind the anchor to 100 ahead: at angle 0 up the
    // screen, at 90 to the left (scale 0.2 makes the north arrow's tip 20 pixels out).
    const struct {
        const char* name;
        POINT at;
        COLORREF colour;
    } probes[] = {
        {"north at 0, ahead", {anchor(0, 0).x, anchor(0, 0).y - 12}, north},
        {"north at 0, behind", {anchor(0, 0).x, anchor(0, 0).y + 12}, north},
        {"north at 90, ahead", {anchor(2, 0).x - 12, anchor(2, 0).y}, north},
        {"north at 0, the crossbar", {anchor(0, 0).x + 5, anchor(0, 0).y}, north},
        {"prescription map at 0", {anchor(0, 1).x, anchor(0, 1).y - 10}, pmap},
        {"prescription map at 90", {anchor(2, 1).x - 10, anchor(2, 1).y}, pmap},
        {"wind at 0", {anchor(0, 2).x, anchor(0, 2).y - 14}, wind},
        {"wind at 180-ish", {anchor(3, 2).x, anchor(3, 2).y + 2}, background},
        {"beside the north arrow", {anchor(0, 0).x + 15, anchor(0, 0).y - 15}, background},
    };
    for (const auto& p : probes)
        EXPECT_EQ(saved.At(p.at.x, p.at.y), p.colour) << p.name;
    window.DestroyWindow();
}

}  // namespace
