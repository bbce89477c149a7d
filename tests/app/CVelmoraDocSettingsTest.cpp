// The document's settings and life cycle on a profile in a temp drive C:: what a missing or
// old [SwathDoc] reads as, values out of range, what is written back and when, and the start
// of a flight.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "flow/CFlowControl.h"
#include "guidance/CWaypoints.h"
#include "guidance/SPMap.h"
#include "logging/SLogging.h"
#include "platform/kernel/PrivateProfile.h"
#include "telemetry/CTelemetryManager.h"
#include "tests/support/LargeProfile.h"
#include "tests/support/TempDrive.h"
#include "tests/guidance/SwathingFixture.h"

namespace {

class CVelmoraDocSettingsTest : public SwathingFixture {
protected:
    // Restores the app-wide units to US and logging to on before the base fixture's own teardown,
    // since loading a profile here sets g_Units and every test shares these globals.
    void TearDown() override
    {
        g_Units.UnitSystem = UNITS_US;
        g_Units.Area = UNITS_US;
        g_Logging.SetLoggingOn(true);
        SwathingFixture::TearDown();
    }

    // The profile lives on the fixture's temp drive C:, so each test writes the whole file it
    // needs before loading.
    std::string Profile() const { return drive.OnC("Corvane/Data/Ornwell.ini"); }
    void WriteProfile(const std::string& text) const { TempDrive::Write(Profile(), text); }
    std::string Stored(const char* section, const char* key) const
    {
        return GetPrivateProfileString(section, key, "<none>", kProfile);
    }
};

TEST_F(CVelmoraDocSettingsTest, AProfileWithoutTheSectionsGivesTheDefaults)
{
    // A file with only another section, so every [SwathDoc], [Units] and [PWX] value below must
    // come from its default.
    WriteProfile("[Application]\r\nDiff=1\r\n");
    CVelmoraDoc fresh;
    // LoadSaveSettings(true) reads the profile; false writes it, as the save tests below use it.
    fresh.LoadSaveSettings(true);
    // -420 minutes is seven hours west, the same value a version 2 file without hours reads as.
    EXPECT_EQ(fresh.m_gmtOffsetMinutes, -420);
    EXPECT_EQ(fresh.m_wptRadius, 402.336);
    EXPECT_EQ(fresh.m_markRadius, 804.672);
    EXPECT_EQ(fresh.m_loggingInterval, 1.0);
    EXPECT_EQ(fresh.m_loggingSpeed, 20.0);
    EXPECT_EQ(fresh.m_currentJob, -1);
    EXPECT_EQ(fresh.m_currentRoute, 1);
    EXPECT_EQ(fresh.m_currentWpt, 1);
    EXPECT_EQ(fresh.m_GpsMaskAngle, 5.0);
    EXPECT_EQ(fresh.m_gpsRate, 2);
    EXPECT_EQ(fresh.m_WaasPrn, 3);
    EXPECT_EQ(fresh.m_smileyCD, 150.0);
    EXPECT_EQ(fresh.m_sprayVolume, 1892.70591);
    EXPECT_EQ(fresh.m_dualPreviousSprayVolume, 1892.70591);
    EXPECT_EQ(fresh.m_laserOffset, 0.0);
    EXPECT_EQ(fresh.DisplayMode, 0);
    EXPECT_EQ(fresh.m_spray.GetWarningMode(), DSW_BOTH);
    EXPECT_EQ(fresh.m_markReturnMode, 0);
    EXPECT_EQ(fresh.m_previousSprayUnit, 0);
    EXPECT_TRUE(fresh.m_logPerJob);
    EXPECT_FALSE(fresh.m_autoSave);
    EXPECT_FALSE(fresh.m_dualLbDisplay);
    EXPECT_EQ(fresh.m_mark0, 1);
    EXPECT_EQ(fresh.m_displayTurns, 1);
    EXPECT_EQ(fresh.m_centerAircraft, 1);
    EXPECT_EQ(fresh.GetPilotName(), "");
    EXPECT_EQ(g_Units.UnitSystem, UNITS_US);
    EXPECT_EQ(g_Units.Area, UNITS_US);
    // The prescription map's default rate follows the flow control's target rate rather than a
    // stored key.
    EXPECT_EQ(fresh.GetPrescriptionMap()->GetDefaultRate(), g_FlowControl.TargetRate);
    const GateSettings gate = fresh.GetGateSettings();
    EXPECT_EQ(gate.BaseSpeed, 150);
    EXPECT_EQ(gate.EverySpeed, 5);
    EXPECT_EQ(gate.DensityOffset, 8);
    EXPECT_EQ(gate.DefaultLevel, 8);
    // Keys Gate Level_1 to Gate Level_10 map to GateLevel[0] to GateLevel[9], so the failure
    // message names the key as stored.
    const int levels[10] = {0, 6, 7, 8, 10, 11, 12, 14, 15, 17};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(gate.GateLevel[i], levels[i]) << "Gate Level_" << i + 1;
    // Reading created nothing.
    EXPECT_EQ(Stored("SwathDoc", "DocIniVersion"), "<none>");
}

// Files written before the minutes key kept the offset in hours; they are read in minutes and
// the next save writes the current version.
TEST_F(CVelmoraDocSettingsTest, AnOlderFileTakesTheOffsetFromItsHours)
{
    // Each case gives the [SwathDoc] lines and the minutes they must read as: -5.5 h × 60 = -330,
    // 5.75 × 60 = 345, and -0.01 × 60 = -0.6, which rounds down to -1. Below version 3 the stored
    // "GMT Offset Minutes" is ignored, so version 2 with 60 still reads -330; version 3 takes -300
    // and ignores the hours.
    const struct {
        const char* name;
        const char* lines;
        int minutes;
    } cases[] = {
        {"version 2, five and a half hours west", "DocIniVersion=2\r\nLocal Time Offset=-5.5\r\nGMT Offset Minutes=60\r\n",
         -330},
        {"version 2 without the hours: seven west", "DocIniVersion=2\r\n", -420},
        {"no version at all, a quarter east", "Local Time Offset=5.75\r\n", 345},
        {"a part-minute rounds down", "DocIniVersion=1\r\nLocal Time Offset=-0.01\r\n", -1},
        {"version 3 has the minutes", "DocIniVersion=3\r\nLocal Time Offset=-5.5\r\nGMT Offset Minutes=-300\r\n", -300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(std::string("[SwathDoc]\r\n") + c.lines);
        {
            // Scoped so the destructor runs, and with it the write that the next two checks read.
            CVelmoraDoc fresh;
            fresh.LoadSaveSettings(true);
            EXPECT_EQ(fresh.m_gmtOffsetMinutes, c.minutes);
        }
        // The document wrote its settings when it went.
        EXPECT_EQ(Stored("SwathDoc", "DocIniVersion"), "4");
        // The rewritten file holds minutes under version 4, so the second document reads them
        // directly instead of converting hours again.
        EXPECT_EQ(Stored("SwathDoc", "GMT Offset Minutes"), std::to_string(c.minutes));
        CVelmoraDoc again;
        again.LoadSaveSettings(true);
        EXPECT_EQ(again.m_gmtOffsetMinutes, c.minutes);
    }
}

TEST_F(CVelmoraDocSettingsTest, ValuesOutOfRangeFallBack)
{
    // Each case stores one key and names the accessor and the value expected. A value at a limit
    // is kept: density offset 17 stays but 18 gives 8, and gate level 193 gives level 3's 7. A
    // negative route falls back to 0, not to its default 1. An unknown display name gives 0, and
    // return mode names count from one, so "RMMode6" reads as 5.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* stored;
        double (*read)(const CVelmoraDoc&);
        double expected;
    } cases[] = {
        {"laser offset beyond 1500 m", "SwathDoc", "LaserOffSet", "2000",
         [](const CVelmoraDoc& d) { return d.m_laserOffset.load(); }, 0.0},
        {"negative laser offset", "SwathDoc", "LaserOffSet", "-0.5",
         [](const CVelmoraDoc& d) { return d.m_laserOffset.load(); }, 0.0},
        {"laser offset at its top", "SwathDoc", "LaserOffSet", "1500.0",
         [](const CVelmoraDoc& d) { return d.m_laserOffset.load(); }, 1500.0},
        {"density offset 18", "PWX", "Density Offset", "18",
         [](const CVelmoraDoc& d) { return double(d.GetGateSettings().DensityOffset); }, 8.0},
        {"density offset 17", "PWX", "Density Offset", "17",
         [](const CVelmoraDoc& d) { return double(d.GetGateSettings().DensityOffset); }, 17.0},
        {"gate level above 192", "PWX", "Gate Level_3", "193",
         [](const CVelmoraDoc& d) { return double(d.GetGateSettings().GateLevel[2]); }, 7.0},
        {"default level below 0", "PWX", "Default Level", "-1",
         [](const CVelmoraDoc& d) { return double(d.GetGateSettings().DefaultLevel); }, 8.0},
        {"logging interval below 0.1 s", "SwathDoc", "Logging Interval", "0.05",
         [](const CVelmoraDoc& d) { return d.m_loggingInterval.load(); }, 1.0},
        {"logging interval of 0.1 s", "SwathDoc", "Logging Interval", "0.1",
         [](const CVelmoraDoc& d) { return d.m_loggingInterval.load(); }, 0.1},
        {"negative route", "SwathDoc", "Current Route", "-3",
         [](const CVelmoraDoc& d) { return double(d.m_currentRoute.load()); }, 0.0},
        {"waypoint 0", "SwathDoc", "Current Wpt", "0",
         [](const CVelmoraDoc& d) { return double(d.m_currentWpt.load()); }, 1.0},
        {"an unknown display mode", "SwathDoc", "DisplayMode", "Dusk",
         [](const CVelmoraDoc& d) { return double(d.DisplayMode.load()); }, 0.0},
        {"night", "SwathDoc", "DisplayMode", "Night",
         [](const CVelmoraDoc& d) { return double(d.DisplayMode.load()); }, 1.0},
        {"the spray unit's name picks its first entry", "SwathDoc", "Previous Spray Unit", "Liters",
         [](const CVelmoraDoc& d) { return double(d.m_previousSprayUnit.load()); }, 2.0},
        {"return mode 6", "SwathDoc", "MarkReturnMode", "RMMode6",
         [](const CVelmoraDoc& d) { return double(d.m_markReturnMode.load()); }, 5.0},
    };
    // One document reads every file: a read sets every value, from the file or its default.
    CVelmoraDoc fresh;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file holds only this case's key, so the other values read from their defaults.
        WriteProfile(std::string("[") + c.section + "]\r\n" + c.key + "=" + c.stored + "\r\n");
        fresh.LoadSaveSettings(true);
        // EXPECT_DOUBLE_EQ because every read is widened to double, the int fields included.
        EXPECT_DOUBLE_EQ(c.read(fresh), c.expected);
    }
}

TEST_F(CVelmoraDocSettingsTest, TheLaserTakesItsOffsetFromTheFileAndItsOffsetIsWhatIsSaved)
{
    // Rearmed at both ends of the test, bracketing the offsets it pushes into the shared laser
    // instance.
    CAltivexDev::RearmInstanceForTest();
    CAltivexDev* laser = CAltivexDev::Instance();
    ASSERT_NE(laser, nullptr);
    const struct {
        const char* stored;
        double read;
    } cases[] = {
        {"1500.0", 1500.0},
        {"2000", 0.0},  // beyond 1500 m: the default
        {"37.5", 37.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteProfile(std::string("[SwathDoc]\r\nLaserOffSet=") + c.stored + "\r\n");
        CVelmoraDoc doc;
        doc.LoadSaveSettings(true);
        // Loading pushes the document's checked offset into the laser, so a stored 2000 arrives
        // there as 0.0, not 2000.
        EXPECT_EQ(laser->GetOffset(), c.read);
        // The save writes the laser's offset, so what the second document reloads is what the
        // laser held.
        doc.LoadSaveSettings(false);
        CVelmoraDoc again;
        again.LoadSaveSettings(true);
        EXPECT_EQ(laser->GetOffset(), c.read) << "kept through a save";
    }

    CVelmoraDoc doc;
    doc.LoadSaveSettings(true);
    // An offset set on the laser alone, not on the document, still reaches the file.
    laser->SetOffset(250.5);
    doc.LoadSaveSettings(false);
    // Written with two decimals: 250.5 becomes "250.50".
    EXPECT_EQ(Stored("SwathDoc", "LaserOffSet"), "250.50");
    // The save also copies the laser's offset back into the document.
    EXPECT_EQ(doc.m_laserOffset, 250.5);
    CAltivexDev::RearmInstanceForTest();
}

TEST_F(CVelmoraDocSettingsTest, WhatIsSavedReadsBackTheSame)
{
    // An empty profile, so every value starts from its default before being changed.
    WriteProfile("");
    {
        CVelmoraDoc first;
        first.LoadSaveSettings(true);
        first.m_gmtOffsetMinutes = 60;
        first.DisplayMode = 1;
        first.m_spray.SetWarningMode(DSW_OFF);
        first.VisualOverlap = 10;
        first.SetPilotName("J. Ortega");
        first.SetAircraftName("N402AT");
        first.SetJobName("North 40");
        first.m_loggingInterval = 0.5;
        first.m_currentJob = 12;
        first.m_currentRoute = 4;
        first.m_currentWpt = 7;
        first.m_centerAircraft = 0;
        first.m_markReturnMode = 3;
        first.m_previousSprayUnit = 2;
        first.m_dualLbDisplay = true;
        first.m_logPerJob = false;
        // As the units page sets it: in the document and in the laser, whose value is saved.
        first.m_laserOffset = 1.25;
        // The laser's offset is set only when an instance exists.
        if (CAltivexDev* laser = CAltivexDev::Instance())
            laser->SetOffset(1.25);
        first.m_sprayVolume = 1000.5;
        first.m_gpsRate = 1;
        GateSettings gate = first.GetGateSettings();
        gate.GateLevel[9] = 192;
        gate.DensityOffset = 0;
        first.SetGateSettings(gate);
        g_Units.UnitSystem = UNITS_METRIC;
        g_Units.Area = UNITS_NAUTICAL;
        // The save writes the document's settings and the global units into [SwathDoc] and
        // [Units].
        first.LoadSaveSettings(false);
    }
    // Choices are stored by name, booleans as 0/1.
    EXPECT_EQ(Stored("SwathDoc", "DisplayMode"), "Night");
    EXPECT_EQ(Stored("SwathDoc", "Double Spray Warning"), "OFF");
    // Return mode 3 is written "RMMode4" and spray unit 2 "Liters", the same names the
    // out-of-range table reads back as 3 and 2.
    EXPECT_EQ(Stored("SwathDoc", "MarkReturnMode"), "RMMode4");
    EXPECT_EQ(Stored("SwathDoc", "Previous Spray Unit"), "Liters");
    EXPECT_EQ(Stored("SwathDoc", "Center Aircrfat"), "0");
    EXPECT_EQ(Stored("SwathDoc", "Log Per Job"), "0");
    EXPECT_EQ(Stored("SwathDoc", "LaserOffSet"), "1.25");
    EXPECT_EQ(Stored("Units", "Global Units"), "Metric");
    EXPECT_EQ(Stored("Units", "Area Unit"), "Nautical");

    // The globals are reset so that the checks below show the load took them from [Units], not
    // from memory.
    g_Units.UnitSystem = UNITS_US;
    g_Units.Area = UNITS_US;
    CVelmoraDoc second;
    second.LoadSaveSettings(true);
    EXPECT_EQ(second.m_gmtOffsetMinutes, 60);
    EXPECT_EQ(second.DisplayMode, 1);
    EXPECT_EQ(second.m_spray.GetWarningMode(), DSW_OFF);
    EXPECT_EQ(second.VisualOverlap, 10);
    EXPECT_EQ(second.GetPilotName(), "J. Ortega");
    EXPECT_EQ(second.GetAircraftName(), "N402AT");
    EXPECT_EQ(second.GetJobName(), "North 40");
    EXPECT_EQ(second.m_loggingInterval, 0.5);
    EXPECT_EQ(second.m_currentJob, 12);
    EXPECT_EQ(second.m_currentRoute, 4);
    EXPECT_EQ(second.m_currentWpt, 7);
    EXPECT_EQ(second.m_centerAircraft, 0);
    EXPECT_EQ(second.m_markReturnMode, 3);
    EXPECT_EQ(second.m_previousSprayUnit, 2);
    EXPECT_TRUE(second.m_dualLbDisplay);
    EXPECT_FALSE(second.m_logPerJob);
    EXPECT_EQ(second.m_laserOffset, 1.25);
    EXPECT_EQ(second.m_sprayVolume, 1000.5);
    EXPECT_EQ(second.m_gpsRate, 1);
    EXPECT_EQ(second.GetGateSettings().GateLevel[9], 192);
    EXPECT_EQ(second.GetGateSettings().DensityOffset, 0);
    EXPECT_EQ(g_Units.UnitSystem, UNITS_METRIC);
    // UnitsInEffect follows the unit system that was loaded.
    EXPECT_EQ(g_Units.UnitsInEffect, UNITS_METRIC);
    EXPECT_EQ(g_Units.Area, UNITS_NAUTICAL);
}

// "Mark0", "Display Turns" and "Center Aircrfat" are stored 0/1 like every other boolean of the
// settings tables: a file taken to or from another installation reads the same there.
TEST_F(CVelmoraDocSettingsTest, TheMarkAndDisplayBooleansAreStoredAsZeroOrOne)
{
    const char* const keys[] = {"Mark0", "Display Turns", "Center Aircrfat"};
    // A null stored entry leaves the key out; written is what the save must put back and read what
    // the load must give. "2" and "-1" read as 1 and are written back as "1", any nonzero value
    // being on; missing keys read as 1 and are written as "1".
    const struct {
        const char* name;
        const char* stored[3];  // null: no key
        const char* written[3];
        int read[3];
    } cases[] = {
        {"no keys: the defaults", {nullptr, nullptr, nullptr}, {"1", "1", "1"}, {1, 1, 1}},
        {"an original file", {"0", "1", "0"}, {"0", "1", "0"}, {0, 1, 0}},
        {"all off", {"0", "0", "0"}, {"0", "0", "0"}, {0, 0, 0}},
        {"any other number is on", {"2", "-1", "1"}, {"1", "1", "1"}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 4, so the load does not take the older-file path.
        std::string text = "[SwathDoc]\r\nDocIniVersion=4\r\n";
        for (int i = 0; i < 3; ++i)
            if (c.stored[i])
                text += std::string(keys[i]) + "=" + c.stored[i] + "\r\n";
        WriteProfile(text);
        CVelmoraDoc fresh;
        fresh.LoadSaveSettings(true);
        // Captured before the save, so each case checks both the read and what it writes.
        const int read[3] = {fresh.m_mark0, fresh.m_displayTurns, fresh.m_centerAircraft};
        fresh.LoadSaveSettings(false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read[i], c.read[i]) << keys[i];
            EXPECT_EQ(Stored("SwathDoc", keys[i]), c.written[i]) << keys[i];
        }
    }
}

// A document that never read its settings (the frame failed before the flight started) holds
// only its start values: it must not write them over the pilot's.
TEST_F(CVelmoraDocSettingsTest, ADocumentThatNeverReadItsSettingsLeavesThemAlone)
{
    // Holds keys from both sections a save would touch, so the file can be compared byte for byte
    // afterwards.
    const std::string before = "[SwathDoc]\r\nPilot Name=J. Ortega\r\nGMT Offset Minutes=60\r\n[PWX]\r\nGate Level_2=9\r\n";
    WriteProfile(before);
    { CVelmoraDoc unread; }
    EXPECT_EQ(TempDrive::Read(Profile()), before);
}

TEST_F(CVelmoraDocSettingsTest, ReloadingAllReadsACopiedInFileWithoutWritingIt)
{
    // Read once, so the document holds A. Pilot before the copied-in file replaces it.
    WriteProfile("[SwathDoc]\r\nPilot Name=A. Pilot\r\n");
    doc.LoadSaveSettings(true);
    const std::string copiedIn =
        "[SwathDoc]\r\nPilot Name=B. Pilot\r\nWpt Radius=100\r\n[Units]\r\nGlobal Units=Metric\r\n"
        "[Application]\r\nDiff=0\r\n[Last Pattern]\r\nPattern Type=RCTRK\r\nSwath Width=18.0 \r\n";
    WriteProfile(copiedIn);
    // Reads every section into the document, the units, theApp and g_Swathing; the file must stay
    // byte-identical.
    doc.ReloadAllSettings(true);
    EXPECT_EQ(doc.GetPilotName(), "B. Pilot");
    EXPECT_EQ(doc.m_wptRadius, 100.0);
    EXPECT_EQ(g_Units.UnitSystem, UNITS_METRIC);
    EXPECT_EQ(theApp.m_differentialSource, 0);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_RACETRACK);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 18.0);
    EXPECT_EQ(TempDrive::Read(Profile()), copiedIn);

    // A flown back-to-back line changes [Last Pattern], so the save below has a pattern of its own
    // to write.
    CaptureLine(PT_BACK_TO_BACK);
    doc.ReloadAllSettings(false);
    EXPECT_EQ(Stored("SwathDoc", "Pilot Name"), "B. Pilot");
    // The pattern type is stored by its short name.
    EXPECT_EQ(Stored("Last Pattern", "Pattern Type"), PatternShortName(PT_BACK_TO_BACK));
    EXPECT_EQ(Stored("Application", "Diff"), "0");
    // Puts back the app-wide source that the reload set to 0.
    theApp.m_differentialSource = 1;
}

// The saves of a close (all settings) into a valid 5 MB settings file: each save that changes
// something is one rewrite and reads nothing; saves that change nothing cost nothing of the
// whole file.
TEST_F(CVelmoraDocSettingsTest, SavingAllSettingsIntoALargeProfileCostsOnlyWhatChanged)
{
    WriteProfile("[SwathDoc]\r\nPilot Name=A. Pilot\r\n");
    doc.LoadSaveSettings(true);
    CaptureLine(PT_BACK_TO_BACK);
    doc.ReloadAllSettings(false);
    // Appends 5 << 20 = 5,242,880 bytes of valid lines behind the sections already saved.
    WriteProfile(TempDrive::Read(Profile()) + LargeProfileLines(5 << 20));
    doc.ReloadAllSettings(true);
    doc.ReloadAllSettings(false);  // what a read of these settings changes ("OffSetM" 0 reads as 9.906)

    // The platform profile counters are taken after the first writes, so the differences count
    // only the saves below.
    const uint64_t reads = plat::ProfileReads(), parses = plat::ProfileParses(), rewrites = plat::ProfileRewrites();
    // No value differs from the file, so this save must neither read nor parse the 5 MB file nor
    // rewrite it.
    doc.ReloadAllSettings(false);
    EXPECT_EQ(plat::ProfileReads() - reads, 0u);
    EXPECT_EQ(plat::ProfileParses() - parses, 0u);
    EXPECT_EQ(plat::ProfileRewrites() - rewrites, 0u) << "nothing changed";

    // One change in [SwathDoc] and one in [Units]: two rewrites, one for each changed section, and
    // still no reads.
    doc.m_smileyCD = 160.0;
    g_Units.Area = UNITS_METRIC;
    doc.ReloadAllSettings(false);
    EXPECT_EQ(plat::ProfileReads() - reads, 0u);
    EXPECT_EQ(plat::ProfileRewrites() - rewrites, 2u) << "[SwathDoc] and [Units], each saved whole";
    // Stored with one decimal: 160.0.
    EXPECT_EQ(Stored("SwathDoc", "Smiley CD"), "160.0");
    EXPECT_EQ(Stored("Units", "Area Unit"), "Metric");
    // A section from the appended lines survives both rewrites unchanged.
    EXPECT_EQ(Stored("Field 1000", "Point0"), "45.1234567 -117.1234567 812.500");
}

TEST_F(CVelmoraDocSettingsTest, ANewDocumentStartsTheFlight)
{
    // Each case gives the stored FileName key and the title and file name the new document must
    // take. "06140907.log" is titled without its extension, a missing or empty name becomes
    // "00000000.log" titled "00000000", and a name without a dot is kept whole for both.
    const struct {
        const char* name;
        const char* fileName;  // null: no key
        const char* title;
        const char* stored;
    } cases[] = {
        {"no log yet", nullptr, "00000000", "00000000.log"},
        {"an empty name", "", "00000000", "00000000.log"},
        {"the last log", "06140907.log", "06140907", "06140907.log"},
        {"a name without a dot", "FLIGHT", "FLIGHT", "FLIGHT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -330 minutes must reach the GPS as -330 × 60 = -19800 seconds.
        std::string text = "[SwathDoc]\r\nDocIniVersion=4\r\nGMT Offset Minutes=-330\r\n";
        if (c.fileName)
            text += std::string("FileName=") + c.fileName + "\r\n";
        WriteProfile(text);
        // Cleared so the check below shows that OnNewDocument registers this document globally.
        g_pDoc = nullptr;
        // A leftover total that the new document must set back to zero.
        doc.m_totalAreaSprayed = 12.0;
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_EQ(g_pDoc, &doc);
        EXPECT_EQ(doc.GetTitle(), c.title);
        EXPECT_EQ(doc.GetFileName(), c.stored);
        // The resolved file name is written back to the profile.
        EXPECT_EQ(Stored("SwathDoc", "FileName"), c.stored);
        EXPECT_EQ(gps->GetLocalOffset(), -330 * 60.0);
        EXPECT_EQ(doc.m_totalAreaSprayed, 0.0);
        EXPECT_NE(GetTelemetryManager(), nullptr);
        // Without a main window there is no map view to start.
        EXPECT_EQ(g_pView, nullptr);
        // Restored for the next case and the fixture, since OnNewDocument left g_pView null.
        g_pView = &view;
    }
}

// The waypoints are opened only when the pilot chose to run; otherwise the program is closing.
TEST_F(CVelmoraDocSettingsTest, ANewDocumentOpensTheWaypointsOnlyForAPilotWhoRuns)
{
    // Route 3, waypoint 2 is written to the file, so finding it in memory afterwards shows whether
    // OnNewDocument read that file.
    ASSERT_EQ(g_Waypoints.SetWaypoint(3, 2, At(100.0, 0.0), "GATE"), 0);
    ASSERT_EQ(g_Waypoints.WriteFile("C:\\Corvane\\Data\\WAYPTS.DAT", nullptr), 0);
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        // Emptied each time, so only OnNewDocument can bring the waypoint back.
        g_Waypoints.FreeAllRoutes();
        // The message box answer: 0 must leave the waypoints unopened, while 1 opens them.
        theApp.g_MessageBoxAnswer = answer;
        WriteProfile("");
        ASSERT_TRUE(doc.OnNewDocument());
        // Put back because OnNewDocument clears g_pView when there is no main window.
        g_pView = &view;
        EXPECT_EQ(g_Waypoints.GetWaypoint(3, 2) != nullptr, answer != 0);
    }
    g_Waypoints.FreeAllRoutes();
    // Leaves no routes and the default answer for later tests.
    theApp.g_MessageBoxAnswer = 0;
}

TEST_F(CVelmoraDocSettingsTest, ClearingTheCoverageKeepsTheLinesOnlyWhenAsked)
{
    // Each case first captures a line and sets the totals that DeleteContents may clear.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "clear");
        CaptureLine(PT_BACK_TO_BACK);
        doc.m_fieldArea = 4.0;
        doc.m_sprayTime = 30.0f;
        doc.m_keepABLines = keep;
        // With m_keepABLines set, the AB lines, field area and spray time survive; otherwise they
        // are zeroed.
        doc.DeleteContents();
        EXPECT_EQ(g_Swathing.GetABLinesUsed(), keep ? 1 : 0);
        EXPECT_EQ(doc.m_fieldArea, keep ? 4.0 : 0.0);
        EXPECT_EQ(doc.m_sprayTime, keep ? 30.0f : 0.0f);
        // The draw thread was kept out of the stores until the next paint.
        EXPECT_EQ(view.GetDrawState(), DRAW_HELD);
        // Released so the next case starts with the view free to draw.
        view.SetDrawState(DRAW_FREE);
    }
    doc.m_keepABLines = false;
}

TEST_F(CVelmoraDocSettingsTest, GoingToTheLastPatternsStart)
{
    const tagLOC3 a = At(100.0, 40.0);
    // std::to_string prints six decimals, so the stored point A is rounded to six places, which is
    // why the 1e-6 tolerance is used below.
    const std::string pointA = "PatA=" + std::to_string(a.latitude) + " " + std::to_string(a.longitude) + " 0\r\n";
    // Nothing starts without a stored direction, with direction INIT, without PatA, or with PatA
    // at 0 0; only a side together with a nonzero point A starts the run to the pattern.
    const struct {
        const char* name;
        std::string section;
        bool goes;
    } cases[] = {
        {"no direction stored", "Pattern Type=BK-BK\r\n" + pointA, false},
        {"direction INIT", "Pattern Direction=INIT\r\n" + pointA, false},
        {"no point A", "Pattern Direction=LEFT\r\n", false},
        {"point A at 0 0", "Pattern Direction=LEFT\r\nPatA=0.0000000 0.0000000 0.000\r\n", false},
        {"a stored pattern", "Pattern Direction=LEFT\r\n" + pointA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recaptured in each case, because a successful start clears the lines.
        CaptureLine(PT_BACK_TO_BACK);
        doc.SetNavMode(NAV_NONE);
        // Cleared so the message checked is the one this call sets.
        view.ShowStatusMessage("", 0);
        WriteProfile("[Last Pattern]\r\n" + c.section);
        doc.GoToLastPatternStart();
        // Starting heads to point A, drops the current AB lines and shows a prompt with 0 ms; a
        // refusal keeps the lines and shows another prompt for 5000 ms.
        if (c.goes) {
            EXPECT_EQ(doc.GetNavMode(), NAV_PATTERN_START);
            EXPECT_NEAR(doc.GetTarget().latitude, a.latitude, 1e-6);
            EXPECT_NEAR(doc.GetTarget().longitude, a.longitude, 1e-6);
            EXPECT_EQ(g_Swathing.GetABLinesUsed(), 0);
            EXPECT_EQ(view.GetStatusMessage(), Prompt(30940));
            EXPECT_EQ(view.GetStatusMessageMs(), 0);
        } else {
            EXPECT_EQ(doc.GetNavMode(), NAV_NONE);
            EXPECT_EQ(g_Swathing.GetABLinesUsed(), 1);  // the pattern flown stays
            EXPECT_EQ(view.GetStatusMessage(), Prompt(30916));
            EXPECT_EQ(view.GetStatusMessageMs(), 5000);
        }
    }
    // Leaves no navigation running for later tests.
    doc.SetNavMode(NAV_NONE);
}

// A pattern still without a side is stored as flown to the right, the side it is read back as.
TEST_F(CVelmoraDocSettingsTest, APatternWithoutASideIsSavedAsRight)
{
    CaptureLine(PT_BACK_TO_BACK);
    g_Swathing.SetDirection(PD_INIT);
    ASSERT_EQ(g_Swathing.GetDirection(), PD_INIT);
    doc.SaveLastPattern();
    EXPECT_EQ(Stored("Last Pattern", "Pattern Direction"), "RIGHT");
    // A side that has been chosen is written under its own name.
    g_Swathing.SetDirection(PD_LEFT);
    doc.SaveLastPattern();
    EXPECT_EQ(Stored("Last Pattern", "Pattern Direction"), "LEFT");
}

// The gate controller reads the gate settings on the flow timer's thread while a page reloads
// them: it sees one whole record or the other, never a mix.
TEST_F(CVelmoraDocSettingsTest, TheGateSettingsAreNeverSeenHalfReloaded)
{
    // An empty profile, so reloading yields the default gate settings.
    WriteProfile("");
    // Every field is 99, so any copy that mixes the two records shows up in one of the compared
    // fields.
    GateSettings edited;
    edited.BaseSpeed = 99;
    edited.EverySpeed = 99;
    edited.DensityOffset = 99;
    edited.DefaultLevel = 99;
    for (int32_t& level : edited.GateLevel)
        level = 99;
    // Reads the defaults that the loop below keeps swapping with the edited record.
    doc.LoadSaveGateSettings(2);
    const GateSettings defaults = doc.GetGateSettings();

    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::thread flowTimer([&] {
        while (!done) {
            const GateSettings seen = doc.GetGateSettings();
            // Compares fields from the start, middle and end of the record; a copy taken partway
            // through a swap matches neither whole record on these fields.
            const bool isDefault = seen.BaseSpeed == defaults.BaseSpeed &&
                                   seen.GateLevel[9] == defaults.GateLevel[9] &&
                                   seen.DensityOffset == defaults.DensityOffset;
            const bool isEdited = seen.BaseSpeed == 99 && seen.GateLevel[9] == 99 && seen.DensityOffset == 99;
            if (!isDefault && !isEdited)
                ++mixed;
        }
    });
    // Each pass installs the edited record and then reloads from the file with the same argument,
    // so the record alternates between the two whole values 2000 times while the reader copies it.
    for (int i = 0; i < 2000; ++i) {
        doc.SetGateSettings(edited);
        doc.LoadSaveGateSettings(2);
    }
    done = true;
    flowTimer.join();
    EXPECT_EQ(mixed, 0);
}

// The GPS reader and the flight log read the receiver and logging settings while the pages
// read the file again: the texts and numbers they take are always whole.
TEST_F(CVelmoraDocSettingsTest, SettingsReadWhileOtherThreadsUseThem)
{
    // The file name is long and the set name short, so a torn string read shows as a name that is
    // none of the allowed ones.
    WriteProfile("[SwathDoc]\r\nPilot Name=A much longer pilot name than the other\r\nGPS_Mask_Angle=7.5\r\n");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const std::string pilot = doc.GetPilotName();
            // The mask may be 5.0 (the default), 7.5 (from the file) or 2.0 (set below); the pilot
            // may also be "" before the first load.
            const double mask = doc.m_GpsMaskAngle;
            if ((pilot != "" && pilot != "A much longer pilot name than the other" && pilot != "Short") ||
                (mask != 5.0 && mask != 7.5 && mask != 2.0))
                ++torn;
        }
    });
    // Each pass reads the file, giving the long name and 7.5, then sets "Short" and 2.0, so both
    // values change twice per pass while the reader runs.
    for (int i = 0; i < 50; ++i) {
        doc.LoadSaveSettings(true);
        doc.SetPilotName("Short");
        doc.m_GpsMaskAngle = 2.0;
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
