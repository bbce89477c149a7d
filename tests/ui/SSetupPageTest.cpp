#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "ui/CKeypadSup.h"
#include "ui/SSetupPage.h"

namespace {

constexpr int kAbc = static_cast<int>(VK_UP);
constexpr int kDec = static_cast<int>(VK_DOWN);

TEST(SSetupPage, AbcAndDecStepAListAndItsEndsWrapOrGoToTheFirst)
{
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

TEST(CKeypadSup, APopupReadsAsItsLeadingNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0.0}, {"600", 600.0}, {"12.5", 12.5}, {"7.", 7.0}, {".5", 0.5}, {"abc", 0.0},
                 {"1e999", 0.0}, {"42ft", 42.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CKeypadSup::ReadPopupValue(c.text), c.value) << c.text;
}

}  // namespace
