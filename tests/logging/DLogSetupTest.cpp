// The Logging Setup page: the interval by touch and by keypad, the speed threshold in the
// pilot's unit, the names, Log Per Job and what closing the page does to the open log.
#include <string>

#include "logging/DLogSetup.h"
#include "tests/logging/LoggingPagesTest.h"
#include "ui/DAlphaKeypad.h"

namespace {

using namespace keys;

// Screen number that Open, and the checks on Screen() after a page closes or is left, use for this
// page.
constexpr int kLogSetupScreen = 30;

class LogSetupPage : public LoggingPages {
protected:
    // Keypad input unless a test passes INPUT_TOUCH, which routes edits through the touch pad and
    // the on-screen keyboard instead of popups.
    DLogSetup* OpenSetup(int input = INPUT_KEYPAD) { return Open<DLogSetup>(kLogSetupScreen, input); }

    // The keyboard's next showing: its title kept, its text replaced, then OK (or its exit).
    void KeyboardTypes(const std::string& text, bool ok, std::string* title = nullptr, std::string* shown = nullptr)
    {
        // Registers a script step that runs when a dialog with the keyboard's template shows. The
        // lambda captures by value, so the title and shown pointers are copied and must point at
        // strings that live until the keyboard has shown. Every caller here passes locals of the
        // same test.
        script.Then(DAlphaKeypad::kTemplate, [=](CDialog& dialog) {
            // The step is keyed to DAlphaKeypad::kTemplate, so the dialog it receives is taken to
            // be that keyboard.
            auto& keyboard = static_cast<DAlphaKeypad&>(dialog);
            if (title)
                *title = keyboard.GetWindowText();
            // Read before SetText, so shown holds the text the keyboard opened with, not the text
            // typed.
            if (shown)
                *shown = keyboard.GetText();
            // Text goes in before the click, so accept takes it. Test 338 shows the exit button
            // leaving the job name as it was at open.
            keyboard.SetText(text);
            plat::testing::Click(plat::testing::CenterOf(
                keyboard.GetDlgItem(ok ? DAlphaKeypad::kAcceptButton : DAlphaKeypad::kExitButton)->m_hWnd));
        });
    }
};

// Below a second, the value drops to the even tenth below it: 0.3 to 0.2, 0.5 to 0.4, 0.9 to 0.8.
// From a second up, it drops to the whole second: 2.7 to 2. Display is right-aligned in five
// characters.
TEST_F(LogSetupPage, TouchIntervalsBecomeFifthsBelowASecondAndWholeSecondsAbove)
{
    const struct {
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"0.2", 0.2, "  0.2"}, {"0.3", 0.2, "  0.2"}, {"0.5", 0.4, "  0.4"}, {"0.7", 0.6, "  0.6"},
        {"0.9", 0.8, "  0.8"}, {"2.7", 2.0, "    2"}, {"60", 60.0, "   60"},
    };
    for (const auto& c : cases) {
        // Reset each round so a stored value from one case cannot carry into the next.
        doc->m_loggingInterval = 1.0;
        DLogSetup* page = OpenSetup(INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        std::string title, units;
        // Sets up the pad's answer before the tap that opens it, capturing its title and unit
        // label.
        PadTypes(c.typed, &title, &units);
        finger.Tap(*page, DLogSetup::kIntervalButton);
        // Fails if the pad never showed, since the step set up by PadTypes would be left untaken.
        EXPECT_TRUE(script.AllStepsTaken()) << c.typed;
        EXPECT_EQ(title, "Logging Interval");
        EXPECT_EQ(units, "sec");
        EXPECT_DOUBLE_EQ(doc->m_loggingInterval, c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(g_Logging.GetInterval(), c.stored) << c.typed << ": the controller has it";
        EXPECT_EQ(Text(page, DLogSetup::kIntervalValue), c.shown) << c.typed;
        // Close and reset between rounds so the next OpenSetup builds a fresh page.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// A typed value inside 0.2 to 60 is cut as on touch: 0.75 to 0.6, 1.9 to 1.0, while 0.6 stays.
// Outside values change nothing.
TEST_F(LogSetupPage, KeypadIntervalsAreTakenFromAFifthToAMinuteAndRefusedOutside)
{
    const struct {
        const char* typed;
        bool accepted;
        double stored;
    } cases[] = {
        {"0.1", false, 1.0},  // below the shortest: refused, as the number pad refuses it
        {"0.2", true, 0.2},
        {"0.6", true, 0.6},   // a fifth exactly, not the fifth below it
        {"0.75", true, 0.6},
        {"1.9", true, 1.0},
        {"60", true, 60.0},
        {"75", false, 1.0},   // the controller would keep its interval while the page showed 75
        {"100", false, 1.0},
    };
    for (const auto& c : cases) {
        doc->m_loggingInterval = 1.0;
        // The controller is reset as well, so a refused value can be shown to leave it at 1.0 and
        // not only the document.
        g_Logging.SetInterval(1.0);
        DLogSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        // Focus the interval entry, then SAVE opens its number popup with two prompt lines.
        FocusEntry(DLogSetup::kIntervalEntry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr) << c.typed;
        EXPECT_EQ(PopupPrompt(1), "Logging Interval");
        EXPECT_EQ(PopupPrompt(2), "0.2 - 60 sec");
        Enter(c.typed);
        // An accepted value closes the popup; a refused one keeps it open.
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.typed;
        if (!c.accepted)
            EXPECT_EQ(PopupText(), "") << c.typed << ": emptied for another try";
        EXPECT_DOUBLE_EQ(doc->m_loggingInterval, c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(g_Logging.GetInterval(), c.stored) << c.typed;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// The threshold is stored in metres per second. 20 m/s shows as 45 MPH (44.7), 39 KTS (38.9) and
// 72 KPH. 100 typed stores 44.704, 51.445 and 27.778 m/s. The limit is 200 for MPH and KTS, 300
// for KPH.
TEST_F(LogSetupPage, TheSpeedThresholdIsShownAndTypedInThePilotsUnit)
{
    const struct {
        int unit;
        const char* shown;
        const char* name;
        const char* typed;
        double stored;  // metres per second
        const char* range;
        const char* refused;
    } cases[] = {
        {UNITS_US, "   45", "MPH", "100", 44.704, "0 - 200 MPH", "201"},
        {UNITS_NAUTICAL, "   39", "KTS", "100", 51.44536, "0 - 200 KTS", "201"},
        {UNITS_METRIC, "   72", "KPH", "100", 27.77778, "0 - 300 KPH", "301"},
    };
    for (const auto& c : cases) {
        g_Units.Speed = c.unit;
        doc->m_loggingSpeed = 20.0;
        DLogSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DLogSetup::kSpeedValue), c.shown) << c.name;
        EXPECT_EQ(Text(page, DLogSetup::kSpeedUnit), c.name);
        FocusEntry(DLogSetup::kSpeedEntry);
        Press({SAVE});
        EXPECT_EQ(PopupPrompt(2), c.range) << "the number pad's limits";
        // One above the unit's limit keeps the popup open, and the valid value is then typed into
        // that same popup.
        Enter(c.refused);
        EXPECT_NE(Popup(), nullptr) << c.name << ": above the pad's limit refused";
        Enter(c.typed);
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_NEAR(doc->m_loggingSpeed, c.stored, 1e-4) << c.name;
        // Shows the number as typed in the pilot's unit, not recomputed from metres per second.
        EXPECT_EQ(Text(page, DLogSetup::kSpeedValue), "  100") << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    // By touch, on the number pad with the unit's limit.
    g_Units.Speed = UNITS_METRIC;
    doc->m_loggingSpeed = 20.0;
    DLogSetup* page = OpenSetup(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string units;
    double shown = 0.0;
    // shown captures the pad's starting value, 20 m/s as 72 KPH. 250 is under the 300 KPH limit
    // and is stored as 250 / 3.6, about 69.44 m/s.
    PadTypes("250", nullptr, &units, &shown);
    finger.Tap(*page, DLogSetup::kSpeedButton);
    EXPECT_EQ(units, "KPH");
    EXPECT_DOUBLE_EQ(shown, 72.0);
    EXPECT_NEAR(doc->m_loggingSpeed, 250.0 / 3.6, 1e-9);
}

// "Bartholomew Smith" has 17 characters. The first EXIT cuts it to the 11 that fit and keeps the
// popup up with the name unchanged; the second EXIT takes the cut text.
TEST_F(LogSetupPage, NamesTypedOnTheKeypadAreKeptUpToElevenCharacters)
{
    doc->SetPilotName("Ann");
    DLogSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    FocusEntry(DLogSetup::kPilotEntry);
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), "Pilot Name");
    Popup()->SetText("Bartholomew Smith");
    Press({EXIT});
    ASSERT_NE(Popup(), nullptr) << "too long: the popup stays";
    EXPECT_EQ(PopupText(), "Bartholomew") << "with what fits";
    EXPECT_EQ(doc->GetPilotName(), "Ann");
    Press({EXIT});
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(doc->GetPilotName(), "Bartholomew");
    EXPECT_EQ(Text(page, DLogSetup::kPilotValue), "Bartholomew");

    // CLEAR in the popup keeps the name.
    Press({DEC, SAVE});
    // DEC moved focus from the pilot entry to the aircraft entry before SAVE, as this prompt
    // confirms.
    EXPECT_EQ(PopupPrompt(1), "Aircraft Name");
    Popup()->SetText("N12AB");
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr);
    // No aircraft name was set before, so the empty name is the one kept.
    EXPECT_EQ(doc->GetAircraftName(), "");
}

TEST_F(LogSetupPage, TheJobNameFromTheKeyboardIsRememberedForTheNextOpening)
{
    doc->SetJobName("Field 4");
    // With an empty copy, the page shows the settings' job name.
    doc->SetJobNameCopy("");
    DLogSetup* page = OpenSetup(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DLogSetup::kNameValue), "Field 4") << "the settings' job name is kept";
    std::string title, shown;
    KeyboardTypes("North 40", true, &title, &shown);
    finger.Tap(*page, DLogSetup::kNameButton);
    EXPECT_EQ(title, "Job Name");
    // The keyboard opens with the current job name.
    EXPECT_EQ(shown, "Field 4");
    EXPECT_EQ(doc->GetJobName(), "North 40");
    // An accepted name goes both to the job name and to its copy.
    EXPECT_EQ(doc->GetJobNameCopy(), "North 40");

    // Cancelled: the job name at open comes back.
    KeyboardTypes("Scratch", false);
    finger.Tap(*page, DLogSetup::kNameValue);  // a touch on the field does what its button does
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(doc->GetJobName(), "Field 4");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    // Changed behind the page's back; at the next opening the copy replaces it, in the document as
    // well.
    doc->SetJobName("Other");
    page = OpenSetup(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DLogSetup::kNameValue), "North 40") << "the copy wins at the next opening";
    EXPECT_EQ(doc->GetJobName(), "North 40");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    // Neither a copy nor a job name: "NA".
    doc->SetJobNameCopy("");
    // Both empty, so the page falls back to a fixed "NA".
    doc->SetJobName("");
    page = OpenSetup(INPUT_TOUCH);
    EXPECT_EQ(Text(page, DLogSetup::kNameValue), "NA");
}

TEST_F(LogSetupPage, LogPerJobTogglesAndIsShown)
{
    doc->m_logPerJob = true;
    DLogSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DLogSetup::kLogPerJobValue), "YES");
    FocusEntry(DLogSetup::kLogPerJobEntry);
    // ENTER on the focused entry flips the flag and the shown text.
    Press({ENTER});
    EXPECT_FALSE(doc->m_logPerJob);
    EXPECT_EQ(Text(page, DLogSetup::kLogPerJobValue), "NO");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    // The touch page opens with NO, read back from the document rather than from the closed page.
    page = OpenSetup(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DLogSetup::kLogPerJobValue), "NO");
    finger.Tap(*page, DLogSetup::kLogPerJobButton);
    EXPECT_TRUE(doc->m_logPerJob);
    EXPECT_EQ(Text(page, DLogSetup::kLogPerJobValue), "YES");
}

// Each case opens log 12010101 and writes its pattern record, which names the job. Closing the
// page then leads to one of three outcomes. A rename with Log Per Job closes the log. A rename
// with one log rewrites the job record in that log without changing the file's size. With no
// rename, the log stays open and keeps the old name.
TEST_F(LogSetupPage, ARenamedJobStartsANewLogOrRewritesTheJobRecordAsThePageCloses)
{
    const struct {
        const char* name;
        bool perJob;
        bool renamed;
    } cases[] = {
        {"renamed, log per job", true, true},
        {"renamed, one log", false, true},
        {"unchanged", true, false},
    };
    for (const auto& c : cases) {
        doc->SetJobName("Field 4");
        doc->SetJobNameCopy("");
        doc->m_logPerJob = c.perJob;
        // Logging on and the error cleared so OpenLogNamed can succeed.
        g_Logging.SetLoggingOn(true);
        g_Logging.SetError(0);
        ASSERT_EQ(g_Logging.OpenLogNamed("12010101", false), 0) << c.name;
        ASSERT_EQ(g_Logging.LogPattern(), 0);
        // Flushed so the pattern record is on disk before the file is read.
        g_Logging.Flush();
        const std::string before = TempDrive::Read(OnData("12010101.log"));
        ASSERT_NE(before.find("Field 4"), std::string::npos) << "the pattern record names the job";

        DLogSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        if (c.renamed) {
            // No FocusEntry: SAVE acts on the entry the page opens focused on, which the prompt
            // shows is the job name.
            Press({SAVE});
            ASSERT_NE(Popup(), nullptr);
            EXPECT_EQ(PopupPrompt(1), "Job Name (11 characters)");
            Popup()->SetText("North 40");
            // EXIT in the popup takes the text, as in the names test.
            Press({EXIT});
            EXPECT_EQ(doc->GetJobName(), "North 40");
        }
        // This EXIT, outside any popup, closes the page and triggers the rename handling.
        Press({EXIT});
        EXPECT_EQ(Screen(), MENU_NONE) << c.name;
        const bool newLog = c.renamed && c.perJob;
        EXPECT_EQ(g_Logging.m_LogOut.IsOpen(), !newLog) << c.name << ": closed, the next fix opens one";
        EXPECT_TRUE(g_Logging.IsLoggingOn()) << c.name;
        EXPECT_TRUE(doc->m_loggingOn);
        // Closed here in every case so the file can be read whole, including the case where the
        // page left the log open.
        g_Logging.CloseLog();
        const std::string after = TempDrive::Read(OnData("12010101.log"));
        EXPECT_EQ(after.find("North 40") != std::string::npos, c.renamed && !c.perJob) << c.name;
        EXPECT_EQ(after.size(), before.size()) << c.name << ": rewritten in place";
        // Removed so the next case opens a new log under the same name.
        std::filesystem::remove(OnData("12010101.log"));
    }
}

// Each button is reached both ways: by focusing its entry and pressing ENTER, and by tapping it on
// the touch page.
TEST_F(LogSetupPage, ButtonsLeadToTheTransferViewAndClearPages)
{
    const struct {
        int entry;
        int button;
        int screen;
    } cases[] = {
        {DLogSetup::kTransferEntry, DLogSetup::kTransferButton, 62},
        {DLogSetup::kViewEntry, DLogSetup::kViewButton, 32},
        {DLogSetup::kClearEntry, DLogSetup::kClearButton, 28},
    };
    for (const auto& c : cases) {
        DLogSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        FocusEntry(c.entry);
        Press({ENTER});
        EXPECT_EQ(Screen(), c.screen) << "keypad";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        page = OpenSetup(INPUT_TOUCH);
        finger.Tap(*page, c.button);
        EXPECT_EQ(Screen(), c.screen) << "touch";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    // BACK hands the interval to the controller and goes back.
    doc->m_loggingInterval = 5.0;
    g_Logging.SetInterval(1.0);
    OpenSetup();
    Press({CLEAR});
    EXPECT_EQ(Screen(), MENU_SETUP1);
    EXPECT_DOUBLE_EQ(g_Logging.GetInterval(), 5.0);
}

TEST_F(LogSetupPage, ThePageByDayAndByNight)
{
    doc->SetJobName("North 40");
    doc->SetPilotName("Ann");
    doc->SetAircraftName("N12AB");
    SavePictures<DLogSetup>(kLogSetupScreen, "log_setup_page", DLogSetup::kNameButton);
}

}  // namespace
