// The device-attach thread through the real map view on a window offscreen: window timer 2
// starts it after its (shortened) start, each pass attaches the device the pilot chose for the
// auxiliary port COM4, and the view's 50 ms tick polls what it attached. The devices are the
// altimeter, probe and modem peers on pseudo-terminals mapped to COM4, and the tracking service
// a loopback server. The passes are stepped by the test: the pause between them is long, and the
// test wakes the thread for each next one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "app/MasterConfig.h"
#include "devices/CAltivexDev.h"
#include "devices/CDeviceRegistry.h"
#include "devices/CSatModemDev.h"
#include "devices/SWeather.h"
#include "devices/SWeatherAventec.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CRect.h"
#include "platform/ui/testing/UiHarness.h"
#include "telemetry/CIridiumModem.h"
#include "telemetry/CTelemetryManager.h"
#include "tests/peers/AltimeterPeer.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ModemPeer.h"
#include "tests/peers/ProbePeer.h"
#include "tests/peers/TrackingServerPeer.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/QuietController.h"
#include "tests/support/TempDrive.h"
#include "ui/SMsgBox.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

using namespace std::chrono_literals;

// The pause between passes: longer than any test, so only the test's wake starts a pass.
constexpr uint32_t kSteppedPeriodMs = 600000;
// Generous: a loaded machine only makes a passing test slower.
constexpr uint32_t kWaitMs = 20000;

class DeviceAttach : public ::testing::Test {
protected:
    TempDrive drive;
    QuietController controller;  // the view's first update opens the flow controller's link
    CVelmoraDoc doc;
    CInfoView panel;
    RecordingWindow frame;
    CVelmoraView* view = nullptr;
    // The start-up weather object, as the application makes it.
    SWeather* startupWeather = nullptr;
    // Where COM4 leads: the device the pilot plugged in.
    std::optional<peers::ComMapping> com4;

    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        plat::SetProfileFile("C:\\Corvane\\Data\\Ornwell.ini");
        UseEnglishTexts();
        doc.SetPilotName("J. Ortega");
        doc.SetAircraftName("N402AT");
        g_pDoc = &doc;
        m_saved = {theApp.m_auxPortDevice.load(),
                   theApp.m_externalSimulatorInput.load(),
                   theApp.m_auxPortOpen.load(),
                   theApp.m_weatherDevice.load(),
                   g_HqSettings.HQStatus.load(),
                   g_HqSettings.HQConnection.load(),
                   g_HqSettings.m_serverAddress,
                   g_HqSettings.m_serverPort,
                   g_MasterConfig};
        theApp.m_externalSimulatorInput = 0;
        g_HqSettings.HQStatus = 0;
        DeleteTelemetryManager();

        // Every auxiliary device on COM4, each made afresh from the records.
        g_MasterConfig.SetDefaultDevicePorts();
        GetDeviceRegistry()->ResetForTest();
        CAltivexDev::RearmInstanceForTest();
        SWeatherAventec::RearmInstanceForTest();
        CSatModemDev* modem = CSatModemDev::Instance();
        modem->Close();
        modem->Settings().port = "COM4";
        modem->ApplySettings();
        ModemTimings timings;
        timings.idlePollMs = 20;
        modem->GetModem()->SetTimings(timings);
        SWeather::RearmInstanceForTest();
        startupWeather = SWeather::Instance();
        theApp.m_weatherDevice = startupWeather;

        ASSERT_TRUE(plat::testing::StartUi());
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        if (view)
            view->DestroyWindow();
        view = nullptr;
        AfxSetMainWnd(nullptr);
        if (frame.m_hWnd)
            frame.DestroyWindow();
        DeleteTelemetryManager();
        CSatModemDev::Instance()->Close();
        CSatModemDev::Instance()->GetModem()->Close();
        GetDeviceRegistry()->ResetForTest();
        CAltivexDev::RearmInstanceForTest();
        SWeatherAventec::RearmInstanceForTest();
        SWeather::RearmInstanceForTest();
        theApp.CloseAuxPort();
        com4.reset();
        theApp.m_auxPortDevice = m_saved.auxPortDevice;
        theApp.m_externalSimulatorInput = m_saved.externalSimulator;
        theApp.m_auxPortOpen = m_saved.auxPortOpen;
        theApp.m_weatherDevice = m_saved.weather;
        g_HqSettings.HQStatus = m_saved.hqStatus;
        g_HqSettings.HQConnection = m_saved.hqConnection;
        g_HqSettings.m_serverAddress = m_saved.serverAddress;
        g_HqSettings.m_serverPort = m_saved.serverPort;
        g_MasterConfig = m_saved.masterConfig;
        g_pDoc = nullptr;
        g_pView = nullptr;
        plat::SetProfileFile("");
    }

    void PlugIntoCom4(const std::string& devicePath)
    {
        com4.reset();
        com4.emplace(4, devicePath);
    }

    // The map view made and given its first update, as the frame does: its timers start, and
    // timer 2 starts the attach thread after startMs. Shown only where a test looks at the
    // screen: composing the screen is slow under ThreadSanitizer.
    void StartView(uint32_t periodMs = kSteppedPeriodMs, uint32_t startMs = 10, bool shown = false)
    {
        const uint32_t style = WS_POPUP | (shown ? WS_VISIBLE : 0);
        if (!frame.m_hWnd) {
            ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480, style));
        }
        // The frame stands as the main window: the setup page the start-up opens looks the
        // document, the map and the panel up from it.
        AfxSetMainWnd(&frame);
        view = new CVelmoraView;  // deletes itself with its window
        view->m_attachTiming = {startMs, periodMs};
        ASSERT_TRUE(view->CreateEx(0, nullptr, "map", style, 0, 0, 640, 480, frame.m_hWnd, 0));
        view->OnInitialUpdate();
    }

    // Runs the message loop (the view's ticks) until the condition holds.
    static bool Run(const std::function<bool()>& done) { return plat::testing::RunUntil(done, kWaitMs); }

    bool WaitForPass(int pass)
    {
        return Run([&] { return view->GetAttachPassCount() >= pass; });
    }

    // The thread's next pass, now.
    bool NextPass()
    {
        const int passes = view->GetAttachPassCount();
        view->WakeDeviceAttachThreadForTest();
        return WaitForPass(passes + 1);
    }

    static CAltivexDev* Laser() { return CAltivexDev::Instance(); }
    static SWeatherAventec* Probe() { return SWeatherAventec::Instance(); }
    static CSatModemDev* Modem() { return CSatModemDev::Instance(); }

private:
    struct Saved {
        int auxPortDevice;
        uint8_t externalSimulator;
        int auxPortOpen;
        SWeather* weather;
        int hqStatus;
        int hqConnection;
        std::string serverAddress;
        std::string serverPort;
        MasterConfig masterConfig;
    } m_saved{};
};

// COM4 serves the laser: attached on the first pass and polled by the tick, its height readable.
// Switched to the satellite modem with tracking on, the laser makes way and the modem takes the
// port; switched back, the laser is attached again for good.
TEST_F(DeviceAttach, TheLaserMakesWayForTheModemAndComesBackForGood)
{
    peers::AltimeterPeer::Options laserStream;
    laserStream.hz = 50.0;
    laserStream.height = 123.0;
    peers::AltimeterPeer altimeter(laserStream);
    peers::ModemPeer modemPeer;
    PlugIntoCom4(altimeter.DevicePath());
    theApp.m_auxPortDevice = AUXPORT_ALTIVEX;
    g_HqSettings.HQStatus = 1;
    g_HqSettings.HQConnection = HQ_CONNECTION_SAT;

    StartView();
    ASSERT_TRUE(WaitForPass(1));
    EXPECT_TRUE(Laser()->IsOpen());
    EXPECT_TRUE(view->m_laserAttached);
    EXPECT_EQ(view->m_attachedLaser.load(), Laser());
    EXPECT_TRUE(altimeter.WaitForSettings({9600, 8, 'N', 1}, 5s));
    // The tick's polls bring the height in before any second pass.
    ASSERT_TRUE(Run([] { return Laser()->GetAltitude() == 123.0; }));
    EXPECT_EQ(view->GetAttachPassCount(), 1);

    // While the setting stays, the laser stays attached and polled.
    for (int pass = 2; pass <= 4; ++pass) {
        SCOPED_TRACE(pass);
        const uint64_t read = Laser()->BytesReadForTest();
        ASSERT_TRUE(NextPass());
        EXPECT_TRUE(Laser()->IsOpen());
        EXPECT_TRUE(view->m_laserAttached);
        EXPECT_TRUE(Run([&] { return Laser()->BytesReadForTest() > read; }));
    }

    // The pilot plugs the modem in and chooses it: the laser is closed, the modem opens on COM4
    // and the satellite channel is made.
    theApp.m_auxPortDevice = AUXPORT_IRIDIUM_SATMODEM;
    PlugIntoCom4(modemPeer.DevicePath());
    ASSERT_TRUE(NextPass());
    EXPECT_FALSE(Laser()->IsOpen());
    EXPECT_FALSE(view->m_laserAttached);
    EXPECT_TRUE(Modem()->IsOpen());
    EXPECT_TRUE(view->m_satChannelCreated);
    EXPECT_EQ(GetTelemetryManager()->GetLinkName(), "SAT");
    // Made once: later passes leave the modem and its transfers alone.
    ASSERT_TRUE(NextPass());
    ASSERT_TRUE(NextPass());
    EXPECT_TRUE(Modem()->IsOpen());
    std::vector<uint8_t> message(24, 0x5A);
    ASSERT_TRUE(Modem()->GetModem()->Enqueue(message));
    ASSERT_TRUE(modemPeer.WaitForTransmitted(1, 20s));
    EXPECT_EQ(modemPeer.Transmitted().at(0), std::vector<uint8_t>(24, 0x5A));

    // Back to the laser: attached again, and this time kept.
    theApp.m_auxPortDevice = AUXPORT_ALTIVEX;
    PlugIntoCom4(altimeter.DevicePath());
    altimeter.SetHeight(80.0);
    ASSERT_TRUE(NextPass());
    EXPECT_FALSE(Modem()->IsOpen());
    EXPECT_TRUE(Laser()->IsOpen());
    EXPECT_TRUE(view->m_laserAttached) << "a reopened laser is attached again";
    EXPECT_TRUE(Run([] { return Laser()->GetAltitude() == 80.0; }));
    for (int pass = 0; pass < 2; ++pass) {
        const uint64_t read = Laser()->BytesReadForTest();
        ASSERT_TRUE(NextPass());
        EXPECT_TRUE(Laser()->IsOpen());
        EXPECT_TRUE(view->m_laserAttached);
        EXPECT_TRUE(Run([&] { return Laser()->BytesReadForTest() > read; }));
    }
}

// COM4 serves the AIMMS20: the thread opens the probe there, and once the tick's polls have
// made it alive it becomes the weather source in place of the start-up object, which is
// released once. Silent, it stays the source with its last values; closed and back, it is the
// source already.
TEST_F(DeviceAttach, ALiveProbeBecomesTheWeatherSourceForGood)
{
    InjectedTick tick;
    // The tick moves on 20 ms every time the loop looks: the probe's 5 s of silence pass quickly.
    auto run = [&](const std::function<bool()>& done) {
        return Run([&] {
            tick.Advance(20);
            return done();
        });
    };
    peers::ProbePeer::Options probeStream;
    probeStream.hz = 20.0;
    probeStream.air = {12.5, 40.0, 505, 7.5, 270.0, true};
    peers::ProbePeer probePeer(probeStream);
    PlugIntoCom4(probePeer.DevicePath());
    theApp.m_auxPortDevice = AUXPORT_AIMMS20;

    StartView();
    ASSERT_TRUE(run([&] { return view->GetAttachPassCount() >= 1; }));
    EXPECT_TRUE(Probe()->IsOpen()) << "opened on the auxiliary port";
    EXPECT_TRUE(probePeer.WaitForSettings({19200, 8, 'N', 1}, 5s));
    ASSERT_TRUE(run([] { return Probe()->IsAlive() != 0; }));
    EXPECT_EQ(theApp.m_weatherDevice.load(), startupWeather) << "adopted by a pass, not by the poll";

    ASSERT_TRUE(NextPass());
    SWeather* probeWeather = Probe();
    EXPECT_EQ(theApp.m_weatherDevice.load(), probeWeather);
    EXPECT_TRUE(view->m_weatherAttached);
    EXPECT_EQ(SWeather::Instance(), nullptr) << "the start-up object is released";
    EXPECT_EQ(startupWeather->GetTemperature(), 20.0f) << "and kept for readers that still hold it";

    const struct {
        const char* name;
        float (SWeather::*get)() const;
        float value;
    } readings[] = {
        {"temperature", &SWeather::GetTemperature, 12.5f}, {"humidity", &SWeather::GetHumidity, 40.0f},
        {"pressure", &SWeather::GetPressure, 1.01f},       {"wind speed", &SWeather::GetWindSpeed, 7.5f},
        {"wind direction", &SWeather::GetWindDirection, 270.0f},
    };
    auto expectReadings = [&](const char* when) {
        SWeather* source = theApp.m_weatherDevice.load();
        for (const auto& r : readings)
            EXPECT_FLOAT_EQ((source->*r.get)(), r.value) << r.name << ", " << when;
        EXPECT_TRUE(source->IsWindValid()) << when;
    };
    expectReadings("live");

    // The probe falls silent: it stays the source, its last values stay, its data are no
    // longer alive, and nothing is released again.
    probePeer.SetRate(0.0);
    ASSERT_TRUE(run([] { return Probe()->IsAlive() == 0; }));
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(NextPass());
    EXPECT_EQ(theApp.m_weatherDevice.load(), probeWeather);
    EXPECT_TRUE(view->m_weatherAttached);
    EXPECT_EQ(SWeather::Instance(), nullptr);
    expectReadings("silent");

    // Its port closes and it speaks again: opened by the next pass, the source already.
    Probe()->Close();
    EXPECT_FALSE(view->m_weatherAttached);
    probePeer.SetRate(20.0);
    ASSERT_TRUE(NextPass());
    EXPECT_TRUE(Probe()->IsOpen());
    ASSERT_TRUE(run([] { return Probe()->IsAlive() != 0; }));
    ASSERT_TRUE(NextPass());
    EXPECT_TRUE(view->m_weatherAttached);
    EXPECT_EQ(theApp.m_weatherDevice.load(), probeWeather);
    EXPECT_EQ(SWeather::Instance(), nullptr);
}

// A device whose port will not open is not attached, and the next pass tries again.
TEST_F(DeviceAttach, ADeviceThatDoesNotOpenIsTriedAgainOnTheNextPass)
{
    peers::AltimeterPeer altimeter;
    peers::ProbePeer probePeer;
    // No waits between the open attempts.
    Laser()->SetOpenSleepForTest([](uint32_t) {});
    Probe()->SetOpenSleepForTest([](uint32_t) {});
    const struct {
        const char* name;
        int com4;
        const std::string& device;
        std::function<bool()> attached;
    } cases[] = {
        {"laser", AUXPORT_ALTIVEX, altimeter.DevicePath(),
         [&] { return Laser()->IsOpen() && view->m_laserAttached && view->m_attachedLaser == Laser(); }},
        {"probe", AUXPORT_AIMMS20, probePeer.DevicePath(), [] { return Probe()->IsOpen() != 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_auxPortDevice = c.com4;
        PlugIntoCom4("/nonexistent/velmora-com4");
        StartView();
        ASSERT_TRUE(WaitForPass(1));
        EXPECT_FALSE(c.attached());
        EXPECT_FALSE(view->m_laserAttached) << "not attached while it is not open";
        PlugIntoCom4(c.device);
        ASSERT_TRUE(NextPass());
        EXPECT_TRUE(c.attached());
        view->DestroyWindow();
        view = nullptr;
        Laser()->Close();
        Probe()->Close();
    }
}

// A probe switched off ("OFF") is never adopted, however alive it is.
TEST_F(DeviceAttach, AProbeSwitchedOffIsNeverAdopted)
{
    peers::ProbePeer::Options probeStream;
    probeStream.hz = 20.0;
    peers::ProbePeer probePeer(probeStream);
    PlugIntoCom4(probePeer.DevicePath());
    theApp.m_auxPortDevice = AUXPORT_AIMMS20;
    Probe()->SetPortName("OFF");
    // Opened by hand: the tick polls it all the same.
    ASSERT_EQ(Probe()->OpenOnPort(4), 1);

    StartView();
    ASSERT_TRUE(Run([] { return Probe()->IsAlive() != 0; }));
    ASSERT_TRUE(WaitForPass(1));
    ASSERT_TRUE(NextPass());
    ASSERT_TRUE(NextPass());
    EXPECT_TRUE(Probe()->IsAlive());
    EXPECT_EQ(theApp.m_weatherDevice.load(), startupWeather);
    EXPECT_EQ(SWeather::Instance(), startupWeather);
    EXPECT_FALSE(view->m_weatherAttached);
}

// Nothing is attached while the external GPS simulator holds the auxiliary port, nor for the
// settings that name no device the thread attaches: no device opened, the NMEA output's port
// left open, the weather source and the start-up object untouched.
TEST_F(DeviceAttach, NothingIsAttachedUnlessTheSettingNamesAFreeDevice)
{
    peers::AltimeterPeer altimeter;
    PlugIntoCom4(altimeter.DevicePath());
    g_HqSettings.HQStatus = 1;
    g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
    const struct {
        const char* name;
        int com4;
        uint8_t externalSimulator;
    } cases[] = {
        {"external simulator, laser", AUXPORT_ALTIVEX, 1},
        {"external simulator, probe", AUXPORT_AIMMS20, 1},
        {"external simulator, satellite modem", AUXPORT_IRIDIUM_SATMODEM, 1},
        {"OFF", AUXPORT_OFF, 0},
        {"NMEA Output", AUXPORT_NMEA_OUTPUT, 0},
        {"CEL Serial MODEM", AUXPORT_CEL_SERIAL_MODEM, 0},
        {"NULL", AUXPORT_NULL, 0},
    };
    // The first pass sees nothing to do.
    theApp.m_auxPortDevice = AUXPORT_OFF;
    StartView();
    ASSERT_TRUE(WaitForPass(1));
    ASSERT_EQ(theApp.OpenAuxPort(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_auxPortDevice = c.com4;
        theApp.m_externalSimulatorInput = c.externalSimulator;
        ASSERT_TRUE(NextPass());
        ASSERT_TRUE(NextPass());
        EXPECT_EQ(theApp.WriteAuxPort("$GPVTG,,,,,,,,,N*30"), 0) << "the auxiliary port stays open";
        EXPECT_FALSE(Laser()->IsOpen());
        EXPECT_FALSE(Probe()->IsOpen());
        EXPECT_FALSE(Modem()->IsOpen());
        EXPECT_FALSE(view->m_laserAttached);
        EXPECT_EQ(view->m_attachedLaser.load(), nullptr);
        EXPECT_FALSE(view->m_weatherAttached);
        EXPECT_FALSE(view->m_satChannelCreated);
        EXPECT_EQ(theApp.m_weatherDevice.load(), startupWeather);
        EXPECT_EQ(SWeather::Instance(), startupWeather);
    }
}

// With TCP tracking on, the channel is made by the first pass that can make it and never again
// while its mark stands; a creation that failed (no crew: the manager turns tracking off) is
// tried again once the pilot has put that right.
TEST_F(DeviceAttach, TheTcpChannelIsMadeOnceAndAFailedCreationIsTriedAgain)
{
    // The channel of a failed creation is kept and connects: to a service that refuses, so that
    // the tracking service counts only the channels made.
    peers::TrackingServerPeer refusing;
    refusing.StopListening();
    g_HqSettings.m_serverAddress = "127.0.0.1";
    theApp.m_auxPortDevice = AUXPORT_OFF;
    const struct {
        const char* name;
        bool crewAtStart;
        int madeOnPass;
    } cases[] = {
        {"crew entered", true, 1},
        {"crew missing at first", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::TrackingServerPeer server;
        g_HqSettings.m_serverPort = c.crewAtStart ? server.PortText() : refusing.PortText();
        DeleteTelemetryManager();
        doc.SetAircraftName(c.crewAtStart ? "N402AT" : " ");
        g_HqSettings.HQStatus = 1;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
        StartView();
        ASSERT_TRUE(WaitForPass(1));
        if (!c.crewAtStart) {
            EXPECT_FALSE(view->m_tcpChannelCreated);
            EXPECT_EQ(g_HqSettings.HQStatus.load(), 0) << "no reports without a crew";
            // The pilot enters the aircraft and switches tracking on again.
            doc.SetAircraftName("N402AT");
            g_HqSettings.HQStatus = 1;
            g_HqSettings.m_serverPort = server.PortText();
            GetTelemetryManager()->Configure();
            ASSERT_TRUE(NextPass());
        }
        EXPECT_EQ(view->GetAttachPassCount(), c.madeOnPass);
        EXPECT_TRUE(view->m_tcpChannelCreated);
        EXPECT_EQ(GetTelemetryManager()->GetLinkName(), "CEL");
        ASSERT_TRUE(Run([] { return GetTelemetryManager()->IsChannelConnected(); }));
        ASSERT_TRUE(server.WaitForConnections(1));
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_TRUE(NextPass());
        EXPECT_TRUE(view->m_tcpChannelCreated);
        EXPECT_TRUE(GetTelemetryManager()->IsChannelConnected());
        EXPECT_EQ(server.Connections(), 1) << "no second channel";
        view->DestroyWindow();
        view = nullptr;
        DeleteTelemetryManager();
    }
}

// The tick polls the open probe once a second, and only while there is a weather source.
TEST_F(DeviceAttach, TheTickPollsTheProbeEverySecondWhileThereIsAWeatherSource)
{
    InjectedTick tick;
    peers::ProbePeer::Options probeStream;
    probeStream.hz = 50.0;
    peers::ProbePeer probePeer(probeStream);
    PlugIntoCom4(probePeer.DevicePath());
    theApp.m_auxPortDevice = AUXPORT_OFF;
    StartView();
    // As the attach thread leaves it, without a thread: the tick stands still.
    GetDeviceRegistry()->Populate();
    ASSERT_EQ(Probe()->OpenOnPort(4), 1);
    const struct {
        const char* name;
        bool source;
        uint32_t advanceMs;
        bool polled;
    } ticks[] = {
        {"the first tick", true, 0, true},      {"999 ms on", true, 999, false},
        {"a second on", true, 1, true},         {"500 ms on", true, 500, false},
        {"no weather source", false, 500, false}, {"a source again", true, 0, true},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.name);
        theApp.m_weatherDevice = t.source ? startupWeather : nullptr;
        // Something to read whenever the probe is polled.
        ASSERT_TRUE(probePeer.WaitForMessages(probePeer.MessagesSent() + 2, 5s));
        const uint64_t read = Probe()->BytesReadForTest();
        tick.Advance(t.advanceMs);
        view->OnTimer(CVelmoraView::kFixTimer);
        EXPECT_EQ(Probe()->BytesReadForTest() > read, t.polled);
    }
}

// The close of the program ends the thread within its pause, and a view whose window goes has
// waited for the thread first.
TEST_F(DeviceAttach, TheThreadEndsBeforeTheViewGoes)
{
    // A pause long enough that a stop that did not wake it shows, however slow the machine.
    const uint32_t period = 60000;
    const struct {
        const char* name;
        bool appClose;
    } cases[] = {
        {"the main frame's close", true},
        {"the window destroyed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartView(period);
        ASSERT_TRUE(WaitForPass(1));
        ASSERT_TRUE(view->IsDeviceAttachThreadRunning());
        ASSERT_EQ(CVelmoraView::RunningDeviceAttachThreads(), 1);
        if (c.appClose) {
            const auto start = std::chrono::steady_clock::now();
            view->OnAppClose();
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took, std::chrono::milliseconds(period / 2)) << "the pause wakes on the stop";
            EXPECT_FALSE(view->IsDeviceAttachThreadRunning());
            EXPECT_EQ(CVelmoraView::RunningDeviceAttachThreads(), 0);
            EXPECT_EQ(view->GetAttachPassCount(), 1);
        }
        view->DestroyWindow();
        view = nullptr;
        EXPECT_EQ(CVelmoraView::RunningDeviceAttachThreads(), 0);
    }
}

// Timer 3's step: while the attached laser is alive a message at the top of the map says so,
// with its centre 154 pixels right of the map's; it empties when the laser's data stop, and
// goes, with the timer, 10 s after the first call.
TEST_F(DeviceAttach, TheLaserStatusMessageShowsForTenSeconds)
{
    InjectedTick tick;
    theApp.m_auxPortDevice = AUXPORT_OFF;
    StartView();
    CAltivexDev* laser = Laser();
    auto message = [&]() -> std::string {
        SMsgBox* box = view->GetLaserMessageWindow();
        if (!box || !box->m_hWnd)
            return "(none)";
        std::string text = box->GetDlgItem(SMsgBox::kText)->GetWindowText();
        return text.substr(std::min(text.size(), text.find_first_not_of("\r\n")));
    };

    // No laser alive at the first call: no window.
    view->OnTimer(CVelmoraView::kLaserTimer);
    EXPECT_EQ(message(), "(none)");

    view->m_attachedLaser = laser;
    laser->SetLastSeen(GetTickCount());
    tick.Advance(1000);
    view->OnTimer(CVelmoraView::kLaserTimer);
    ASSERT_EQ(message(), "Altivex connected and functioning properly.");
    SMsgBox* box = view->GetLaserMessageWindow();
    CRect placed;
    box->GetWindowRect(&placed);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ((placed.left + placed.right) / 2, 320 + 154);

    plat::testing::Pump();
    SavedWindow picture(box->m_hWnd, "laser_status_message");
    ASSERT_TRUE(picture.ok());
    const CRect inside(0, 0, placed.Width(), placed.Height());
    const COLORREF text = PickDayNightEntry(MessageColours, 8);
    const COLORREF background = PickDayNightEntry(MessageColours, 9);
    EXPECT_NE(text, background);
    EXPECT_GT(picture.Count(inside, text), 100) << "green letters";
    EXPECT_GT(picture.Count(inside, background), placed.Width() * placed.Height() / 2) << "on black";
    // On the screen, where the view's top edge is (the view itself is not shown here).
    SavedWindow screen(SavedWindow::ScreenAsIs{}, "laser_status_message_on_screen");
    ASSERT_TRUE(screen.ok());
    EXPECT_EQ(screen.At(placed.left + 4, 4), background);
    EXPECT_NE(screen.At(placed.left - 4, 4), background);

    // The laser's data stop: the window stays, empty.
    laser->SetAlive(0);
    tick.Advance(1000);
    view->OnTimer(CVelmoraView::kLaserTimer);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(view->GetLaserMessageWindow(), box);

    // 10 s after the first call the step ends, its window with it.
    laser->SetLastSeen(GetTickCount());
    tick.Advance(7999);
    view->OnTimer(CVelmoraView::kLaserTimer);
    EXPECT_EQ(message(), "Altivex connected and functioning properly.");
    tick.Advance(1);
    laser->SetLastSeen(GetTickCount());
    view->OnTimer(CVelmoraView::kLaserTimer);
    EXPECT_EQ(view->GetLaserMessageWindow(), nullptr);
    view->OnTimer(CVelmoraView::kLaserTimer);
    EXPECT_EQ(view->GetLaserMessageWindow(), nullptr) << "ended for good";
}

}  // namespace
