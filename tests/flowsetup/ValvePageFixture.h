#pragma once
// The single/dual flow controller's pages in the real main frame on a temp drive C:, opened
// through the navigator, with the flow controller's link open at 38400 on the controller peer
// that holds COM1 and the kind and family the test names. The controller's settings, page flags
// and the family are put back after each test.
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/flow/ControllerTraffic.h"

class ValvePageFixture : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        CFlowControl& f = g_FlowControl;
        m_saved = {f.OPEN.load(),    f.CLOSE.load(),        f.TAD.load(),        f.TAD2.load(),
                   f.MeterCal.load(), f.DualMeterCal.load(), f.TargetRate.load(), f.DualTargetRate.load(),
                   f.Hopper.load(),  f.HopperDual.load(),   f.CtrlMode.load()};
        m_family = theApp.m_flowCtrlFamily.load();
        m_variant = theApp.m_rv2Variant;
        if (!f.IsPortOpen())
            ASSERT_EQ(f.OpenPort(38400), SCOMM_OK);
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        CFlowControl& f = g_FlowControl;
        f.OPEN = m_saved.open;
        f.CLOSE = m_saved.close;
        f.TAD = m_saved.tad;
        f.TAD2 = m_saved.tad2;
        f.MeterCal = m_saved.meterCal;
        f.DualMeterCal = m_saved.dualMeterCal;
        f.TargetRate = m_saved.targetRate;
        f.DualTargetRate = m_saved.dualTargetRate;
        f.Hopper = m_saved.hopper;
        f.HopperDual = m_saved.hopperDual;
        f.CtrlMode = m_saved.ctrlMode;
        f.m_diagnosticsDisplay = 0;
        f.m_valveTestDisplay = 0;
        f.m_meterCalibration = 0;
        f.m_automaticMode = true;
        f.m_versionAcknowledged = false;
        f.SetFirmwareText("");
        f.m_ctrlKind = FCK_UNKNOWN;
        theApp.m_flowCtrlFamily = m_family;
        theApp.m_rv2Variant = m_variant;
        SetupPageFixture::TearDown();
    }

    // The controller the pages see: its kind and the family of Ornwell2.ini (2 the serial ones).
    static void Kind(int kind, int family = 2)
    {
        g_FlowControl.m_ctrlKind = kind;
        theApp.m_flowCtrlFamily = family;
        theApp.m_rv2Variant = family == 3 ? 1 : family == 1 ? 2 : 0;
    }

    peers::ControllerPeer& Peer() { return controller.peer; }
    // Everything sent so far has arrived: the count of what the peer holds.
    size_t PeerMark()
    {
        UnitsSince(g_FlowControl, Peer(), Peer().Units().size());
        return Peer().Units().size();
    }
    // The keypad's focus moved down to the entry (hidden entries are passed over).
    void FocusOn(const SVLDialog* page, int entry)
    {
        for (int i = 0; i < 20 && page->GetFocusIndex() != entry; ++i)
            Press({keys::DEC});
        EXPECT_EQ(page->GetFocusIndex(), entry);
    }
    // What the controller received after the mark.
    std::vector<std::string> SentSince(size_t mark) { return TextsSince(g_FlowControl, Peer(), mark); }

    static std::string Msg18(uint16_t number) { return g_MsgTable.Get(MSG_SVLDIALOG, number); }

private:
    struct Saved {
        int32_t open, close, tad, tad2;
        double meterCal, dualMeterCal, targetRate, dualTargetRate;
        float hopper, hopperDual;
        int ctrlMode;
    } m_saved{};
    int m_family = 0;
    int m_variant = 0;
};
