#pragma once
// A field for the flow controller's per-fix tests: a job of three inclusion polygons and a
// prescription map with one zone, both made in a temp data folder; a document, a map view and
// a GPS device whose fixes the test gives; a controller peer on COM1 with the port open at
// 38400; the tick count in the test's hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/GivenGps.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"
#include "view/CVelmoraView.h"

namespace flowfield {

inline SPosGps At(double lat, double lon, double speed = 50.0)
{
    SPosGps fix;
    fix.latitude = lat;
    fix.longitude = lon;
    fix.speed = static_cast<float>(speed);
    fix.heading = 0.0f;
    fix.gpsTime = 1000.0;
    return fix;
}

// The job: field 1 plain, field 2 with a gate-level buffer of 7; the map's zone covers the
// south-west quarter of its 10 x 10 grid of 0.001-degree cells from 46.21 N 119.10 W.
inline const SPosGps kInField = At(46.202, -119.098);
inline const SPosGps kInBuffer = At(46.2075, -119.0985);
inline const SPosGps kInZone = At(46.2035, -119.0985);
inline const SPosGps kOutside = At(46.25, -119.05);
inline const SPosGps kInDamagedBuffer = At(46.213, -119.099);

inline std::string Square(double lat, double lon, double size)
{
    return plat::Format("   %09.6lf %010.6lf\n   %09.6lf %010.6lf\n   %09.6lf %010.6lf\n   %09.6lf %010.6lf\n", lat, lon,
                        lat + size, lon, lat + size, lon + size, lat, lon + size);
}

inline std::string JobFile()
{
    return ".JOB 5 North\n.VERSION 2\n\n.POL 1 Field\n   INC\n" + Square(46.200, -119.100, 0.004) +
           "\n.POL 2 Gate\n   INC OTF   7.00 Dry\n" + Square(46.206, -119.100, 0.003) +
           "\n.POL 3 Damaged\n   INC OTF 99999999.00 Dry\n" + Square(46.212, -119.100, 0.002);
}

inline std::string MapFile(int units)
{
    std::string t = "Quarter\r\n46.21\r\n-119.10\r\n0.001\r\n0.001\r\n10\r\n10\r\n3\r\n1\r\nWater\r\n10 5 20\r\n"
                    "C:\\maps\\field\r\n" +
                    std::to_string(units) + "\r\n";
    t += ".POL 1 Zone\r\n INC\r\n";
    for (const auto& [lat, lon] : {std::pair{46.200, -119.100}, {46.205, -119.100}, {46.205, -119.095},
                                   {46.200, -119.095}})
        t += plat::Format(" %.6f %.6f\r\n", lat, lon);
    return t + ".END\r\n";
}

}  // namespace flowfield

class FlowFieldFixture : public FlowProfileFixture {
protected:
    peers::ControllerPeer controller;
    CVelmoraDoc doc;
    CVelmoraView view;
    GivenGps gps;
    InjectedTick tick;
    int savedFamily = 0;
    double savedSwath = 0.0;
    SGps* savedGps = nullptr;

    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        savedFamily = theApp.m_flowCtrlFamily.load();
        savedSwath = g_Swathing.GetSwathWidth();
        savedGps = theApp.g_pGps.load();
        theApp.m_flowCtrlFamily = 2;
        theApp.g_pGps = &gps;
        g_pDoc = &doc;
        g_pView = &view;
        view.m_groundSpeed = 50.0f;
        g_Swathing.SetSwathWidth(20.0);
        flow.SetSwathWidth(20.0);  // a 20 m boom, both halves on: 6 ha a minute at 50 m/s
        flow.m_swathChanged = false;
        flow.TargetRate = 20.0;
        flow.DualTargetRate = 3.0;
        flow.SetVrateLeadTime(0.0);
        doc.SetSprayState(true);
        TempDrive::Write(drive.OnC("Corvane/Data/5.job"), flowfield::JobFile());
        ASSERT_EQ(doc.OpenJob(5), 0);
        ASSERT_EQ(doc.GetJob()->GetPolygonCount(), 3);
        ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
        // The senders' timers were made on the real tick count: expired on the test's.
        for (const auto timer : {CFlowControl::FT_KIND, CFlowControl::FT_SPEED, CFlowControl::FT_SEND})
            flow.ArmTimer(timer, -1);
    }
    void TearDown() override
    {
        flow.ClosePort();
        doc.GetPrescriptionMap()->Reset();
        doc.GetPrescriptionMap()->SetDefaultRate(0.0);
        g_pView = nullptr;
        g_pDoc = nullptr;
        theApp.g_pGps = savedGps;
        theApp.m_flowCtrlFamily = savedFamily;
        g_Swathing.SetSwathWidth(savedSwath);
    }

    void LoadMap(int units)
    {
        TempDrive::Write(drive.OnC("Corvane/Data/Q.PMH"), flowfield::MapFile(units));
        TempDrive::Write(drive.OnC("Corvane/Data/Q.PMD"), std::string(100, '\x01'));
        ASSERT_EQ(doc.GetPrescriptionMap()->LoadPMap("C:\\Corvane\\Data\\Q.PMH"), 0);
        ASSERT_TRUE(doc.GetPrescriptionMap()->IsLoaded());
    }
    void Kind(int kind, int type)
    {
        flow.m_ctrlKind = kind;
        flow.SetCtrlType(type);
    }
    std::vector<std::string> SentSince(size_t from) { return TextsSince(flow, controller, from); }
    // Lets every timer of the senders run out.
    void Later(uint32_t ms = 1000) { tick.Advance(ms); }
};

