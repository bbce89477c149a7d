/*
 * Keeps the plain weather object in a singleton slot and never deletes a released one:
 * ReleaseInstance moves it into a retired list that lives until the process ends. OpenPort closes
 * any open port, rejects port numbers below 1, and otherwise hands the open to the retry helper.
 */
#include "devices/SWeather.h"

#include <memory>
#include <mutex>
#include <vector>

#include "devices/SingletonSlot.h"

namespace {

SingletonSlot<SWeather> g_slot;

// Released weather objects, freed with the process.
std::mutex g_retiredLock;
std::vector<std::unique_ptr<SWeather>> g_retired;

}  // namespace

SWeather::SWeather() = default;

SWeather::~SWeather() = default;

SWeather* SWeather::Instance()
{
    return g_slot.Get([] { return new SWeather(); });
}

void SWeather::ReleaseInstance()
{
    SWeather* weather = g_slot.Peek();
    // The object is kept only if the slot actually forgot it; otherwise it stays where it was.
    if (g_slot.Forget(weather))
        KeepUntilExit(weather);
}

void SWeather::KeepUntilExit(SWeather* weather)
{
    std::lock_guard lock(g_retiredLock);
    g_retired.emplace_back(weather);
}

void SWeather::RearmInstanceForTest()
{
    ReleaseInstance();
    // The current object is released first, so the object the test replaces is kept alive rather
    // than lost.
    g_slot.RearmForTest();
}

int SWeather::OpenPort(int port, int baud, char16_t parity, int dataBits, int stopBits)
{
    // The port is closed even when the new port number is then rejected.
    ClosePort();
    if (port < 1)
        return kNoPortNumber;
    return m_openRetry.Open(m_port, port, baud, parity, dataBits, stopBits);
}

void SWeather::ClosePort()
{
    if (m_port.IsOpen())
        m_port.Close();
}
