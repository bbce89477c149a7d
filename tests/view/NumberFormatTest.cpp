// Fixed-width numbers: the budget, the zero padding and the overflow mark.
#include <gtest/gtest.h>

#include "view/NumberFormat.h"

namespace {

TEST(FormatFixedWidth, KeepsTheBudget)
{
    const struct {
        int width;
        int decimals;
        double value;
        const char* text;
    } cases[] = {
        {7, 1, 12345678.0, "****************"},  // eight digits do not fit in seven
        {7, 1, 1234567.0, "1234567"},            // seven digits fit; the decimals are cut
        {7, 1, -1234567.0, "****************"},  // the sign takes one of the seven
        {7, 1, -123456.0, "-123456"},
        {-3, 0, 7.0, "007"},
        {-4, 1, -2.5, "-2.5"},
        {7, 2, 1.25, "1.25"},
        {6, 2, 0.0, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixedWidth(c.width, c.decimals, c.value), c.text) << c.width << "/" << c.decimals << "/" << c.value;
}

}  // namespace
