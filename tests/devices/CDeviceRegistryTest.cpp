// The device registry: made from the master configuration once however often it is
// populated, found by name without regard to case, stale devices marked not alive, and only
// devices configured on a port closed before another is opened.
#include <gtest/gtest.h>

#include <string>

#include "app/MasterConfig.h"
#include "devices/CDeviceRegistry.h"
#include "devices/CMasterDevice.h"
#include "devices/CSatModemDev.h"
#include "tests/support/InjectedTick.h"

namespace {

// A device whose port always opens; watched, with its port from its record when it says so.
class FakeDevice : public CMasterDevice {
public:
    FakeDevice(const char* name, const char* port, bool usesRecord = true, bool watched = true)
        : CMasterDevice(name), m_usesRecord(usesRecord)
    {
        m_settings.name = name;
        m_settings.port = port;
        m_settings.baud = 9600;
        m_settings.dataBits = 8;
        m_settings.parity = 'N';
        m_settings.stopBits = 1;
        ApplySettings();
        SetWatched(watched ? 1 : 0);
    }
    bool UsesMasterConfig() const override { return m_usesRecord; }
    int ApplySettings() override { return ApplyConfig(); }
    void ReleaseInstance() override {}
    int DoOpen() override { return 1; }
    int DoClose() override
    {
        ++closes;
        return 1;
    }
    void Disable() { m_enabled = 0; }

    int closes = 0;

private:
    bool m_usesRecord;
};

class DeviceRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        g_MasterConfig.SetDefaultDevicePorts();
        registry = GetDeviceRegistry();
        ASSERT_NE(registry, nullptr);
        registry->ResetForTest();
    }
    void TearDown() override { registry->ResetForTest(); }

    CDeviceRegistry* registry = nullptr;
};

TEST_F(DeviceRegistry, IsOneObjectForTheWholeProgram)
{
    EXPECT_EQ(GetDeviceRegistry(), registry);
}

TEST_F(DeviceRegistry, PopulateTwiceRegistersEachDeviceThatExistsOnce)
{
    EXPECT_EQ(registry->FindDevice("SATMODEM"), nullptr) << "empty before populating";
    registry->Populate();
    registry->Populate();
    const CDeviceList devices = registry->CopyDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], CSatModemDev::Instance());
}

TEST_F(DeviceRegistry, FindsByNameWithoutRegardToCase)
{
    FakeDevice laser("ALTIVEX", "COM4");
    registry->Register(&laser);
    registry->Populate();
    EXPECT_EQ(registry->FindDevice("altivex"), &laser);
    EXPECT_EQ(registry->FindDevice("SatModem"), CSatModemDev::Instance());
    EXPECT_EQ(registry->FindDevice("AIMMS20"), nullptr);
    EXPECT_EQ(registry->FindDevice(""), nullptr);
}

TEST_F(DeviceRegistry, RegisterKeepsTheFirstDeviceOfAName)
{
    FakeDevice first("ALTIVEX", "COM4");
    FakeDevice second("altivex", "COM5");
    registry->Register(&first);
    registry->Register(&second);
    registry->Register(nullptr);
    EXPECT_EQ(registry->CopyDevices(), CDeviceList{&first});
}

TEST_F(DeviceRegistry, DevicesByName)
{
    EXPECT_EQ(CreateDeviceByName("SATMODEM"), CSatModemDev::Instance());
    EXPECT_EQ(CreateDeviceByName("satmodem"), CSatModemDev::Instance());
    for (const char* name : {"ALTIVEX", "AIMMS20", "", "MODEM"})
        EXPECT_EQ(CreateDeviceByName(name), nullptr) << name;
}

TEST_F(DeviceRegistry, CheckTimeoutsEndsTheDataOfWatchedOpenDevicesOnly)
{
    InjectedTick tick(0xFFFFFD00);  // the count wraps during the test
    struct Case {
        const char* name;
        bool open;
        bool watched;
        uint32_t age;
        bool alive;
    };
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
        devices.back()->SetLastSeen(tick.Get() + 1500 - c.age);
        registry->Register(devices.back().get());
    }
    tick.Advance(1500);
    for (auto& device : devices)
        ASSERT_TRUE(device->IsAlive()) << device->GetName();

    registry->CheckTimeouts();

    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(devices[i]->IsAlive() != 0, cases[i].alive) << cases[i].name;
}

TEST_F(DeviceRegistry, CloseConfiguredDevicesLeavesDevicesWithoutAPort)
{
    FakeDevice onPort("ALTIVEX", "COM4");
    FakeDevice off("OFFPORT", "OFF");
    FakeDevice offLower("OFFLOWER", "off");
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

}  // namespace
