// The receiver's message-commands page (screen 51) and its advanced page (screen 52) in the real
// main frame, opened through the navigator and driven by the keypad (the real field-edit popup)
// and by touch, against a receiver peer on a pseudo-terminal ("COM2") and, for the NMEA echo, a
// listener on the auxiliary port ("COM4"). The reply timer is ticked by the test.
#include <memory>
#include <string>

#include "devices/DGPSAdvSetup.h"
#include "devices/DGPSSetup.h"
#include "devices/SGpsSerial.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ReceiverPeer.h"
#include "tests/support/GivenGps.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace keys;

// The receiver never configures itself unless asked (settle 0): what it hears is the page's.
SGpsSerial::Timing Timing(bool configures)
{
    SGpsSerial::Timing t;
    // With configures false the settle time is the largest 32-bit value, so the wait never runs
    // out during a test; the 10 ms open retry lets a port that is not there yet be tried again
    // soon, which keeps UseReceiver's wait short.
    t.reader.settleMs = configures ? 0 : 0xFFFFFFFFu;
    t.reader.openRetryMs = 10;
    return t;
}

// Only hands the chosen Timing to SGpsSerial; the fixture owns it through a unique_ptr and swaps a
// raw pointer to it into the application.
class TestSerial : public SGpsSerial {
public:
    explicit TestSerial(const Timing& timing) : SGpsSerial(timing) {}
};

// A device that takes no command at all.
class RefusingGps : public GivenGps {};

// A peer that streams nothing, has no default replies or rules and confirms no baud rate, so it
// only records what it hears and answers only what a test adds with AddRule or sends with
// SendLine; used for the non-configuring receiver and for the COM4 listener.
peers::ReceiverPeer::Options Quiet()
{
    peers::ReceiverPeer::Options o;
    o.streaming = false;
    o.defaultReplies = {};
    o.rules = {};
    o.confirmBaud = false;
    return o;
}

// Fixture for the receiver pages: UseReceiver puts a serial receiver on a peer behind COM2, and
// Sent, WaitSent and WaitReply read what the page sent and what came back; SetUp saves the shared
// state the tests change and TearDown puts it back.
class GpsPages : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // The auxiliary port's open flag, its device and the mask angle are global state that
        // several tests change; they are saved here and restored in TearDown.
        m_auxOpen = theApp.m_auxPortOpen.load();
        m_auxDevice = theApp.m_auxPortDevice.load();
        m_mask = doc->m_GpsMaskAngle.load();
    }
    void TearDown() override
    {
        // The page goes first so it no longer uses the device; the fixture's own GPS is swapped
        // back in before the serial receiver is destroyed, so the application never holds a
        // pointer to a freed device.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        SwapGpsDevice(gps.get());
        serial.reset();
        theApp.SetGpsPortName("");
        // The COM2 mapping is dropped before the peer whose device path it points at.
        com2.reset();
        receiver.reset();
        // The auxiliary port is closed before its saved flags are written back, so a port a test
        // opened does not outlive it.
        theApp.CloseAuxPort();
        theApp.m_auxPortOpen = m_auxOpen;
        theApp.m_auxPortDevice = m_auxDevice;
        doc->m_GpsMaskAngle = m_mask;
        SetupPageFixture::TearDown();
    }

    // The serial receiver on the peer, open and past the flush that starts its configuration.
    void UseReceiver(bool configures = false)
    {
        // Same order as TearDown: the fixture's GPS is swapped in before the previous serial
        // receiver is freed, so UseReceiver can be called again within one test.
        SwapGpsDevice(gps.get());
        serial.reset();
        com2.reset();  // the old mapping goes before the new one is made
        receiver.reset();
        // A configuring receiver answers every command as a receiver does.
        peers::ReceiverPeer::Options options;
        // Left at its defaults apart from streaming, so a configuring receiver answers commands;
        // otherwise Quiet keeps it silent.
        options.streaming = false;
        receiver = std::make_unique<peers::ReceiverPeer>(configures ? options : Quiet());
        // Maps COM2 onto the new peer's device path, the receiver the serial device talks to.
        com2 = std::make_unique<peers::ComMapping>(2, receiver->DevicePath());
        serial = std::make_unique<TestSerial>(Timing(configures));
        // Ready means the port is open and the reader has reached configuration step 1, and for a
        // configuring receiver that configuration has finished; only then is it handed to the
        // application, so the page never meets a half-started device.
        ASSERT_TRUE(WaitFor([&] {
            return serial->GetReader()->IsPortOpen() && serial->GetReader()->GetConfigStep() >= 1 &&
                   (!configures || serial->IsConfigured());
        }));
        SwapGpsDevice(serial.get());
        // Bytes the peer already holds, configuration traffic included, are skipped: if 200 bytes
        // came before, WaitSent("$JRAD,2\r\n") waits for 209 in all and Sent() returns only those
        // last 9.
        m_before = receiver->Received().size();
    }
    // What the page sent since the receiver was put in place.
    std::string Sent() const { return receiver->Received().substr(m_before); }
    // Waits only for the byte count, for up to 10 seconds; callers then compare the content
    // through Sent().
    bool WaitSent(const std::string& text) const
    {
        return receiver->WaitForReceived(m_before + text.size(), std::chrono::seconds(10));
    }
    // The reply the page will read at its next tick is in.
    bool WaitReply(const std::string& part)
    {
        // Polls the serial device's captured reply text until it holds part; once true, the page's
        // next OnTimer tick reads that reply.
        return WaitFor([&] {
            std::string reply;
            serial->GetReplyText(reply);
            return reply.find(part) != std::string::npos;
        });
    }

    // Keypad input by default; touch tests pass INPUT_TOUCH.
    DGPSSetup* OpenSetup(int input = INPUT_KEYPAD) { return Open<DGPSSetup>(DGPSSetup::kScreen, input); }

    std::unique_ptr<peers::ReceiverPeer> receiver;
    std::unique_ptr<peers::ComMapping> com2;
    std::unique_ptr<TestSerial> serial;

private:
    size_t m_before = 0;
    int m_auxOpen = 0;
    int m_auxDevice = 0;
    // Overwritten in SetUp with the document's mask angle.
    double m_mask = 5.0;
};

TEST_F(GpsPages, SetRelativePositionSendsBothCommandsAndARefusalStopsBeforeTheTimer)
{
    UseReceiver();
    DGPSSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    // Both commands go out together: the relative position first, then $JRAD,2.
    Press({SAVE});  // on "Set Relative Position"
    const std::string both = "$JRAD,1,P\r\n$JRAD,2\r\n";
    ASSERT_TRUE(WaitSent(both));
    EXPECT_EQ(Sent(), both);
    EXPECT_FALSE(Enabled(page, DGPSSetup::kAbsoluteButton)) << "the absolute reset is off while the page is open";
    EXPECT_TRUE(Enabled(page, DGPSSetup::kResetButton));

    // A device that refuses: nothing more is tried and nothing is shown.
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    // Local to the test; it is swapped out again before the test body ends so the application
    // holds no pointer to it once it is destroyed.
    RefusingGps refusing;
    SwapGpsDevice(&refusing);
    page = OpenSetup();
    ASSERT_NE(page, nullptr);
    Press({SAVE});
    // The reply timer is ticked by hand; with nothing sent there is no reply to show.
    page->OnTimer(DGPSSetup::kReplyTimer);
    EXPECT_EQ(Text(page, DGPSSetup::kReplyText), "");
    EXPECT_TRUE(Enabled(page, DGPSSetup::kAbsoluteButton)) << "the sequence stopped before anything else";
    // Before refusing goes out of scope, since TearDown swaps in the fixture's GPS only after the
    // body has ended.
    SwapGpsDevice(serial.get());
}

TEST_F(GpsPages, TheReceiversAnswerIsShownByWhatItSays)
{
    struct Case {
        const char* name;
        std::vector<peers::CommandRule> rules;
        const char* waitFor;  // the reply in before the first tick; null: none comes
        // The MSG_GPS message table entry the page is expected to display after one tick.
        uint16_t shown;
    };
    const Case cases[] = {
        {"set", {{.match = "$JRAD,2", .replies = {"$>JRAD,2,OK"}}}, "JRAD,2,OK", 10126},
        {"not subscribed", {{.match = "$JRAD,1,P", .replies = {"$>JRAD,1,FAILED NOT SUBSCRIBED"}}}, "SUBSCRIBED", 10128},
        {"failed", {{.match = "$JRAD,2", .replies = {"$>JRAD,2,FAILED"}}}, "FAILED", 10127},
        {"none", {}, nullptr, 10129},
    };
    // Each case gets a fresh peer and receiver from UseReceiver, so rules from one case never
    // answer in another.
    for (const Case& c : cases) {
        UseReceiver();
        // Rules go in before the page opens, so the peer answers the commands the SAVE below
        // sends.
        for (const auto& rule : c.rules)
            receiver->AddRule(rule);
        DGPSSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        Press({SAVE});
        ASSERT_TRUE(WaitSent("$JRAD,1,P\r\n$JRAD,2\r\n")) << c.name;
        // With no reply expected, the tick runs at once and the page shows its text for no answer.
        if (c.waitFor)
            ASSERT_TRUE(WaitReply(c.waitFor)) << c.name;
        page->OnTimer(DGPSSetup::kReplyTimer);
        EXPECT_EQ(Text(page, DGPSSetup::kReplyText), g_MsgTable.Get(MSG_GPS, c.shown)) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        // Swapped back before the serial device is freed, as in TearDown.
        SwapGpsDevice(gps.get());
        serial.reset();
    }
}

TEST_F(GpsPages, AnAnswerAfterTheFirstSecondIsStillSeen)
{
    UseReceiver();
    DGPSSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    // The reset entry sends $JRAD,2 on its own, without the relative position before it.
    FocusEntry(DGPSSetup::kResetEntry);
    Press({ENTER});
    ASSERT_TRUE(WaitSent("$JRAD,2\r\n"));
    page->OnTimer(DGPSSetup::kReplyTimer);
    EXPECT_EQ(Text(page, DGPSSetup::kReplyText), g_MsgTable.Get(MSG_GPS, 10129)) << "nothing yet";
    // Arrives only after the first tick has already found nothing.
    receiver->SendLine("$>JRAD,2,OK");
    ASSERT_TRUE(WaitReply("JRAD,2,OK")) << "the capture stayed on";
    page->OnTimer(DGPSSetup::kReplyTimer);
    EXPECT_EQ(Text(page, DGPSSetup::kReplyText), g_MsgTable.Get(MSG_GPS, 10126));
}

TEST_F(GpsPages, TheMaskLiesStrictlyBetweenZeroAndNinety)
{
    const struct {
        const char* typed;
        bool sent;
        double mask;
    } cases[] = {{"0", false, 5.0}, {"90", false, 5.0}, {"89.9", true, 89.9}, {"12.5", true, 12.5}};
    for (const auto& c : cases) {
        UseReceiver();
        // Set before the page opens, so a refused value leaves " 5.0" shown.
        doc->m_GpsMaskAngle = 5.0;
        DGPSSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        FocusEntry(DGPSSetup::kMaskEntry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr);
        Enter(c.typed);
        EXPECT_EQ(Popup(), nullptr) << c.typed << ": the mask always ends the edit";
        if (c.sent) {
            const std::string command = std::string("$JMASK,") + c.typed + "\r\n";
            ASSERT_TRUE(WaitSent(command)) << c.typed;
            EXPECT_EQ(Sent(), command);
            EXPECT_EQ(Text(page, DGPSSetup::kMaskText), c.typed);
        } else {
            // The refused value is not shown; the page keeps the mask it opened with.
            EXPECT_EQ(Text(page, DGPSSetup::kMaskText), " 5.0");
        }
        EXPECT_DOUBLE_EQ(doc->m_GpsMaskAngle.load(), c.mask) << c.typed;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        SwapGpsDevice(gps.get());
        serial.reset();
    }
    EXPECT_EQ(receiver->Received().find("$JMASK,0"), std::string::npos);
}

TEST_F(GpsPages, ATouchedFieldOpensThePadItsButtonOpens)
{
    const unsigned kPad = DNumKeypad::kTemplate;
    // Each field is checked against its own button; the four numeric fields use the number pad and
    // the command field the alphabetic one.
    const FieldAndButton fields[] = {
        {"latitude", DGPSSetup::kLatitudeText, DGPSSetup::kLatitudeButton, kPad, "12.5"},
        {"longitude", DGPSSetup::kLongitudeText, DGPSSetup::kLongitudeButton, kPad, "-100.25"},
        {"elevation", DGPSSetup::kElevationText, DGPSSetup::kElevationButton, kPad, "1200"},
        {"mask angle", DGPSSetup::kMaskText, DGPSSetup::kMaskButton, kPad, "7.5"},
        {"command", DGPSSetup::kCommandText, DGPSSetup::kCommandButton, DAlphaKeypad::kTemplate, "$JI"},
    };
    UseReceiver();
    for (const FieldAndButton& f : fields) {
        // A fresh page in touch mode for each field, closed again before the next.
        TouchesAsItsButton(OpenSetup(INPUT_TOUCH), f);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(GpsPages, ElevationInFeetIsKeptInMetresAndWrittenWithoutDecimals)
{
    const struct {
        int unit;
        const char* typed;
        double metres;
        const char* written;
        const char* shown;
    } cases[] = {
        {UNITS_US, "1000", 304.8, "305", "1000.0  Feet"},
        {UNITS_METRIC, "1000", 1000.0, "1000", "1000.0  Meters"},
    };
    for (const auto& c : cases) {
        // Set before the page opens so it reads and shows the chosen units.
        SetAllUnits(c.unit);
        DGPSSetup* page = OpenSetup();
        ASSERT_NE(page, nullptr);
        FocusEntry(DGPSSetup::kElevationEntry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr);
        // Emptied first so the typed digits make the whole value rather than adding to the old
        // one.
        Popup()->SetText("");
        Enter(c.typed);
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_NEAR(page->GetElevation(), c.metres, 1e-9);
        EXPECT_EQ(Profile("QFixPos", "QFixElev"), c.written);
        EXPECT_EQ(Text(page, DGPSSetup::kElevationText), c.shown);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(GpsPages, ARefusedPositionKeepsTheLastAcceptedOneForTheAbsoluteReset)
{
    UseReceiver();
    DGPSSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->GetLatitude(), 32.0) << "the profile's default";
    EXPECT_DOUBLE_EQ(page->GetLongitude(), -97.0);
    const struct {
        int entry;
        const char* text;
        bool accepted;
    } steps[] = {
        {DGPSSetup::kLatitudeEntry, "46.5", true},   {DGPSSetup::kLatitudeEntry, "91.0", false},
        {DGPSSetup::kLongitudeEntry, "-119.25", true}, {DGPSSetup::kLongitudeEntry, "181.0", false},
    };
    for (const auto& s : steps) {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        // Reopened for each step, so every edit starts from what the page reads back from the
        // profile.
        page = OpenSetup();
        FocusEntry(s.entry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr);
        Popup()->SetText(s.text);
        Press({EXIT});
        // EXIT closes the popup only for an accepted value; a refused one keeps it open, emptied,
        // and CLEAR dismisses it.
        EXPECT_EQ(Popup() == nullptr, s.accepted) << s.text;
        if (!s.accepted) {
            EXPECT_EQ(PopupText(), "") << "a refused value empties the popup";
            Press({CLEAR});
        }
    }
    EXPECT_DOUBLE_EQ(page->GetLatitude(), 46.5);
    EXPECT_DOUBLE_EQ(page->GetLongitude(), -119.25);
    EXPECT_EQ(Profile("QFixPos", "QFixLat"), "46.50000000");
    EXPECT_EQ(Profile("QFixPos", "QFixLon"), "-119.25000000");

    // Read back as the page opens again, and sent by the absolute reset.
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    page = OpenSetup();
    EXPECT_DOUBLE_EQ(page->GetLatitude(), 46.5);
    FocusEntry(DGPSSetup::kAbsoluteEntry);
    Press({SAVE});
    // The stored position with eight decimals and an elevation of 0.0, then $JRAD,2, the same
    // ending the relative reset sends.
    const std::string expected = "$JRAD,46.50000000,-119.25000000,0.0\r\n$JRAD,2\r\n";
    ASSERT_TRUE(WaitSent(expected));
    EXPECT_EQ(Sent(), expected);
    // Once the absolute reset has run, both other resets are disabled.
    EXPECT_FALSE(Enabled(page, DGPSSetup::kRelativeButton));
    EXPECT_FALSE(Enabled(page, DGPSSetup::kResetButton));
}

TEST_F(GpsPages, NoNmeaEchoOnTheAuxiliaryPortWhileThePageIsOpen)
{
    UseReceiver();
    peers::ReceiverPeer listener(Quiet());
    peers::ComMapping com4(4, listener.DevicePath());
    theApp.m_auxPortDevice = AUXPORT_NMEA_OUTPUT;
    // The listener behind COM4 hears whatever the auxiliary port echoes; opening it must return 0.
    ASSERT_EQ(theApp.OpenAuxPort(), 0);
    const std::string gga1 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    const std::string gga2 = "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4F";

    DGPSSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    // Opening the page closed the echo.
    EXPECT_EQ(theApp.m_auxPortOpen.load(), 0);
    receiver->SendLine(gga1);
    // A marker behind it: once the marker is read, so was the sentence.
    serial->SetReplyCapture(true);
    receiver->SendLine("$>MARK");
    ASSERT_TRUE(WaitReply("MARK"));
    serial->SetReplyCapture(false);
    // Leaving the page reopens the auxiliary port.
    Press({CLEAR});  // BACK
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
    EXPECT_EQ(theApp.m_auxPortOpen.load(), 1);
    receiver->SendLine(gga2);
    ASSERT_TRUE(listener.WaitForReceived(gga2.size() + 2, std::chrono::seconds(10)));
    // Exactly gga2 and its line end: gga1, read while the page was open, never reached the
    // listener.
    EXPECT_EQ(listener.Received(), gga2 + "\r\n");
}

TEST_F(GpsPages, SetupOpensTheAdvancedPageAndPutsTheEchoBack)
{
    // Set by hand so the test shows the page closing the echo and opening the advanced page
    // putting it back, with no real port involved.
    theApp.m_auxPortOpen = 1;
    DGPSSetup* page = OpenSetup();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(theApp.m_auxPortOpen.load(), 0);
    Press({SETUP});
    EXPECT_EQ(g_Menus.m_nScreen, DGPSAdvSetup::kScreen);
    EXPECT_EQ(theApp.m_auxPortOpen.load(), 1);
    // EXIT from the advanced page leaves the pages altogether rather than returning to screen 51.
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
}

TEST_F(GpsPages, TheRateIsSentAndKeptInTheDocument)
{
    UseReceiver();
    doc->m_gpsRate = 2;
    auto* page = Open<DGPSAdvSetup>(DGPSAdvSetup::kScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page, DGPSAdvSetup::kRateList), "20 Hz");
    Press({SAVE, DEC, DEC});  // past the end to the first, then the second
    EXPECT_EQ(Selected(page, DGPSAdvSetup::kRateList), "10 Hz");
    Press({SAVE});
    ASSERT_TRUE(WaitSent("$JBIN,1,10\r\n"));
    EXPECT_EQ(Sent(), "$JBIN,1,10\r\n");
    // The document keeps the list position, not the rate: 20 Hz is 2 and 10 Hz is 1.
    EXPECT_EQ(doc->m_gpsRate.load(), 1);
}

TEST_F(GpsPages, AWaasSatelliteIsKeptAndTheReceiverConfiguredOnlyWhenThePilotAgrees)
{
    UseReceiver(true);
    const int before = doc->m_WaasPrn.load();
    // Questions pile up across both passes, so the first pass has asked one and the second two.
    for (int answer : {EXIT, SAVE}) {  // NO, then YES
        doc->m_WaasPrn = 3;
        // Commands the peer heard before this pass, so the NO answer can be shown to send none.
        const size_t heard = receiver->Commands().size();
        auto* page = Open<DGPSAdvSetup>(DGPSAdvSetup::kScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Selected(page, DGPSAdvSetup::kWaasList), "WAAS Prn AUTO");
        FocusEntry(DGPSAdvSetup::kWaasEntry);
        Press({SAVE, DEC, DEC});
        EXPECT_EQ(Selected(page, DGPSAdvSetup::kWaasList), "WAAS Prn 135");
        AnswerWith(answer);
        Press({SAVE});
        ASSERT_EQ(questions.size(), answer == EXIT ? 1u : 2u);
        EXPECT_EQ(questions.back(), "Switching to:  WAAS Prn 135 This could take several minutes. Continue?");
        // The satellite's setting is stored as 1 whether the pilot answers NO or YES; only the
        // configuration waits on YES.
        EXPECT_EQ(doc->m_WaasPrn.load(), 1);
        if (answer == EXIT) {
            EXPECT_FALSE(page->IsConfiguring());
            EXPECT_EQ(receiver->Commands().size(), heard) << "nothing sent";
        } else {
            EXPECT_TRUE(page->IsConfiguring());
            ASSERT_TRUE(WaitFor([&] {
                for (const auto& command : receiver->Commands())
                    if (command.text == "$JWAASPRN,135,0")
                        return true;
                return false;
            })) << "the configuration carries the new satellite";
            // The status window while it runs, gone once it is done.
            page->OnTimer(DGPSAdvSetup::kConfigTimer);
            ASSERT_TRUE(WaitFor([&] { return serial->IsConfigured(); }));
            page->OnTimer(DGPSAdvSetup::kConfigTimer);
            EXPECT_FALSE(page->IsConfiguring());
            EXPECT_EQ(page->GetStatusWindow(), nullptr);
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    // The document's WAAS setting is shared state, restored after both passes.
    doc->m_WaasPrn = before;
}

TEST_F(GpsPages, PicturesByDayAndNight)
{
    // Each page is pictured by day and by night; the last argument names one of its buttons.
    SavePictures<DGPSSetup>(DGPSSetup::kScreen, "gps_setup_page", DGPSSetup::kRelativeButton);
    SavePictures<DGPSAdvSetup>(DGPSAdvSetup::kScreen, "gps_adv_setup_page", DGPSAdvSetup::kRateButton);
}

}  // namespace
