// The on-screen lightbar as the pilot sees it, saved as pictures: the cross-track LEDs for each
// index, the centre kept for the edge warning's flash, the spray LEDs, the pattern mark's blink.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/kernel/SysTime.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SavedWindow.h"
#include "view/DVirtualLightbar.h"

namespace {

using plat::testing::Pump;

constexpr COLORREF kRedLit = RGB(250, 0, 0);
constexpr COLORREF kRedDark = RGB(85, 10, 10);
constexpr COLORREF kGreenLit = RGB(0, 255, 0);
constexpr COLORREF kGreenDark = RGB(6, 60, 6);
constexpr COLORREF kYellowLit = RGB(255, 255, 0);
constexpr COLORREF kYellowDark = RGB(75, 75, 20);
constexpr COLORREF kBlueLit = RGB(0, 0, 250);

class OnScreenLightbar : public ::testing::Test {
protected:
    DVirtualLightbar* bar = nullptr;
    uint32_t now = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        plat::testing::SetInputClock([this] { return now; });
        bar = new DVirtualLightbar(nullptr);  // deletes itself when its window goes
        ASSERT_NE(bar->m_hWnd, nullptr);
        Pump();
    }
    void TearDown() override
    {
        if (bar && ::IsWindow(bar->m_hWnd))
            bar->DestroyWindow();
        Pump();
        plat::testing::SetInputClock(nullptr);
    }

    // Time passes: the LEDs draw at their next tick, the pattern mark blinks at its own.
    void Pass(uint32_t ms)
    {
        now += ms;
        Pump();
    }

    // The middle of a control, in the saved picture's coordinates.
    POINT Middle(int id) const
    {
        CRect window;
        bar->GetWindowRect(&window);
        CRect control;
        bar->GetDlgItem(id)->GetWindowRect(&control);
        return {control.left - window.left + control.Width() / 2, control.top - window.top + control.Height() / 2};
    }

    COLORREF LedPixel(const SavedWindow& shot, int led) const
    {
        const POINT p = Middle(DVirtualLightbar::kFirstLedId + led);
        return shot.At(p.x, p.y);
    }

    static COLORREF Expected(int led, bool lit)
    {
        if (led < 15)
            return lit ? kRedLit : kRedDark;
        if (led == 15)
            return lit ? kYellowLit : kYellowDark;
        return lit ? kGreenLit : kGreenDark;
    }

    // Every LED lit exactly when it is in the set, on the bar and in the picture.
    void ExpectLit(const std::string& picture, const std::set<int>& lit)
    {
        Pass(HLeds::kBlinkMs);
        SavedWindow shot(bar->m_hWnd, picture);
        ASSERT_TRUE(shot.ok());
        for (int led = 0; led < DVirtualLightbar::kLedCount; ++led) {
            const bool on = lit.count(led) > 0;
            EXPECT_EQ(bar->GetLedLit(led), on ? 1 : 0) << picture << " LED " << led;
            EXPECT_EQ(LedPixel(shot, led), Expected(led, on)) << picture << " LED " << led;
        }
    }

    static std::set<int> Range(int first, int last)
    {
        std::set<int> s;
        for (int i = first; i <= last; ++i)
            s.insert(i);
        return s;
    }
};

TEST_F(OnScreenLightbar, TheIndexLightsABarFromTheCentreOut)
{
    EXPECT_EQ(bar->GetLeftText(), "----");
    EXPECT_EQ(bar->GetRightText(), "----");
    const struct {
        int index;
        std::set<int> lit;
    } cases[] = {
        {0, Range(0, 14)},  {14, {14}},          {15, {15}},  {16, {16}},
        {30, Range(16, 30)}, {7, Range(7, 14)},  {31, {}},    {-1, {}},
    };
    for (const auto& c : cases) {
        bar->SetLedIndex(c.index);
        ExpectLit("virtual_lightbar_index_" + std::to_string(c.index), c.lit);
    }
}

// While the edge warning is on, the centre LED is the flash's: the index moves without it.
TEST_F(OnScreenLightbar, WithTheWarningTheCentreKeepsTheFlashState)
{
    bar->SetWarning(true);
    bar->SetFlash(true);
    bar->SetLedIndex(3);
    ExpectLit("virtual_lightbar_warning_flash_on", [] {
        std::set<int> s = Range(3, 14);
        s.insert(15);
        return s;
    }());
    bar->SetFlash(false);
    bar->SetLedIndex(15);
    ExpectLit("virtual_lightbar_warning_flash_off_at_centre", {});
    bar->SetFlash(true);
    bar->SetLedIndex(20);
    ExpectLit("virtual_lightbar_warning_flash_on_right", [] {
        std::set<int> s = Range(16, 20);
        s.insert(15);
        return s;
    }());
    bar->SetWarning(false);
    bar->SetLedIndex(20);
    ExpectLit("virtual_lightbar_warning_over", Range(16, 20));
}

// Spray off hides the spray LEDs rather than darkening them.
TEST_F(OnScreenLightbar, SprayShowsBlueLedsAndHidesThemWhenOff)
{
    const COLORREF background = [&] {
        Pass(HLeds::kBlinkMs);
        SavedWindow shot(bar->m_hWnd, "virtual_lightbar_spray_never_on");
        const POINT p = Middle(DVirtualLightbar::kLeftSprayId);
        return shot.At(p.x, p.y);
    }();
    EXPECT_FALSE(bar->IsSprayShown());
    for (bool on : {true, false, true}) {
        bar->SetSprayState(on);
        Pass(HLeds::kBlinkMs);
        SavedWindow shot(bar->m_hWnd, on ? "virtual_lightbar_spray_on" : "virtual_lightbar_spray_off");
        ASSERT_TRUE(shot.ok());
        EXPECT_EQ(bar->IsSprayShown(), on);
        for (int id : {DVirtualLightbar::kLeftSprayId, DVirtualLightbar::kRightSprayId}) {
            const POINT p = Middle(id);
            EXPECT_EQ(shot.At(p.x, p.y), on ? kBlueLit : background) << on << " " << id;
        }
    }
}

// While a capture point is awaited the whole bar blinks every 700 ms; off leaves it dark.
TEST_F(OnScreenLightbar, ThePatternMarkBlinksTheWholeBar)
{
    bar->SetLedIndex(15);
    bar->SetPatternMark(true);
    EXPECT_TRUE(bar->IsPatternMarkOn());
    Pass(DVirtualLightbar::kPatternMarkMs);
    ExpectLit("virtual_lightbar_mark_lit", Range(0, 30));
    Pass(DVirtualLightbar::kPatternMarkMs - HLeds::kBlinkMs);
    ExpectLit("virtual_lightbar_mark_dark", {});
    Pass(DVirtualLightbar::kPatternMarkMs - HLeds::kBlinkMs);
    ExpectLit("virtual_lightbar_mark_lit_again", Range(0, 30));
    bar->SetPatternMark(false);
    EXPECT_FALSE(bar->IsPatternMarkOn());
    ExpectLit("virtual_lightbar_mark_off", {});
    Pass(2 * DVirtualLightbar::kPatternMarkMs);
    ExpectLit("virtual_lightbar_mark_stays_off", {});
}

TEST_F(OnScreenLightbar, TheTextsCopyTheLightbarsDisplays)
{
    bar->SetLeftText("12.5");
    bar->SetRightText("R003");
    Pass(HLeds::kBlinkMs);
    SavedWindow shot(bar->m_hWnd, "virtual_lightbar_texts");
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(bar->GetLeftText(), "12.5");
    EXPECT_EQ(bar->GetRightText(), "R003");
}

}  // namespace
