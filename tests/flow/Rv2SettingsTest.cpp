// The second-generation controller's settings file, on a temp drive C:: a new file with every
// key at its default, the read rules, the trim's number rule, 16-bit gains, each key written
// back from its own field, and no write from a run that never read the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CVelmoraApp.h"
#include "flow/Rv2Settings.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"

namespace {

// The path as the code is given it; Native maps the same file onto the temp drive's host path.
constexpr const char* kFile = "C:\\Corvane\\Data\\OrnwellRV2Liq.ini";

constexpr const char* kNewFile =
    "[RV2 Liquid]\r\nTrimMode=0\r\nTrimPct=1.0\r\nTrimRate=1.0\r\nTrimRateIdx=0\r\nCANHz=0\r\nValveAdjust=0\r\n"
    "ValveAdjustPct=0\r\n"
    "[RV2 Hopper]\r\nHopperZ=80.0\r\nHopperSize=757.082\r\n"
    "[RV2 Devices]\r\nPTPri=0\r\nHTPri=0\r\nBCPri=0\r\nRunNODevicesPri=0\r\nPTDual=0\r\nHTDual=0\r\n"
    "RunNODevicesDual=0\r\n"
    "[RV2 LPGT]\r\nPriFPGain=5000\r\nPriFGGain=100\r\nPriFTOL=50\r\nPriFQuick=1\r\nPriPPGain=10000\r\n"
    "PriPGGain=100\r\nPriPTOL=50\r\nPriPQuick=1\r\nDualFPGain=5000\r\nDualFGGain=100\r\nDualFTOL=50\r\n"
    "DualFQuick=1\r\nDualPPGain=10000\r\nDualPGGain=100\r\nDualPTOL=50\r\nDualPQuick=1\r\n";

class Rv2SettingsTest : public ::testing::Test {
protected:
    TempDrive drive;
    std::string Native() const { return drive.OnC("Corvane/Data/OrnwellRV2Liq.ini"); }
    // The directory is made before each test, since a Load with no file creates it there.
    void SetUp() override { std::filesystem::create_directories(drive.OnC("Corvane/Data")); }
};

TEST_F(Rv2SettingsTest, EachFileReadsByItsRules)
{
    using Check = std::function<void(const Rv2Settings&)>;
    const struct {
        const char* name;
        const char* file;  // null: no file
        Check check;
    } cases[] = {
        {"no file: created at the defaults", nullptr,
         [](const Rv2Settings& s) {
             EXPECT_EQ(s.TrimPct.load(), 1.0);
             EXPECT_EQ(s.TrimRate.load(), 1.0);
             EXPECT_EQ(s.HopperZ.load(), 80.0);
             EXPECT_EQ(s.HopperSize.load(), 757.082);
             EXPECT_EQ(s.PriFPGain.load(), 5000);
             EXPECT_EQ(s.PriPPGain.load(), 10000);
             EXPECT_EQ(s.PriFQuick.load(), 1);
             EXPECT_EQ(s.DualPTOL.load(), 50);
             EXPECT_EQ(s.TrimMode.load(), 0);
         }},
        {"a missing key reads as its default", "[RV2 LPGT]\r\nPriFPGain=4000\r\n",
         [](const Rv2Settings& s) {
             EXPECT_EQ(s.DualFPGain.load(), 5000);
             EXPECT_EQ(s.PriFPGain.load(), 4000);
             EXPECT_EQ(s.HopperZ.load(), 80.0);
         }},
        {"tolerances", "[RV2 LPGT]\r\nPriPTOL=3\r\nPriFTOL=3\r\nDualPTOL=5\r\nDualFTOL=-1\r\n",
         [](const Rv2Settings& s) {
             // PriPTOL 3 falls back to 50 while PriFTOL 3 and DualPTOL 5 are kept; DualFTOL -1
             // falls back.
             EXPECT_EQ(s.PriPTOL.load(), 50);
             EXPECT_EQ(s.PriFTOL.load(), 3);
             EXPECT_EQ(s.DualPTOL.load(), 5);
             EXPECT_EQ(s.DualFTOL.load(), 50);
         }},
        {"limits and ranges",
         "[RV2 Liquid]\r\nValveAdjustPct=150\r\nTrimMode=2\r\nTrimRateIdx=-3\r\n[RV2 LPGT]\r\nPriFQuick=3\r\n"
         "PriPQuick=2\r\nDualFQuick=-1\r\n",
         [](const Rv2Settings& s) {
             // ValveAdjustPct 150 is held at 100; TrimMode 2, TrimRateIdx -3 and Quick values 3
             // and -1 fall back to their defaults, while Quick 2 is kept.
             EXPECT_EQ(s.ValveAdjustPct.load(), 100);
             EXPECT_EQ(s.TrimMode.load(), 0);
             EXPECT_EQ(s.TrimRateIdx.load(), 0);
             EXPECT_EQ(s.PriFQuick.load(), 1);
             EXPECT_EQ(s.PriPQuick.load(), 2);
             EXPECT_EQ(s.DualFQuick.load(), 1);
         }},
        {"a negative valve adjustment is 0", "[RV2 Liquid]\r\nValveAdjustPct=-4\r\nTrimMode=1\r\n",
         [](const Rv2Settings& s) {
             EXPECT_EQ(s.ValveAdjustPct.load(), 0);
             EXPECT_EQ(s.TrimMode.load(), 1);
         }},
        {"trim numbers", "[RV2 Liquid]\r\nTrimPct=abc\r\nTrimRate=0\r\n",
         [](const Rv2Settings& s) {
             // Text that is no number falls back to 1.0, but 0 is kept.
             EXPECT_EQ(s.TrimPct.load(), 1.0);
             EXPECT_EQ(s.TrimRate.load(), 0.0);
         }},
        {"hopper values not above 0", "[RV2 Hopper]\r\nHopperZ=0\r\nHopperSize=-2\r\n",
         [](const Rv2Settings& s) {
             // Zero and negative hopper values fall back to their defaults.
             EXPECT_EQ(s.HopperZ.load(), 80.0);
             EXPECT_EQ(s.HopperSize.load(), 757.082);
         }},
        {"gains keep their low 16 bits", "[RV2 LPGT]\r\nPriFPGain=70000\r\nPriPPGain=65536\r\nDualFGGain=-7\r\n",
         [](const Rv2Settings& s) {
             // 70000 − 65536 = 4464 is kept; 65536's low 16 bits are 0, so it falls back, as does
             // -7.
             EXPECT_EQ(s.PriFPGain.load(), 4464);
             EXPECT_EQ(s.PriPPGain.load(), 10000) << "65536 would be a gain of 0";
             EXPECT_EQ(s.DualFGGain.load(), 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so no case reads another's file or the one the first case created.
        std::filesystem::remove(Native());
        if (c.file)
            TempDrive::Write(Native(), c.file);
        Rv2Settings s;
        s.Load(kFile);
        c.check(s);
        if (!c.file)
            EXPECT_EQ(TempDrive::Read(Native()), kNewFile) << "all 32 keys, in table order";
    }
}

TEST_F(Rv2SettingsTest, TheTrimNumberRule)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"abc", 1.0}, {"0", 0.0}, {"0.0", 0.0}, {"", 1.0}, {"-2", 1.0}, {"2.5", 2.5}, {" 0", 1.0}, {"0abc", 0.0},
        {"7x", 7.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rv2Settings::ReadTrimNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(Rv2SettingsTest, AWriteStoresEachKeyFromItsOwnField)
{
    // The four values differ (80, 40, 120, 60), so a key written from another key's field shows
    // up.
    TempDrive::Write(Native(), "[RV2 LPGT]\r\nDualPGGain=80\r\nDualPTOL=40\r\nPriPGGain=120\r\nPriPTOL=60\r\n"
                               "[RV2 Liquid]\r\nTrimPct=2.5\r\n[RV2 Devices]\r\nBCPri=1\r\n");
    Rv2Settings s;
    s.Load(kFile);
    // Changed after Load, so the save must write the field's current value, not the one read.
    s.TrimRateIdx = 4;
    s.Save(kFile);
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"RV2 LPGT", "DualPGGain", "80"},      {"RV2 LPGT", "DualPTOL", "40"},
        {"RV2 LPGT", "PriPGGain", "120"},      {"RV2 LPGT", "PriPTOL", "60"},
        {"RV2 LPGT", "PriFPGain", "5000"},     {"RV2 LPGT", "DualPQuick", "1"},
        {"RV2 Liquid", "TrimPct", "2.500000"}, {"RV2 Liquid", "TrimRateIdx", "4"},
        {"RV2 Hopper", "HopperZ", "80.000000"}, {"RV2 Devices", "BCPri", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "<none>", kFile), c.value) << c.key;
    // A fresh load reads the four written values back unchanged, so they round-trip.
    Rv2Settings again;
    again.Load(kFile);
    EXPECT_EQ(again.DualPGGain.load(), 80);
    EXPECT_EQ(again.DualPTOL.load(), 40);
    EXPECT_EQ(again.PriPGGain.load(), 120);
    EXPECT_EQ(again.PriPTOL.load(), 60);
}

TEST_F(Rv2SettingsTest, ARunThatNeverReadTheFileWritesNothing)
{
    const std::string pilots = "[RV2 LPGT]\r\nPriFPGain=4321\r\n";
    TempDrive::Write(Native(), pilots);
    Rv2Settings unread;
    unread.Save(kFile);
    // A save without a load leaves the existing file untouched.
    EXPECT_EQ(TempDrive::Read(Native()), pilots);
    std::filesystem::remove(Native());
    unread.Save(kFile);
    // With no file, a save without a load does not create one.
    EXPECT_FALSE(TempDrive::Exists(Native())) << "not even created";
}

TEST_F(Rv2SettingsTest, TheApplicationReadsAndWritesItsRecord)
{
    Rv2Settings saved;
    // Keeps a copy of the global record, restored at the end, so the test leaves it as found.
    saved.CopyFrom(g_Rv2Settings);
    TempDrive::Write(Native(), "[RV2 LPGT]\r\nPriPPGain=7000\r\n");
    // true loads the global record from the file, false writes it back.
    theApp.LoadSaveRv2Settings(true);
    EXPECT_EQ(g_Rv2Settings.PriPPGain.load(), 7000);
    g_Rv2Settings.PriPPGain = 7100;
    theApp.LoadSaveRv2Settings(false);
    // The change made in memory after the load is what gets written.
    EXPECT_EQ(GetPrivateProfileString("RV2 LPGT", "PriPPGain", "", kFile), "7100");
    g_Rv2Settings.CopyFrom(saved);
}

}  // namespace
