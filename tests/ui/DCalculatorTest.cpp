// The calculator run modally as the map view runs it, its keys tapped as the pilot taps them.
#include <map>
#include <string>

#include "tests/support/Finger.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DCalculator.h"

namespace {

// The keys by the characters that name them in a sequence.
const std::map<char, int> kKeys = {
    {'1', DCalculator::kDigit1},         {'2', DCalculator::kDigit1 + 1}, {'3', DCalculator::kDigit1 + 2},
    {'4', DCalculator::kDigit1 + 3},     {'5', DCalculator::kDigit1 + 4}, {'6', DCalculator::kDigit1 + 5},
    {'7', DCalculator::kDigit1 + 6},     {'8', DCalculator::kDigit1 + 7}, {'9', DCalculator::kDigit1 + 8},
    {'0', DCalculator::kDigit0},         {'.', DCalculator::kPoint},      {'n', DCalculator::kSign},
    {'+', DCalculator::kAdd},            {'-', DCalculator::kSubtract},   {'*', DCalculator::kMultiply},
    {'/', DCalculator::kDivide},         {'=', DCalculator::kEquals},     {'%', DCalculator::kPercent},
    {'r', DCalculator::kReciprocal},     {'q', DCalculator::kSquareRoot}, {'b', DCalculator::kBackspace},
    {'C', DCalculator::kClear},          {'E', DCalculator::kClearEntry}, {'L', DCalculator::kMemoryClear},
    {'R', DCalculator::kMemoryRecall},   {'S', DCalculator::kMemoryStore}, {'P', DCalculator::kMemoryAdd},
};

class Calculator : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        theApp.InputMode = INPUT_TOUCH;
    }
    void TearDown() override
    {
        plat::testing::OnModal(nullptr);
        PromptFixture::TearDown();
    }

    struct Shown {
        std::string display;
        std::string memory;
        int result = 0;
    };
    // A fresh calculator, the keys tapped in turn, then Quit; what it showed before Quit.
    Shown Run(const std::string& keys, const std::string& picture = "")
    {
        Shown shown;
        DCalculator calculator(&view);
        plat::testing::OnModal([&](CDialog& dialog) {
            if (&dialog != &calculator)
                return;
            Finger finger;
            for (char k : keys)
                finger.Tap(calculator, kKeys.at(k));
            shown.display = calculator.GetDlgItemText(DCalculator::kDisplay);
            shown.memory = calculator.GetDlgItemText(DCalculator::kMemoryIndicator);
            if (!picture.empty())
                EXPECT_TRUE(SavedWindow(calculator.m_hWnd, picture).ok());
            finger.Tap(calculator, DCalculator::kQuit);
            if (calculator.m_nModalResult == -1)
                calculator.EndDialog(IDABORT);
        });
        shown.result = calculator.DoModal();
        plat::testing::OnModal(nullptr);
        return shown;
    }
};

TEST_F(Calculator, KeySequences)
{
    const struct {
        const char* keys;
        const char* display;
        const char* memory;
    } cases[] = {
        {"5+3=", "8", ""},
        {"5+3==", "8", ""},  // no new operand: the result stands
        {"5+3-2=", "6", ""},  // the addition is completed as "-" is pressed
        {"8/2=", "4", ""},
        {"6+8/2=", "7", ""},  // "÷" completes the addition as the other operations do
        {"6*8/2=", "24", ""},
        {"9/2*4=", "18", ""},
        {"7=", "7", ""},  // a number alone is its own result
        {"0r", DCalculator::kDivideByZero, ""},
        {"4r", "0.25", ""},
        {"0r5", "5", ""},  // a digit after the notice starts a new number
        {"5%", DCalculator::kNoOperation, ""},
        {"50+10%", "0.6", ""},
        {"9q", "3", ""},
        {"5n", "-5", ""},
        {"5nn", "5", ""},
        {"1.5*2=", "3", ""},
        {"5+3C2=", "7", ""},   // C clears the display only: the addition stays
        {"5+3E2=", "2", ""},   // CE clears the operation too
        {"123b", "12", ""},
        {"bb", "", ""},        // Backspace on an empty display
        {"bb4", "4", ""},
        {"7S", "7", "M"},
        {"7SCR", "7", "M"},    // MS then MR restores the stored value
        {"7SL", "7", ""},      // MC empties the indicator
        {"7SLR", "0", ""},
        {"7S3PR", "10", "M"},  // M+ adds to the memory
        {"1/0=", "inf", ""},   // division by zero in "=" as the number formatting gives it
        {"1/0=+1=", "inf", ""},  // a display that is no number leaves the value as it was
    };
    for (const auto& c : cases) {
        const Shown shown = Run(c.keys);
        EXPECT_EQ(shown.display, c.display) << c.keys;
        EXPECT_EQ(shown.memory, c.memory) << c.keys;
        EXPECT_EQ(shown.result, IDCANCEL) << c.keys << ": Quit closes it";
    }
}

TEST_F(Calculator, NothingIsKeptBetweenUses)
{
    EXPECT_EQ(Run("7S").memory, "M");
    const Shown next = Run("R", "DCalculator");
    EXPECT_EQ(next.display, "0");
    EXPECT_EQ(next.memory, "");
}

}  // namespace
