#pragma once
// The flow controller's setup pages in the real main frame on a temp drive C:, opened through
// the navigator, the flow controller's COM1 a controller peer on a pseudo-terminal. The
// controller's settings the pages change, its kind and the controller family are put back after
// each test.
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flowsetup/DFlowControl.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/flow/ControllerTraffic.h"

class FlowPageFixture : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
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
        m_family = theApp.m_flowCtrlFamily;
        m_kindShown = DFlowControl::GetKindShown();
        if (!f.IsPortOpen())
            ASSERT_EQ(f.OpenPort(9600), SCOMM_OK);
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
        theApp.m_flowCtrlFamily = m_family;
        DFlowControl::SetKindShown(m_kindShown);
        SetupPageFixture::TearDown();
    }

    // What the controller got since `from` from the pages: the flow cycle's own target and speed
    // sentences, which it sends to a known controller meanwhile, are left out.
    std::vector<std::string> SentSince(size_t from)
    {
        std::vector<std::string> texts;
        for (const std::string& text : TextsSince(g_FlowControl, controller.peer, from))
            if (text.rfind("$TRW,", 0) != 0 && text.rfind("$GS,", 0) != 0)
                texts.push_back(text);
        return texts;
    }
    size_t SentCount() const { return controller.peer.Units().size(); }

private:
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
    int m_family = 0;
    int m_kindShown = 0;
};
