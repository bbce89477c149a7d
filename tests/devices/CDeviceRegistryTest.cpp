// The device registry: made from the master configuration once however often it is
// populated, found by name without regard to case, stale devices marked not alive, only
// devices configured on a port closed before another is opened, its ports and their available
// flags, and its release.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MasterConfig.h"
#include "devices/CAltivexDev.h"
#include "devices/CDeviceRegistry.h"
#include "devices/CMasterDevice.h"
#include "devices/CSatModemDev.h"
#include "devices/SWeatherAventec.h"
#include "tests/peers/AltimeterPeer.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ProbePeer.h"
#include "tests/support/InjectedTick.h"

namespace {

// A device whose port always opens; watched, with its port from its record when it says so.
class FakeDevice : public CMasterDevice {
public:
    // m_usesRecord is set before the body runs, so the ApplySettings call below already sees it;
    // called in FakeDevice's own constructor, the virtual calls resolve to FakeDevice's overrides.
    FakeDevice(const char* name, const char* port, bool usesRecord = true, bool watched = true)
        : CMasterDevice(name), m_usesRecord(usesRecord)
    {
        m_settings.name = name;
        m_settings.port = port;
        m_settings.baud = 9600;
        m_settings.dataBits = 8;
        m_settings.parity = 'N';
        m_settings.stopBits = 1;
        // For a record device this enables, names and copies the record's port texts; for one
        // keeping its own settings it only names and enables, so its port text stays empty.
        ApplySettings();
        SetWatched(watched ? 1 : 0);
    }
    bool UsesMasterConfig() const override { return m_usesRecord; }
    int ApplySettings() override { return ApplyConfig(); }
    // Appends the name only when a test has given a list, so the release order can be checked; the
    // object itself lives on the stack and is not freed here.
    void ReleaseInstance() override
    {
        if (releases)
            releases->push_back(GetName());
    }
    // Open succeeds every time and counts the calls, so tests see whether the registry opened the
    // device.
    int DoOpen() override
    {
        ++opens;
        return 1;
    }
    int DoClose() override
    {
        ++closes;
        return 1;
    }
    // Clears the enabled flag that ApplySettings set, giving a device that is registered but
    // switched off.
    void Disable() { m_enabled = 0; }

    int opens = 0;
    int closes = 0;
    std::vector<std::string>* releases = nullptr;

private:
    bool m_usesRecord;
};

// The registry outlives each test, so SetUp empties it; a test that released it leaves
// GetDeviceRegistry null, which TearDown rearms before emptying it again.
class DeviceRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        g_MasterConfig.SetDefaultDevicePorts();
        registry = GetDeviceRegistry();
        ASSERT_NE(registry, nullptr);
        registry->ResetForTest();
    }
    void TearDown() override
    {
        if (!GetDeviceRegistry())
            CDeviceRegistry::RearmForTest();
        GetDeviceRegistry()->ResetForTest();
        g_MasterConfig.SetDefaultDevicePorts();
    }

    CDeviceRegistry* registry = nullptr;
};

TEST_F(DeviceRegistry, IsOneObjectForTheWholeProgram)
{
    EXPECT_EQ(GetDeviceRegistry(), registry);
}

TEST_F(DeviceRegistry, PopulateTwiceRegistersEachSupportedDeviceOnceInTheTablesOrder)
{
    EXPECT_EQ(registry->FindDevice("SATMODEM"), nullptr) << "empty before populating";
    registry->Populate();
    registry->Populate();
    // The table order is SATMODEM, ALTIVEX, AIMMS20; the second Populate adds nothing because
    // Register keeps the first device of a name.
    const CDeviceList expected{CSatModemDev::Instance(), CAltivexDev::Instance(), SWeatherAventec::Instance()};
    EXPECT_EQ(registry->CopyDevices(), expected);
}

TEST_F(DeviceRegistry, FindsByNameWithoutRegardToCase)
{
    FakeDevice laser("ALTIVEX", "COM4");
    registry->Register(&laser);
    registry->Populate();
    // Registering the fake first means Populate's own ALTIVEX is refused, so the lookup finds the
    // fake.
    EXPECT_EQ(registry->FindDevice("altivex"), &laser) << "the name was registered first";
    EXPECT_EQ(registry->FindDevice("SatModem"), CSatModemDev::Instance());
    EXPECT_EQ(registry->FindDevice("aimms20"), SWeatherAventec::Instance());
    EXPECT_EQ(registry->FindDevice(""), nullptr);
    EXPECT_EQ(registry->FindDevice("GPS"), nullptr) << "not among the supported devices";
}

TEST_F(DeviceRegistry, RegisterKeepsTheFirstDeviceOfAName)
{
    FakeDevice first("ALTIVEX", "COM4");
    FakeDevice second("altivex", "COM5");
    registry->Register(&first);
    registry->Register(&second);
    // A null device is ignored rather than added.
    registry->Register(nullptr);
    EXPECT_EQ(registry->CopyDevices(), CDeviceList{&first});
}

TEST_F(DeviceRegistry, DevicesByName)
{
    // Names match without regard to case but must be whole: "ALTIVEX2" is no device.
    EXPECT_EQ(CreateDeviceByName("SATMODEM"), CSatModemDev::Instance());
    EXPECT_EQ(CreateDeviceByName("satmodem"), CSatModemDev::Instance());
    EXPECT_EQ(CreateDeviceByName("Altivex"), CAltivexDev::Instance());
    EXPECT_EQ(CreateDeviceByName("AIMMS20"), SWeatherAventec::Instance());
    for (const char* name : {"", "MODEM", "ALTIVEX2"})
        EXPECT_EQ(CreateDeviceByName(name), nullptr) << name;
}

TEST_F(DeviceRegistry, CheckTimeoutsEndsTheDataOfWatchedOpenDevicesOnly)
{
    // 0xFFFFFD00 plus 1500 passes 2^32 and ends at 732, so every age below is measured across the
    // wrap.
    InjectedTick tick(0xFFFFFD00);  // the count wraps during the test
    struct Case {
        const char* name;
        bool open;
        bool watched;
        uint32_t age;
        bool alive;
    };
    // An age of exactly 1000 ms stays alive and 1500 does not; a closed or unwatched device keeps
    // its flag whatever its age.
    const Case cases[] = {
        {"STALE", true, true, 1500, false},
        {"FRESH", true, true, 500, true},
        {"EDGE", true, true, 1000, true},
        {"CLOSED", false, true, 1500, true},
        {"UNWATCHED", true, false, 1500, true},
    };
    std::vector<std::unique_ptr<FakeDevice>> devices;
    for (const Case& c : cases) {
        devices.push_back(std::make_unique<FakeDevice>(c.name, "COM4", true, c.watched));
        if (c.open)
            devices.back()->Open();
        // Before the 1500 ms step each last-seen time is set 1500 minus the age ahead, so after
        // the step each device is exactly its age old: an age of 500 gives a time 1000 ms ahead of
        // now.
        devices.back()->SetLastSeen(tick.Get() + 1500 - c.age);
        registry->Register(devices.back().get());
    }
    tick.Advance(1500);
    // Every device starts alive, so any device found dead afterwards was marked by CheckTimeouts.
    for (auto& device : devices)
        ASSERT_TRUE(device->IsAlive()) << device->GetName();

    registry->CheckTimeouts();

    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(devices[i]->IsAlive() != 0, cases[i].alive) << cases[i].name;
}

// Only a device that takes its port from a record, is enabled and has a port other than "OFF", in
// either case, gets closed.
TEST_F(DeviceRegistry, CloseConfiguredDevicesLeavesDevicesWithoutAPort)
{
    FakeDevice onPort("ALTIVEX", "COM4");
    FakeDevice off("OFFPORT", "OFF");
    FakeDevice offLower("OFFLOWER", "off");
    // False: this device keeps its own settings, so it is left open even though its record names
    // COM2.
    FakeDevice ownSettings("PROBE", "COM2", false);
    FakeDevice disabled("DISABLED", "COM4");
    disabled.Disable();
    for (FakeDevice* device : {&onPort, &off, &offLower, &ownSettings, &disabled}) {
        device->Open();
        registry->Register(device);
    }

    registry->CloseConfiguredDevices();

    EXPECT_EQ(onPort.closes, 1);
    EXPECT_FALSE(onPort.IsOpen());
    for (FakeDevice* device : {&off, &offLower, &ownSettings, &disabled}) {
        EXPECT_EQ(device->closes, 0) << device->GetName();
        EXPECT_TRUE(device->IsOpen()) << device->GetName();
    }
}

// The laser takes its port from the ALTIVEX record, so the registry closes it before another
// device opens there; the probe keeps no port text of its own and is never closed.
TEST_F(DeviceRegistry, CloseConfiguredDevicesGivesTheLasersPortBackAndLeavesTheProbe)
{
    peers::AltimeterPeer altimeter;
    peers::ProbePeer probePeer;
    peers::ComMapping com11(11, altimeter.DevicePath());
    peers::ComMapping com12(12, probePeer.DevicePath());
    g_MasterConfig.m_laser.port = "COM11";
    g_MasterConfig.m_weather.port = "COM12";
    CAltivexDev::RearmInstanceForTest();
    SWeatherAventec::RearmInstanceForTest();
    // The instances were rearmed above, so the ones Populate registers take COM11 and COM12 from
    // the records.
    registry->Populate();
    CDevice* laser = registry->FindDevice("ALTIVEX");
    CDevice* probe = registry->FindDevice("AIMMS20");
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(laser->Open(), 1);
    ASSERT_EQ(probe->Open(), 1);
    SComm other;
    // Another port object failing to open port 11 shows the laser holds it before the close.
    ASSERT_NE(other.Open(11, 19200, u'N', 8, 1, false), SCOMM_OK) << "the laser holds its port";

    registry->CloseConfiguredDevices();

    EXPECT_FALSE(laser->IsOpen());
    EXPECT_TRUE(probe->IsOpen());
    EXPECT_EQ(other.Open(11, 19200, u'N', 8, 1, false), SCOMM_OK) << "another device can open the port";
    CAltivexDev::RearmInstanceForTest();
    SWeatherAventec::RearmInstanceForTest();
}

TEST_F(DeviceRegistry, OpenConfiguredDevicesOpensOnlyOnAvailablePorts)
{
    // The list comes from the master configuration's ports; with the defaults that is COM4 alone,
    // as the next test shows, so COM5 is not available.
    registry->BuildPortList();
    FakeDevice onPort("ALTIVEX", "COM4");
    FakeDevice elsewhere("ELSEWHERE", "COM5");  // not among the master configuration's ports
    FakeDevice off("OFFPORT", "OFF");
    for (FakeDevice* device : {&onPort, &elsewhere, &off})
        registry->Register(device);

    registry->OpenConfiguredDevices();
    EXPECT_EQ(onPort.opens, 1);
    EXPECT_EQ(elsewhere.opens, 0);
    // The registry neither opens nor moves a device whose port is not listed.
    EXPECT_EQ(elsewhere.GetPort(), "COM5") << "a device with a settings record only checks the text";
    EXPECT_EQ(off.opens, 0);

    onPort.Close();
    // Marks the port of the device's record as taken; lookups ignore case, so "com4" finds it.
    registry->SetPortAvailability(&onPort, false);
    EXPECT_FALSE(registry->IsPortAvailable("com4"));
    registry->OpenConfiguredDevices();
    EXPECT_EQ(onPort.opens, 1) << "its port is taken";
    registry->SetPortAvailability(&onPort, true);
    EXPECT_TRUE(registry->IsPortAvailable("com4"));
}

TEST_F(DeviceRegistry, PortsAreHandedOutInTurnWithANullAtTheEnd)
{
    registry->BuildPortList();
    // With one port the turn goes COM4, then nullopt, then starts again at COM4.
    EXPECT_EQ(registry->NextAvailablePort(), std::optional<std::string>("COM4"));
    EXPECT_EQ(registry->NextAvailablePort(), std::nullopt);
    EXPECT_EQ(registry->NextAvailablePort(), std::optional<std::string>("COM4"));
    EXPECT_FALSE(registry->IsPortAvailable("COM5"));

    FakeDevice holder("HOLDER", "COM4");
    registry->SetPortAvailability(&holder, false);
    EXPECT_EQ(registry->NextAvailablePort(), std::nullopt) << "a taken port is skipped";
    registry->SetPortAvailability(&holder, true);
    FakeDevice ownSettings("OWN", "COM4", false);
    // A device keeping its own settings leaves availability as it was.
    registry->SetPortAvailability(&ownSettings, false);
    EXPECT_TRUE(registry->IsPortAvailable("COM4")) << "only a device with a settings record takes a port";
}

TEST_F(DeviceRegistry, FindsADeviceByItsPortAndAsksEveryDeviceOnAVisit)
{
    FakeDevice first("FIRST", "COM4");
    FakeDevice second("SECOND", "COM4");
    FakeDevice third("THIRD", "COM6");
    for (FakeDevice* device : {&first, &second, &third})
        registry->Register(device);
    // Of two devices on COM4 the first registered is found; the port text matches without regard
    // to case.
    EXPECT_EQ(registry->FindDeviceByPort("COM4"), &first);
    EXPECT_EQ(registry->FindDeviceByPort("com6"), &third);
    EXPECT_EQ(registry->FindDeviceByPort("COM7"), nullptr);
    // VisitAll, Idle and IgnoreText are called here to show they keep the list and its order.
    EXPECT_TRUE(registry->VisitAll());
    registry->Idle();
    registry->IgnoreText("anything");
    EXPECT_EQ(registry->CopyDevices(), (CDeviceList{&first, &second, &third}));
}

TEST_F(DeviceRegistry, ReleasingTheRegistryReleasesItsDevicesInOrderAndLeavesNone)
{
    std::vector<std::string> releases;
    FakeDevice first("FIRST", "COM4");
    FakeDevice second("SECOND", "OFF");
    first.releases = &releases;
    second.releases = &releases;
    registry->Register(&first);
    registry->Register(&second);

    // Each device's ReleaseInstance runs in registration order, then GetDeviceRegistry gives null;
    // a second release finds nothing to do.
    ReleaseDeviceRegistry();

    EXPECT_EQ(releases, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(GetDeviceRegistry(), nullptr);
    ReleaseDeviceRegistry();  // nothing left to release
    // RearmForTest makes a fresh registry with no devices, which TearDown also relies on.
    CDeviceRegistry::RearmForTest();
    registry = GetDeviceRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(registry->CopyDevices().empty());
}

TEST(DeviceList, ItsCursorWalksTheDevicesAndStopsAtTheEnd)
{
    FakeDevice a("A", "OFF");
    FakeDevice b("B", "OFF");
    // Rewind puts the cursor on the first device, and Current gives null whenever the cursor is at
    // the end, where an empty list is from the start.
    CDeviceList list{&a, &b};
    list.Rewind();
    std::vector<CDevice*> walked;
    for (; !list.AtEnd(); list.Next())
        walked.push_back(list.Current());
    EXPECT_EQ(walked, (std::vector<CDevice*>{&a, &b}));
    EXPECT_EQ(list.Current(), nullptr);
    list.Next();
    EXPECT_TRUE(list.AtEnd()) << "stepping past the end stays there";
    list.Rewind();
    EXPECT_EQ(list.Current(), &a);
    CDeviceList empty;
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.Current(), nullptr);
}

}  // namespace
