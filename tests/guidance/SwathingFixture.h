#pragma once
// The world the swathing controller and the spray tracking run in, for their tests: drive C:
// with the profile file, the English texts, a document, map view and information panel (their
// members record what the controller asks of them), and the simulated GPS device standing
// still wherever the test puts the aircraft.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternMultiB2B.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/PutAircraft.h"
#include "tests/support/TempDrive.h"
#include "ui/CKeyProcess.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"

class SwathingFixture : public ::testing::Test {
protected:
    static constexpr double kWidth = 20.0;  // metres
    static constexpr double kLat = 46.2;
    static constexpr double kLon = -119.1;
    static constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";

    TempDrive drive;
    CVelmoraDoc doc;
    CVelmoraView view;
    CInfoView panel;
    std::unique_ptr<CGpsDrive> gpsDrive;
    std::unique_ptr<SGpsSimulate> gps;

    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        plat::SetProfileFile(kProfile);
        UseEnglishTexts();
        g_pDoc = &doc;
        g_pView = &view;
        theApp.InputMode = INPUT_TOUCH;
        g_KeyProcess.SetMode(0);
        TotalFields = 3;
        RotateMode = ROTATE_HALF;

        gpsDrive = std::make_unique<CGpsDrive>(kLat, kLon, 120.0);
        // Barely moving: a simulated aircraft standing still reports no fix.
        gpsDrive->SetSpeed(0.001);
        gps = std::make_unique<SGpsSimulate>(gpsDrive.get());
        theApp.g_pGps = gps.get();
        FlyTo(At(0.0, 0.0));

        g_Swathing.ClearPendingPattern();
        g_Swathing.SetBoundaryRecording(false);
        g_Swathing.SetAutoRepeatPattern(false);
        g_Swathing.SetUserOffsetFlag(0);
        g_Swathing.SetOffsetDistance(0.0);
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.SetSwathWidth(kWidth);
        g_Swathing.ResetPattern();
        view.ShowStatusMessage("", 0);
    }

    void TearDown() override
    {
        g_Swathing.ResetPattern();
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.SetSwathWidth(19.812);
        theApp.g_pGps = nullptr;
        g_pDoc = nullptr;
        g_pView = nullptr;
        plat::SetProfileFile("");
    }

    // A point north and east of the field's corner (metres).
    static tagLOC3 At(double northMetres, double eastMetres)
    {
        tagLOC3 p;
        p.latitude = kLat + northMetres * kPatternDegreesPerMetre;
        p.longitude = kLon + eastMetres * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180.0);
        return p;
    }

    // The aircraft, standing still, reports this position as its fix.
    void FlyTo(const tagLOC3& p)
    {
        PutAircraft(*gpsDrive, *gps, p);
    }

    void PressAB(const tagLOC3& p)
    {
        FlyTo(p);
        g_Swathing.OnABKey();
    }

    // A line due north from the corner, 500 m long: swaths lie east (right) of it.
    void CaptureLine(int type, int direction = PD_RIGHT)
    {
        g_Swathing.SetTypeAndDirection(type, direction);
        g_Swathing.ResetPattern();
        PressAB(At(0.0, 0.0));
        PressAB(At(500.0, 0.0));
    }

    // A bounded pattern whose point C lies the given number of widths to the right.
    void CaptureBounded(int type, double cWidths)
    {
        CaptureLine(type);
        PressAB(At(250.0, cWidths * kWidth));
    }

    // Marks the swath as sprayed, the way the spray tracking counts it: on the pass that flies it.
    void Spray(int swath)
    {
        const int pass = g_Swathing.GetCurrentPattern()->PassOfSwath(swath);
        g_Swathing.IncrementPassCount(g_Swathing.GetDirection(), pass);
    }

    // How far east of the corner a point lies, in swath widths.
    static double EastWidths(const tagLOC3& p)
    {
        return (p.longitude - kLon) * std::cos(kLat * M_PI / 180.0) / kPatternDegreesPerMetre / kWidth;
    }

    static std::string Prompt(uint16_t number) { return g_MsgTable.Get(MSG_PROMPT, number); }
};
