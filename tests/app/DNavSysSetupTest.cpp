// The Nav System Setup page in the real main frame, opened through the navigator: the forward
// prediction by keypad (the real field-edit popup) and on the real number pad, and the
// receiver-application switch, which only an "MQR" receiver has.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DNavSysSetup.h"
#include "devices/SGpsMqr.h"
#include "devices/SGpsSerial.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/peers/ComMapping.h"
#include "tests/support/TimedMessageSpy.h"

namespace {

using namespace keys;

// Screen number the navigator opens this page by; every test here passes it to Open.
constexpr int kNavScreen = 9;

// A receiver that is never configured: what it would hear comes from nowhere.
SGpsSerial::Timing Unconfigured()
{
    // Built from a default Timing with only the reader's settle and open-retry times changed; the
    // serial and the MQR cases below share it.
    SGpsSerial::Timing t;
    t.reader.settleMs = 0xFFFFFFFFu;
    t.reader.openRetryMs = 10;
    return t;
}

// Lets the serial case build its receiver with no arguments inside its factory lambda, always with
// the unconfigured timing.
class SerialReceiver : public SGpsSerial {
public:
    SerialReceiver() : SGpsSerial(Unconfigured()) {}
};

class NavSysPage : public SetupPageFixture {
protected:
    // FwdPrediction holds seconds while the page shows and takes milliseconds, so 0.5 here reads
    // as 500 on the page.
    void SetPrediction(double seconds) { view->FwdPrediction = seconds; }
    // Reads the view's atomic value through load(); this is where the page's edits land.
    double Prediction() const { return view->FwdPrediction.load(); }
};

TEST_F(NavSysPage, TheForwardPredictionIsShownInWholeMilliseconds)
{
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {{0.5, "500"}, {0.0004, "0"}, {1.25, "1250"}, {1.001, "1001"}, {0.0, "0"}, {9.999, "9999"}};
    // 0.0004 s is 0.4 ms and shows as 0, so the display carries no fraction; 1.001 and 9.999,
    // which a double holds only approximately, must still read 1001 and 9999.
    for (const auto& c : cases) {
        SetPrediction(c.seconds);
        // Opened afresh on each pass, so each case reads the value as it stands when the page
        // opens.
        DNavSysSetup* page = Open<DNavSysSetup>(kNavScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DNavSysSetup::kPredictionValue), c.shown) << c.seconds;
    }
}

TEST_F(NavSysPage, TheKeypadTakesMillisecondsUpTo9999)
{
    const struct {
        const char* typed;
        bool accepted;
        double seconds;
        const char* shown;
    } cases[] = {
        {"1250", true, 1.25, "1250"}, {"0", true, 0.0, "0"},       {"10000", false, 0.5, "500"},
        {"9999", true, 9.999, "9999"}, {"1001", true, 1.001, "1001"}, {"", true, 0.5, "500"},  // nothing typed changes nothing
    };
    // Each pass starts from 0.5 s. A refused 10000 leaves 500 shown, and an empty entry closes the
    // popup as accepted yet keeps 0.5 s.
    for (const auto& c : cases) {
        SetPrediction(0.5);
        DNavSysSetup* page = Open<DNavSysSetup>(kNavScreen);
        ASSERT_NE(page, nullptr);
        // With no focus move, ENTER opens the popup for Forward Prediction, as its first prompt
        // line shows; the second gives the range in milliseconds.
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(PopupPrompt(1), "Forward Prediction");
        EXPECT_EQ(PopupPrompt(2), "0 - 9999");
        Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.typed;
        EXPECT_DOUBLE_EQ(Prediction(), c.seconds) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(PopupText(), "") << "a refused value clears the popup";
            // CLEAR cancels the still-open popup, so the later EXIT leaves the menus in one press.
            Press({CLEAR});
            EXPECT_EQ(Popup(), nullptr);
            EXPECT_DOUBLE_EQ(Prediction(), 0.5) << "cancelled: nothing changes";
        }
        EXPECT_EQ(Text(page, DNavSysSetup::kPredictionValue), c.shown);
        Press({EXIT});
        EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE) << "the edit ended: EXIT leaves the menus";
    }
}

TEST_F(NavSysPage, TheNumberPadTakesTheMillisecondsInTouchInputOnly)
{
    SetPrediction(0.5);
    DNavSysSetup* page = Open<DNavSysSetup>(kNavScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title, units;
    double shown = 0;
    // Scripts the pad to type 750 and captures the title, the units and the value the pad opened
    // with: 500 ms from the 0.5 s set above; 750 ms comes back as 0.75 s.
    PadTypes("750", &title, &units, &shown);
    finger.Tap(*page, DNavSysSetup::kPredictionButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(title, "Forward Prediction");
    EXPECT_EQ(units, "msec");
    EXPECT_DOUBLE_EQ(shown, 500);
    EXPECT_DOUBLE_EQ(Prediction(), 0.75);
    EXPECT_EQ(Text(page, DNavSysSetup::kPredictionValue), "750");

    // In keypad input the button opens no pad (a click from the keypad's road only refreshes).
    theApp.InputMode = INPUT_KEYPAD;
    // Sent straight to the page rather than tapped; with the input mode now keypad, the value
    // stays 0.75 s.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(DNavSysSetup::kPredictionButton, BN_CLICKED), 0);
    EXPECT_DOUBLE_EQ(Prediction(), 0.75);
}

TEST_F(NavSysPage, OnlyAnMqrReceiverShowsTheApplicationSwitch)
{
    // Held for the whole loop so port 2 points at a path that does not exist while each receiver
    // is built.
    peers::ComMapping missing(2, "/nonexistent/velmora-tty");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SGps>()> make;
        bool shown;
    };
    const Case cases[] = {
        {"simulator", nullptr, false},
        {"serial", [] { return std::make_unique<SerialReceiver>(); }, false},
        {"MQR", [] { return std::make_unique<SGpsMqr>(Unconfigured()); }, true},
    };
    for (const Case& c : cases) {
        // The simulator case makes no receiver and leaves g_pGps unchanged; the others point
        // g_pGps at a receiver owned by this pass.
        std::unique_ptr<SGps> receiver = c.make ? c.make() : nullptr;
        if (receiver)
            theApp.g_pGps = receiver.get();
        DNavSysSetup* page = Open<DNavSysSetup>(kNavScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Visible(page, DNavSysSetup::kSwitchButton), c.shown) << c.name;
        EXPECT_EQ(Enabled(page, DNavSysSetup::kSwitchButton), c.shown) << c.name;
        EXPECT_EQ(Visible(page, DNavSysSetup::kApplicationsText), c.shown) << c.name;
        // DEC moves the focus off Forward Prediction; only where the switch is shown does SAVE
        // then act on the switch instead of opening the prediction popup.
        Press({DEC});
        std::vector<uint32_t> waits;
        // Captures each wait the page asks for, so the restart is checked by its length: exactly
        // one wait of kRestartMs.
        page->SetWaitForTest([&waits](uint32_t ms) { waits.push_back(ms); });
        Press({SAVE});
        if (c.shown) {
            // The receiver of this system answers nothing: no names, the restart waited out,
            // asked again.
            EXPECT_EQ(Popup(), nullptr) << "SAVE on the switch switches";
            EXPECT_EQ(waits, std::vector<uint32_t>{DNavSysSetup::kRestartMs});
            EXPECT_EQ(page->GetApplication(0), "");
            EXPECT_EQ(page->GetApplicationsText(), "Applications:  and ");
        } else {
            EXPECT_NE(Popup(), nullptr) << c.name << ": the focus stayed on Forward Prediction";
            EXPECT_EQ(page->GetApplicationsText(), "The receiver runs one application");
            Press({CLEAR});
        }
        // Closing, resetting and FlyTo all run while receiver still lives, since it is destroyed
        // only at the end of the pass.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        FlyTo(0.0, 0.0);  // the simulator back
    }
}

// The receiver's application line: the names after its first and second comma, each ending at
// the next comma or the line's end; a name the line does not hold stays as it was.
TEST(NavSysApplications, TheNamesAreTheFieldsAfterTheFirstTwoCommas)
{
    const struct {
        const char* line;
        const char* first;
        const char* second;
    } cases[] = {
        {"$>JAPP,WAAS,OMNI\r\n", "WAAS", "OMNI"},
        {"$>JAPP,WAAS,OMNI,EXTRA\r\n", "WAAS", "OMNI"},
        {"$>JAPP,AUTODIFF\r\n", "AUTODIFF", "old"},
        {"$>JAPP,,\r\n", "", ""},
        {"$>JAPP,WAAS", "WAAS", "old"},
        {"$>JAPP", "old", "old"},
    };
    for (const auto& c : cases) {
        std::string first = "old";
        std::string second = "old";
        // A trailing \r\n is not part of a name, so AUTODIFF comes back without it. An empty field
        // between commas overwrites with empty, while a missing field keeps old.
        DNavSysSetup::ReadApplications(c.line, first, second);
        EXPECT_EQ(first, c.first) << c.line;
        EXPECT_EQ(second, c.second) << c.line;
    }
}

TEST_F(NavSysPage, SetupIsLeftToTheMapsKeysAndClearGoesBackUnloadingTheSection)
{
    DNavSysSetup* page = Open<DNavSysSetup>(kNavScreen);
    ASSERT_NE(page, nullptr);
    // DispatchKey returns the key it did not consume, so SETUP passes on to the map's handling.
    EXPECT_EQ(page->DispatchKey(SETUP), SETUP) << "the page has no SETUP";
    // The page's text section is loaded while the page is open; after CLEAR, unloading it again
    // reports ERR_MSG_NO_SECTION because it is already gone.
    ASSERT_TRUE(g_MsgTable.GetSection(MSG_NAVSYS));
    Press({CLEAR});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1) << "CLEAR is BACK";
    EXPECT_EQ(g_MsgTable.UnloadSection(MSG_NAVSYS), ERR_MSG_NO_SECTION) << "the page unloaded its texts";
}

TEST_F(NavSysPage, PicturesByDayAndNight)
{
    // A fixed 0.5 s makes each picture show 500 whatever an earlier test left.
    SetPrediction(0.5);
    SavePictures<DNavSysSetup>(kNavScreen, "navsys_page", DNavSysSetup::kPredictionButton);
}

}  // namespace
