#pragma once
// The flow controller's setup pages in the real main frame on a temp drive C:, opened through
// the navigator, the flow controller's COM1 a controller peer on a pseudo-terminal. The view's
// flow timer is held, so what the peer receives is the pages' doing and the kind the test gives
// stays. The controller's settings the pages change, its kind, its page flags, the controller
// family and the second-generation variant are put back after each test.
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flowsetup/DFlowControl.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/support/HeldFlowTimer.h"

class FlowPageFixture : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_flowTimer.Hold();
        CFlowControl& f = g_FlowControl;
        m_type = f.CtrlType;
        m_mode = f.CtrlMode;
        m_target = f.TargetRate;
        m_desired = f.m_desiredRate;
        m_zones = f.m_zoneControl;
        m_autoBoom = f.AutoBoom;
        m_boomMode = f.BoomMode;
        m_nudge = f.ZPolyNudgeMS;
        m_maxFlow = f.ValveMaxFlowLHa;
        m_skimwell = f.GetSkimwellParams();
        m_rivulon = {f.OPEN.load(),         f.CLOSE.load(),  f.TAD.load(),         f.TAD2.load(),
                     f.MeterCal.load(),     f.DualMeterCal.load(), f.DualTargetRate.load(), f.Hopper.load(),
                     f.HopperDual.load()};
        m_family = theApp.m_flowCtrlFamily;
        m_variant = theApp.m_rv2Variant;
        m_kindShown = DFlowControl::GetKindShown();
        if (!f.IsPortOpen())
            ASSERT_EQ(f.OpenPort(CFlowControl::kLowBaud), SCOMM_OK);
        theApp.m_flowCtrlFamily = 2;
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        CFlowControl& f = g_FlowControl;
        f.m_ctrlKind = FCK_UNKNOWN;
        f.SetCtrlType(m_type);
        f.CtrlMode = m_mode;
        f.TargetRate = m_target;
        f.m_desiredRate = m_desired;
        f.m_zoneControl = m_zones;
        f.AutoBoom = m_autoBoom;
        f.BoomMode = m_boomMode;
        f.ZPolyNudgeMS = m_nudge;
        f.ValveMaxFlowLHa = m_maxFlow;
        f.SetSkimwellParams(m_skimwell);
        f.OPEN = m_rivulon.open;
        f.CLOSE = m_rivulon.close;
        f.TAD = m_rivulon.tad;
        f.TAD2 = m_rivulon.tad2;
        f.MeterCal = m_rivulon.meterCal;
        f.DualMeterCal = m_rivulon.dualMeterCal;
        f.DualTargetRate = m_rivulon.dualTargetRate;
        f.Hopper = m_rivulon.hopper;
        f.HopperDual = m_rivulon.hopperDual;
        f.m_diagnosticsDisplay = 0;
        f.m_valveTestDisplay = 0;
        f.m_meterCalibration = 0;
        f.m_uploadInProgress = false;
        f.m_automaticMode = true;
        f.m_versionAcknowledged = false;
        f.m_dataSeen = false;
        f.m_actualFlow = 0.0;
        f.m_dualActualFlow = 0.0;
        f.SetFirmwareText("");
        theApp.m_flowCtrlFamily = m_family;
        theApp.m_rv2Variant = m_variant;
        DFlowControl::SetKindShown(m_kindShown);
        SetupPageFixture::TearDown();
        m_flowTimer.Release();
    }

    // The controller the pages see: its kind, the family of Ornwell2.ini (2 the serial ones) and
    // the second-generation variant (by default the one the family gives; the serial family
    // keeps the one given).
    static void Kind(int kind, int family = 2, int variant = -1)
    {
        g_FlowControl.m_ctrlKind = kind;
        theApp.m_flowCtrlFamily = family;
        theApp.m_rv2Variant = variant >= 0 ? variant : family == 3 ? 1 : family == 1 ? 2 : 0;
    }

    peers::ControllerPeer& Peer() { return controller.peer; }
    // The count of what the peer holds, once everything sent so far has arrived.
    size_t SentCount()
    {
        UnitsSince(g_FlowControl, Peer(), Peer().Units().size());
        return Peer().Units().size();
    }
    // What the controller got since the count: the flow cycle's own target and speed sentences,
    // should a cycle have run, are left out.
    std::vector<std::string> SentSince(size_t from)
    {
        std::vector<std::string> texts;
        for (const std::string& text : TextsSince(g_FlowControl, Peer(), from))
            if (text.rfind("$TRW,", 0) != 0 && text.rfind("$GS,", 0) != 0)
                texts.push_back(text);
        return texts;
    }

    // The keypad's focus moved down to the entry (hidden entries are passed over).
    void FocusOn(const SVLDialog* page, int entry)
    {
        for (int i = 0; i < 20 && page->GetFocusIndex() != entry; ++i)
            Press({keys::DEC});
        EXPECT_EQ(page->GetFocusIndex(), entry);
    }

    static std::string Msg18(uint16_t number) { return g_MsgTable.Get(MSG_SVLDIALOG, number); }

    HeldFlowTimer m_flowTimer{false};

private:
    struct Rivulon {
        int32_t open, close, tad, tad2;
        double meterCal, dualMeterCal, dualTargetRate;
        float hopper, hopperDual;
    };
    int m_type = 0;
    int m_mode = 0;
    double m_target = 0.0;
    double m_desired = 0.0;
    bool m_zones = false;
    bool m_autoBoom = false;
    int m_boomMode = 0;
    int32_t m_nudge = 0;
    double m_maxFlow = 0.0;
    SkimwellParams m_skimwell;
    Rivulon m_rivulon{};
    int m_family = 0;
    int m_variant = 0;
    int m_kindShown = 0;
};
