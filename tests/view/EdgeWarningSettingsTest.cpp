// The edge warning's decision and its [EdgeWarning] settings on a real profile file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"
#include "view/EdgeWarningSettings.h"

namespace {

TEST(EdgeWarning, WarnsOnlyInsideItsWindowAndAheadOfTheAircraft)
{
    EdgeWarningSettings byTime;
    byTime.SetRange(EdgeWarningSettings::kByTime, 30.0, 5.0);
    EdgeWarningSettings byDistance;
    byDistance.SetRange(EdgeWarningSettings::kByDistance, 200.0, 20.0);
    EdgeWarningSettings storedDefaults;
    storedDefaults.Serialize(2);
    storedDefaults.SetType(EdgeWarningSettings::kByDistance);
    EdgeWarningSettings fresh;
    EdgeWarningSettings freshByTime;
    freshByTime.SetType(EdgeWarningSettings::kByTime);
    EdgeWarningSettings typeThree;
    typeThree.SetRange(EdgeWarningSettings::kByTime, 30.0, 5.0);
    typeThree.SetType(3);
    EdgeWarningSettings rangeThree = byTime;
    rangeThree.SetRange(3, 100.0, 50.0);

    const struct {
        const char* name;
        const EdgeWarningSettings& settings;
        double time;
        double distance;
        bool warns;
    } cases[] = {
        {"time 30", byTime, 30.0, 100.0, false},
        {"time 29.9", byTime, 29.9, 100.0, true},
        {"time 5", byTime, 5.0, 100.0, false},
        {"time 5.1", byTime, 5.1, 100.0, true},
        {"time -1", byTime, -1.0, 100.0, false},
        {"time ignores the distance", byTime, 40.0, 50.0, false},
        {"distance 199", byDistance, 10.0, 199.0, true},
        {"distance 20", byDistance, 10.0, 20.0, false},
        {"distance none ahead", byDistance, 10.0, -1.0, false},
        {"stored defaults, distance", storedDefaults, 10.0, 0.1, false},
        {"stored defaults, distance 5000", storedDefaults, 10.0, 5000.0, false},
        {"fresh object", fresh, 10.0, 10.0, false},
        {"fresh, by time 999", freshByTime, 999.0, 1.0, true},
        {"fresh, by time 999.99", freshByTime, 999.99, 1.0, false},
        {"fresh, by time 0", freshByTime, 0.0, 1.0, false},
        {"type 3 leaves the type", typeThree, 20.0, 1.0, true},
        {"range type 3 changes nothing", rangeThree, 20.0, 1.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.settings.Test(c.time, c.distance), c.warns) << c.name;
    EXPECT_EQ(typeThree.Type, EdgeWarningSettings::kByTime);
    EXPECT_EQ(rangeThree.StartTime, 30.0);
    EdgeWarningSettings off = byTime;
    off.SetRange(EdgeWarningSettings::kOff, 1.0, 2.0);
    EXPECT_EQ(off.Type, EdgeWarningSettings::kOff);
    EXPECT_EQ(off.StartTime, 30.0) << "turning it off keeps the window";
}

TEST(EdgeWarning, SettingsSurviveTheRoundTripAndBadValuesReadAsDefaults)
{
    TempDrive drive;
    std::filesystem::create_directories(drive.OnC("Corvane/Data"));
    plat::SetProfileFile("C:\\Corvane\\Data\\Ornwell.ini");
    EdgeWarningSettings written;
    written.SetRange(EdgeWarningSettings::kByDistance, 250.5, 12.5);
    written.StartTime = 45.5;
    written.EndTime = 3.5;
    written.Serialize(1);
    EdgeWarningSettings read;
    read.Load();
    EXPECT_EQ(read.Type, written.Type);
    EXPECT_DOUBLE_EQ(read.StartTime, 45.5);
    EXPECT_DOUBLE_EQ(read.EndTime, 3.5);
    EXPECT_DOUBLE_EQ(read.StartDist, 250.5);
    EXPECT_DOUBLE_EQ(read.EndDist, 12.5);

    // What the setup page takes, up to its limits (999.99 s, 9999.99 m), reads back as it was.
    const struct {
        double time;
        double distance;
    } taken[] = {{12.25, 9999.99}, {999.99, 9999.95}, {0.01, 0.05}};
    for (const auto& t : taken) {
        EdgeWarningSettings page;
        page.SetRange(EdgeWarningSettings::kByDistance, t.distance, t.distance / 2.0);
        page.StartTime = t.time;
        page.Serialize(1);
        EdgeWarningSettings again;
        again.Load();
        EXPECT_DOUBLE_EQ(again.StartTime, t.time);
        EXPECT_NEAR(again.StartDist, t.distance, 1e-9);
        EXPECT_TRUE(again.Test(1.0, t.distance - 0.001)) << t.distance << " m still warns";
    }

    std::ofstream(drive.OnC("Corvane/Data/Ornwell.ini"), std::ios::binary)
        << "[EdgeWarning]\r\nType=OFF\r\nStartTime=-5\r\nEndTime=12000\r\nStartDist=10000.5\r\nEndDist=abc\r\n";
    EdgeWarningSettings bad;
    bad.SetRange(EdgeWarningSettings::kByTime, 30.0, 5.0);
    bad.Load();
    EXPECT_EQ(bad.Type, EdgeWarningSettings::kOff);
    EXPECT_DOUBLE_EQ(bad.StartTime, 0.0);
    EXPECT_DOUBLE_EQ(bad.EndTime, 0.0);
    EXPECT_DOUBLE_EQ(bad.StartDist, 0.0);
    EXPECT_DOUBLE_EQ(bad.EndDist, 0.0);
    plat::SetProfileFile("");
}

}  // namespace
