// The program's start and end on a drive C: of its own, with the prompts answered here: the
// folders and files a fresh root gets, the backup of the profile, a second copy refused, a
// declined start, and the power-off at exit (recorded by a hook, never done).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "foundation/Geodesy.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PowerOff.h"
#include "platform/kernel/portio/PortIO.h"
#include "platform/kernel/portio/SimulatedLightbar.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CloseRequest.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Resources.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ReceiverPeer.h"
#include "tests/support/ProcessPerTest.h"
#include "tests/support/QuietController.h"
#include "tests/support/SourceDir.h"
#include "tests/support/InstanceHolder.h"
#include "tests/support/TempDrive.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/support/Utf16.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/DMessageBox.h"
#include "ui/DPromptBox.h"
#include "ui/DStartSky.h"
#include "view/CPPIO.h"
#include "view/CVelmoraView.h"

namespace {

// Each test runs the whole program, whose application object starts once per process.
VELMORA_PROCESS_PER_TEST(StartUp);
VELMORA_PROCESS_PER_TEST(StartUpClosed);

using namespace std::chrono_literals;

// What the pilot does at the two start prompts.
enum class Start { Run, Decline };

// The profile as a damage left it, with no backup to restore.
struct DamagedProfile {
    const char* damage;
    std::string bytes;
    int lightbar;  // LB_Type as both starts read it
};

class StartUp : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        std::filesystem::create_directories(drive.OnC("Corvane/Velmora"));
        std::filesystem::copy_file(SourceDir() / "resources/ENGLISH.MSG",
                                   drive.OnC("Corvane/Velmora/ENGLISH.MSG"));
        m_savedProfile = plat::ProfileFile();
        theApp.m_programFile = "C:\\Corvane\\Velmora\\velmora";
        GpsBringUpTiming fast;
        fast.openRetryMs = 20;
        fast.baudSettleMs = 20;
        fast.baudWindowMs = 300;
        fast.offWaitMs = 20;
        fast.appSettleMs = 100;
        fast.appWindowMs = 300;
        theApp.m_bringUpTiming = fast;
        plat::SetPowerOffHook([this] {
            ++powerOffs;
            return true;
        });
    }
    void TearDown() override
    {
        plat::SetPowerOffHook(nullptr);
        plat::testing::OnModal(nullptr);
        theApp.m_programFile.clear();
        theApp.m_pszProfileName.clear();
        theApp.m_bringUpTiming = {};
        plat::SetProfileFile(m_savedProfile);
        UseEnglishMessages();
        ToolkitTest::TearDown();
    }

    // Runs the program through its entry while a pilot on another thread waits until seen()
    // holds (30 s at most), then closes the main window; the entry's exit code.
    int RunProgramUntil(const std::function<bool()>& seen)
    {
        std::atomic<bool> stop{false};
        std::thread pilot([&] {
            // Generous: the receiver alone settles for 20 s before it is configured.
            const auto end = std::chrono::steady_clock::now() + 120s;
            while (!stop && !seen() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(20ms);
            while (!stop && !plat::MainWindowHandle())
                std::this_thread::sleep_for(20ms);
            if (HWND main = plat::MainWindowHandle())
                ::PostMessage(main, WM_CLOSE, 0, 0);
        });
        char name[] = "velmora";
        char* argv[] = {name, nullptr};
        const int code = AfxWinMain(1, argv);
        stop = true;
        pilot.join();
        return code;
    }

    // Answers the disclaimer with ACCEPT and the start prompt as asked; any other box is
    // recorded (its text) and closed.
    void Answer(Start start)
    {
        plat::testing::OnModal([this, start](CDialog& box) {
            if (box.m_nIDTemplate == DMessageBox::kTemplate && theApp.m_pStartSky)
                statusAtDisclaimer = theApp.m_pStartSky->GetDlgItemText(DStartSky::kStatus);
            if (!pictureOfFirstBox.empty()) {
                plat::testing::Pump();
                firstBoxSaved = plat::testing::SaveScreen(plat::testing::OutputDir() + "/" + pictureOfFirstBox);
                pictureOfFirstBox.clear();
            }
            int touch = 0;
            if (box.m_nIDTemplate == DMessageBox::kTemplate)
                touch = DMessageBox::kPictureButton;
            else if (box.m_nIDTemplate == DPromptBox::kTemplate)
                touch = start == Start::Run ? DPromptBox::kRunButton : DPromptBox::kLogoButton;
            else {
                boxTexts.push_back(box.GetDlgItemText(IDC_STATIC));
                statusBehindBoxes.push_back(theApp.m_pStartSky ? theApp.m_pStartSky->GetDlgItemText(DStartSky::kStatus)
                                                               : "<no start-up window>");
            }
            if (box.m_nIDTemplate == DPromptBox::kTemplate && chooseSimulator)
                theApp.m_gpsSimulation = 1;  // as "Internal Simulator" in the options leaves it
            if (touch) {
                plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(touch)->m_hWnd));
                plat::testing::Pump();
            }
            if (box.m_nModalResult == -1)
                box.EndDialog(IDOK);
        });
    }

    // The main window closed as the pilot would close it; the loop runs to the end.
    int CloseAndRun()
    {
        if (theApp.m_pMainWnd)
            theApp.m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
        return theApp.Run();
    }

    static std::string Key(const char* section, const char* key, const std::string& file)
    {
        return GetPrivateProfileString(section, key, "<none>", file);
    }

    // A receiver at 57600 running WAAS.
    static peers::ReceiverPeer::Options Receiver()
    {
        peers::ReceiverPeer::Options o;
        o.rules.push_back({.match = "$JBAUD,", .prefix = true, .replies = {"$>JBAUD,57600,OK"}});
        o.rules.push_back({.match = "$JAPP", .replies = {"$>JAPP,WAAS,AUTODIFF"}});
        return o;
    }

    TempDrive drive;
    peers::ReceiverPeer receiver{Receiver()};
    peers::ComMapping com2{2, receiver.DevicePath()};
    QuietController controller;
    int powerOffs = 0;
    std::vector<std::string> boxTexts;
    // A PNG of the screen as the first box shows, for a look at the start-up.
    std::string pictureOfFirstBox;
    bool chooseSimulator = false;
    bool firstBoxSaved = false;
    // The start-up window's status line as the disclaimer showed, and as each box of boxTexts.
    std::string statusAtDisclaimer;
    std::vector<std::string> statusBehindBoxes;

    // Both starts read what the damage left of the profile (LB_Type as given) and each close
    // writes it whole, the unit's own lines kept.
    void WrittenWholeAtTheClose(const std::vector<DamagedProfile>& cases);

private:
    std::string m_savedProfile;
};

const std::string kData = "C:\\Corvane\\Data\\";
// The start's status steps run on the real clock, slowly on a busy machine: a bound against a
// start that never gets to its first setup screen, not a measure of its speed.
constexpr uint32_t kStartStepsMs = 120000;

TEST_F(StartUp, AFreshRootGetsItsFoldersAndFilesAndTheBackupAtExit)
{
    pictureOfFirstBox = "velmora-start-up.png";  // the start-up window and the disclaimer
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    ASSERT_NE(theApp.m_pMainWnd, nullptr);
    EXPECT_TRUE(firstBoxSaved);
    plat::testing::Pump();
    EXPECT_TRUE(plat::testing::SaveScreen(plat::testing::OutputDir() + "/velmora-main-window.png"));

    EXPECT_TRUE(std::filesystem::is_directory(drive.OnC("Corvane/Data")));
    EXPECT_TRUE(std::filesystem::is_directory(drive.OnC("Corvane/DropBox")));
    EXPECT_EQ(theApp.m_profileState, 0) << "no profile and no backup";
    EXPECT_EQ(theApp.m_programFolder, "C:\\Corvane\\Velmora");
    EXPECT_EQ(theApp.m_dataFolder, kData);
    EXPECT_EQ(GetPrivateProfileKeyNames("HQ Data", kData + "OrnwellHQ.ini").size(), 13u);
    const std::map<std::string, std::string> ornwell2 = {
        {"Diff", Key("Application", "Diff", kData + "Ornwell2.ini")},
        {"UserInput", Key("Application", "UserInput", kData + "Ornwell2.ini")},
        {"Pilot Name", Key("SwathDoc", "Pilot Name", kData + "Ornwell2.ini")},
        {"CpuFlowOpMode", Key("RV2", "CpuFlowOpMode", kData + "Ornwell2.ini")},
        {"RV2TargetMode", Key("RV2", "RV2TargetMode", kData + "Ornwell2.ini")},
    };
    EXPECT_EQ(ornwell2, (std::map<std::string, std::string>{{"Diff", "1"},
                                                            {"UserInput", "1"},
                                                            {"Pilot Name", "N/A"},
                                                            {"CpuFlowOpMode", "0"},
                                                            {"RV2TargetMode", "0"}}));
    // The receiver on COM2 was found at 57600 and asked which application it runs. ("$JSAVE"
    // in between may be lost here: reopening a pseudo-terminal flushes what its peer has not
    // read yet, where a serial line would have sent it before the close.)
    // Waits for the question itself: under load the bring-up may send more before it, and the
    // view its own commands after it.
    const auto asked = [&] {
        for (const peers::ReceivedCommand& command : receiver.Commands())
            if (command.text == "$JAPP")
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(asked, 30s));
    const std::vector<peers::ReceivedCommand> heard = receiver.Commands();
    EXPECT_EQ(heard.front().text, "$JBAUD,57600");

    CloseAndRun();
    const std::string profile = kData + "Ornwell.ini";
    EXPECT_EQ(Key("Application", "INI_Version", profile), "4");
    EXPECT_EQ(Key("Application", "Language", profile), "English");
    EXPECT_EQ(TempDrive::Read(drive.OnC("Corvane/Velmora/OrnwellBackup.ini")),
              TempDrive::Read(drive.OnC("Corvane/Data/Ornwell.ini")));
    EXPECT_EQ(powerOffs, 0) << "NS is set from the start";
    EXPECT_TRUE(boxTexts.empty());
}

// The start also clears what writes killed before their rename left behind.
TEST_F(StartUp, AMissingProfileComesBackFromTheLastExitsCopy)
{
    TempDrive::Write(drive.OnC("Corvane/Velmora/OrnwellBackup.ini"),
                     "[Application]\r\nLB_Type=1\r\nCOM4=4\r\n[Units]\r\nArea Unit=Metric\r\n");
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::vector<std::string> leftovers = {
        "Corvane/Data/.Ornwell.ini.tmp" + std::to_string(ended) + "-4",
        "Corvane/Velmora/.OrnwellBackup.ini.tmp" + std::to_string(ended) + "-0", "Corvane/Data/12.$$$"};
    for (const std::string& leftover : leftovers)
        TempDrive::Write(drive.OnC(leftover), "half");
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    for (const std::string& leftover : leftovers)
        EXPECT_FALSE(TempDrive::Exists(drive.OnC(leftover))) << leftover;
    EXPECT_EQ(theApp.m_profileState, 2);
    EXPECT_EQ(theApp.LB_Type, 1);
    EXPECT_EQ(theApp.m_auxPortDevice, AUXPORT_ALTIVEX);
    CloseAndRun();
    EXPECT_EQ(Key("Units", "Area Unit", kData + "Ornwell.ini"), "Metric");
    EXPECT_EQ(Key("Units", "Area Unit", "C:\\Corvane\\Velmora\\OrnwellBackup.ini"), "Metric");
}

// What a start tells of the settings file, in the start-up window and on the map as the view
// comes up: nothing when Ornwell.ini was there or came back from the last exit's copy, that it
// was restored when a damaged one was replaced (and only that), and that defaults are in use
// when there was neither.
TEST_F(StartUp, AStartTellsOfTheSettingsFileOnlyWhenThereIsNews)
{
    const std::string profile = drive.OnC("Corvane/Data/Ornwell.ini");
    const std::string backup = drive.OnC("Corvane/Velmora/OrnwellBackup.ini");
    const std::string good = "[Application]\r\nLB_Type=1\r\n[Units]\r\nArea Unit=Metric\r\n";
    const std::string missing = "<missing>";
    const std::string restored = "Ornwell.ini damaged:\r\nbackup restored";
    const std::string missingText = "@30110";  // message 17/30110, looked up once the start loaded the texts
    const struct {
        const char* start;
        std::string profile, backup;
        std::string status;              // the start-up window's notice
        std::vector<std::string> onMap;  // the view's start-up notices
        int lightbar;                    // LB_Type as the start read it
    } cases[] = {
        {"a good file", good, good, "", {}, 1},
        {"missing, with its backup", missing, good, "", {}, 1},
        {"damaged, with its backup", good + std::string(32, '\0'), good, restored, {restored}, 1},
        {"neither", missing, missing, "", {missingText}, 0},
    };
    // The receiver's device lives once per process; the simulator starts as often as asked.
    chooseSimulator = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        for (const auto& [file, bytes] : {std::pair{profile, c.profile}, std::pair{backup, c.backup}}) {
            std::filesystem::remove(file);
            if (bytes != missing)
                TempDrive::Write(file, bytes);
        }
        statusAtDisclaimer.clear();
        if (!c.status.empty())
            pictureOfFirstBox = "velmora-start-up-restored.png";  // the notice in the start-up window
        g_Menus.Reset();
        TimedMessageSpy spy("start-up-notice-" + std::to_string(&c - cases));
        Answer(Start::Run);
        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_EQ(theApp.LB_Type, c.lightbar);
        std::string notice = statusAtDisclaimer.substr(0, statusAtDisclaimer.find("Welcome:"));
        notice.erase(notice.find_last_not_of(' ') + 1);
        EXPECT_EQ(notice, c.status);
        // The view's third status step shows its notice, then opens the first setup screen.
        EXPECT_TRUE(plat::testing::RunUntil([] { return g_Menus.m_nScreen == 1; }, kStartStepsMs));
        std::vector<std::string> shown;
        for (const TimedMessageSpy::Shown& message : spy.shown()) {
            if (message.text == g_MsgTable.Get(MSG_PROMPT, 30110))
                shown.push_back(missingText);
            else if (message.text == g_MsgTable.Get(MSG_PROMPT, 30120) ||
                     message.text.find(" damaged:\r\n") != std::string::npos)
                shown.push_back(message.text);
        }
        EXPECT_EQ(shown, c.onMap);
        CloseAndRun();
    }
}

// Ornwell.ini damaged by something else while the program runs: the close never copies the
// damage over the backup, which keeps the good settings, and the next start runs on them.
TEST_F(StartUp, AProfileDamagedWhileItRunsNeverSpoilsTheBackup)
{
    const std::string profile = drive.OnC("Corvane/Data/Ornwell.ini");
    const std::string backup = drive.OnC("Corvane/Velmora/OrnwellBackup.ini");
    TempDrive::Write(backup, "[Application]\r\nLB_Type=1\r\n[Units]\r\nArea Unit=Metric\r\n"
                             "[Pattern]\r\nSwathWidth=30.48000\r\n");
    const auto holdsTheGoodSettings = [](const std::string& file) {
        return Key("Application", "LB_Type", file) == "1" && Key("Units", "Area Unit", file) == "Metric" &&
               Key("Pattern", "SwathWidth", file) == "30.48000";
    };
    chooseSimulator = true;
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    CloseAndRun();
    ASSERT_TRUE(holdsTheGoodSettings(kData + "Ornwell.ini"));
    const struct {
        const char* damage;
        std::function<std::string(const std::string&)> damaged;
    } damages[] = {
        {"second half NULs", [](const std::string& bytes) {
             return bytes.substr(0, bytes.size() / 2) + std::string(bytes.size() - bytes.size() / 2, '\0');
         }},
        {"garbage", [](const std::string& bytes) {
             std::string garbage(bytes.size(), '\0');
             for (size_t i = 0; i < garbage.size(); ++i)
                 garbage[i] = static_cast<char>(i * 131 % 251);
             return garbage;
         }},
        {"cut in the middle of a line", [](const std::string& bytes) {
             return bytes.substr(0, bytes.find("[Units]") + 3);
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.damage);
        Answer(Start::Run);
        ASSERT_TRUE(theApp.InitInstance());
        TempDrive::Write(profile, d.damaged(TempDrive::Read(profile)));
        CloseAndRun();
        EXPECT_TRUE(plat::IsProfileWhole("C:\\Corvane\\Velmora\\OrnwellBackup.ini"));
        EXPECT_TRUE(holdsTheGoodSettings("C:\\Corvane\\Velmora\\OrnwellBackup.ini"));

        Answer(Start::Run);
        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_TRUE(holdsTheGoodSettings(kData + "Ornwell.ini"));
        EXPECT_EQ(theApp.LB_Type, 1);
        EXPECT_EQ(g_Swathing.GetSwathWidth(), 30.48);
        CloseAndRun();
    }
}

// A damaged Ornwell.ini with no backup to restore it from: the start tells of it and runs on
// what it could read; the close writes the settings whole (the damaged lines dropped, the
// program's values, comments and keys it does not know kept) and makes the backup from them, so
// the next start reads them whole and has nothing to tell.
const std::string kGoodProfile = "[Application]\r\n; the unit's own note\r\nLB_Type=1\r\n[Units]\r\nArea Unit=Metric\r\n"
                                 "[Another Unit]\r\nKept=yes\r\n";

void StartUp::WrittenWholeAtTheClose(const std::vector<DamagedProfile>& cases)
{
    const std::string profile = drive.OnC("Corvane/Data/Ornwell.ini");
    const std::string backup = drive.OnC("Corvane/Velmora/OrnwellBackup.ini");
    chooseSimulator = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::filesystem::remove(backup);
        TempDrive::Write(profile, c.bytes);
        for (const bool damaged : {true, false}) {
            statusAtDisclaimer.clear();
            Answer(Start::Run);
            ASSERT_TRUE(theApp.InitInstance());
            EXPECT_EQ(statusAtDisclaimer.rfind("Ornwell.ini damaged:\r\n", 0) == 0, damaged) << statusAtDisclaimer;
            EXPECT_EQ(theApp.LB_Type, c.lightbar);
            CloseAndRun();
            ASSERT_TRUE(TempDrive::Exists(backup));
            const std::string saved = TempDrive::Read(profile);
            EXPECT_EQ(TempDrive::Read(backup), saved);
            EXPECT_TRUE(plat::IsProfileWhole(kData + "Ornwell.ini"));
            EXPECT_LT(saved.size(), 64u << 10);
            EXPECT_EQ(saved.find('\0'), std::string::npos);
            EXPECT_EQ(Key("Application", "LB_Type", kData + "Ornwell.ini"), std::to_string(c.lightbar));
            if (c.lightbar == 1) {
                EXPECT_NE(saved.find("[Application]\r\n; the unit's own note\r\n"), std::string::npos);
                EXPECT_EQ(Key("Units", "Area Unit", kData + "Ornwell.ini"), "Metric");
                EXPECT_EQ(Key("Another Unit", "Kept", kData + "Ornwell.ini"), "yes");
            }
        }
        if (std::string_view(c.damage) == "garbage lines") {
            EXPECT_EQ(Key("Broken", "Still", kData + "Ornwell.ini"), "read") << "a header without its ']' still reads";
            EXPECT_NE(TempDrive::Read(profile).find("\r\n}{ not a setting\r\n"), std::string::npos)
                << "a line of no kind stays";
        }
    }
}

TEST_F(StartUp, ADamagedProfileWithoutABackupIsWrittenWholeAtTheClose)
{
    const auto inserted = [](const char* before, const std::string& damage) {
        std::string damaged = kGoodProfile;
        return damaged.insert(kGoodProfile.find(before), damage);
    };
    WrittenWholeAtTheClose({
        {"NUL bytes", kGoodProfile + std::string(64, '\0'), 1},
        {"control bytes", inserted("[Units]", "Gain=1\x01\x02\x7F\r\n\x1B[2J\r\n"), 1},
        {"garbage lines", inserted("[Another", "}{ not a setting\r\n\xA7\xF0 \x01\xBE\r\n[Broken\r\nStill=read\r\n"), 1},
        {"the last line cut off by NULs", kGoodProfile + "Gain=30." + std::string(8, '\0'), 1},
    });
}

// Apart from the damage above: a long run on a busy machine.
TEST_F(StartUp, AProfileOfRandomBytesWithoutABackupIsWrittenWholeAtTheClose)
{
    std::string random(5 << 20, '\0');
    std::mt19937 bits(77);
    for (char& c : random)
        c = static_cast<char>(bits());
    WrittenWholeAtTheClose({
        {"5 MB of random bytes", random, 0},
        {"5 MB of random bytes, then the settings", random + "\r\n" + kGoodProfile, 1},
    });
}

// The four settings files as whole runs of the program read and write them: in each, one key
// the program runs on has a value of its own, not its default.
class SettingsFileRuns : public StartUp {
protected:
    struct File {
        const char* name;
        const char* section;
        const char* key;
        const char* good;         // the key's value in the file, not its default
        const char* fallback;     // its default as the close writes it
        std::string damagedLine;  // the key's line with NULs inside
        std::function<std::string()> inForce;  // the value the program runs on, as the file writes it
    };

    static const std::vector<File>& Files()
    {
        static const std::string nuls(8, '\0');
        static const std::vector<File> files = {
            {"Ornwell.ini", "Pattern", "SwathWidth", "24.38400", "19.81200", "SwathWidth=2" + nuls + "4.38400",
             [] { return plat::Format("%.5f", g_Swathing.GetSwathWidth()); }},
            {"OrnwellRV2Liq.ini", "RV2 Liquid", "TrimPct", "25.500000", "1.000000", "TrimPct=2" + nuls + "5.500000",
             [] { return plat::Format("%f", g_Rv2Settings.TrimPct.load()); }},
            {"Ornwell2.ini", "RV2", "CpuFlowOpMode", "2", "0", "CpuFlowOpMode=" + nuls + "2",
             [] { return std::to_string(theApp.m_flowCtrlFamily.load()); }},
            {"OrnwellHQ.ini", "HQ Data", "HQIP", "10.1.2.3", HqSettings::kNewFileServer, "HQIP=1" + nuls + "0.1.2.3",
             [] { return g_HqSettings.m_serverAddress; }},
        };
        return files;
    }

    std::string Native(const std::string& name) const { return drive.OnC("Corvane/Data/" + name); }
    std::string BackupNative() const { return drive.OnC("Corvane/Velmora/OrnwellBackup.ini"); }

    // The first line where a file's bytes differ from what they should be; empty when none.
    static std::string Difference(const std::string& bytes, const std::string& expected)
    {
        size_t at = 0;
        while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at])
            ++at;
        if (at == bytes.size() && at == expected.size())
            return std::string();
        const size_t line = bytes.rfind('\n', at) == std::string::npos ? 0 : bytes.rfind('\n', at) + 1;
        return "from \"" + bytes.substr(line, 60) + "\" where \"" + expected.substr(line, 60) + "\" was";
    }

    // A start as far as the first setup page, with the notices of settings it showed on the map.
    std::vector<std::string> StartToFirstPage(const std::string& name)
    {
        statusAtDisclaimer.clear();
        g_Menus.Reset();
        TimedMessageSpy spy(name);
        Answer(Start::Run);
        EXPECT_TRUE(theApp.InitInstance());
        EXPECT_TRUE(plat::testing::RunUntil([] { return g_Menus.m_nScreen == 1; }, kStartStepsMs))
            << "the first setup screen after the start-up notices";
        std::vector<std::string> shown;
        CRect map;
        if (g_pView && g_pView->m_hWnd)
            g_pView->GetWindowRect(&map);
        for (const TimedMessageSpy::Shown& message : spy.shown()) {
            if (message.text.find("damaged") == std::string::npos && message.text.find("Settings") != 0)
                continue;
            shown.push_back(message.text);
            EXPECT_LE(message.size.cx, map.Width()) << "the notice fits the map";
        }
        return shown;
    }

    // What the start-up window told before its welcome.
    std::string StartUpNotice() const
    {
        std::string status = statusAtDisclaimer.substr(0, statusAtDisclaimer.find("Welcome:"));
        status.erase(status.find_last_not_of(' ') + 1);
        return status;
    }

    // A first start makes the files; each file's key is given its value, and a clean run reads
    // and writes them as the program does. The files as that run left them; the screens saved
    // under `name`.
    std::map<std::string, std::string> CleanFiles(const std::string& name)
    {
        chooseSimulator = true;
        StartToFirstPage(name + "-first");
        CloseAndRun();
        for (const File& file : Files())
            EXPECT_TRUE(WritePrivateProfileString(file.section, file.key, file.good, kData + file.name)) << file.name;
        EXPECT_EQ(StartToFirstPage(name + "-clean"), std::vector<std::string>{});
        for (const File& file : Files())
            EXPECT_EQ(file.inForce(), file.good) << file.name;
        CloseAndRun();
        std::map<std::string, std::string> clean;
        for (const File& file : Files()) {
            clean[file.name] = TempDrive::Read(Native(file.name));
            EXPECT_NE(clean[file.name].find(std::string(file.key) + "=" + file.good + "\r\n"), std::string::npos);
        }
        return clean;
    }
};

// Each of the four settings files damaged as a power cut, a full disk or a bad copy leaves it:
// the start tells which file and what became of it (its damaged lines dropped with every value
// kept, or some or all of its defaults in use), in the start-up window and on the map, takes no
// value from a damaged line (a key whose line holds NULs reads its default, never the digits
// before them) and keeps the values of its whole lines; the close leaves the file whole with the
// values the program ran on, and Ornwell.ini's new backup the same. The files that were not
// damaged are read and written as a clean run leaves them, byte for byte.
class DamagedSettings : public SettingsFileRuns {
protected:
    // The table of damages, each done to the file of that name.
    void DamageEachWay(const std::string& damagedFile);
};

VELMORA_PROCESS_PER_TEST(DamagedSettings);

TEST_F(DamagedSettings, OrnwellIni)
{
    DamageEachWay("Ornwell.ini");
}

TEST_F(DamagedSettings, OrnwellRV2LiqIni)
{
    DamageEachWay("OrnwellRV2Liq.ini");
}

TEST_F(DamagedSettings, Ornwell2Ini)
{
    DamageEachWay("Ornwell2.ini");
}

TEST_F(DamagedSettings, OrnwellHQIni)
{
    DamageEachWay("OrnwellHQ.ini");
}

void DamagedSettings::DamageEachWay(const std::string& damagedFile)
{
    const std::string nuls(8, '\0');
    std::string random(4096, '\0');
    std::mt19937 bits(83);
    for (char& c : random)
        c = static_cast<char>(bits());
    const struct {
        const char* damage;
        std::function<std::string(const std::string& bytes, const File& file)> damaged;
        bool keysLeft;  // some of the file's keys still read
        bool keyKept;   // the key's line is whole: its value stays
    } damages[] = {
        {"NUL bytes appended", [&nuls](const std::string& bytes, const File&) { return bytes + nuls + nuls; }, true,
         true},
        {"garbage appended",
         [](const std::string& bytes, const File&) { return bytes + "}{ \xA7\xF0 not a setting\r\n\x1B[2J\r\nHalf=3"; },
         true, true},
        {"emptied", [](const std::string&, const File&) { return std::string(); }, false, false},
        {"random bytes", [&random](const std::string&, const File&) { return random; }, false, false},
        {"NULs inside the key's value",
         [](const std::string& bytes, const File& file) {
             std::string damaged = bytes;
             const std::string line = std::string(file.key) + "=" + file.good;
             return damaged.replace(damaged.find(line), line.size(), file.damagedLine);
         },
         true, false},
    };
    std::map<std::string, std::string> clean = CleanFiles("damaged-settings");
    for (const File& file : Files()) {
        if (file.name != damagedFile)
            continue;
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(file.name) + ", " + d.damage);
            // No backup: a damaged Ornwell.ini is read, not restored.
            std::filesystem::remove(BackupNative());
            for (const File& other : Files())
                TempDrive::Write(Native(other.name), clean[other.name]);
            TempDrive::Write(Native(file.name), d.damaged(clean[file.name], file));
            const std::vector<std::string> shown =
                StartToFirstPage(std::string("damaged-settings-") + file.name + "-" + std::to_string(&d - damages));
            const std::string notice = std::string(file.name) + " damaged:\r\n" +
                                       (!d.keysLeft  ? "default settings in use"
                                        : d.keyKept ? "bad lines dropped, values kept"
                                                    : "some defaults in use");
            EXPECT_EQ(StartUpNotice(), notice);
            EXPECT_EQ(shown, std::vector<std::string>{notice});
            for (const File& other : Files())
                EXPECT_EQ(other.inForce(), &other == &file && !d.keyKept ? other.fallback : other.good) << other.name;
            CloseAndRun();

            EXPECT_TRUE(plat::IsProfileWhole(kData + file.name));
            EXPECT_EQ(Key(file.section, file.key, kData + file.name), d.keyKept ? file.good : file.fallback);
            for (const File& other : Files())
                if (&other != &file)
                    EXPECT_EQ(Difference(TempDrive::Read(Native(other.name)), clean[other.name]), "") << other.name;
            EXPECT_EQ(Difference(TempDrive::Read(BackupNative()), TempDrive::Read(Native("Ornwell.ini"))), "");
        }
    }
    EXPECT_TRUE(boxTexts.empty());
}

// Each of the four settings files as a person leaves it who changed one of its values in a text
// editor (Notepad, any Linux editor) and saved it as editors do: with its last line left without
// a line end, with other line ends, in UTF-8 or UTF-16, with comments or a stray word, blanks,
// a name typed in UTF-8, the end-of-file mark of DOS, a key or section twice, a key emptied, a
// long value. No edit is damage: the start tells nothing and runs on the value as Windows reads
// it (a name in UTF-8 without its mark reads as code page 1252 text); the program's own save of
// the file changes its key in place and keeps every line of the person's, byte for byte, and so
// does the close; Ornwell.ini is never replaced by its backup.
class EditedSettings : public SettingsFileRuns {
protected:
    // The key a person changes in each file, and the program's save of it.
    struct Target {
        const char* file;
        const char* section;
        const char* key;
        const char* clean;    // its value as the clean run wrote it
        const char* edited;   // the person's value
        const char* saved;    // the value the program saves while it runs
        const char* emptied;  // what "key=" reads as
        std::function<std::string()> inForce;   // as the file writes it
        std::function<void(const char*)> save;  // the program's own save, the key at that value
        // The clean line that holds a name; null: the person adds "Owner=" after the key.
        const char* nameLine;
        std::function<std::string()> nameInForce;  // the name the program holds
    };
    // Makes the file as it holds the key's line `line`: the person's editor, or the program.
    using Shape = std::function<std::string(const std::string& text, const std::string& line)>;
    struct Edit {
        const char* edit;
        Shape person;
        Shape program;         // null: as the person's
        bool emptied = false;  // the person emptied the key's value
        // A name the person typed, and the program's text of it.
        std::string name = {}, nameRead = {};
    };

    static std::vector<Target> Targets();
    static std::vector<Edit> Edits();
    void EditEachWay(const std::string& editedFile);
};

VELMORA_PROCESS_PER_TEST(EditedSettings);

TEST_F(EditedSettings, OrnwellIni)
{
    EditEachWay("Ornwell.ini");
}

TEST_F(EditedSettings, OrnwellRV2LiqIni)
{
    EditEachWay("OrnwellRV2Liq.ini");
}

TEST_F(EditedSettings, Ornwell2Ini)
{
    EditEachWay("Ornwell2.ini");
}

TEST_F(EditedSettings, OrnwellHQIni)
{
    EditEachWay("OrnwellHQ.ini");
}

std::vector<EditedSettings::Target> EditedSettings::Targets()
{
    const auto owner = [](const char* section, const char* file) {
        return [section, file] { return GetPrivateProfileString(section, "Owner", "<none>", kData + file); };
    };
    return {
        // The last key of each file.
        {"Ornwell.ini", "Application", "LB_DIM_OVR", "0", "1", "0", "0", [] { return std::to_string(theApp.LB_DIM_OVR); },
         [](const char* value) {
             theApp.LB_DIM_OVR = static_cast<uint8_t>(std::atoi(value));
             theApp.LoadSaveApplicationSection(0);
         },
         "Pilot Name=\r\n", [] { return g_pDoc->GetPilotName(); }},
        {"OrnwellRV2Liq.ini", "RV2 LPGT", "DualPQuick", "1", "2", "0", "1",
         [] { return std::to_string(g_Rv2Settings.DualPQuick.load()); },
         [](const char* value) {
             g_Rv2Settings.DualPQuick = std::atoi(value);
             theApp.LoadSaveRv2Settings(false);
         },
         nullptr, owner("RV2 LPGT", "OrnwellRV2Liq.ini")},
        {"Ornwell2.ini", "RV2", "RV2TargetMode", "0", "1", "2", "0", [] { return std::to_string(theApp.m_rv2TargetMode); },
         [](const char* value) {
             theApp.m_rv2TargetMode = std::atoi(value);
             theApp.SaveOrnwell2Settings();
         },
         "Pilot Name=N/A\r\n", [] { return theApp.m_pilotName; }},
        {"OrnwellHQ.ini", "HQ Data", "WTotModemBytes", "0", "52345", "61000", "0",
         [] { return std::to_string(theApp.m_modemByteTotal.load()); },
         [](const char* value) {
             theApp.m_modemByteTotal = std::atoi(value);
             theApp.LoadSaveHqSettings(0);
         },
         nullptr, owner("HQ Data", "OrnwellHQ.ini")},
    };
}

std::vector<EditedSettings::Edit> EditedSettings::Edits()
{
    const Shape asIs = [](const std::string& text, const std::string&) { return text; };
    const Shape unended = [](const std::string& text, const std::string&) { return text.substr(0, text.size() - 2); };
    const auto ends = [](const char* end) {
        return [end](const std::string& text, const std::string&) {
            std::string out;
            for (size_t at = 0, next; at < text.size(); at = next + 2) {
                next = text.find("\r\n", at);
                out += text.substr(at, next - at) + end;
            }
            return out;
        };
    };
    const auto marked = [](const Shape& shape) {
        return [shape](const std::string& text, const std::string& line) { return "\xEF\xBB\xBF" + shape(text, line); };
    };
    const auto wide = [](const Shape& shape) {
        return [shape](const std::string& text, const std::string& line) { return Utf16Le(shape(text, line)); };
    };
    // Lines of the person's put before or after the key's line.
    const auto before = [](const std::string& lines) {
        return [lines](std::string text, const std::string& line) { return text.insert(text.find(line), lines); };
    };
    const auto after = [](const std::string& lines) {
        return [lines](std::string text, const std::string& line) {
            return text.insert(text.find(line) + line.size() + 2, lines);
        };
    };
    const auto keyLine = [](const std::function<std::string(const std::string&)>& edit) {
        return [edit](std::string text, const std::string& line) {
            return text.replace(text.find(line), line.size(), edit(line));
        };
    };
    // The header line of the key's section.
    const auto header = [](const std::string& text, const std::string& line) {
        const size_t end = text.rfind("\r\n[", text.find(line));
        const size_t at = end == std::string::npos ? 0 : end + 2;
        return std::pair{at, text.substr(at, text.find("\r\n", at) - at)};
    };
    const Shape sectionSpaced = [header](std::string text, const std::string& line) {
        const auto [at, name] = header(text, line);
        return text.replace(at, name.size(), "[ " + name.substr(1, name.size() - 2) + " ]");
    };
    const auto keyOf = [](const std::string& line) { return line.substr(0, line.find('=')); };
    const Shape keyTwice = [keyOf](std::string text, const std::string& line) {
        return text.insert(text.find(line) + line.size() + 2, keyOf(line) + "=7\r\n");
    };
    const Shape sectionTwice = [header, keyOf](const std::string& text, const std::string& line) {
        return text + header(text, line).second + "\r\n" + keyOf(line) + "=7\r\n";
    };
    return {
        {"changed", asIs, nullptr},
        {"the last line without its end", unended, asIs},
        {"the last line without its end, in UTF-8 with its mark", marked(unended), marked(asIs)},
        {"the last line without its end, in UTF-16", wide(unended), wide(asIs)},
        {"LF line ends", ends("\n"), asIs},
        {"CR line ends", ends("\r"), asIs},
        {"a '#' comment", before("# changed by hand\r\n"), nullptr},
        {"a ';' comment", before("; changed by hand\r\n"), nullptr},
        {"a stray word", before("draft\r\n"), nullptr},
        {"blanks around '='", keyLine([keyOf](const std::string& line) {
             return "  " + keyOf(line) + " =\t" + line.substr(line.find('=') + 1) + " ";
         }),
         asIs},
        {"blanks in '[ ]'", sectionSpaced, nullptr},
        {"a UTF-8 mark", marked(asIs), nullptr},
        {"a name in UTF-8: Jos\xC3\xA9 \xC3\x81lvarez", asIs, nullptr, false, "Jos\xC3\xA9 \xC3\x81lvarez",
         "Jos\xC3\x83\xC2\xA9 \xC3\x83\xC2\x81lvarez"},
        {"a name in UTF-8: \xC5\x81ukasz", asIs, nullptr, false, "\xC5\x81ukasz", "\xC3\x85\xC2\x81ukasz"},
        {"a name in UTF-8: Jan Nov\xC3\xA1\xC4\x8D" "ek", asIs, nullptr, false, "Jan Nov\xC3\xA1\xC4\x8D" "ek",
         "Jan Nov\xC3\x83\xC2\xA1\xC3\x84\xC2\x8D" "ek"},
        {"a name in UTF-8: Ren\xC3\xA9" "e M\xC3\xBCller", asIs, nullptr, false, "Ren\xC3\xA9" "e M\xC3\xBCller",
         "Ren\xC3\x83\xC2\xA9" "e M\xC3\x83\xC2\xBCller"},
        {"a name in UTF-8 with its mark", marked(asIs), nullptr, false, "Jan Nov\xC3\xA1\xC4\x8D" "ek",
         "Jan Nov\xC3\xA1\xC4\x8D" "ek"},
        {"a name in code page 1252: Jos\xC3\xA9 \xC3\x81lvarez", asIs, nullptr, false, "Jos\xE9 \xC1lvarez",
         "Jos\xC3\xA9 \xC3\x81lvarez"},
        {"a name in code page 1252: Ren\xC3\xA9" "e M\xC3\xBCller", asIs, nullptr, false, "Ren\xE9" "e M\xFCller",
         "Ren\xC3\xA9" "e M\xC3\xBCller"},
        {"the end-of-file mark of DOS", [](const std::string& text, const std::string&) { return text + "\x1A"; },
         nullptr},
        {"the key twice", keyTwice, nullptr},
        {"the key's section twice", sectionTwice, nullptr},
        {"the key emptied", keyLine([keyOf](const std::string& line) { return keyOf(line) + "="; }), asIs, true},
        {"a value of 2,000 characters", after("Remark=" + std::string(2000, 'x') + "\r\n"), nullptr},
    };
}

void EditedSettings::EditEachWay(const std::string& editedFile)
{
    std::map<std::string, std::string> clean = CleanFiles("edited-settings-" + editedFile);
    const std::vector<Target> targets = Targets();
    const std::vector<Edit> edits = Edits();
    for (const Target& t : targets) {
        if (t.file != editedFile)
            continue;
        const std::string cleanLine = std::string(t.key) + "=" + t.clean;
        ASSERT_NE(clean[t.file].find(cleanLine + "\r\n"), std::string::npos);
        // The file with the key at that value and the person's name, as the program writes it.
        const auto text = [&](const std::string& line, const std::string& name) {
            std::string bytes = clean[t.file];
            bytes.replace(bytes.find(cleanLine + "\r\n"), cleanLine.size(), line);
            if (name.empty())
                return bytes;
            if (t.nameLine) {
                const std::string nameLine = t.nameLine;
                return bytes.replace(bytes.find(nameLine), nameLine.size(),
                                     nameLine.substr(0, nameLine.find('=') + 1) + name + "\r\n");
            }
            return bytes.insert(bytes.find(line + "\r\n") + line.size() + 2, "Owner=" + name + "\r\n");
        };
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(t.file) + ", " + e.edit);
            const std::string editedLine = std::string(t.key) + "=" + t.edited;
            const std::string savedLine = std::string(t.key) + "=" + t.saved;
            const std::string person = e.person(text(editedLine, e.name), editedLine);
            const std::string written = (e.program ? e.program : e.person)(text(savedLine, e.name), savedLine);
            for (const File& other : Files())
                TempDrive::Write(Native(other.name), clean[other.name]);
            TempDrive::Write(BackupNative(), clean["Ornwell.ini"]);
            TempDrive::Write(Native(t.file), person);

            const std::vector<std::string> shown =
                StartToFirstPage("edited-settings-" + std::string(t.file) + "-" + std::to_string(&e - edits.data()));
            EXPECT_EQ(StartUpNotice(), "");
            EXPECT_EQ(shown, std::vector<std::string>{});
            EXPECT_EQ(t.inForce(), e.emptied ? t.emptied : t.edited);
            if (!e.name.empty())
                EXPECT_EQ(t.nameInForce(), e.nameRead);
            t.save(t.saved);
            EXPECT_EQ(Difference(TempDrive::Read(Native(t.file)), written), "") << "after the program's save";
            CloseAndRun();

            EXPECT_EQ(Difference(TempDrive::Read(Native(t.file)), written), "") << "after the close";
            for (const File& other : Files())
                if (other.name != t.file)
                    EXPECT_EQ(Difference(TempDrive::Read(Native(other.name)), clean[other.name]), "") << other.name;
            EXPECT_EQ(Difference(TempDrive::Read(BackupNative()), TempDrive::Read(Native("Ornwell.ini"))), "")
                << "the backup made of it";
        }
    }
    EXPECT_TRUE(boxTexts.empty());
}

// The Z3's LED test runs from early in the start, the I/O thread only once the main window
// shows, and after the LED test: its self-test sweep follows the test's last frame. The close
// stops the thread once (the frame's close; the view's and the application's stops only reset
// the lightbar) and keeps its speed.
TEST_F(StartUp, TheLedTestRunsBeforeTheIoThreadAndTheCloseStopsItOnce)
{
    TempDrive::Write(drive.OnC("Corvane/Velmora/OrnwellBackup.ini"), "[Application]\r\nLB_Type=1\r\n");
    plat::SimulatedLightbar& wire = plat::TheSimulatedLightbar();
    wire.Clear();
    const int stops = g_PPIO.GetThreadStops();
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_TRUE(theApp.IsZ3Lightbar());
    EXPECT_TRUE(g_PPIO.IsRunning());
    using Frame = std::pair<int, int>;
    const std::vector<Frame> ledTestEnd = {{'Z', 102}, {'\\', 102}, {'n', 3}};
    const std::vector<Frame> sweepStart = {{0, 34}, {'n', 4}};
    auto frames = [&] {
        std::vector<Frame> out;
        for (const auto& f : wire.Frames())
            out.emplace_back(f.command, f.value);
        return out;
    };
    auto find = [](const std::vector<Frame>& all, const std::vector<Frame>& part) {
        return std::search(all.begin(), all.end(), part.begin(), part.end()) - all.begin();
    };
    // The program goes on to its close whatever is found, so no thread outlives the test.
    EXPECT_TRUE(g_PPIO.WaitForPasses(3, 10000));
    const std::vector<Frame> sent = frames();
    const auto ledEnd = find(sent, ledTestEnd);
    const auto sweep = find(sent, sweepStart);
    EXPECT_LT(ledEnd, static_cast<long>(sent.size())) << "the LED test ran";
    EXPECT_LT(sweep, static_cast<long>(sent.size())) << "the self-test began";
    EXPECT_LT(ledEnd, sweep);

    CloseAndRun();
    EXPECT_EQ(g_PPIO.GetThreadStops(), stops + 1);
    EXPECT_FALSE(g_PPIO.IsThreadAlive());
    EXPECT_FALSE(g_PPIO.IsRunning());
    EXPECT_EQ(Key("ParPort IO", "Speed", kData + "Ornwell.ini"), "200");
}

TEST_F(StartUp, ADeclinedStartClosesWithoutPoweringOff)
{
    Answer(Start::Decline);
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(theApp.g_MessageBoxAnswer, 0);
    EXPECT_EQ(theApp.m_cmdNS, 1);
    CloseAndRun();
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(powerOffs, 0);
    EXPECT_TRUE(TempDrive::Exists(drive.OnC("Corvane/Velmora/OrnwellBackup.ini"))) << "settings kept";
    EXPECT_TRUE(receiver.Commands().empty()) << "no receiver bring-up";
}

// The screen closed from outside (or a signal) while a start prompt is up ends that prompt and
// the start goes on as one the pilot declined: no receiver bring-up, the frame closes through
// the normal shut-down, the settings are kept. (One start a test: the receiver's device lives
// once per process.)
class StartUpClosed : public StartUp {
protected:
    void CloseScreenAt(unsigned closedAt, const std::vector<unsigned>& expectedShown)
    {
        std::vector<unsigned> shown;
        plat::testing::OnModal([&](CDialog& box) {
            shown.push_back(box.m_nIDTemplate);
            if (box.m_nIDTemplate == closedAt)
                plat::testing::CloseScreen();
            else if (box.m_nIDTemplate == DMessageBox::kTemplate)
                plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(DMessageBox::kPictureButton)->m_hWnd));
        });
        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_EQ(shown, expectedShown);
        EXPECT_EQ(theApp.g_MessageBoxAnswer, 0);
        EXPECT_EQ(theApp.Run(), 0);
        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
        EXPECT_FALSE(plat::CloseRequested()) << "the request was handed on";
        EXPECT_TRUE(receiver.Commands().empty()) << "no receiver bring-up";
        EXPECT_EQ(powerOffs, 0);
        EXPECT_TRUE(TempDrive::Exists(drive.OnC("Corvane/Velmora/OrnwellBackup.ini")));
    }
};

TEST_F(StartUpClosed, AtTheDisclaimerTheStartIsDeclined)
{
    CloseScreenAt(DMessageBox::kTemplate, {DMessageBox::kTemplate});
}

TEST_F(StartUpClosed, AtTheStartPromptTheStartIsDeclined)
{
    CloseScreenAt(DPromptBox::kTemplate, {DMessageBox::kTemplate, DPromptBox::kTemplate});
}

TEST_F(StartUp, ThePilotsPowerOffAtExitReachesTheHook)
{
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    theApp.m_cmdNS = 0;  // as the exit question's answer leaves it
    CloseAndRun();
    EXPECT_EQ(powerOffs, 1);
}

TEST_F(StartUp, WithTheSimulatorChosenTheReceiverIsLeftAlone)
{
    chooseSimulator = true;
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_TRUE(receiver.Commands().empty());
    CloseAndRun();
    // The next start asks again: the choice is not kept.
    chooseSimulator = false;
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(theApp.m_gpsSimulation, 0);
    EXPECT_FALSE(receiver.Commands().empty()) << "brought up";
    CloseAndRun();
}

// The program as its entry runs it, on the simulator: it starts, flies with its own timers and
// threads until the aircraft has moved, and ends when the pilot closes it.
TEST_F(StartUp, TheProgramRunsOnTheSimulatorAndEndsWhenClosed)
{
    chooseSimulator = true;
    Answer(Start::Run);
    // Closed once the aircraft has flown 40 m (2 s at 50 mph) on its fixes.
    bool moved = false;
    SPosGps first, fix;
    bool started = false;
    const int code = RunProgramUntil([&] {
        if (!theApp.GetCurrentFix(fix))
            return false;
        if (!started) {
            first = fix;
            started = true;
        } else if (LocDistance(first, fix) > 40.0) {
            moved = true;
        }
        return moved;
    });
    EXPECT_TRUE(moved);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(theApp.g_pGps, nullptr);
    EXPECT_EQ(g_pView, nullptr);
    EXPECT_EQ(TempDrive::Read(drive.OnC("Corvane/Velmora/OrnwellBackup.ini")),
              TempDrive::Read(drive.OnC("Corvane/Data/Ornwell.ini")));
    EXPECT_EQ(Key("SwathView", "ViewIniVersion", kData + "Ornwell.ini"), "4");
    EXPECT_EQ(powerOffs, 0);
    EXPECT_TRUE(boxTexts.empty());
}

// The same with the receiver on COM2: once its fixes have settled the program asks for five
// positions a second, and with another differential source chosen ("Diff" 1 on a fresh root)
// it never starts the receiver's own.
TEST_F(StartUp, TheProgramOnTheReceiverAsksForItsRateAndLeavesItsDifferentialAlone)
{
    Answer(Start::Run);
    auto asked = [&] {
        for (const peers::ReceivedCommand& c : receiver.Commands())
            if (c.text == "$JBIN,1,5")
                return true;
        return false;
    };
    const int code = RunProgramUntil(asked);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(asked());
    for (const peers::ReceivedCommand& c : receiver.Commands())
        EXPECT_NE(c.text.rfind("$JRAD", 0), 0u) << c.text;
    EXPECT_EQ(theApp.m_differentialSource, 1);
    EXPECT_EQ(theApp.g_pGps, nullptr);
}

// Started by hand on the receiver peer as it comes (no script) with no controller: the receiver
// confirms the rate, so behind the flow port's question the start-up window says the receiver's
// port is good, and the map comes.
TEST_F(StartUp, TheProgramStartedOnTheReceiverPeerFindsItsReceiver)
{
    peers::ReceiverPeer byHand;
    peers::ComMapping com2ByHand(2, byHand.DevicePath());
    peers::ComMapping noController(1, "/nonexistent/velmora-com1");
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_NE(theApp.m_pMainWnd, nullptr) << "the map";
    ASSERT_EQ(boxTexts.size(), 1u) << testing::PrintToString(boxTexts);
    EXPECT_EQ(boxTexts[0].rfind("ERROR 2 opening Flow Control port!", 0), 0u) << boxTexts[0];
    EXPECT_EQ(statusBehindBoxes[0].rfind("GPS Receiver PORT OK", 0), 0u) << statusBehindBoxes[0];
    // Asked which differential it runs, which follows a confirmed rate only.
    bool asked = false;
    for (const peers::ReceivedCommand& c : byHand.Commands())
        asked = asked || c.text == "$JAPP";
    EXPECT_TRUE(asked);
    CloseAndRun();
}

TEST_F(StartUp, TheWeatherSourceIsMadeAtStartAndTheLaserReleasedAtExit)
{
    SWeather::RearmInstanceForTest();
    CAltivexDev::RearmInstanceForTest();
    theApp.m_weatherDevice = nullptr;
    chooseSimulator = true;
    Answer(Start::Run);
    ASSERT_TRUE(theApp.InitInstance());
    SWeather* weather = theApp.m_weatherDevice;
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather, SWeather::Instance());
    EXPECT_EQ(weather->GetTemperature(), 20.0f);
    CAltivexDev* laser = CAltivexDev::Instance();
    ASSERT_NE(laser, nullptr) << "made when the document read its settings";
    CloseAndRun();
    EXPECT_EQ(CAltivexDev::Instance(), nullptr);
    EXPECT_EQ(theApp.m_weatherDevice.load(), weather) << "the weather source outlives the window";
    CAltivexDev::RearmInstanceForTest();
}

TEST_F(StartUp, TheAuxiliaryPortOpensAtStartOnlyForNmeaOutput)
{
    peers::ReceiverPeer::Options quiet;
    quiet.streaming = false;
    peers::ReceiverPeer outside(quiet);
    peers::ComMapping com4(4, outside.DevicePath());
    // The receiver's device lives once per process; the simulator starts as often as asked.
    chooseSimulator = true;
    for (int device : {AUXPORT_NMEA_OUTPUT, AUXPORT_ALTIVEX, AUXPORT_OFF}) {
        std::filesystem::remove(drive.OnC("Corvane/Data/Ornwell.ini"));
        TempDrive::Write(drive.OnC("Corvane/Velmora/OrnwellBackup.ini"),
                         "[Application]\r\nCOM4=" + std::to_string(device) + "\r\n");
        Answer(Start::Run);
        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_EQ(theApp.m_auxPortOpen, device == AUXPORT_NMEA_OUTPUT ? 1 : 0) << device;
        CloseAndRun();
        theApp.m_auxPortOpen = 0;
    }
}

int ScrollWidth()
{
    NONCLIENTMETRICS m;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    return m.iScrollWidth;
}

void SetScrollWidth(int width)
{
    NONCLIENTMETRICS m;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    m.iScrollWidth = width;
    SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof m, &m, SPIF_SENDCHANGE);
}

TEST_F(StartUp, TouchInputWidensTheScrollBarsWhileItRuns)
{
    const int saved = ScrollWidth();
    struct Case {
        const char* name;
        std::vector<std::string> commandLine;
        int before, running, after;
    };
    const Case cases[] = {
        {"touch", {}, 17, 40, 17},
        {"touch, a wide bar left behind", {}, 44, 40, 16},
        {"keypad", {"/keypad"}, 17, 17, 17},
    };
    // The receiver's device lives once per process; the simulator starts as often as asked.
    chooseSimulator = true;
    for (const Case& c : cases) {
        SetScrollWidth(c.before);
        theApp.SetCommandLine(c.commandLine);
        Answer(Start::Run);
        ASSERT_TRUE(theApp.InitInstance()) << c.name;
        EXPECT_EQ(ScrollWidth(), c.running) << c.name;
        CloseAndRun();
        EXPECT_EQ(ScrollWidth(), c.after) << c.name;
    }
    theApp.SetCommandLine({});
    SetScrollWidth(saved);
}

TEST_F(StartUp, ASecondCopyIsRefusedAndTouchesNoSettings)
{
    TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"), "[HQ Data]\r\nHQStatus=1\r\nIMEI=300234060111111\r\n");
    const std::string hqBefore = TempDrive::Read(drive.OnC("Corvane/Data/OrnwellHQ.ini"));
    InstanceHolder other(drive.C());
    ASSERT_TRUE(other.Held());

    Answer(Start::Run);
    EXPECT_FALSE(theApp.InitInstance());
    theApp.ExitInstance();
    EXPECT_EQ(boxTexts, (std::vector<std::string>{"Cannot run multiple instances\nof this program"}));
    EXPECT_EQ(TempDrive::Read(drive.OnC("Corvane/Data/OrnwellHQ.ini")), hqBefore);
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Corvane/Data/Ornwell2.ini")));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Corvane/Velmora/OrnwellBackup.ini")));
    EXPECT_EQ(powerOffs, 0);
}

TEST(Drives, TheRemovableMediumCountsOnlyWhenThere)
{
    {
        TempDrive withD(true);
        EXPECT_TRUE(CVelmoraApp::IsDrivePresent(2));
        EXPECT_TRUE(CVelmoraApp::IsDrivePresent(3));
        EXPECT_FALSE(CVelmoraApp::IsDrivePresent(0));
        EXPECT_FALSE(CVelmoraApp::IsDrivePresent(-1));
        EXPECT_FALSE(CVelmoraApp::IsDrivePresent(40));
    }
    TempDrive withoutD;
    EXPECT_FALSE(CVelmoraApp::IsDrivePresent(3));
}

}  // namespace
