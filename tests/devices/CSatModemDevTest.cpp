// The satellite-modem device: the port number it gives the modem, its open flag after a failed
// open, and closing it stopping the modem.
#include <gtest/gtest.h>

#include "devices/CSatModemDev.h"
#include "telemetry/CIridiumModem.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ModemPeer.h"

namespace {

// Each test takes the device from Instance() and checks it is not null. TearDown closes the device
// and then its modem, so a port or thread opened by one test is shut before the next test starts.
class SatModemDevice : public testing::Test {
protected:
    void SetUp() override
    {
        device = CSatModemDev::Instance();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        device->Close();
        device->GetModem()->Close();
    }

    // The port text goes into the settings first, and ApplySettings is called after it. Every test
    // calls this before Open or DoOpen.
    void UsePort(const char* port)
    {
        device->Settings().port = port;
        device->ApplySettings();
    }

    CSatModemDev* device = nullptr;
};

TEST_F(SatModemDevice, IsTheWatchedSatmodemDeviceOwningOneModem)
{
    EXPECT_EQ(device->GetName(), "SATMODEM");
    EXPECT_TRUE(device->IsWatched());
    EXPECT_TRUE(device->UsesMasterConfig());
    EXPECT_EQ(CSatModemDev::Instance(), device);
    EXPECT_NE(device->GetModem(), nullptr);
}

TEST_F(SatModemDevice, PortCom12OpensTheModemOnPort12)
{
    peers::ModemPeer peer;
    peers::ComMapping com12(12, peer.DevicePath());
    // COM12 maps to the peer, while COM1 maps to a path that does not exist. A reading of "COM12"
    // as port 1 would therefore fail to open, so a passing open shows that port 12 was used.
    peers::ComMapping com1(1, "/nonexistent/velmora-modem");  // a misread "COM1" finds no port
    UsePort("COM12");

    EXPECT_EQ(device->Open(), 1);
    EXPECT_TRUE(device->GetModem()->IsPortOpen());
}

TEST_F(SatModemDevice, FailedOpenClearsAnOpenFlagThatWasSet)
{
    peers::ComMapping com13(13, "/nonexistent/velmora-modem");
    UsePort("COM13");
    // The open flag is set by hand before DoOpen. This lets the test see the failed open clear it
    // to 0, rather than leave a value that was already 0.
    device->SetOpenFlag(1);

    EXPECT_EQ(device->DoOpen(), 0);
    EXPECT_EQ(device->IsOpen(), 0);
    EXPECT_FALSE(device->GetModem()->IsPortOpen());
}

TEST_F(SatModemDevice, CloseStopsTheModemAndClosesItsPort)
{
    peers::ModemPeer peer;
    peers::ComMapping com12(12, peer.DevicePath());
    UsePort("COM12");
    ASSERT_EQ(device->Open(), 1);
    CIridiumModem* modem = device->GetModem();
    // The threads run and one 12-byte message of 7s is queued, then seen transmitted by the peer
    // within 20 s. Close is thus tested on a modem that is running and busy with its port.
    ASSERT_TRUE(modem->StartThreads());
    std::vector<uint8_t> message(12, 7);
    ASSERT_TRUE(modem->Enqueue(message));
    ASSERT_TRUE(peer.WaitForTransmitted(1, std::chrono::seconds(20)));

    EXPECT_EQ(device->Close(), 1);
    EXPECT_EQ(device->IsOpen(), 0);
    EXPECT_FALSE(modem->IsRunning());
    EXPECT_FALSE(modem->IsPortOpen());
}

}  // namespace
