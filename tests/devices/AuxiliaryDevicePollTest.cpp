// The laser altimeter and the weather probe polled on the user-interface thread while the
// device-attach thread closes and opens them over and over: a poll never reads a port that
// is being opened or closed (the sanitizers see any overlap).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/MasterConfig.h"
#include "devices/CAltivexDev.h"
#include "devices/SWeatherAventec.h"
#include "tests/peers/AltimeterPeer.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ProbePeer.h"

namespace {

using namespace std::chrono_literals;

TEST(AuxiliaryDevice, APollNeverOverlapsAnOpenOrCloseOnAnotherThread)
{
    peers::AltimeterPeer::Options laserStream;
    laserStream.hz = 200.0;
    peers::AltimeterPeer altimeter(laserStream);
    peers::ProbePeer::Options probeStream;
    probeStream.hz = 200.0;
    peers::ProbePeer probePeer(probeStream);
    peers::ComMapping com13(13, altimeter.DevicePath());
    peers::ComMapping com14(14, probePeer.DevicePath());
    g_MasterConfig.SetDefaultDevicePorts();
    g_MasterConfig.m_laser.port = "COM13";
    g_MasterConfig.m_weather.port = "COM14";
    CAltivexDev::RearmInstanceForTest();
    SWeatherAventec::RearmInstanceForTest();

    struct Case {
        const char* name;
        CDevice* device;
    };
    const Case cases[] = {
        {"laser altimeter", CAltivexDev::Instance()},
        {"weather probe", SWeatherAventec::Instance()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.device->Open(), 1);
        std::atomic<bool> stop{false};
        std::thread attach([&] {
            while (!stop) {
                c.device->Close();
                c.device->Open();
            }
        });
        const auto end = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < end)
            c.device->Poll();
        stop = true;
        attach.join();
        EXPECT_EQ(c.device->Open(), 1);
        c.device->Close();
    }
    CAltivexDev::RearmInstanceForTest();
    SWeatherAventec::RearmInstanceForTest();
    g_MasterConfig.SetDefaultDevicePorts();
}

}  // namespace
