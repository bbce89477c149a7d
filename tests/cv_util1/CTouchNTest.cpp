/*
 * Tests the numeric touch keypad by tapping its keys and recording the value field's text after
 * each tap. A case sets the starting value and whether negatives are allowed, then a queued script
 * step taps keys and ends with OK or Cancel. After OK the test checks the value written back into
 * m_dValue. A second test checks that the sign key shows only when negatives are allowed.
 */
#include <string>
#include <vector>

#include "cv_util1/CTouchN.h"
#include "tests/cv_util1/TouchDialogTest.h"
#include "tests/support/SavedWindow.h"

namespace {

using Keypad = TouchDialogTest;

constexpr int kPoint = CTouchN::kDecimal;
constexpr int kSign = CTouchN::kSign;

// Maps a digit to its key id, taking the ids for one to nine to be consecutive from kOne; Digit(9)
// is kOne + 8.
int Digit(int d)
{
    return d == 0 ? CTouchN::kZero : CTouchN::kOne + d - 1;
}

TEST_F(Keypad, TheFirstDigitStartsTheNumberAndTheOthersAddPlaces)
{
    // The first digit replaces the starting value, and a point tapped first shows the old value
    // until a digit comes. In "point first", 7 stays "7", 5 makes "0.5", 0 leaves "0.5" on screen,
    // and 3 gives "0.503". The sign key flips the value even before any digit, so -7 then 5 gives
    // -5, while a negative starting value is typed over as positive.
    const struct {
        const char* name;
        double value;
        int allowNegative;
        std::vector<int> keys;
        std::vector<std::string> shown;  // after each key
        double result;
    } cases[] = {
        {"whole and decimal places", 7, 0, {Digit(1), Digit(2), kPoint, Digit(5)}, {"1", "12", "12", "12.5"}, 12.5},
        {"point first", 7, 0, {kPoint, Digit(5), Digit(0), Digit(3)}, {"7", "0.5", "0.5", "0.503"}, 0.503},
        {"sign changes the value", 7, 1, {kSign, kSign, kSign}, {"-7", "7", "-7"}, -7},
        {"digits after the sign go below zero", 0, 1, {Digit(1), kSign, Digit(2), kPoint, Digit(5)},
         {"1", "-1", "-12", "-12", "-12.5"}, -12.5},
        {"sign before the first digit is kept", 7, 1, {kSign, Digit(5)}, {"-7", "-5"}, -5},
        {"a negative value is typed over", -3, 1, {Digit(4)}, {"4"}, 4},
    };
    for (const auto& c : cases) {
        CTouchN keypad;
        keypad.m_strTitle = "Swath Width";
        keypad.m_dValue = c.value;
        keypad.m_bAllowNegative = c.allowNegative;
        std::vector<std::string> shown;
        std::string caption;
        script.Then(CTouchN::kTemplate, [&](CDialog& d) {
            caption = d.GetWindowText();
            for (int key : c.keys) {
                Tap(d, key);
                shown.push_back(d.GetDlgItemText(CTouchN::kValue));
            }
            // Only the cases that allow negatives save a picture, so the saved window is one with
            // the sign key showing.
            if (c.allowNegative) {
                EXPECT_TRUE(SavedWindow(d.m_hWnd, "cv_util1_keypad").ok());
            }
            Tap(d, IDOK);
        });
        // ASSERT stops the loop at the first case whose dialog does not close with OK, since its
        // value checks would then mean nothing.
        ASSERT_EQ(keypad.DoModal(), IDOK) << c.name;
        EXPECT_EQ(caption, "Swath Width");
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_DOUBLE_EQ(keypad.m_dValue, c.result) << c.name;
    }
}

TEST_F(Keypad, TheSignKeyIsHiddenWithoutNegatives)
{
    // Runs once with negatives off and once with them on, checking the sign key's visibility
    // against each.
    for (int allowNegative : {0, 1}) {
        CTouchN keypad;
        keypad.m_dValue = 40;
        keypad.m_bAllowNegative = allowNegative;
        bool signShown = false;
        std::string first;
        script.Then(CTouchN::kTemplate, [&](CDialog& d) {
            signShown = d.GetDlgItem(kSign)->IsWindowVisible();
            // Read before any tap, so it shows how the starting value 40 is first written.
            first = d.GetDlgItemText(CTouchN::kValue);
            // A digit is tapped and then Cancel is used, so only the return code and the starting
            // text are checked.
            Tap(d, Digit(9));
            Tap(d, IDCANCEL);
        });
        EXPECT_EQ(keypad.DoModal(), IDCANCEL);
        EXPECT_EQ(signShown, allowNegative == 1);
        EXPECT_EQ(first, "40");
    }
}

}  // namespace
