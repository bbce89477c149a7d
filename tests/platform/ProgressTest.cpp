/*
 * Tests CProgressCtrl on a popup test window: positions are clamped into the range, a step past
 * the upper end starts over, and the control paints a set number of highlight pixels. SetUp starts
 * the UI and makes the popup that each control is created in, and TearDown destroys the popup and
 * pumps.
 */
#include <gtest/gtest.h>

#include "platform/ui/CProgressCtrl.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"

namespace {

class Progress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        ASSERT_TRUE(page.MakePopup(40, 40, 300, 200));
        plat::testing::Pump();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        plat::testing::Pump();
    }
    RecordingWindow page;
};

TEST_F(Progress, ThePositionStaysInTheRangeAndAStepStartsOverPastTheEnd)
{
    CProgressCtrl p;
    ASSERT_TRUE(p.Create(WS_VISIBLE, CRect(10, 10, 110, 30), &page, 50));
    p.SetRange32(0, 200);
    int low = -1, high = -1;
    p.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 200);
    struct Case {
        int set;
        int pos;
    };
    // Out-of-range positions are clamped: 250 becomes the upper bound 200, and -5 becomes the
    // lower bound 0.
    for (const Case& c : {Case{50, 50}, Case{250, 200}, Case{-5, 0}}) {
        p.SetPos(c.set);
        EXPECT_EQ(p.GetPos(), c.pos) << c.set;
    }
    p.SetPos(150);
    // SetStep returns the previous step, so 10 is the step a new control starts with.
    EXPECT_EQ(p.SetStep(30), 10);
    // StepIt returns the position before the step, 150, and leaves 150 + 30 = 180.
    EXPECT_EQ(p.StepIt(), 150);
    EXPECT_EQ(p.GetPos(), 180);
    // 180 + 30 = 210 passes 200, and the position is expected back at 10.
    p.StepIt();
    EXPECT_EQ(p.GetPos(), 10) << "past 200 it starts over";
    // OffsetPos also returns the old position, 10, and 10 - 50 = -40 is clamped to 0.
    EXPECT_EQ(p.OffsetPos(-50), 10);
    EXPECT_EQ(p.GetPos(), 0);
    p.SetRange(-10, 10);
    p.GetRange(low, high);
    EXPECT_EQ(low, -10);
    EXPECT_EQ(high, 10);
}

TEST_F(Progress, TheBarGrowsRightOrUpAndAnEmptyRangeShowsNone)
{
    struct Case {
        uint32_t style;
        int low, high, pos;
        CRect bar;
        const char* name;
    };
    // 100 x 50 with a one-pixel sunken edge: the bar fills its share of the 98 x 48 inside.
    const Case cases[] = {
        {0, 0, 200, 50, CRect(1, 1, 25, 49), "progress_quarter"},
        {PBS_VERTICAL, 0, 100, 50, CRect(1, 25, 99, 49), "progress_vertical_half"},
        {0, 7, 7, 7, CRect(), "progress_empty_range"},
    };
    COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    for (const Case& c : cases) {
        CProgressCtrl p;
        ASSERT_TRUE(p.Create(WS_VISIBLE | c.style, CRect(10, 10, 110, 60), &page, 50));
        p.SetRange32(c.low, c.high);
        p.SetPos(c.pos);
        SavedWindow shot(p.m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        // The highlight pixels in the whole control must equal the bar's area: a quarter of 98
        // gives 24 columns by 48 rows = 1152, half of 48 gives 24 rows by 98 = 2352, and the range
        // 7..7 gives 0.
        EXPECT_EQ(shot.Count(CRect(0, 0, 100, 50), hi), c.bar.Width() * c.bar.Height()) << c.name;
        if (!c.bar.IsRectEmpty()) {
            EXPECT_EQ(shot.At(c.bar.left, c.bar.top), hi) << c.name;
            EXPECT_EQ(shot.At(c.bar.right - 1, c.bar.bottom - 1), hi) << c.name;
        }
        p.DestroyWindow();
    }
}

}  // namespace
