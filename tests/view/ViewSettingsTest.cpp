/*
 * Checks how the swath view reads and writes its settings in a real INI profile on a temporary
 * drive C:. The fixture points the platform profile at that file, installs its own document as
 * g_pDoc and forces lightbar model 2, then puts both back in TearDown. Each test writes a profile
 * text, constructs a CVelmoraView and calls SerializeViewSettings(true) to load or (false) to
 * save. It then compares the view's members, the globals the load sets, or the keys read back from
 * the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/UnitSettings.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"
#include "view/CVelmoraView.h"
#include "view/DataFieldKind.h"
#include "view/ViewSettings.h"

namespace {

// The view's settings against a real profile file on drive C:.
class ViewSettings : public ::testing::Test {
protected:
    // The profile path the platform calls resolve; WriteProfile fills the same file through the
    // temporary drive's C: mapping.
    static constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";

    TempDrive drive;
    CVelmoraDoc doc;

    void SetUp() override
    {
        // The directory must exist first: std::ofstream creates the file but not its folders.
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        plat::SetProfileFile(kProfile);
        g_pDoc = &doc;
        // The application's lightbar model is a global, so it is saved here and put back in
        // TearDown; every test starts on model 2.
        m_lbType = theApp.LB_Type;
        theApp.LB_Type = 2;
    }
    void TearDown() override
    {
        theApp.LB_Type = m_lbType;
        g_pDoc = nullptr;
        plat::SetProfileFile("");
    }

    void WriteProfile(const std::string& text)
    {
        // Binary mode writes the \r\n pairs as given. Each call truncates, so the text replaces
        // the whole file, and an empty text leaves an empty file.
        std::ofstream(drive.OnC("Corvane/Data/Ornwell.ini"), std::ios::binary) << text;
    }
    static std::string Read(const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<none>", plat::ProfileFile(), 260);
    }

private:
    int m_lbType = 2;
};

// Every stored layout converts to the one in use: percent zoom and pan before version 1, the
// data fields as numbers before version 3, the lightbar's keys in the view's section before 4.
TEST_F(ViewSettings, EachStoredVersionLoads)
{
    // One case per stored layout. Example, version 0: ZoomFactor=150.0 and PanFactor=40.0 are
    // percent and load as 1.5 and 0.4, and LbWidth=24.5 comes from [SwathView] while the
    // [Lightbar] value 99.0 is passed over. In version 3 DIST2A loads as 11 and XTRACK as 0; in
    // version 4 BLANK loads as 48.
    const struct {
        const char* name;
        const char* profile;
        double zoom;
        double pan;
        int fields[5];
        double lbWidth;
        float xtrack3;
    } cases[] = {
        {"no file", "", 1.0, 0.5, {14, 18, 7, 29, 31}, 19.812, 3 * 0.9144f},
        {"version 0: percent, numbered fields, lightbar in the view's section",
         "[SwathView]\r\nZoomFactor=150.0\r\nPanFactor=40.0\r\nDisp_Field0=10\r\nDisp_Field2=12\r\n"
         "LbWidth=24.5\r\nLED_XTrack_3=7.25000\r\n[Lightbar]\r\nLbWidth=99.0\r\n",
         1.5, 0.4, {10, 18, 12, 29, 31}, 24.5, 7.25f},
        {"version 2: fractions, numbered fields",
         "[SwathView]\r\nViewIniVersion=2\r\nZoomFactor=1.5\r\nPanFactor=0.4\r\nDisp_Field1=11\r\n",
         1.5, 0.4, {14, 11, 7, 29, 31}, 19.812, 3 * 0.9144f},
        {"version 3: named fields, lightbar still in the view's section",
         "[SwathView]\r\nViewIniVersion=3\r\nDisp_Field0=DIST2A\r\nDisp_Field4=XTRACK\r\nLbWidth=30.0\r\n",
         1.0, 0.5, {11, 18, 7, 29, 0}, 30.0, 3 * 0.9144f},
        {"version 4: the lightbar in its own section",
         "[SwathView]\r\nViewIniVersion=4\r\nDisp_Field3=BLANK\r\nLbWidth=30.0\r\n"
         "[Lightbar]\r\nLbWidth=12.5\r\nLED_XTrack_3=4.5\r\n",
         1.0, 0.5, {14, 18, 7, 48, 31}, 12.5, 4.5f},
        // The table's defaults are percent: a newer file falls back to the fractions instead.
        {"version 4: values out of range", "[SwathView]\r\nViewIniVersion=4\r\nZoomFactor=5000\r\nPanFactor=0.01\r\n",
         1.0, 0.5, {14, 18, 7, 29, 31}, 19.812, 3 * 0.9144f},
        {"version 4: zoom and pan missing", "[SwathView]\r\nViewIniVersion=4\r\n", 1.0, 0.5, {14, 18, 7, 29, 31},
         19.812, 3 * 0.9144f},
        {"version 0: values out of range", "[SwathView]\r\nZoomFactor=5000\r\nPanFactor=0.01\r\n", 1.0, 0.5,
         {14, 18, 7, 29, 31}, 19.812, 3 * 0.9144f},
    };
    for (const auto& c : cases) {
        WriteProfile(c.profile);
        // A fresh view per case; the file is rewritten before it loads.
        CVelmoraView view;
        view.SerializeViewSettings(true);
        EXPECT_DOUBLE_EQ(view.m_saved.zoomFactor, c.zoom) << c.name;
        EXPECT_DOUBLE_EQ(view.m_saved.panFactor, c.pan) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(view.Disp_Field[i], c.fields[i]) << c.name << " field " << i;
        EXPECT_DOUBLE_EQ(LbWidth, c.lbWidth) << c.name;
        EXPECT_FLOAT_EQ(view.m_ledXTrack[2], c.xtrack3) << c.name;
    }
}

TEST_F(ViewSettings, SavingAnOlderLayoutMovesTheLightbarKeys)
{
    WriteProfile("[SwathView]\r\nViewIniVersion=2\r\nLbStyle=3\r\nLED_XTrack_1=0.75\r\nLED_XTrack_16=18.0\r\n"
                 "LED_HdgAng_15=9.0\r\nLED_HdgAng_16=11.0\r\nDisplay_Arrows=0\r\n");
    {
        CVelmoraView view;
        view.SerializeViewSettings(true);
        EXPECT_EQ(LbStyle, 3);
        EXPECT_FLOAT_EQ(view.m_ledXTrack[0], 0.75f);
        EXPECT_FALSE(Display_Arrows);
        // Saving writes the current layout: version 4, with the lightbar's keys under [Lightbar].
        view.SerializeViewSettings(false);
    }
    EXPECT_EQ(Read("SwathView", "ViewIniVersion"), "4");
    EXPECT_EQ(Read("Lightbar", "LbStyle"), "3");
    EXPECT_EQ(Read("Lightbar", "LED_XTrack_1"), "0.75000");
    EXPECT_EQ(Read("Lightbar", "LED_XTrack_16"), "18.00000");
    EXPECT_EQ(Read("Lightbar", "Display_Arrows"), "1");
    // The first 15 of each kind leave the view's section; the rest stay there.
    EXPECT_EQ(Read("SwathView", "LED_XTrack_1"), "<none>");
    EXPECT_EQ(Read("SwathView", "LED_HdgAng_15"), "<none>");
    // Keys past the 15th stay in [SwathView] with their original text, while their copies under
    // [Lightbar] are written with five decimals.
    EXPECT_EQ(Read("SwathView", "LED_XTrack_16"), "18.0");
    EXPECT_EQ(Read("SwathView", "LED_HdgAng_16"), "11.0");
    // The save also writes keys the old file lacked, and writes the data fields by name.
    EXPECT_EQ(Read("SwathView", "GuideWin"), "Y");
    EXPECT_EQ(Read("SwathView", "Disp_Field0"), "VOLSPRAYED");

    // What was saved loads back the same in the new layout.
    CVelmoraView again;
    again.SerializeViewSettings(true);
    EXPECT_EQ(LbStyle, 3);
    EXPECT_FLOAT_EQ(again.m_ledXTrack[0], 0.75f);
    EXPECT_FLOAT_EQ(again.m_ledXTrack[15], 18.0f);
    EXPECT_TRUE(Display_Arrows);
}

TEST_F(ViewSettings, ThresholdDefaultsFollowTheCrossTrackUnit)
{
    WriteProfile("[Lightbar]\r\nLED_XTrack_2=\r\nLED_HdgAng_4=abc\r\n");
    const struct {
        int unit;
        float xtrack21;
        float xtrack2;
    } cases[] = {{2, 21.0f, 2.0f}, {0, 19.2024f, 1.8288f}, {1, 19.2024f, 1.8288f}};
    for (const auto& c : cases) {
        g_Units.XTrack = c.unit;
        CVelmoraView view;
        view.SerializeViewSettings(true);
        EXPECT_FLOAT_EQ(view.m_ledXTrack[20], c.xtrack21) << c.unit;
        EXPECT_FLOAT_EQ(view.m_ledXTrack[1], c.xtrack2) << c.unit;
        EXPECT_FLOAT_EQ(view.m_ledHdgAng[0], 0.5f);
        EXPECT_FLOAT_EQ(view.m_ledHdgAng[3], 3.0f);
        EXPECT_FLOAT_EQ(view.m_ledHdgAng[16], 16.0f);
    }
    // g_Units is global: it is put back so later tests see US units.
    g_Units.XTrack = UNITS_US;
}

TEST_F(ViewSettings, DistanceFieldsAreComputedOnlyWhereShown)
{
    const struct {
        const char* name;
        int lbType;
        const char* profile;
        // Which distance fields are computed, given the model in theApp.LB_Type and the profile.
        // LbLeft counts on model 0 only and LbRight DIST2SPRAY on model 1; in an unversioned file
        // the number 10 turns on the A-B distance.
        bool ab, a, b, spray;
    } cases[] = {
        {"none shown", 2, "[SwathView]\r\nViewIniVersion=4\r\n", false, false, false, false},
        {"a data field", 2, "[SwathView]\r\nViewIniVersion=4\r\nDisp_Field2=DIST2B\r\n", false, false, true, false},
        {"the lightbar's left window", 0, "[SwathView]\r\nViewIniVersion=4\r\n[Lightbar]\r\nLbLeft=DIST2A\r\n",
         false, true, false, false},
        {"not on a lightbar of another model", 2,
         "[SwathView]\r\nViewIniVersion=4\r\n[Lightbar]\r\nLbLeft=DIST2A\r\n", false, false, false, false},
        {"the right window of the four-window model", 1,
         "[SwathView]\r\nViewIniVersion=4\r\n[Lightbar]\r\nLbRight=DIST2SPRAY\r\n", false, false, false, true},
        {"an old numbered field", 2, "[SwathView]\r\nDisp_Field4=10\r\n", true, false, false, false},
    };
    for (const auto& c : cases) {
        theApp.LB_Type = c.lbType;
        WriteProfile(c.profile);
        CVelmoraView view;
        view.SerializeViewSettings(true);
        EXPECT_EQ(view.m_showDist2AB, c.ab) << c.name;
        EXPECT_EQ(view.m_showDist2A, c.a) << c.name;
        EXPECT_EQ(view.m_showDist2B, c.b) << c.name;
        EXPECT_EQ(view.m_showDist2Spray, c.spray) << c.name;
    }
}

// A guidance hold keeps the auto-zoom it displaced; that is what goes into the file.
TEST_F(ViewSettings, AGuidanceHoldSavesTheKeptAutoZoom)
{
    CVelmoraView view;
    view.SerializeViewSettings(true);
    AutoZoom = 0;
    view.m_keptAutoZoom = 1;
    doc.m_guidanceHold = true;
    // With the hold on, the saved AutoZoom is m_keptAutoZoom (1) while the live AutoZoom stays 0;
    // once the hold ends the live value is saved.
    view.SerializeViewSettings(false);
    EXPECT_EQ(Read("SwathView", "AutoZoom"), "1");
    EXPECT_EQ(AutoZoom, 0);
    doc.m_guidanceHold = false;
    view.SerializeViewSettings(false);
    EXPECT_EQ(Read("SwathView", "AutoZoom"), "0");
}

// Only a view that read the settings writes them back as it goes: one that never did would
// replace the pilot's with the defaults.
TEST_F(ViewSettings, AViewThatNeverLoadedLeavesTheFileAlone)
{
    WriteProfile("[SwathView]\r\nViewIniVersion=4\r\nZoomFactor=3.0\r\n");
    { CVelmoraView view; }
    // The view was destroyed without loading: the file keeps 3.0 and gains no [Lightbar] section.
    EXPECT_EQ(Read("SwathView", "ZoomFactor"), "3.0");
    EXPECT_EQ(Read("Lightbar", "LbWidth"), "<none>");
}

}  // namespace
