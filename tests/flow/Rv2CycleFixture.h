#pragma once
// The second-generation controller's cycle run by the map view's own flow timer against a
// controller peer on COM1, on an injected tick count: the fixture of the cycle's and the
// channel's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "flow/Rv2Settings.h"
#include "guidance/SSprayBoom.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/flow/Rv2Exchange.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/support/GivenGps.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "view/CVelmoraView.h"

namespace rv2test {

// The one flow controller the view's timer runs, on COM1 at the peer; the document and view it
// needs; the tick count held by the test; the profile on a temp drive (announcing the kind
// saves the settings). What the tests change of the flow controller is put back.
class Rv2CycleFixture : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";

    TempDrive drive;
    InjectedTick tick;
    Rv2ControllerPeer controller;
    CVelmoraDoc doc;
    CVelmoraView view;
    CFlowControl& flow = g_FlowControl;
    Rv2Exchange exchange{view, controller, tick};
    uint32_t& armed = exchange.armed;

    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        plat::SetProfileFile(kProfile);
        m_family = theApp.m_flowCtrlFamily.load();
        m_variant = theApp.m_rv2Variant;
        m_gps = theApp.g_pGps.load();
        m_ctrlType = flow.CtrlType.load();
        m_ctrlMode = flow.CtrlMode.load();
        m_lastFixTime = flow.m_lastFixTime.load();
        m_boom = flow.GetBoomSnapshot();
        flow.m_lastFixTime = 0.0;
        theApp.m_flowCtrlFamily = 0;
        theApp.g_pGps = nullptr;
        g_pDoc = &doc;
        g_pView = &view;
        flow.SetCtrlType(FCT_OFF);
        ASSERT_EQ(flow.OpenPort(CFlowControl::kRv2Baud), SCOMM_OK);
        Restart();
    }

    void TearDown() override
    {
        HoldTimer();
        flow.ClosePort();
        flow.InitRv2();
        flow.SetCtrlType(m_ctrlType);
        flow.CtrlMode = m_ctrlMode;
        flow.m_lastFixTime = m_lastFixTime;
        flow.SetBoomSnapshot(m_boom);
        flow.m_swathChanged = false;
        flow.m_rv2WarningsPageOpen = 0;
        flow.m_cycleActive = 0;
        flow.m_perFixSetupPending = 0;
        g_pView = nullptr;
        g_pDoc = nullptr;
        theApp.g_pGps = m_gps;
        theApp.m_rv2Variant = m_variant;
        theApp.m_flowCtrlFamily = m_family;
    }

    // The exchange stepped through this view's timer (Rv2Exchange).
    void HoldTimer() { exchange.HoldTimer(); }
    void Restart() { exchange.Restart(); }
    void MoveClock(uint32_t ms) { exchange.MoveClock(ms); }
    std::vector<RV2Message> Step(uint32_t ms = CFlowControl::kRv2StepMs) { return exchange.Step(ms); }
    std::vector<RV2Message> WaitForStep(size_t before) { return exchange.WaitForStep(before); }
    std::vector<RV2Message> Settle(size_t before) { return exchange.Settle(before); }
    std::vector<RV2Message> Since(size_t before) const { return exchange.Since(before); }
    static RV2Message Find(const std::vector<RV2Message>& messages, int header)
    {
        return Rv2Exchange::Find(messages, header);
    }

    // Up and running: the echo taken, the speed acknowledged.
    void LinkUp()
    {
        Step();
        Step();
        ASSERT_TRUE(flow.m_rv2Detected.load());
    }

private:
    int m_family = 0;
    int m_variant = 0;
    SGps* m_gps = nullptr;
    int m_ctrlType = 0;
    int m_ctrlMode = 0;
    double m_lastFixTime = 0.0;
    SSprayBoom m_boom;
};

}  // namespace rv2test
