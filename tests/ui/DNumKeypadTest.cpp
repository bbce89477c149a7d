/*
 * Runs the numeric keypad dialog modally under a script that clicks its buttons and queues test
 * steps once it shows, then checks the returned code, m_value and GetText. The fixture switches to
 * touch input, creates the dialog font and sets the coordinates format, and TearDown puts these
 * back. Run hooks the modal dialog, answers only the pad, and ends any pad the script leaves open.
 * AnswerRefusal handles the confirm box that an out-of-limits ENTER opens. The tests cover limits,
 * the decimal point, start formatting, digit counts, reuse, the latitude/longitude editor,
 * placement beside the map and the day/night look. A last test checks that KeyGlyph paints a mask
 * in a chosen ink and face.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CDC.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DConfirm.h"
#include "ui/DNumKeypad.h"
#include "ui/KeyGlyph.h"
#include "ui/SEditBox.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

using plat::testing::CenterOf;

// The expected coordinate texts put these bytes between the degrees and the minutes.
const std::string kDeg = "\xC2\xB0";

// One input of a script: a click on a button of the pad, or a step of the test.
struct Input {
    // A zero button marks a step, since Run clicks only when button is non-zero.
    int button = 0;
    std::function<void()> step;
};

Input Click(int button)
{
    return Input{button, nullptr};
}

Input Step(std::function<void()> step)
{
    return Input{0, std::move(step)};
}

// The digit keys of a number as the pilot clicks them.
std::vector<Input> Digits(const std::string& number)
{
    // '.' maps to kPoint, '0' to kDigit0, and any other digit to an offset from kDigit1; for
    // example, '7' gives kDigit1 + 6.
    std::vector<Input> out;
    for (char c : number)
        out.push_back(Click(c == '.' ? DNumKeypad::kPoint
                            : c == '0' ? DNumKeypad::kDigit0
                                       : DNumKeypad::kDigit1 + (c - '1')));
    return out;
}

// The left side is taken by value and extended, so scripts chain with + whether or not either side
// is a temporary.
std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class NumKeypad : public PromptFixture {
protected:
    // The map is a child of the main window, as in the program: a modal pad owned by the main
    // window stays above it.
    NumKeypad() { viewStyle = WS_CHILD | WS_VISIBLE; }
    void SetUp() override
    {
        PromptFixture::SetUp();
        // Touch input makes the tests click the pad's buttons, just as a finger would.
        theApp.InputMode = INPUT_TOUCH;
        // The font is created for the pad's texts and deleted in TearDown.
        theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        // The format is saved and set to 1. The longitude case sets 2 for seconds, and TearDown
        // restores the saved value.
        m_format = CoordinatesFormat;
        CoordinatesFormat = 1;
    }
    void TearDown() override
    {
        // The hook is cleared again here in case a test stopped inside Run before Run cleared it.
        plat::testing::OnModal(nullptr);
        CoordinatesFormat = m_format;
        theApp.g_DialogFont.DeleteObject();
        PromptFixture::TearDown();
    }

    // Runs the pad with the script given to it as it shows: clicks and steps in order, each
    // after what came before was handled. A pad the script leaves open is ended with IDABORT.
    int Run(DNumKeypad& pad, const std::vector<Input>& script)
    {
        // The hook fires for every modal dialog, including the confirm box a refusal opens. Only
        // the pad itself runs the script.
        plat::testing::OnModal([&](CDialog& dialog) {
            if (&dialog != &pad)
                return;
            // Clicks go to the button's centre at once. Steps are handed to Later, so they run in
            // script order after the clicks before them.
            for (const Input& in : script) {
                if (in.button)
                    plat::testing::Click(CenterOf(pad.GetDlgItem(in.button)->m_hWnd));
                else
                    Later(in.step);
            }
            // This is queued after the whole script, so it runs last. A pad still shown with
            // m_nModalResult at -1 has not ended, and IDABORT makes DoModal return instead of
            // waiting forever.
            Later([&pad] {
                if (pad.m_hWnd && pad.m_nModalResult == -1)
                    pad.EndDialog(IDABORT);
            });
        });
        // The hook is removed and pending work pumped only after DoModal returns, so a later
        // dialog is not scripted and no queued step outlives the run.
        const int result = pad.DoModal();
        plat::testing::OnModal(nullptr);
        plat::testing::Pump();
        return result;
    }

    // A step that reads the question of the confirm box that is up, answers YES and records
    // what the pad shows after it.
    Input AnswerRefusal(DNumKeypad&, std::string& question)
    {
        // The step holds question by reference. It runs inside Run's DoModal while the caller's
        // string is still alive.
        return Step([&question] {
            DConfirm* box = DConfirm::Open();
            ASSERT_NE(box, nullptr) << "the refusal is asked";
            question = box->GetDlgItem(DConfirm::kQuestion)->GetWindowText();
            // A refusal offers only YES, so the pilot can acknowledge it but not argue with it.
            EXPECT_FALSE(box->GetDlgItem(DConfirm::kNoButton)->IsWindowVisible()) << "YES alone";
            // Answering closes the box only, and the pad stays open for another try.
            box->OnYes();
        });
    }

    // The field as painted in the pad.
    static std::string Shown(DNumKeypad& pad) { return pad.GetDlgItem(DNumKeypad::kField)->GetWindowText(); }

private:
    // This holds CoordinatesFormat as it was before SetUp changed it.
    int m_format = 1;
};

TEST_F(NumKeypad, EnterAcceptsOnlyATypedNumberWithinTheLimits)
{
    struct Case {
        const char* name;
        double minimum, maximum;
        int decimals;
        double start;
        std::string typed;
        int result;
        double value;
        std::string text;
    };
    // With the default width 5, the start value 42 shows as "00042". ENTER with no digit typed
    // cancels and keeps both. In the slack case the maximum is 99.99999999995, and 100 lies 5e-11
    // above it, which is within 1e-10, so it is accepted.
    const Case cases[] = {
        {"ENTER before any digit cancels, even on a valid start value", 0, 100, 0, 42, "", IDCANCEL, 42, "00042"},
        {"the defaults accept every number", DNumKeypad::kNoMinimum, DNumKeypad::kNoMaximum, 2, 0, "9999999.25", IDOK,
         9999999.25, "9999999.25"},
        {"the defaults accept zero", DNumKeypad::kNoMinimum, DNumKeypad::kNoMaximum, 0, 5, "0", IDOK, 0, "0"},
        {"the maximum itself is within", 0, 100, 1, 5, "100", IDOK, 100, "100"},
        {"the minimum itself is within", 0, 100, 1, 5, "0", IDOK, 0, "0"},
        {"within 1e-10 of a limit is within", 0, 99.99999999995, 0, 5, "100", IDOK, 100, "100"},
        {"decimals are read", 0, 100, 2, 5, "12.75", IDOK, 12.75, "12.75"},
    };
    for (const Case& c : cases) {
        DNumKeypad pad(0, nullptr);
        pad.m_minimum = c.minimum;
        pad.m_maximum = c.maximum;
        pad.m_decimals = c.decimals;
        pad.SetDouble(c.start);
        // The typed digits come first, then ENTER.
        const int result = Run(pad, Digits(c.typed) + std::vector<Input>{Click(DNumKeypad::kEnterButton)});
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_DOUBLE_EQ(pad.m_value, c.value) << c.name;
        EXPECT_EQ(pad.GetText(), c.text) << c.name;
        // Every case, accepted or cancelled, must leave the pad's window destroyed.
        EXPECT_EQ(pad.m_hWnd, nullptr) << c.name;
    }
}

TEST_F(NumKeypad, AValueOutsideTheLimitsIsRefusedNamingThemAndThePadStaysOpen)
{
    struct Case {
        const char* name;
        double minimum, maximum;
        int decimals;
        std::string typed;
        std::string question;
    };
    // The question shows the limits with the pad's decimals, so 1 decimal gives 0.0 and 100.0.
    // With one limit missing, it says "at least" or "at most". In the last case, 101 is a whole
    // unit past 100, far beyond the 1e-10 slack.
    const Case cases[] = {
        {"both limits", 0, 100, 1, "100.1", "Enter a value from 0.0 to 100.0"},
        {"a minimum alone", 10, DNumKeypad::kNoMaximum, 0, "9", "Enter a value of at least 10"},
        {"a maximum alone", DNumKeypad::kNoMinimum, 15, 2, "16", "Enter a value of at most 15.00"},
        {"just past the slack", 0, 100, 0, "101", "Enter a value from 0 to 100"},
    };
    for (const Case& c : cases) {
        DNumKeypad pad(0, nullptr);
        pad.m_minimum = c.minimum;
        pad.m_maximum = c.maximum;
        pad.m_decimals = c.decimals;
        pad.SetDouble(50);
        std::string question;
        bool open = false;
        double value = -1;
        // The script types, presses ENTER, answers the refusal, records whether the pad is still
        // shown and its value, then leaves with EXIT.
        const int result =
            Run(pad, Digits(c.typed) + std::vector<Input>{Click(DNumKeypad::kEnterButton), AnswerRefusal(pad, question),
                                                          Step([&] {
                                                              open = pad.m_hWnd && pad.IsWindowVisible();
                                                              value = pad.m_value;
                                                          }),
                                                          Click(DNumKeypad::kExitButton)});
        EXPECT_EQ(question, c.question) << c.name;
        EXPECT_TRUE(open) << c.name << ": the pad stays for another try";
        // The refusal sets m_value to 0, not back to the start value 50.
        EXPECT_EQ(value, 0) << c.name;
        EXPECT_EQ(result, IDCANCEL) << c.name;
        EXPECT_EQ(pad.m_value, 0) << c.name << ": EXIT leaves the value as the refusal left it";
        // The typed text survives both the refusal and EXIT.
        EXPECT_EQ(pad.GetText(), c.typed) << c.name;
    }

    // After a refusal the pilot mends the number and it is accepted.
    DNumKeypad pad(0, nullptr);
    pad.m_minimum = 0;
    pad.m_maximum = 100;
    std::string question;
    const Input del = Click(DNumKeypad::kDeleteButton);
    // Typing 250 is refused, three DELETEs empty the field, and 25 is then accepted.
    const int result = Run(pad, Digits("250") +
                                    std::vector<Input>{Click(DNumKeypad::kEnterButton), AnswerRefusal(pad, question),
                                                       del, del, del} +
                                    Digits("25") + std::vector<Input>{Click(DNumKeypad::kEnterButton)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(pad.m_value, 25);
}

TEST_F(NumKeypad, TheDialogsOwnOkAndCancelGoThroughEnterAndExit)
{
    // Return on the pad, or the dialog's OK from anywhere, must not skip the limits.
    DNumKeypad pad(0, nullptr);
    pad.m_minimum = 0;
    pad.m_maximum = 100;
    pad.SetDouble(50);
    std::string question;
    bool refused = false;
    // A WM_COMMAND IDOK with 500 typed must be refused just as ENTER would be.
    int result = Run(pad, Digits("500") + std::vector<Input>{Step([&] { pad.SendMessage(WM_COMMAND, IDOK, 0); })} +
                              std::vector<Input>{AnswerRefusal(pad, question), Step([&] {
                                                     refused = pad.IsWindowVisible();
                                                     // WM_CLOSE ends the pad as EXIT does, with IDCANCEL.
                                                     pad.SendMessage(WM_CLOSE);
                                                 })});
    EXPECT_TRUE(refused);
    EXPECT_EQ(question, "Enter a value from 0 to 100");
    EXPECT_EQ(result, IDCANCEL) << "closing the window is EXIT";
    EXPECT_EQ(pad.GetText(), "500");

    DNumKeypad untouched(0, nullptr);
    untouched.SetDouble(50);
    // IDOK with no digit typed cancels and leaves the start value 50.
    result = Run(untouched, {Step([&] { untouched.SendMessage(WM_COMMAND, IDOK, 0); })});
    EXPECT_EQ(result, IDCANCEL) << "OK with nothing typed is ENTER with nothing typed";
    EXPECT_EQ(untouched.m_value, 50);
}

TEST_F(NumKeypad, TheDecimalPointIsTypedOnceAndOnlyWithDecimals)
{
    struct Case {
        const char* name;
        int decimals;
        std::vector<Input> keys;
        std::string text;
        bool pointShown;
    };
    // Each case starts from 12.5. In the caret case, the start text "012.5" already holds a point,
    // so the typed point is ignored and the 7 makes "012.57".
    const Case cases[] = {
        {"a second point is ignored", 2, Digits("1.5.2"), "1.52", true},
        {"a point after the first digit", 1, Digits("12.5"), "12.5", true},
        {"a deleted point can be typed again", 1,
         Digits("1.") + std::vector<Input>{Click(DNumKeypad::kDeleteButton)} + Digits(".5"), "1.5", true},
        {"a point the caret moved past still counts", 1,
         std::vector<Input>{Click(DNumKeypad::kRightButton)} + Digits(".7"), "012.57", true},
        {"with 0 decimals there is no point key", 0, Digits("12"), "12", false},
    };
    for (const Case& c : cases) {
        DNumKeypad pad(0, nullptr);
        pad.m_decimals = c.decimals;
        pad.SetDouble(12.5);
        // This starts as the opposite of the expected value, so a step that never ran shows up as
        // a failure.
        bool pointShown = !c.pointShown;
        std::string text;
        Run(pad, std::vector<Input>{Step([&] {
                pointShown = pad.GetDlgItem(DNumKeypad::kPoint)->IsWindowVisible();
            })} + c.keys +
                     std::vector<Input>{Step([&] {
                         // The point key's own step, as a click on a hidden key would be.
                         if (!c.pointShown)
                             pad.OnPointKey();
                         // The text is read from the live field before EXIT, while the pad still
                         // has it.
                         text = pad.GetField()->GetText();
                     }),
                                        Click(DNumKeypad::kExitButton)});
        EXPECT_EQ(pointShown, c.pointShown) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(NumKeypad, TheStartTextTakesTheWidthAndDecimals)
{
    struct Case {
        const char* name;
        int width, decimals;
        std::function<void(DNumKeypad&)> set;
        std::string shown;
        double value;
    };
    // The width counts the sign and zero-pads the number: 7 at width 5 is "00007", and -42 at
    // width 6 is "-00042". SetDouble rounds only the text ("003.14") while m_value keeps 3.14159.
    // SetText shows its string as it is and leaves m_value at 0.
    const Case cases[] = {
        {"SetInt at width 5", 5, 0, [](DNumKeypad& p) { p.SetInt(7); }, "00007", 7},
        {"SetInt at width 0", 0, 0, [](DNumKeypad& p) { p.SetInt(7); }, "7", 7},
        {"SetLong", 6, 0, [](DNumKeypad& p) { p.SetLong(-42); }, "-00042", -42},
        {"SetDouble", 6, 2, [](DNumKeypad& p) { p.SetDouble(3.14159); }, "003.14", 3.14159},
        {"SetText as given", 5, 0, [](DNumKeypad& p) { p.SetText("   1.5"); }, "   1.5", 0},
        {"decimals set after SetDouble do not format again", 6, 2,
         [](DNumKeypad& p) {
             p.SetDouble(3.14159);
             p.m_decimals = 4;
         },
         "003.14", 3.14159},
    };
    // What the callers count on before they set anything.
    DNumKeypad fresh(0, nullptr);
    // Callers rely on these defaults: width 5, no decimals, limits of ±1e10, and -1 for
    // m_digitsLeft.
    EXPECT_EQ(fresh.m_value, 0);
    EXPECT_EQ(fresh.m_title, "");
    EXPECT_EQ(fresh.m_units, "");
    EXPECT_EQ(fresh.m_width, 5);
    EXPECT_EQ(fresh.m_decimals, 0);
    EXPECT_EQ(fresh.m_minimum, -1e10);
    EXPECT_EQ(fresh.m_maximum, 1e10);
    EXPECT_EQ(fresh.m_digitsLeft, -1);
    EXPECT_EQ(fresh.GetText(), "");
    for (const Case& c : cases) {
        DNumKeypad pad(0, nullptr);
        pad.m_width = c.width;
        pad.m_decimals = c.decimals;
        c.set(pad);
        std::string shown;
        // The field is read as the pad first shows it, then EXIT closes the pad.
        Run(pad, {Step([&] { shown = Shown(pad); }), Click(DNumKeypad::kExitButton)});
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_DOUBLE_EQ(pad.m_value, c.value) << c.name;
        EXPECT_EQ(pad.GetText(), c.shown) << c.name << ": EXIT keeps the text";
    }
}

TEST_F(NumKeypad, ADigitCountCompletesTheEntryWithTheLastDigit)
{
    DNumKeypad pad(0, nullptr);
    // With three digits left, the third typed digit ends the pad with IDOK, and no ENTER is
    // needed; 123 is within the maximum of 500.
    pad.m_digitsLeft = 3;
    pad.m_maximum = 500;
    pad.SetInt(0);
    const int result = Run(pad, Digits("123"));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(pad.m_value, 123);
    EXPECT_EQ(pad.GetText(), "123");
}

TEST_F(NumKeypad, APadRunAgainStartsAfresh)
{
    DNumKeypad pad(0, nullptr);
    pad.SetInt(5);
    EXPECT_EQ(Run(pad, Digits("7") + std::vector<Input>{Click(DNumKeypad::kEnterButton)}), IDOK);
    EXPECT_EQ(pad.m_value, 7);
    // The field went with the first run; the second makes its own and needs a digit again.
    pad.SetInt(9);
    std::string shown;
    EXPECT_EQ(Run(pad, {Step([&] { shown = Shown(pad); }), Click(DNumKeypad::kEnterButton)}), IDCANCEL);
    EXPECT_EQ(shown, "00009");
    EXPECT_EQ(pad.m_value, 9);
    EXPECT_EQ(Run(pad, Digits("12") + std::vector<Input>{Click(DNumKeypad::kEnterButton)}), IDOK);
    EXPECT_EQ(pad.m_value, 12);
}

TEST_F(NumKeypad, ALatitudeIsTypedInPlaceAndReadWithItsHemisphere)
{
    struct Case {
        const char* name;
        double start;
        std::vector<Input> keys;
        int result;
        double value;
        std::string text;
    };
    // right(n) gives n clicks of the Right button, which move the caret toward the hemisphere.
    auto right = [](int n) { return std::vector<Input>(static_cast<size_t>(n), Click(DNumKeypad::kRightButton)); };
    // The start value -33.5 shows as 33, 30.0000 minutes, S. Typing 45.25 overtypes the degrees
    // with 45, and the point jumps to the minutes' decimals, giving -(45 + 30.25/60). Eight Rights
    // reach the hemisphere, where Down turns S to N and gives +33.5. One Right then Up turns 33
    // into 03.
    const Case cases[] = {
        {"digits overtype the degrees and the decimals of the minutes", -33.5, Digits("45.25"), IDOK,
         -(45 + 30.25 / 60), "45" + kDeg + "30.2500'S"},
        {"the down arrow on the hemisphere turns it, and that is an entry", -33.5,
         right(8) + std::vector<Input>{Click(DNumKeypad::kDownButton)}, IDOK, 33.5, "33" + kDeg + "30.0000'N"},
        {"the up arrow zeroes backwards", -33.5,
         right(1) + std::vector<Input>{Click(DNumKeypad::kUpButton)}, IDOK, -(3 + 30.0 / 60), "03" + kDeg + "30.0000'S"},
        {"nothing typed cancels", -33.5, {}, IDCANCEL, -33.5, "33" + kDeg + "30.0000'S"},
    };
    for (const Case& c : cases) {
        // With minimum 0, the southern results are still accepted, so the limits are applied to
        // the coordinate without its hemisphere sign.
        DNumKeypad pad(DNumKeypad::kLatLonEditor, nullptr);
        pad.m_minimum = 0;
        pad.m_maximum = 90;
        pad.SetDouble(c.start);
        // These start as failing values, so a step that never ran cannot pass.
        bool arrows = false, deleteKey = true;
        const int result =
            Run(pad, std::vector<Input>{Step([&] {
                    arrows = pad.GetDlgItem(DNumKeypad::kUpButton)->IsWindowVisible() &&
                             pad.GetDlgItem(DNumKeypad::kDownButton)->IsWindowVisible() &&
                             pad.GetDlgItem(DNumKeypad::kPoint)->IsWindowVisible();
                    deleteKey = pad.GetDlgItem(DNumKeypad::kDeleteButton)->IsWindowVisible();
                })} + c.keys +
                         std::vector<Input>{Click(DNumKeypad::kEnterButton)});
        EXPECT_TRUE(arrows) << c.name << ": the point and both arrows serve a coordinate";
        EXPECT_FALSE(deleteKey) << c.name << ": a coordinate's length never changes";
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_NEAR(pad.m_value, c.value, 1e-9) << c.name;
        EXPECT_EQ(pad.GetText(), c.text) << c.name;
    }

    // The limits hold the whole coordinate: 90°30' is past 90 though its degrees are not.
    DNumKeypad pad(DNumKeypad::kLatLonEditor, nullptr);
    pad.m_minimum = 0;
    pad.m_maximum = 90;
    // The start value 89.5 shows as 89 degrees 30 minutes. Typing 90 makes 90.5, which the maximum
    // of 90 refuses.
    pad.SetDouble(89.5);
    std::string question;
    Run(pad, Digits("90") + std::vector<Input>{Click(DNumKeypad::kEnterButton), AnswerRefusal(pad, question),
                                               Click(DNumKeypad::kExitButton)});
    EXPECT_EQ(question, "Enter a value from 0 to 90");
    EXPECT_EQ(pad.GetText(), "90" + kDeg + "30.0000'N");

    // A longitude in seconds keeps its hemisphere in the 13-character pad.
    CoordinatesFormat = 2;
    DNumKeypad longitude(DNumKeypad::kLatLonEditor, nullptr);
    longitude.m_maximum = 180;
    longitude.SetDouble(-93.1234567);
    std::string shown;
    EXPECT_EQ(Run(longitude, std::vector<Input>{Step([&] { shown = Shown(longitude); })} + Digits("04") +
                                 std::vector<Input>{Click(DNumKeypad::kEnterButton)}),
              IDOK);
    EXPECT_EQ(shown, "093" + kDeg + "07'24.44\"W");
    EXPECT_EQ(longitude.GetText(), "043" + kDeg + "07'24.44\"W");
    EXPECT_NEAR(longitude.m_value, -(43 + 7 / 60.0 + 24.44 / 3600), 1e-9);
}

TEST_F(NumKeypad, ThePadStandsBesideTheMapWithItsTitleAndUnits)
{
    struct Case {
        const char* name;
        CRect frame;  // on the screen
        CRect view;   // in the frame
        bool withView;
    };
    // The pad's left edge is 40 pixels inside the reference window's right edge, but never less
    // than 2. Its top is 15 above the reference top, but never less than 0, which the second
    // case's top of 0 exercises. Without g_pView, the main window is the reference.
    const Case cases[] = {
        {"beside the map view, 40 pixels from its right edge", CRect(0, 0, 640, 480), CRect(150, 40, 600, 480), true},
        {"never above the top of the screen", CRect(0, 0, 640, 480), CRect(150, 0, 640, 480), true},
        {"without a view, beside the main window", CRect(0, 30, 620, 480), CRect(150, 0, 620, 450), false},
    };
    for (const Case& c : cases) {
        frame.MoveWindow(&c.frame);
        view.MoveWindow(&c.view);
        g_pView = c.withView ? &view : nullptr;
        CRect beside;
        (c.withView ? static_cast<CWnd&>(view) : frame).GetWindowRect(&beside);
        DNumKeypad pad(0, nullptr);
        pad.SetTitle("Swath Width");
        pad.m_units = "Feet";
        CRect placed;
        std::string caption, units, accept, cancel;
        Run(pad, {Step([&] {
                      pad.GetWindowRect(&placed);
                      caption = pad.GetWindowText();
                      units = pad.GetDlgItemText(DNumKeypad::kUnits);
                      accept = pad.GetDlgItemText(DNumKeypad::kAcceptLabel);
                      cancel = pad.GetDlgItemText(DNumKeypad::kCancelLabel);
                  }),
                  Click(DNumKeypad::kExitButton)});
        EXPECT_EQ(placed.left, std::max(2, static_cast<int>(beside.right) - placed.Width() - 40)) << c.name;
        EXPECT_EQ(placed.top, std::max(0, static_cast<int>(beside.top) - 15)) << c.name;
        EXPECT_EQ(caption, "Swath Width") << c.name;
        EXPECT_EQ(units, "Feet") << c.name;
        EXPECT_EQ(accept, "To Accept") << c.name;
        EXPECT_EQ(cancel, "To Cancel") << c.name;
    }
    // g_pView is put back, since the last case left it null.
    g_pView = &view;
}

// The pad by day and by night, saved to look at: ENTER and EXIT of the scheme, the cursor
// and delete glyphs in the buttons' own ink on their face.
TEST_F(NumKeypad, DayAndNightPicturesAndGlyphs)
{
    // The system colours are saved here and restored at the end, so the colour scheme applied
    // below does not outlast the test.
    const int elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT,
                            COLOR_3DDKSHADOW, COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_ACTIVECAPTION,
                            COLOR_CAPTIONTEXT, COLOR_GRAYTEXT};
    COLORREF saved[std::size(elements)];
    for (size_t i = 0; i < std::size(elements); ++i)
        saved[i] = GetSysColor(elements[i]);
    struct Case {
        int mode;
        const char* picture;
        const char* enter;
        const char* exit;
        int editor;
    };
    const Case cases[] = {
        {0, "DNumKeypadDay", "ENTERU", "EXITU", 0},
        {1, "DNumKeypadNight", "ENTERNU", "EXITNU", 0},
        {0, "DNumKeypadLatitude", "ENTERU", "EXITU", DNumKeypad::kLatLonEditor},
    };
    for (const Case& c : cases) {
        doc.DisplayMode = c.mode;
        view.ApplyDayNightColours();
        // Face and ink are read after the scheme is applied, so the glyph checks compare against
        // the colours in use.
        const COLORREF face = GetSysColor(COLOR_BTNFACE), ink = GetSysColor(COLOR_BTNTEXT);
        DNumKeypad pad(c.editor, nullptr);
        pad.SetTitle(c.editor ? "Latitude" : "Application Rate");
        pad.m_units = c.editor ? "" : "GPA";
        pad.m_decimals = 1;
        pad.m_maximum = 90;
        if (c.editor)
            pad.SetDouble(-33.5);
        else
            pad.SetDouble(12.5);
        // A digit is typed before the picture, so the shot shows an entry in progress.
        Run(pad, Digits(c.editor ? "4" : "3") + std::vector<Input>{Step([&] {
                     SavedWindow shot(pad.m_hWnd, c.picture);
                     ASSERT_TRUE(shot.ok()) << c.picture;
                     CBitmap enter, exit;
                     ASSERT_TRUE(enter.LoadBitmap(c.enter) && exit.LoadBitmap(c.exit));
                     EXPECT_TRUE(ShowsPicture(pad.GetDlgItem(DNumKeypad::kEnterButton), enter)) << c.picture;
                     EXPECT_TRUE(ShowsPicture(pad.GetDlgItem(DNumKeypad::kExitButton), exit)) << c.picture;
                     const int glyphs[] = {DNumKeypad::kLeftButton, DNumKeypad::kRightButton,
                                           c.editor ? DNumKeypad::kDownButton : DNumKeypad::kDeleteButton};
                     for (int id : glyphs) {
                         // The shot holds the pad's frame: places in it are from the window's corner.
                         CRect r, window;
                         pad.GetDlgItem(id)->GetWindowRect(&r);
                         pad.GetWindowRect(&window);
                         r.OffsetRect(-window.left, -window.top);
                         const CPoint mid = r.CenterPoint();
                         const CRect glyph(mid.x - 15, mid.y - 15, mid.x + 15, mid.y + 15);
                         // Out of the box's 900 pixels, more than 40 must be ink and more than 100
                         // face. A glyph painted in other colours, or missing, fails.
                         EXPECT_GT(shot.Count(glyph, ink), 40) << c.picture << " button " << id << ": the glyph's ink";
                         EXPECT_GT(shot.Count(glyph, face), 100) << c.picture << " button " << id
                                                                 << ": the glyph stands on the button's face";
                     }
                     // The field in the scheme's colours: dark ink on the notice colour.
                     CRect field, window;
                     pad.GetDlgItem(DNumKeypad::kField)->GetWindowRect(&field);
                     pad.GetWindowRect(&window);
                     field.OffsetRect(-window.left, -window.top);
                     // More than half of the field's area must be entry 2 of the scheme, and more
                     // than 20 pixels entry 3.
                     EXPECT_GT(shot.Count(field, PickDayNightEntry(MessageColours, 2)), field.Width() * field.Height() / 2)
                         << c.picture;
                     EXPECT_GT(shot.Count(field, PickDayNightEntry(MessageColours, 3)), 20) << c.picture;
                     // Saving the shot ran what was queued: the pad ends here, after its look.
                     pad.OnExitKey();
                 })});
    }
    // Day mode and the saved system colours are restored for the tests that follow.
    doc.DisplayMode = 0;
    SetSysColors(static_cast<int>(std::size(elements)), elements, saved);
}

TEST(KeyGlyph, TheMaskTakesTheInkAndTheFace)
{
    // This test has no fixture, so it starts the UI itself before loading bitmaps.
    ASSERT_TRUE(plat::testing::StartUi());
    struct Case {
        const char* name;
        COLORREF ink, face;
    };
    // Three glyphs are tested with different ink and face pairs, so a swapped or fixed colour
    // would show.
    const Case cases[] = {
        {KeyGlyph::kLeft, RGB(0, 0, 0), RGB(192, 192, 192)},
        {KeyGlyph::kDelete, RGB(0, 0, 0), RGB(255, 0, 0)},
        {KeyGlyph::kUp, RGB(255, 255, 0), RGB(0, 0, 128)},
    };
    for (const Case& c : cases) {
        CBitmap mask, glyph;
        ASSERT_TRUE(mask.LoadBitmap(c.name)) << c.name;
        ASSERT_TRUE(KeyGlyph::Load(glyph, c.name, c.ink, c.face)) << c.name;
        BITMAP a{}, b{};
        mask.GetBitmap(&a);
        glyph.GetBitmap(&b);
        // Each mask is expected to be 30 by 30, and the coloured glyph is expected to be as wide.
        EXPECT_EQ(a.bmWidth, 30) << c.name;
        EXPECT_EQ(a.bmHeight, 30) << c.name;
        EXPECT_EQ(b.bmWidth, a.bmWidth) << c.name;
        CDC dcMask, dcGlyph;
        dcMask.CreateCompatibleDC(nullptr);
        dcGlyph.CreateCompatibleDC(nullptr);
        // Both bitmaps are selected into memory DCs so their pixels can be read, and the old
        // bitmaps go back afterwards.
        CBitmap* oldMask = dcMask.SelectObject(&mask);
        CBitmap* oldGlyph = dcGlyph.SelectObject(&glyph);
        int inked = 0;
        for (int y = 0; y < a.bmHeight; ++y)
            for (int x = 0; x < a.bmWidth; ++x) {
                // Black mask pixels must become the ink and white ones the face. Mask pixels of
                // any other colour are not checked.
                const COLORREF m = dcMask.GetPixel(x, y);
                if (m == RGB(0, 0, 0)) {
                    EXPECT_EQ(dcGlyph.GetPixel(x, y), c.ink) << c.name << " " << x << "," << y;
                    ++inked;
                } else if (m == RGB(255, 255, 255)) {
                    EXPECT_EQ(dcGlyph.GetPixel(x, y), c.face) << c.name << " " << x << "," << y;
                }
            }
        // More than 100 inked pixels are required, so a blank mask cannot pass.
        EXPECT_GT(inked, 100) << c.name;
        dcMask.SelectObject(oldMask);
        dcGlyph.SelectObject(oldGlyph);
    }
    CBitmap missing;
    // A name with no bitmap behind it must make Load fail.
    EXPECT_FALSE(KeyGlyph::Load(missing, "NOSUCHGLYPH", RGB(0, 0, 0), RGB(255, 255, 255)));
}

}  // namespace
