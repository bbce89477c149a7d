#pragma once
// The world the lightbar and the parallel port are tested in: the swathing world (drive C:,
// texts, document, map view with its LED thresholds, a GPS device with a fix) with the printer
// port on the simulated lightbar and the interval timer driven, one count per reading, so every
// byte gap is exactly the time the code waits, whatever the machine's load. The global
// lightbar's self-test is over, so the ring hands out what it holds.
//
// A driver under test (`bar`, past its self-test, arrows shown) talks to a port of its own
// (`port`, its run flag set without a thread): what it sends at once is on the wire, what it
// queues stays in that port's ring.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "devices/SGps.h"
#include "platform/kernel/portio/PortIO.h"
#include "platform/kernel/portio/SimulatedLightbar.h"
#include "platform/kernel/portio/VirtualPit.h"
#include "tests/guidance/SwathingFixture.h"
#include "tests/support/GivenGps.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/ViewSettings.h"

using Frames = std::vector<std::pair<int, int>>;

inline constexpr int kOstra = 2;
inline constexpr int kZ3 = 1;

// Waits up to 10 s for a condition another thread brings about.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A pause hook that lets the first `free` pauses pass and holds the next one until opened; it
// keeps what every pause asked for.
class PauseGate {
public:
    explicit PauseGate(int free = 0) : m_free(free) {}
    void operator()(uint32_t ms)
    {
        std::unique_lock lock(m_lock);
        m_asked.push_back(ms);
        if (static_cast<int>(m_asked.size()) <= m_free)
            return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool WaitHeld()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_held; });
    }
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    std::vector<uint32_t> Asked()
    {
        std::lock_guard lock(m_lock);
        return m_asked;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_asked;
    int m_free;
    bool m_held = false;
    bool m_open = false;
};

class LightbarFixture : public SwathingFixture {
protected:
    plat::SimulatedLightbar& wire = plat::TheSimulatedLightbar();
    CPPIO port;
    CLightbar bar{port};

    void SetUp() override
    {
        SwathingFixture::SetUp();
        m_savedType = theApp.LB_Type;
        m_savedDimOverride = theApp.LB_DIM_OVR;
        ASSERT_EQ(plat::SelectParallelPort(""), "");
        plat::VirtualPit::Instance().Drive(1);
        // The global lightbar's start-up self-test ends at once, as with the on-screen lightbar.
        LB_VBL = 1;
        g_Lightbar.Initialize();
        bar.Initialize();
        LB_VBL = 0;
        LB_Desense_Factor = 0;
        LB_Desense_Value = 50;
        LB_Center_LEDS = 0;
        LB_Upper_Bar_Solid = 1;
        LB_Lower_Bar_Solid = 0;
        // Thresholds of 1, 2, 3 ... metres and 1, 2, 3 ... degrees.
        for (int i = 0; i < CVelmoraView::kLedXTrackCount; ++i)
            view.m_ledXTrack[i] = static_cast<float>(i + 1);
        for (int i = 0; i < CVelmoraView::kLedHdgAngCount; ++i)
            view.m_ledHdgAng[i] = static_cast<float>(i + 1);
        view.m_crossTrack = 0.0;
        port.SetRunFlagForTest(true);
        UseModel(kOstra);
    }

    void TearDown() override
    {
        port.SetRunFlagForTest(false);
        plat::VirtualPit::Instance().Drive(0);
        wire.SetStatus(0);
        theApp.LB_Type = m_savedType;
        theApp.LB_DIM_OVR = m_savedDimOverride;
        SwathingFixture::TearDown();
    }

    void UseModel(int type)
    {
        theApp.LB_Type = type;
        Clear();
    }

    // The wire and the test port's ring emptied.
    void Clear()
    {
        Queued();
        wire.Clear();
    }

    // What went out at once since the last Clear, as (command, value).
    Frames Direct() const
    {
        Frames out;
        for (const auto& f : wire.Frames())
            out.emplace_back(f.command, f.value);
        return out;
    }

    // What waits in the test port's ring, taken out.
    Frames Queued()
    {
        Frames out;
        int command = 0;
        int value = 0;
        while (port.DequeueCommand(command, value))
            out.emplace_back(command, value);
        return out;
    }

private:
    int m_savedType = 2;
    uint8_t m_savedDimOverride = 0;
};
