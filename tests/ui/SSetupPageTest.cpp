/*
 * Table-driven tests of three helpers that take no window: SSetupPage::StepIndex moves a list
 * selection one place for the ABC or DEC key under one of two end rules,
 * CKeypadSup::ReadPopupValue reads a keypad popup's text as an optional number, and
 * SSetupPage::RangeText formats a minimum-to-maximum range with its decimals and units. Each
 * failure message names the failing case.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/WinUser.h"
#include "ui/CKeypadSup.h"
#include "ui/SSetupPage.h"

namespace {

// The helpers take ABC and DEC as the up and down arrow key codes, as ints.
constexpr int kAbc = static_cast<int>(VK_UP);
constexpr int kDec = static_cast<int>(VK_DOWN);

TEST(SSetupPage, AbcAndDecStepAListAndItsEndsWrapOrGoToTheFirst)
{
    // Index and after are 0-based and -1 is no selection. Trace: ABC steps back one place, so 1 of
    // 3 goes to 0, and from 0 kWrap gives 2 while kPastEndToFirst stays at 0; DEC from the last, 2
    // of 3 or 52 of 53, gives 0 under either rule.
    const struct {
        int index;
        int count;
        int key;
        SSetupPage::ListStep how;
        int after;
    } cases[] = {
        {1, 3, kDec, SSetupPage::kWrap, 2},
        {1, 3, kAbc, SSetupPage::kWrap, 0},
        {2, 3, kDec, SSetupPage::kWrap, 0},
        {0, 3, kAbc, SSetupPage::kWrap, 2},
        {2, 3, kDec, SSetupPage::kPastEndToFirst, 0},
        {0, 3, kAbc, SSetupPage::kPastEndToFirst, 0},
        {52, 53, kDec, SSetupPage::kPastEndToFirst, 0},
        // Nothing selected: one past the last, so ABC takes the last and DEC the first.
        {-1, 3, kAbc, SSetupPage::kPastEndToFirst, 2},
        {-1, 3, kDec, SSetupPage::kPastEndToFirst, 0},
        {-1, 3, kDec, SSetupPage::kWrap, 0},
        {7, 3, kAbc, SSetupPage::kWrap, 2},  // an index past the list counts as none
        {0, 0, kDec, SSetupPage::kWrap, -1},  // an empty list has nothing to select
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSetupPage::StepIndex(c.index, c.count, c.key, c.how), c.after)
            << c.index << " of " << c.count << (c.key == kAbc ? " ABC" : " DEC") << " how " << c.how;
}

// A popup with no digit typed holds no value: an empty EXIT is not a 0.
TEST(CKeypadSup, APopupReadsAsItsLeadingNumberAndNoDigitAsNoValue)
{
    // Only a leading number counts: "42ft" reads 42 and "abc" nothing, and "1e999", too large for
    // a double, also reads as no value.
    const struct {
        const char* text;
        bool value;
        double number;
    } cases[] = {{"", false, 0.0},   {".", false, 0.0},    {"abc", false, 0.0},  {"600", true, 600.0},
                 {"0", true, 0.0},   {"12.5", true, 12.5}, {"7.", true, 7.0},    {".5", true, 0.5},
                 {"1e999", false, 0}, {"42ft", true, 42.0}};
    for (const auto& c : cases) {
        const std::optional<double> read = CKeypadSup::ReadPopupValue(c.text);
        EXPECT_EQ(read.has_value(), c.value) << c.text;
        if (read)
            EXPECT_DOUBLE_EQ(*read, c.number) << c.text;
    }
}

TEST(SSetupPage, ARangeIsShownWithTheDecimalsItNeedsAndFromZeroWithoutAMinusKey)
{
    // A negative minimum is shown as 0, and empty units leave no trailing space. The last case's
    // units follow the number with no space between them.
    const struct {
        double minimum, maximum;
        int decimals;
        const char* units;
        const char* text;
    } cases[] = {
        {10, 500, 0, "%", "10 - 500 %"},
        {0.2, 60, 1, "sec", "0.2 - 60 sec"},
        {0, 9999.9999, 4, "Gallons/Acres", "0 - 9999.9999 Gallons/Acres"},
        {0, 999, 2, "", "0 - 999"},
        {-100, 100, 0, "%", "0 - 100 %"},
        {0, 180, 1, "\xC2\xB0", "0 - 180\xC2\xB0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSetupPage::RangeText(c.minimum, c.maximum, c.decimals, c.units), c.text);
}

}  // namespace
