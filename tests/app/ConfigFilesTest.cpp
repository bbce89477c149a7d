/*
 * Tests how the application reads, writes, restores and checks its settings files on a temporary
 * drive: the tracking file OrnwellHQ.ini, Ornwell2.ini, the Ornwell.ini profile with its backup
 * beside the program, and OrnwellRV2Liq.ini. The ConfigFiles fixture makes the data and program
 * folders and saves the application fields the tests change, and its TearDown puts them back, so
 * every test starts from the same global state. Each test writes bytes into a file through its
 * native path, calls a load, save, restore or damage-finding method of theApp, then checks the
 * global fields and what the profile API reads back. UnitIdentity extends the fixture with the
 * serial, identity and transfer-folder state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/HqSettings.h"
#include "app/MasterConfig.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/TempDrive.h"
#include "tests/support/Utf16.h"

namespace {

// Paths as the application and the profile API see them; the tests reach the same files for raw
// writes through drive.OnC.
const std::string kHqFile = "C:\\Corvane\\Data\\OrnwellHQ.ini";
const std::string kOrnwell2 = "C:\\Corvane\\Data\\Ornwell2.ini";

// The application's and the tracking settings' values that these tests change, put back after.
class ConfigFiles : public ::testing::Test {
protected:
    // The program folder is pointed at Velmora, where the profile backup lies, and English texts
    // are chosen because later tests compare notice wording such as "restored".
    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        std::filesystem::create_directories(drive.OnC("Corvane/Velmora"));
        m_diff = theApp.m_differentialSource;
        m_input = theApp.InputMode;
        m_family = theApp.m_flowCtrlFamily;
        m_pilot = theApp.m_pilotName;
        m_programFolder = theApp.m_programFolder;
        theApp.m_programFolder = "C:\\Corvane\\Velmora";
        UseEnglishTexts();
    }
    // Fields not saved in SetUp are set to fixed values here: zero, the cellular connection, no
    // damage and not restored. This keeps a damage flag or counter from one test out of the next
    // test's notice or read.
    void TearDown() override
    {
        theApp.m_differentialSource = m_diff;
        theApp.InputMode = m_input;
        theApp.m_flowCtrlFamily = m_family;
        theApp.m_pilotName = m_pilot;
        theApp.m_programFolder = m_programFolder;
        theApp.m_rv2Variant = 0;
        theApp.m_rv2TargetMode = 0;
        theApp.m_modemByteTotal = 0;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
        theApp.m_profileDamage = CVelmoraApp::SettingsDamage::None;
        theApp.m_profileRestored = false;
        theApp.m_rv2FileDamage = theApp.m_ornwell2Damage = theApp.m_hqFileDamage = CVelmoraApp::SettingsDamage::None;
    }

    // The explicit destructor call followed by placement new builds a fresh HqSettings in the
    // global's own storage. Its address stays the same while every field returns to what the
    // constructor gives.
    static void ResetHq()
    {
        g_HqSettings.~HqSettings();
        new (&g_HqSettings) HqSettings();
    }

    // The temporary drive; OnC turns a path below C: into the native path the test writes to.
    TempDrive drive;

private:
    // Values captured in SetUp and written back in TearDown.
    int m_diff = 0, m_input = 0, m_family = 0;
    std::string m_pilot, m_programFolder;
};

TEST_F(ConfigFiles, AFreshDataFolderGetsTheTrackingFileWithEveryKeyInOrder)
{
    // With no OrnwellHQ.ini present, the read (argument 1) makes a new file holding every key, and
    // the key list is compared in exact order.
    theApp.LoadSaveHqSettings(1);
    EXPECT_EQ(GetPrivateProfileKeyNames("HQ Data", kHqFile),
              (std::vector<std::string>{"HQStatus", "HQConnection", "IMEI", "HQIP", "HQPort", "AerialMsgRate",
                                        "JobMsgRate", "IPJobMsgRate", "HQGSMsg", "HQAreaSprayedMsg", "HQFlowMsg",
                                        "HQWindMsg", "WTotModemBytes"}));
    // Only the length of the new identity is checked, not its digits.
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "IMEI", "", kHqFile).size(), 15u);
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQPort", "", kHqFile), "50001");
    EXPECT_EQ(g_HqSettings.HQStatus, 0);
    EXPECT_EQ(g_HqSettings.HQConnection, HQ_CONNECTION_CEL);
    EXPECT_EQ(g_HqSettings.m_serverAddress, HqSettings::kNewFileServer);
    EXPECT_EQ(g_HqSettings.AerialMsgRate, 5);
    EXPECT_EQ(g_HqSettings.JobMsgRate, 30);
    EXPECT_EQ(g_HqSettings.IPJobMsgRate, 60);
    EXPECT_EQ(theApp.m_modemByteTotal, 0);
}

TEST_F(ConfigFiles, TrackingTextsReadWithoutRegardToCaseAndUnknownOnesKeepTheValue)
{
    struct Case {
        const char* name;
        const char* file;
        int connection;
        uint8_t windMsg;
        const char* identity;
    };
    // Each pass starts from SAT, wind message 1 and identity "old". A text the read does not know
    // therefore shows up as those values kept: "GSM" leaves SAT and "maybe" leaves 1. A key absent
    // from the file takes the new-file value instead: CEL, 0 and the default identity.
    const Case cases[] = {
        {"sat and On", "HQConnection=sat\r\nHQWindMsg=On\r\nIMEI=111\r\n", HQ_CONNECTION_SAT, 1, "111"},
        {"Auto and oFF", "HQConnection=Auto\r\nHQWindMsg=oFF\r\nIMEI=222\r\n", HQ_CONNECTION_AUTO, 0, "222"},
        {"unknown texts keep the values", "HQConnection=GSM\r\nHQWindMsg=maybe\r\n", HQ_CONNECTION_SAT, 1,
         HqSettings::kDefaultIdentity},
        {"missing keys read as in a new file", "HQStatus=1\r\n", HQ_CONNECTION_CEL, 0, HqSettings::kDefaultIdentity},
    };
    for (const Case& c : cases) {
        // The file is rewritten each pass with the section header put in front of the case's keys.
        TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"), std::string("[HQ Data]\r\n") + c.file);
        // Set before the read so a kept value can be told apart from one the file supplied.
        g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
        g_HqSettings.HQWindMsg = 1;
        g_HqSettings.m_identity = "old";
        theApp.LoadSaveHqSettings(1);
        EXPECT_EQ(g_HqSettings.HQConnection, c.connection) << c.name;
        EXPECT_EQ(g_HqSettings.HQWindMsg, c.windMsg) << c.name;
        EXPECT_EQ(g_HqSettings.m_identity, c.identity) << c.name;
    }
}

// A tracking file that is there but gives nothing (damaged, or a folder in its place) leaves
// no blank identity, server or port: each key reads as a new file holds it.
TEST_F(ConfigFiles, ATrackingFileThatCannotBeReadGivesTheDefaults)
{
    const std::string native = drive.OnC("Corvane/Data/OrnwellHQ.ini");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Three files that exist but give no keys: raw bytes with NULs, a zero-length file, and a
    // directory at the file's path.
    const Case cases[] = {
        {"binary", [&] { TempDrive::Write(native, std::string("\0\xff\x01[HQ\0Data]\0IMEI=\0", 18)); }},
        {"empty", [&] { TempDrive::Write(native, ""); }},
        {"a folder", [&] { std::filesystem::create_directory(native); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears either the file or the directory the previous case made, so each case
        // starts with nothing at the path.
        std::filesystem::remove_all(native);
        c.make();
        ResetHq();
        // Set to "old" after the reset, so the defaults checked below must come from the read and
        // not from the constructor.
        g_HqSettings.m_identity = g_HqSettings.m_serverAddress = g_HqSettings.m_serverPort = "old";
        theApp.LoadSaveHqSettings(1);
        EXPECT_EQ(g_HqSettings.m_identity, HqSettings::kDefaultIdentity);
        EXPECT_EQ(g_HqSettings.m_serverAddress, HqSettings::kNewFileServer);
        EXPECT_EQ(g_HqSettings.m_serverPort, HqSettings::kDefaultPort);
        EXPECT_EQ(g_HqSettings.HQConnection, HQ_CONNECTION_CEL);
        EXPECT_EQ(g_HqSettings.JobMsgRate, 30);
    }
    // The directory case would otherwise leave a directory where later reads expect a file.
    std::filesystem::remove_all(native);
}

TEST_F(ConfigFiles, TrackingSettingsWrittenReadBackTheSame)
{
    ResetHq();
    // A status of 7 is written as "1", so the file stores it as a flag and 1 is what comes back.
    g_HqSettings.HQStatus = 7;
    g_HqSettings.HQConnection = HQ_CONNECTION_AUTO;
    g_HqSettings.m_identity = "300234060999999";
    g_HqSettings.m_serverAddress = "198.51.100.7";
    g_HqSettings.m_serverPort = "6000";
    g_HqSettings.AerialMsgRate = 9;
    g_HqSettings.JobMsgRate = 45;
    g_HqSettings.IPJobMsgRate = 90;
    g_HqSettings.HQGSMsg = 1;
    g_HqSettings.HQFlowMsg = 1;
    theApp.m_modemByteTotal = 123456;
    // Argument 0 writes the settings in memory to the file.
    theApp.LoadSaveHqSettings(0);

    // Flags are written as ON and OFF and the connection as text. HQAreaSprayedMsg was left at its
    // reset value 0, so it reads "OFF".
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQStatus", "", kHqFile), "1");
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQConnection", "", kHqFile), "AUTO");
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQGSMsg", "", kHqFile), "ON");
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQAreaSprayedMsg", "", kHqFile), "OFF");

    // Memory is reset and the byte total zeroed, so every value checked after the read must have
    // come from the file.
    ResetHq();
    theApp.m_modemByteTotal = 0;
    theApp.LoadSaveHqSettings(1);
    EXPECT_EQ(g_HqSettings.HQStatus, 1);
    EXPECT_EQ(g_HqSettings.HQConnection, HQ_CONNECTION_AUTO);
    EXPECT_EQ(g_HqSettings.m_identity, "300234060999999");
    EXPECT_EQ(g_HqSettings.m_serverAddress, "198.51.100.7");
    EXPECT_EQ(g_HqSettings.m_serverPort, "6000");
    EXPECT_EQ(g_HqSettings.AerialMsgRate, 9);
    EXPECT_EQ(g_HqSettings.JobMsgRate, 45);
    EXPECT_EQ(g_HqSettings.IPJobMsgRate, 90);
    EXPECT_EQ(g_HqSettings.HQGSMsg, 1);
    EXPECT_EQ(g_HqSettings.HQAreaSprayedMsg, 0);
    EXPECT_EQ(g_HqSettings.HQFlowMsg, 1);
    EXPECT_EQ(theApp.m_modemByteTotal, 123456);
}

TEST_F(ConfigFiles, Ornwell2IsCreatedWithTheValuesInForce)
{
    // No Ornwell2.ini exists, so these are the values in force before any file is read.
    theApp.LoadOrnwell2Settings();
    EXPECT_EQ(theApp.m_differentialSource, DIFF_WAAS);
    EXPECT_EQ(theApp.InputMode, INPUT_TOUCH);
    EXPECT_EQ(theApp.m_pilotName, "");
    EXPECT_EQ(theApp.m_flowCtrlFamily, 0);

    // The save writes those values; an empty pilot name is stored as "N/A".
    theApp.SaveOrnwell2Settings();
    EXPECT_EQ(GetPrivateProfileString("Application", "Diff", "", kOrnwell2), "1");
    EXPECT_EQ(GetPrivateProfileString("Application", "UserInput", "", kOrnwell2), "1");
    EXPECT_EQ(GetPrivateProfileString("SwathDoc", "Pilot Name", "", kOrnwell2), "N/A");
    EXPECT_EQ(GetPrivateProfileString("RV2", "CpuFlowOpMode", "", kOrnwell2), "0");
    EXPECT_EQ(GetPrivateProfileString("RV2", "RV2TargetMode", "", kOrnwell2), "0");
}

TEST_F(ConfigFiles, Ornwell2ReadsItsKeysAndDerivesTheControllerVariant)
{
    struct Case {
        const char* family;
        int expectedFamily;
        int variantBefore;
        int expectedVariant;
    };
    // Family text, the family read, the variant set before and the variant expected. Spaces around
    // a number are ignored and empty or non-numeric text reads as 0. The family maps to a variant
    // this way: 0 gives 0, 1 gives 2, and 2 or 3 give 1. In every case but family 2 the variant
    // set before differs from the expected one, so the derivation is seen to overwrite it.
    const Case cases[] = {
        {" 0 ", 0, 2, 0}, {"3", 3, 0, 1}, {"1", 1, 0, 2}, {"2", 2, 1, 1}, {"", 0, 2, 0}, {"x", 0, 2, 0},
    };
    for (const Case& c : cases) {
        TempDrive::Write(drive.OnC("Corvane/Data/Ornwell2.ini"),
                         std::string("[Application]\r\nDiff=5\r\nUserInput=0\r\n[SwathDoc]\r\nPilot Name=J. Pilot\r\n"
                                     "[RV2]\r\nCpuFlowOpMode=") +
                             c.family + "\r\nRV2TargetMode= 2\r\n");
        theApp.m_rv2Variant = c.variantBefore;
        theApp.LoadOrnwell2Settings();
        EXPECT_EQ(theApp.m_differentialSource, DIFF_WAAS) << "any non-zero Diff is WAAS";
        // UserInput=0 reads as the keypad.
        EXPECT_EQ(theApp.InputMode, INPUT_KEYPAD);
        EXPECT_EQ(theApp.m_pilotName, "J. Pilot");
        EXPECT_EQ(theApp.m_flowCtrlFamily, c.expectedFamily) << "'" << c.family << "'";
        EXPECT_EQ(theApp.m_rv2Variant, c.expectedVariant) << "'" << c.family << "'";
        // " 2" with its leading space still reads as 2.
        EXPECT_EQ(theApp.m_rv2TargetMode, 2);
    }
}

TEST_F(ConfigFiles, AMissingProfileIsRestoredFromTheBackupBesideTheProgram)
{
    const std::string profile = drive.OnC("Corvane/Data/Ornwell.ini");
    const std::string backup = drive.OnC("Corvane/Velmora/OrnwellBackup.ini");

    // With neither file present, nothing is made, yet the profile path is still set.
    theApp.RestoreIniFromBackup();
    EXPECT_EQ(theApp.m_profileState, 0) << "neither file";
    EXPECT_EQ(theApp.m_profileFile, "C:\\Corvane\\Data\\Ornwell.ini");
    EXPECT_FALSE(TempDrive::Exists(profile));

    TempDrive::Write(backup, "[Application]\r\nLanguage=Deutsch\r\n");
    // A backup alone is copied to the profile byte for byte.
    theApp.RestoreIniFromBackup();
    EXPECT_EQ(theApp.m_profileState, 2);
    EXPECT_EQ(TempDrive::Read(profile), "[Application]\r\nLanguage=Deutsch\r\n");

    TempDrive::Write(backup, "[Application]\r\nLanguage=English\r\n");
    // With both files present the state is still 2, and the changed backup is not copied over the
    // profile.
    theApp.RestoreIniFromBackup();
    EXPECT_EQ(theApp.m_profileState, 2);
    EXPECT_EQ(TempDrive::Read(profile), "[Application]\r\nLanguage=Deutsch\r\n") << "an existing profile stays";
}

// A damaged Ornwell.ini is restored from the backup as a missing one is, and the pilot is told:
// one that holds no settings, and one that still holds some but was cut short, lost a section
// the backup has, or holds bytes no writer of settings leaves (a power cut's NULs). What reads
// whole is kept, though one of its values may have changed unseen: a value that differs from
// the backup is what every changed setting looks like. The exit copies over the backup only a
// file that reads whole, so a damaged one never replaces the good copy; with no good copy to
// keep, it first writes the file whole and then makes the backup of it.
TEST_F(ConfigFiles, ADamagedProfileComesBackFromTheBackupAndNeverReplacesIt)
{
    const std::string profile = drive.OnC("Corvane/Data/Ornwell.ini");
    const std::string backup = drive.OnC("Corvane/Velmora/OrnwellBackup.ini");
    const std::string good =
        "[Application]\r\nINI_Version=4\r\nLanguage=English\r\nLB_Type=1\r\n"
        "[SwathDoc]\r\nPilot Name=J. Pilot\r\nAircraft Name=N512AG\r\nJob Name=North forty\r\nSmiley CD=150.0\r\n"
        "[Pattern]\r\nPattern=BK-BK\r\nSwathWidth=30.48000\r\n"
        "[Units]\r\nGlobal Units=Metric\r\nArea Unit=Metric\r\n"
        "[PWX]\r\nBase Speed=150\r\n[SwathView]\r\nViewIniVersion=4\r\n[ParPort IO]\r\nSpeed=200\r\n";
    // Returns good with one byte XORed, counted from the first occurrence of in. For example,
    // flipped("30.48", 3, 0x01) turns '4' (0x34) into '5' (0x35), giving 30.58000.
    // flipped("[Units]", 2, 0x01) turns 'n' into 'o', so the section becomes [Uoits].
    const auto flipped = [&good](const char* in, size_t offset, char bits) {
        std::string damaged = good;
        damaged[good.find(in) + offset] ^= bits;
        return damaged;
    };
    std::string lineFeeds = good;
    // Each erase removes the CR of a CR LF. The next search starts at the LF that moved into its
    // place, so no pair is missed and the result ends its lines with LF only.
    for (size_t at = lineFeeds.find("\r\n"); at != std::string::npos; at = lineFeeds.find("\r\n", at))
        lineFeeds.erase(at, 1);
    // Ends partway through the file, leaving later sections absent.
    const std::string half = good.substr(0, good.size() / 2);
    // A marker meaning the file is not made at all; it is never written as content.
    const std::string missing = "<missing>";
    const std::string zeros(4096, '\0');
    // None expects an empty notice, Restored a notice containing "restored", and Damaged any other
    // non-empty notice.
    enum Notice { None, Restored, Damaged };
    // Copied means the backup after the exit equals the profile's bytes; Kept means the backup is
    // unchanged by the exit.
    enum Backup { Copied, Kept };
    struct Case {
        const char* damage;
        std::string profileBefore;
        std::string backupBefore;
        const char* width;  // "SwathWidth" as the start reads it
        const char* area;   // "Area Unit"
        Notice notice;
        Backup backupAfter;  // after the exit wrote its settings and the backup
    };
    // In "none" the backup differs from a whole profile and the profile still wins. The case-flip
    // still reads 30.48000 because key lookup ignores case. In the last case the profile ends at
    // "SwathWidth=30." and the backup has trailing NULs, so the profile is read as it is: width
    // "30." and no Units section.
    const Case cases[] = {
        {"none", good, "[Units]\r\nArea Unit=US\r\n", "30.48000", "Metric", None, Copied},
        {"missing", missing, good, "30.48000", "Metric", None, Copied},
        {"empty", "", good, "30.48000", "Metric", Restored, Copied},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xa5\xff[\x01]=\x02", 18), good, "30.48000", "Metric", Restored, Copied},
        {"NUL bytes", zeros, good, "30.48000", "Metric", Restored, Copied},
        {"cut short in its first line", "[Applica", good, "30.48000", "Metric", Restored, Copied},
        {"no line ends", "[Application] LB_Type=1 [Units] Area Unit=Metric", good, "30.48000", "Metric", Restored, Copied},
        {"first half kept", half, good, "30.48000", "Metric", Restored, Copied},
        {"cut before [Units]", good.substr(0, good.find("[Units]")), good, "30.48000", "Metric", Restored, Copied},
        {"second half NULs", half + std::string(good.size() - half.size(), '\0'), good, "30.48000", "Metric", Restored, Copied},
        {"one flipped byte: a control character", flipped("30.48", 0, 0x20), good, "30.48000", "Metric", Restored, Copied},
        {"one flipped byte: a section name", flipped("[Units]", 2, 0x01), good, "30.48000", "Metric", Restored, Copied},
        {"one flipped byte: a letter's case", flipped("SwathWidth", 1, 0x20), good, "30.48000", "Metric", None, Copied},
        {"one flipped byte: a digit of a value", flipped("30.48", 3, 0x01), good, "30.58000", "Metric", None, Copied},
        {"CR LF made LF", lineFeeds, good, "30.48000", "Metric", None, Copied},
        {"second half NULs, no backup", half + std::string(64, '\0'), missing, "<none>", "<none>", Damaged, Copied},
        {"empty, no backup", "", missing, "<none>", "<none>", Damaged, Copied},
        {"NUL bytes, backup damaged too", zeros, zeros, "<none>", "<none>", Damaged, Copied},
        // A last line without its line end is a line, as Windows reads it: a backup cut in its last
        // value reads whole, and a profile cut in a value, with no good backup, is read as it is.
        {"cut in a value, backup cut too", good.substr(0, good.find("30.48") + 3), good.substr(0, good.size() - 3),
         "30.48000", "Metric", Restored, Copied},
        {"cut in a value, backup damaged", good.substr(0, good.find("30.48") + 3), good + std::string(8, '\0'), "30.",
         "<none>", None, Copied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Each file is removed first, so a missing case leaves nothing from the previous case, and
        // is then written unless it is the missing marker.
        for (const auto& [file, bytes] : {std::pair{profile, c.profileBefore}, std::pair{backup, c.backupBefore}}) {
            std::filesystem::remove(file);
            if (bytes != missing)
                TempDrive::Write(file, bytes);
        }
        theApp.RestoreIniFromBackup();
        EXPECT_EQ(GetPrivateProfileString("Pattern", "SwathWidth", "<none>", theApp.m_profileFile), c.width);
        EXPECT_EQ(GetPrivateProfileString("Units", "Area Unit", "<none>", theApp.m_profileFile), c.area);
        const std::string notice = theApp.DamagedSettingsNotice();
        EXPECT_EQ(notice.empty(), c.notice == None) << notice;
        EXPECT_EQ(notice.find("restored") != std::string::npos, c.notice == Restored) << notice;
        // The exit: its settings written, then the backup.
        WritePrivateProfileString("Application", "INI_Version", "4", theApp.m_profileFile);
        // Recorded before the backup is saved, so the Kept expectation compares against the bytes
        // from before the exit.
        const std::string backupBefore = TempDrive::Exists(backup) ? TempDrive::Read(backup) : missing;
        theApp.SaveIniBackup();
        // Copied is checked against the profile as it stands after the exit's write.
        EXPECT_EQ(TempDrive::Exists(backup) ? TempDrive::Read(backup) : missing,
                  c.backupAfter == Copied ? TempDrive::Read(profile) : backupBefore);
    }
}

// The other settings files have no backup to restore: the program's own save of each writes it
// whole, what no text editor writes dropped, its keys, comments, lines of no kind and keys it
// does not know kept.
TEST_F(ConfigFiles, TheOtherSettingsFilesAreWrittenWholeByTheirSaves)
{
    // The damage appended after a good file: a line without '=', an unknown key, a comment, a key
    // whose value holds a control byte, a line of 16 NULs, a section whose name holds a control
    // byte, and an [Other] section whose last line has no line end.
    const std::string damage = "junk without equals\r\nUnknown=kept\r\n; a note\r\nBad=1\x01\r\n" +
                               std::string(16, '\0') + "\r\n[Dam\x02" "aged]\r\nLost=1\r\n[Other]\r\nHalf=30.";
    // What the save leaves: the line without '=', the unknown key, the comment and [Other], now
    // with a line end on its last line. The bad value, the NUL line and the damaged section with
    // its Lost key are gone.
    const std::string kept = "junk without equals\r\nUnknown=kept\r\n; a note\r\n[Other]\r\nHalf=30.\r\n";
    const struct {
        const char* file;
        // Uses the comma operator to run the read first and then the save.
        std::function<void()> readAndSave;
    } cases[] = {
        {"Ornwell2.ini", [] { theApp.LoadOrnwell2Settings(), theApp.SaveOrnwell2Settings(); }},
        {"OrnwellHQ.ini", [] { theApp.LoadSaveHqSettings(1), theApp.LoadSaveHqSettings(0); }},
        {"OrnwellRV2Liq.ini", [] { theApp.LoadSaveRv2Settings(true), theApp.LoadSaveRv2Settings(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string native = drive.OnC(std::string("Corvane/Data/") + c.file);
        // The first pass lets the program write its own file, which is then taken as the reference
        // bytes.
        c.readAndSave();
        const std::string written = TempDrive::Read(native);
        // ASSERT stops the test here, since the later comparison means nothing if the program's
        // own file is not whole.
        ASSERT_TRUE(plat::IsProfileWhole(std::string("C:\\Corvane\\Data\\") + c.file));
        TempDrive::Write(native, written + damage);
        c.readAndSave();
        // A second read and save must give exactly the reference bytes followed by the kept lines.
        EXPECT_EQ(TempDrive::Read(native), written + kept);
        EXPECT_TRUE(plat::IsProfileWhole(std::string("C:\\Corvane\\Data\\") + c.file));
    }
}

// What makes a settings file damaged, the same for each: what no text editor writes, or none of
// its own keys in a file that is there. A file not there yet (a first start), a whole file that
// lacks some keys (written by an older program) and what an editor leaves are no damage. Every
// damaged file has its line in the start's notice, in the order the files are read, which says
// whether a value may have been lost.
TEST_F(ConfigFiles, EachDamagedSettingsFileHasItsLineInTheNotice)
{
    const std::string missing = "<missing>";
    const struct {
        const char* file;
        std::string whole;  // a whole file with one of its keys
    } files[] = {
        {"OrnwellRV2Liq.ini", "[RV2 Hopper]\r\nHopperZ=80.0\r\n"},
        {"Ornwell2.ini", "; the unit's own\r\n[RV2]\r\nCpuFlowOpMode=2\r\n"},
        {"OrnwellHQ.ini", "[HQ Data]\r\nHQIP=10.1.2.3\r\n"},
    };
    const struct {
        const char* damage;
        std::function<std::string(const std::string& whole)> bytes;
        // Cases marked null here must add nothing to the notice. Among them are UTF-16 text, a
        // line of no kind and a last line without its end, which count as what an editor leaves.
        const char* told;  // what the notice says of the file, null for nothing
    } cases[] = {
        {"not there", [&missing](const std::string&) { return missing; }, nullptr},
        {"whole", [](const std::string& whole) { return whole; }, nullptr},
        {"whole, in UTF-16", [](const std::string& whole) { return Utf16Le(whole); }, nullptr},
        {"emptied", [](const std::string&) { return std::string(); }, "default settings in use"},
        {"blank lines and a comment", [](const std::string&) { return std::string("\r\n; note\r\n\r\n"); },
         "default settings in use"},
        {"another program's settings", [](const std::string&) { return std::string("[Other]\r\nKey=1\r\n"); },
         "default settings in use"},
        {"a line of no kind", [](const std::string& whole) { return whole + "}{ junk\r\n"; }, nullptr},
        {"its last line without its end", [](const std::string& whole) { return whole + "HQPort=500"; }, nullptr},
        {"NULs after its keys", [](const std::string& whole) { return whole + std::string(32, '\0'); },
         "bad lines dropped, values kept"},
        {"a terminal's garbage after its keys", [](const std::string& whole) { return whole + "\x1B[2J\r\n"; },
         "bad lines dropped, values kept"},
        {"another key's value damaged", [](const std::string& whole) { return whole + "Other=1\x01\r\n"; },
         "some defaults in use"},
        {"its only key's line damaged", [](const std::string& whole) {
             // Puts four NULs two bytes after the first '='. In the RV2 file "HopperZ=80.0"
             // becomes "HopperZ=8", then the NULs, then "0.0", so the file's only key line is
             // damaged.
             std::string bytes = whole;
             return bytes.insert(bytes.find('=') + 2, std::string(4, '\0'));
         }, "default settings in use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string notice;
        // Files are written in the order listed, which is also the order their lines must take in
        // the notice.
        for (const auto& f : files) {
            const std::string native = drive.OnC(std::string("Corvane/Data/") + f.file);
            std::filesystem::remove(native);
            // The missing marker means the file stays absent.
            if (const std::string bytes = c.bytes(f.whole); bytes != missing)
                TempDrive::Write(native, bytes);
            if (c.told)
                notice += (notice.empty() ? "" : "\r\n") + std::string(f.file) + " damaged:\r\n" + c.told;
        }
        // Ornwell.ini is not written here, so profile damage is cleared and only the three files
        // above can reach the notice.
        theApp.m_profileDamage = CVelmoraApp::SettingsDamage::None;
        theApp.FindSettingsDamage();
        EXPECT_EQ(theApp.DamagedSettingsNotice(), notice);
    }
}

TEST_F(ConfigFiles, ALanguagesFileLiesInTheProgramFolder)
{
    // The fixture does not save the message folder, so this test saves and restores it itself.
    const std::string saved = theApp.m_messageFolder;
    theApp.m_messageFolder = "C:\\Corvane\\Velmora";
    // The path is the message folder, a backslash, the language name and ".msg".
    EXPECT_EQ(theApp.GetLanguageFilePath("Deutsch"), "C:\\Corvane\\Velmora\\Deutsch.msg");
    EXPECT_EQ(theApp.GetLanguageFilePath("English"), "C:\\Corvane\\Velmora\\English.msg");
    theApp.m_messageFolder = saved;
}

TEST_F(ConfigFiles, TheAuxiliaryDevicesGetTheirDefaultPorts)
{
    // The constructor gives one port, COM4, and leaves the laser OFF until SetDefaultDevicePorts
    // runs.
    MasterConfig config;
    EXPECT_EQ(config.m_portCount, 1);
    EXPECT_EQ(config.m_portNames[0], "COM4");
    EXPECT_EQ(config.m_laser.port, "OFF");
    config.SetDefaultDevicePorts();
    struct Row {
        // The references point into config and are only valid while config lives.
        const DEVICESETTINGS& record;
        const std::string& listed;
        const char* name;
        const char* port;
    };
    // Each record is checked against its entry in the name list at indices 0, 10 and 20.
    const Row rows[] = {
        {config.m_satModem, config.m_deviceNames[0], "SATMODEM", "COM4"},
        {config.m_laser, config.m_deviceNames[10], "ALTIVEX", "COM4"},
        {config.m_weather, config.m_deviceNames[20], "AIMMS20", "COM2"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.listed, r.name);
        EXPECT_EQ(r.record.name, r.name);
        EXPECT_EQ(r.record.port, r.port);
        // Every device gets 19200 baud, 8 data bits, no parity, 1 stop bit and is not off.
        EXPECT_EQ(r.record.baud, 19200);
        EXPECT_EQ(r.record.dataBits, 8);
        EXPECT_EQ(r.record.parity, 'N');
        EXPECT_EQ(r.record.stopBits, 1);
        EXPECT_EQ(r.record.off, 0);
    }
}

}  // namespace

namespace {

// Adds the unit serial and tracking identity to the saved state. It clears the unit identifier and
// transfer folder on teardown, then runs the base teardown last, in reverse order of SetUp.
class UnitIdentity : public ConfigFiles {
protected:
    void SetUp() override
    {
        ConfigFiles::SetUp();
        m_serial = theApp.m_unitSerial;
        m_identity = g_HqSettings.m_identity;
    }
    void TearDown() override
    {
        theApp.m_unitSerial = m_serial;
        g_HqSettings.m_identity = m_identity;
        theApp.m_unitIdentifier.clear();
        theApp.m_transferFolder.clear();
        theApp.m_transferFolderFound = 0;
        ConfigFiles::TearDown();
    }

private:
    std::string m_serial, m_identity;
};

TEST_F(UnitIdentity, TheTelemetryIdentityComesFromTheSerialNumber)
{
    struct Case {
        const char* serial;
        const char* identity;  // in the file and in the settings
    };
    // The identity is "KJ7" followed by the serial with hyphens and spaces dropped. For example,
    // "12-34-56-78" gives "KJ712345678".
    const Case cases[] = {
        {"AB-12345 ", "KJ7AB12345"},
        {" 0123456789ABCDEFGHIJ", "KJ70123456789ABCDEF"},  // cut to 17, then trimmed
        {"12-34-56-78", "KJ712345678"},
    };
    for (const Case& c : cases) {
        // Removed each pass, so the identity goes into a new file; the key count below shows it is
        // made with all 13 keys.
        std::filesystem::remove(drive.OnC("Corvane/Data/OrnwellHQ.ini"));
        theApp.m_unitSerial = c.serial;
        theApp.PrepareTelemetryIdentity();
        EXPECT_EQ(g_HqSettings.m_identity, c.identity) << c.serial;
        EXPECT_EQ(GetPrivateProfileString("HQ Data", "IMEI", "", kHqFile), c.identity) << c.serial;
        EXPECT_EQ(GetPrivateProfileKeyNames("HQ Data", kHqFile).size(), 13u) << "made with every key first";
    }

    // With an IMEI already in the file and no serial, neither the file nor the identity in memory
    // changes.
    TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"), "[HQ Data]\r\nIMEI=300234060111111\r\n");
    theApp.m_unitSerial.clear();
    g_HqSettings.m_identity = "in memory";
    theApp.PrepareTelemetryIdentity();
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "IMEI", "", kHqFile), "300234060111111");
    EXPECT_EQ(g_HqSettings.m_identity, "in memory");
}

TEST_F(UnitIdentity, TheTransferFolderNamesTheUnitOrTheIdentityDoes)
{
    struct Case {
        const char* name;
        std::vector<std::string> entries;  // below the drop box; a trailing '/' makes a folder
        const char* identity;
        const char* unit;
        const char* folder;
    };
    // With no matching folder, the unit identifier is "CorvaneQV_" plus the identity's last four
    // characters: "…7890" gives "CorvaneQV_7890", while the 8-character "KJ7AB123" gets no suffix.
    // A matching folder supplies the identifier itself. Prefix matching ignores case and names are
    // compared without case: "corvaneqv_B" sorts before "CORVANEQV_C" because b comes before c,
    // even though 'C' is the smaller byte.
    const Case cases[] = {
        {"no drop box entries", {}, "KJ7AB1234567890", "CorvaneQV_7890", ""},
        {"a short identity", {}, "KJ7AB123", "CorvaneQV_", ""},
        {"a file is not a folder", {"CorvaneQV_file"}, "KJ7AB1234567890", "CorvaneQV_7890", ""},
        {"the folder", {"CorvaneQV_N42/"}, "KJ7AB12345678", "CorvaneQV_N42", "C:\\Corvane\\DropBox\\CorvaneQV_N42\\"},
        {"any case, the first by name", {"corvaneqv_B/", "CORVANEQV_C/"}, "x", "corvaneqv_B",
         "C:\\Corvane\\DropBox\\corvaneqv_B\\"},
    };
    for (const Case& c : cases) {
        // The drop box is removed each pass. In the cases with no entries nothing recreates it, so
        // the directory check at the end shows FindTransferFolder makes it.
        std::filesystem::remove_all(drive.OnC("Corvane/DropBox"));
        for (const std::string& e : c.entries) {
            // A trailing '/' marks a folder to create; anything else becomes a one-byte file.
            if (e.back() == '/')
                std::filesystem::create_directories(drive.OnC("Corvane/DropBox/" + e));
            else
                TempDrive::Write(drive.OnC("Corvane/DropBox/" + e), "x");
        }
        g_HqSettings.m_identity = c.identity;
        theApp.m_transferFolder.clear();
        theApp.m_transferFolderFound = 0;
        theApp.FindTransferFolder();
        EXPECT_EQ(theApp.m_unitIdentifier, c.unit) << c.name;
        EXPECT_EQ(theApp.m_transferFolder, c.folder) << c.name;
        // The found flag is 1 exactly when a folder path was set.
        EXPECT_EQ(theApp.m_transferFolderFound, *c.folder ? 1 : 0) << c.name;
        EXPECT_TRUE(std::filesystem::is_directory(drive.OnC("Corvane/DropBox"))) << c.name;
    }
}

}  // namespace
