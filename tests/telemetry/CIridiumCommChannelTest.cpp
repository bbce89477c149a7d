// The telemetry link over the satellite modem: its link state follows the registered
// "SATMODEM" device, Start opens that device and starts the modem, Stop closes it, and Send
// hands messages to the modem's queue.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devices/CDeviceRegistry.h"
#include "devices/CSatModemDev.h"
#include "telemetry/CIridiumCommChannel.h"
#include "telemetry/CIridiumModem.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ModemPeer.h"

namespace {

using namespace std::chrono_literals;

// The device is a process-wide singleton. Each test therefore resets the registry, and TearDown
// closes the device and its modem so that no open port or thread reaches the next test.
class IridiumChannel : public testing::Test {
protected:
    // The number that ComMapping maps to a path; it matches the "COM9" set in RegisterDevice.
    static constexpr int kPort = 9;

    void SetUp() override { GetDeviceRegistry()->ResetForTest(); }

    void TearDown() override
    {
        CSatModemDev::Instance()->Close();
        CSatModemDev::Instance()->GetModem()->Close();
        GetDeviceRegistry()->ResetForTest();
    }

    // The satellite-modem device registered on COM9.
    CSatModemDev* RegisterDevice()
    {
        CSatModemDev* device = CSatModemDev::Instance();
        device->Settings().port = "COM9";
        device->ApplySettings();
        ModemTimings timings;
        timings.idlePollMs = 20;
        // A 20 ms idle poll lets the modem's writer notice a queued message quickly.
        device->GetModem()->SetTimings(timings);
        // Registering is what lets the channel find the device, and so what makes its link state
        // follow the device.
        GetDeviceRegistry()->Register(device);
        return device;
    }
};

TEST_F(IridiumChannel, WithoutTheDeviceTheLinkIsDownButStartStillStartsTheModem)
{
    CIridiumModem modem;
    CIridiumCommChannel channel(&modem);
    EXPECT_TRUE(channel.Open());
    EXPECT_FALSE(channel.IsConnected());

    // Start returns true here even though there is no device to open.
    EXPECT_TRUE(channel.Start());
    // Without a port the reader ends at once; the writer keeps polling the queue.
    std::vector<uint8_t> message(16, 1);
    EXPECT_TRUE(channel.Send(message));
    // An accepted message is moved out of the caller's vector.
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(modem.QueuedCount(), 1);
    EXPECT_TRUE(channel.Stop());
    EXPECT_FALSE(channel.IsConnected());
    modem.Close();
}

TEST_F(IridiumChannel, SendLeavesARefusedMessageWithTheCaller)
{
    CIridiumModem modem;
    CIridiumCommChannel channel(&modem);
    // The modem queue takes 99 messages and refuses the hundredth. A refused message is left
    // unchanged with the caller.
    for (int i = 0; i < 99; ++i) {
        std::vector<uint8_t> message(8, 2);
        ASSERT_TRUE(channel.Send(message));
    }
    std::vector<uint8_t> refused(8, 3);
    EXPECT_FALSE(channel.Send(refused));
    EXPECT_EQ(refused, std::vector<uint8_t>(8, 3));
    EXPECT_EQ(channel.QueuedCount(), 0) << "the channel's own queue stays unused";
}

TEST_F(IridiumChannel, StartFailsWhenTheDevicePortWillNotOpen)
{
    // COM9 is mapped to a path that does not exist, so opening the device fails. Start then
    // reports false and leaves the modem stopped.
    peers::ComMapping com9(kPort, "/nonexistent/velmora-modem");
    RegisterDevice();
    CIridiumCommChannel channel(CSatModemDev::Instance()->GetModem());
    EXPECT_FALSE(channel.Start());
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_FALSE(CSatModemDev::Instance()->GetModem()->IsRunning());
}

TEST_F(IridiumChannel, StartOpensTheDeviceMessagesGoOutAndStopClosesIt)
{
    peers::ModemPeer peer;
    peers::ComMapping com9(kPort, peer.DevicePath());
    CSatModemDev* device = RegisterDevice();
    CIridiumModem* modem = device->GetModem();
    CIridiumCommChannel channel(modem);

    EXPECT_FALSE(channel.IsConnected());
    ASSERT_TRUE(channel.Start());
    EXPECT_TRUE(channel.IsConnected());
    EXPECT_TRUE(modem->IsPortOpen());
    // A second Start while running succeeds without reopening anything.
    EXPECT_TRUE(channel.Start()) << "a second start finds everything running";

    std::vector<uint8_t> message(24, 0x42);
    ASSERT_TRUE(channel.Send(message));
    // The peer plays the modem and collects each transmitted payload. This waits up to 20 s for
    // the first one.
    ASSERT_TRUE(peer.WaitForTransmitted(1, 20s));
    EXPECT_EQ(peer.Transmitted().at(0), std::vector<uint8_t>(24, 0x42));

    EXPECT_TRUE(channel.Stop());
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_FALSE(device->IsOpen());
    EXPECT_FALSE(modem->IsPortOpen());
    EXPECT_FALSE(modem->IsRunning());
}

}  // namespace
