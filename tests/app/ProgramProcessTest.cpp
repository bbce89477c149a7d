// The program as its entry runs it, each run in a process of its own (this test started again
// in a child): its start-up on a screen of its own size, closed from outside while the simulator
// flies, ended by a signal, declined and refused at its start. The test and its child share one folder for drive C:, named by a
// variable the child inherits; the child notes what it saw there, the test reads it after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <random>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/SPosGps.h"
#include "guidance/CJob.h"
#include "logging/SCorvaneLogFile.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/InstanceHolder.h"
#include "tests/support/QuietController.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDrive.h"
#include "app/AppMessages.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "ui/DAcceptPromptBox.h"
#include "ui/DConfirm.h"
#include "ui/DMessageBox.h"
#include "ui/DPromptBox.h"
#include "ui/DPromptSettingsBox.h"
#include "ui/DStartSky.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDriveVariable = "VELMORA_TEST_PROGRAM_DRIVE";
// What the child notes: each position the flight logger wrote, and each plain message box and
// caution box but the disclaimer.
constexpr const char* kLoggedFile = "logged.txt";
constexpr const char* kBoxesFile = "boxes.txt";
// What the child saw of the start-up: each prompt's and the start-up window's place.
constexpr const char* kPlacesFile = "places.txt";
// How many line rates the flow controller's link was set to, at the end.
constexpr const char* kLinkRatesFile = "link-rates.txt";
// Each timed notice's text and time, which the child notes in place of standing still for it.
constexpr const char* kNoticesFile = "notices.txt";

// One run's drive C:, laid out as the program is installed. Made by the test; its child finds
// it through the variable and leaves it alone.
class ProgramDrive {
public:
    ProgramDrive()
    {
        if (const char* inherited = std::getenv(kDriveVariable)) {
            m_base = inherited;
            return;
        }
        m_owner = true;
        std::string base = std::filesystem::temp_directory_path().string() + "/velmora-program-XXXXXX";
        if (!mkdtemp(base.data()))
            std::abort();
        m_base = base;
        setenv(kDriveVariable, m_base.c_str(), 1);
        std::filesystem::create_directories(C() + "/Corvane/Velmora");
        std::filesystem::copy_file(SourceDir() / "resources/ENGLISH.MSG",
                                   C() + "/Corvane/Velmora/ENGLISH.MSG");
    }
    ~ProgramDrive()
    {
        if (!m_owner)
            return;
        unsetenv(kDriveVariable);
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }
    ProgramDrive(const ProgramDrive&) = delete;
    ProgramDrive& operator=(const ProgramDrive&) = delete;

    std::string C() const { return m_base + "/C"; }
    std::string Note(const char* name) const { return m_base + "/" + name; }
    std::vector<std::string> Lines(const char* name) const
    {
        std::ifstream in(Note(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string m_base;
    bool m_owner = false;
};

// RUN on the simulator, RUN with no simulator chosen (the receiver on COM2), or not RUN.
enum class Start { OnTheSimulator, OnTheReceiver, Declined };

// Milliseconds on the clock every process shares.
long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Where a close from outside comes while the program waits for the pilot, and what it is.
enum class WaitsAt { Disclaimer, StartPrompt, Options, FlowPortError, MapLoadFailure, AcceptPrompt };
enum class ClosedBy { Sigterm, Sigint, Sighup, CloseToTheFrame, ScreenWindowDestroyed, DisplayLost };
constexpr const char* kClosedAtFile = "closed-at.txt";

// In the child: where the test closes the program, done once, with the moment noted.
struct ClosePlan {
    WaitsAt at;
    ClosedBy by;
    std::string note;
    bool done = false;
};
ClosePlan* g_plan = nullptr;

bool PlannedAt(WaitsAt at)
{
    return g_plan && !g_plan->done && g_plan->at == at;
}

// The close from outside while `box` waits. WM_CLOSE to the main frame comes with the pilot's
// answer to the box right behind it: the call that waited then goes on with what it holds.
void CloseFromOutside(HWND box, int pilotsAnswer)
{
    g_plan->done = true;
    std::ofstream(g_plan->note) << MonotonicMs() << "\n";
    switch (g_plan->by) {
    case ClosedBy::Sigterm:
        kill(getpid(), SIGTERM);
        break;
    case ClosedBy::Sigint:
        kill(getpid(), SIGINT);
        break;
    case ClosedBy::Sighup:
        kill(getpid(), SIGHUP);
        break;
    case ClosedBy::CloseToTheFrame:
        AfxGetMainWnd()->PostMessage(WM_CLOSE, 0, 0);
        ::PostMessage(box, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(pilotsAnswer), BN_CLICKED), 0);
        break;
    case ClosedBy::ScreenWindowDestroyed:
        plat::testing::DestroyScreenWindow();
        break;
    case ClosedBy::DisplayLost:
        plat::testing::LoseDisplay();
        break;
    }
}

// In the child: the program through its entry on the drive, the prompts answered as the pilot
// would, the positions the logger writes noted, and `end` done once four are written. Never
// returns: the process ends with the program's exit code (98 when it does not end).
[[noreturn]] void RunTheProgram(const ProgramDrive& drive, Start start, std::function<void()> end)
{
    std::thread([] {
        std::this_thread::sleep_for(150s);
        std::_Exit(98);
    }).detach();
    plat::SetDriveRoot('C', drive.C());
    // The map view's first update opens the flow controller's link: a controller that never
    // talks, not the machine's COM1, whose error box would stand in the pilot's way.
    static QuietController* const controller = new QuietController;
    (void)controller;
    theApp.m_programFile = "C:\\Corvane\\Velmora\\velmora";
    const std::string boxes = drive.Note(kBoxesFile);
    const std::string places_ = drive.Note(kPlacesFile);
    // The timed notices are noted, not stood through: a fresh drive's start shows one for three
    // seconds and the log's start one for two, in which the map and its flight stand still.
    SetTimedMessageWait([notices = drive.Note(kNoticesFile)](uint32_t ms) {
        std::string text = GetDlgItemText(GetTopWindow(nullptr), SMsgBox::kText);
        text.erase(0, text.find_first_not_of("\r\n"));
        std::ofstream(notices, std::ios::app) << text << "|" << ms << "\n";
    });
    if (PlannedAt(WaitsAt::FlowPortError))
        plat::SetComDevice(1, "/nonexistent/velmora-com1");
    // Closed at a prompt, the start still makes its frame, whose view opens the link to the
    // controller: that one is silent, and the hunt for its rate takes the time it takes a pilot.
    if (PlannedAt(WaitsAt::Disclaimer) || PlannedAt(WaitsAt::StartPrompt) || PlannedAt(WaitsAt::Options))
        g_FlowControl.SetLinkTiming(FlowLinkTiming{});
    plat::testing::OnModal([start, boxes, places_](CDialog& box) {
        const unsigned shown = box.m_nIDTemplate;
        if (PlannedAt(WaitsAt::Disclaimer) && shown == DMessageBox::kTemplate)
            return CloseFromOutside(box.m_hWnd, DMessageBox::kPictureButton);
        if (PlannedAt(WaitsAt::StartPrompt) && shown == DPromptBox::kTemplate)
            return CloseFromOutside(box.m_hWnd, DPromptBox::kRunButton);
        if (PlannedAt(WaitsAt::Options) && shown == DPromptBox::kTemplate) {
            plat::testing::Pump();
            return plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(DPromptBox::kSettingsButton)->m_hWnd));
        }
        if (PlannedAt(WaitsAt::Options) && shown == DPromptSettingsBox::kTemplate)
            return CloseFromOutside(box.m_hWnd, IDCANCEL);
        if (PlannedAt(WaitsAt::FlowPortError) && shown == plat::kMessageBoxTemplate)
            return CloseFromOutside(box.m_hWnd, IDIGNORE);
        if (PlannedAt(WaitsAt::AcceptPrompt) && shown == DAcceptPromptBox::kTemplate)
            return CloseFromOutside(box.m_hWnd, DAcceptPromptBox::kAcceptButton);
        if (box.m_nIDTemplate == DMessageBox::kTemplate || box.m_nIDTemplate == DPromptBox::kTemplate) {
            plat::testing::Pump();
            std::ofstream places(places_, std::ios::app);
            for (CWnd* w : {static_cast<CWnd*>(&box), static_cast<CWnd*>(theApp.m_pStartSky)}) {
                if (!w || !w->m_hWnd)
                    continue;
                CRect r;
                w->GetWindowRect(&r);
                places << (w == &box ? box.m_nIDTemplate : 0u) << " " << r.left << " " << r.top << " " << r.Width()
                       << " " << r.Height() << "\n";
            }
            if (box.m_nIDTemplate == DMessageBox::kTemplate)
                plat::testing::SaveScreen(plat::testing::OutputDir() + "/program-start-" +
                                          std::to_string(GetSystemMetrics(SM_CXSCREEN)) + ".png");
        }
        // A box's text, the lines drawn of it, and a picture to look at.
        const auto note = [&box, &boxes](int textId, const char* picture) {
            plat::testing::Pump();
            CWnd* text = box.GetDlgItem(textId);
            CRect boxRect, textRect;
            box.GetWindowRect(&boxRect);
            int lines = -1;
            if (text) {
                text->GetWindowRect(&textRect);
                textRect.OffsetRect(-boxRect.left, -boxRect.top);
                SavedWindow shot(box.m_hWnd, picture);
                lines = shot.ok() ? shot.InkLines(textRect) : -1;
            }
            std::ofstream(boxes, std::ios::app) << (text ? text->GetWindowText() : "<no text>") << "|" << lines << "\n";
        };
        if (box.m_nIDTemplate == DMessageBox::kTemplate) {
            if (theApp.g_MessageBoxCaption != "DISCLAIMER")
                note(DMessageBox::kText, "program-caution-box");
            plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(DMessageBox::kPictureButton)->m_hWnd));
        } else if (box.m_nIDTemplate == DPromptBox::kTemplate) {
            const bool run = start != Start::Declined;
            if (start == Start::OnTheSimulator)
                theApp.m_gpsSimulation = 1;  // as "Internal Simulator" in the options leaves it
            plat::testing::Touch(plat::testing::CenterOf(
                box.GetDlgItem(run ? DPromptBox::kRunButton : DPromptBox::kLogoButton)->m_hWnd));
        } else {
            // Any other box is answered at once.
            note(IDC_STATIC, "program-refusal-box");
            box.EndDialog(IDOK);
        }
        plat::testing::Pump();
    });

    // Notes each position the flight logger wrote, on the user-interface thread, as the view's
    // timer writes them.
    RecordingWindow watcher;
    if (!watcher.MakePopup(0, 0, 10, 10, WS_POPUP))
        std::_Exit(97);
    const std::string logged = drive.Note(kLoggedFile);
    SPosGps last;
    int count = 0;
    watcher.watched = {WM_TIMER};
    watcher.onMessage = [&](uint32_t message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_TIMER)
            return -2;
        // The question is modeless: it is looked for while its wait runs this timer.
        if (PlannedAt(WaitsAt::MapLoadFailure) && DConfirm::Open())
            CloseFromOutside(DConfirm::Open()->m_hWnd, DConfirm::kYesButton);
        const SPosGps fix = g_Logging.m_LogOut.GetLastLoggedFix();
        if (fix.latitude != last.latitude || fix.longitude != last.longitude) {
            last = fix;
            char line[96];
            std::snprintf(line, sizeof line, "%.9f %.9f %lld\n", fix.latitude, fix.longitude, MonotonicMs());
            std::ofstream(logged, std::ios::app) << line;
            if (++count == 4 && end)
                end();
        }
        watcher.log.clear();
        return 0;
    };
    watcher.SetTimer(1, 50);

    char name[] = "velmora";
    char* argv[] = {name, nullptr};
    const int code = AfxWinMain(1, argv);
    std::ofstream(drive.Note(kLinkRatesFile)) << controller->peer.Rates().size() << "\n";
    std::_Exit(code);
}

// The log's positions in degrees, read back as the playback reads them (in radians).
std::vector<std::pair<double, double>> LoggedPositions(const std::string& dataFolder)
{
    std::vector<std::pair<double, double>> positions;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
        std::string ext = entry.path().extension().string();
        for (char& ch : ext)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext != ".log")
            continue;
        SCorvaneLogFile log;
        EXPECT_EQ(log.Open(plat::WindowsPath(entry.path().string())), LFR_OK) << entry.path();
        for (int r = log.ReadNext(); r != LRR_END; r = log.ReadNext())
            if (r == LRR_POSITION)
                positions.emplace_back(log.GetValues().latitude * 180.0 / M_PI, log.GetValues().longitude * 180.0 / M_PI);
    }
    return positions;
}

// Every position the logger wrote up to the end is in the log, which reads back whole; the
// settings are backed up as at every orderly end.
void ExpectAnOrderlyEnd(const ProgramDrive& drive)
{
    const std::vector<std::string> noted = drive.Lines(kLoggedFile);
    ASSERT_GE(noted.size(), 4u) << "the notices shown: " << testing::PrintToString(drive.Lines(kNoticesFile));
    const auto positions = LoggedPositions(drive.C() + "/Corvane/Data");
    for (const std::string& line : noted) {
        double lat = 0.0, lon = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &lat, &lon), 2) << line;
        bool found = false;
        for (const auto& [plat_, plon] : positions)
            found = found || (std::abs(plat_ - lat) < 1e-8 && std::abs(plon - lon) < 1e-8);
        EXPECT_TRUE(found) << "not in the log: " << line;
    }
    EXPECT_GE(positions.size(), noted.size());
    EXPECT_EQ(TempDrive::Read(drive.C() + "/Corvane/Velmora/OrnwellBackup.ini"),
              TempDrive::Read(drive.C() + "/Corvane/Data/Ornwell.ini"));
}

// On a screen of another size than the cockpit's (a framebuffer, VELMORA_SCREEN_SIZE) the
// start-up window and the two prompts are centred on that screen, the first window included.
TEST(ProgramStart, TheStartUpIsCentredOnTheScreenItHas)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SIZE size{1024, 768};
    ProgramDrive drive;
    EXPECT_EXIT(
        {
            setenv("VELMORA_SCREEN_SIZE", "1024x768", 1);
            RunTheProgram(drive, Start::Declined, nullptr);
        },
        testing::ExitedWithCode(0), "");
    const std::vector<std::string> places = drive.Lines(kPlacesFile);
    // The disclaimer and the start prompt, each with the start-up window behind it.
    std::vector<unsigned> seen;
    for (const std::string& line : places) {
        unsigned what = 0;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%u %d %d %d %d", &what, &x, &y, &w, &h), 5) << line;
        seen.push_back(what);
        EXPECT_NEAR(x, (size.cx - w) / 2, 1) << line;
        EXPECT_NEAR(y, (size.cy - h) / 2, 1) << line;
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{DMessageBox::kTemplate, 0, DPromptBox::kTemplate, 0}));
}

// The desktop's close button (or Alt+F4, or the window manager) on the screen window while the
// simulator flies: the program closes as its own close does and the process ends with 0.
TEST(ProgramEnd, ClosingTheScreenWindowEndsTheProgramInOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramDrive drive;
    EXPECT_EXIT(RunTheProgram(drive, Start::OnTheSimulator, [] { plat::testing::CloseScreen(); }),
                testing::ExitedWithCode(0), "");
    ExpectAnOrderlyEnd(drive);
}

// The screen window destroyed by another program, or the display's server gone, while the
// simulator flies: the same, and the one-copy lock is free after.
void ExpectAnOrderlyEndAfter(void (*end)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramDrive drive;
    EXPECT_EXIT(RunTheProgram(drive, Start::OnTheSimulator, end), testing::ExitedWithCode(0), "");
    ExpectAnOrderlyEnd(drive);
    InstanceHolder next(drive.C());
    EXPECT_TRUE(next.Held());
}

TEST(ProgramEnd, ADestroyedScreenWindowEndsTheProgramInOrder)
{
    ExpectAnOrderlyEndAfter([] { plat::testing::DestroyScreenWindow(); });
}

TEST(ProgramEnd, ALostDisplayEndsTheProgramInOrder)
{
    ExpectAnOrderlyEndAfter([] { plat::testing::LoseDisplay(); });
}

// SIGTERM from outside (a service manager, a shut-down) while the simulator flies: the same.
TEST(ProgramEnd, SigtermEndsTheProgramInOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramDrive drive;
    EXPECT_EXIT(RunTheProgram(drive, Start::OnTheSimulator,
                              [] { std::thread([] { kill(getpid(), SIGTERM); }).detach(); }),
                testing::ExitedWithCode(0), "");
    ExpectAnOrderlyEnd(drive);
}

// A start the pilot declines ends quietly with 0, receiver or none, and keeps the settings; a
// start refused to a second copy shows its box with its text and ends quietly with 1.
TEST(ProgramEnd, ADeclinedStartEndsQuietly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramDrive drive;
    EXPECT_EXIT(
        {
            setenv("VELMORA_COM2", "/nonexistent/velmora-tty", 1);
            RunTheProgram(drive, Start::Declined, nullptr);
        },
        testing::ExitedWithCode(0), testing::IsEmpty());
    EXPECT_TRUE(drive.Lines(kBoxesFile).empty()) << testing::PrintToString(drive.Lines(kBoxesFile));
    EXPECT_TRUE(TempDrive::Exists(drive.C() + "/Corvane/Velmora/OrnwellBackup.ini"));
}

TEST(ProgramEnd, ARefusedStartShowsItsBoxAndEndsQuietly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramDrive drive;
    InstanceHolder other(drive.C());
    ASSERT_TRUE(other.Held());
    EXPECT_EXIT(RunTheProgram(drive, Start::OnTheSimulator, nullptr), testing::ExitedWithCode(1),
                testing::IsEmpty());
    // The box's text, and the two lines of it drawn.
    EXPECT_EQ(drive.Lines(kBoxesFile), (std::vector<std::string>{"Cannot run multiple instances", "of this program|2"}));
}

// RUN without the simulator while the receiver's port cannot be opened: before the start ends
// with 1, as without a receiver it does, a box tells the pilot which port and device, the
// system's error and what to do (give access, connect the receiver, or choose the simulator).
// The device is made by `makeDevice` in the run's folder, which the child shares. As an
// ordinary user, the program runs as the user the test runs as; for the superuser, whom file
// permissions do not bind, as nobody, with the run's folder opened up to it.
constexpr uid_t kNobody = 65534;

bool CanBecomeNobody()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(setgid(kNobody) == 0 && setuid(kNobody) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ExpectTheReceiverPortExplained(const std::function<std::string(const ProgramDrive&)>& makeDevice,
                                    const std::function<std::vector<std::string>(const std::string&)>& said,
                                    bool asOrdinaryUser)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramDrive drive;
    const std::string device = makeDevice(drive);
    const bool becomeNobody = asOrdinaryUser && geteuid() == 0;
    if (becomeNobody) {
        const std::string base = std::filesystem::path(drive.C()).parent_path().string();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
            if (entry.path() != device)
                chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
        chmod(base.c_str(), 0777);
    }
    EXPECT_EXIT(
        {
            setenv("VELMORA_COM2", device.c_str(), 1);
            if (becomeNobody) {
                // Its pictures go where it may write.
                setenv("VELMORA_BUILD_DIR", std::filesystem::path(drive.C()).parent_path().c_str(), 1);
                if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                    std::_Exit(96);
                // A runtime folder of its own, as a session gives its user: the test's is not
                // nobody's, and without one the program makes one in /tmp and leaves it.
                const std::string runtime = drive.Note("runtime-nobody");
                if (mkdir(runtime.c_str(), 0700) != 0)
                    std::_Exit(95);
                setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            }
            RunTheProgram(drive, Start::OnTheReceiver, nullptr);
        },
        testing::ExitedWithCode(1), testing::Truly([&](const std::string& output) {
            // The trace names the port, its device and the system's error on its own line, as
            // the box does: a log read later says why without the box.
            const size_t at = output.find("The GPS receiver did not start (error 2): Velmora does not run");
            if (at == std::string::npos)
                return false;
            const std::string line = output.substr(at, output.find('\n', at) - at);
            for (const std::string& text : said(device))
                if (line.find(text) == std::string::npos)
                    return false;
            return true;
        }));
    const std::vector<std::string> lines = drive.Lines(kBoxesFile);
    std::string box;
    for (const std::string& line : lines)
        box += line + "\n";
    for (const std::string& text : said(device))
        EXPECT_THAT(box, testing::HasSubstr(text));
    // Every line of it drawn: the box's lines, wrapped, are at least the text's lines.
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    const int drawn = std::atoi(last.substr(last.rfind('|') + 1).c_str());
    EXPECT_GE(drawn, static_cast<int>(lines.size())) << box;
}

TEST(ProgramEnd, AReceiverPortWithNoDeviceIsExplainedBeforeTheStartEnds)
{
    ExpectTheReceiverPortExplained([](const ProgramDrive&) { return std::string("/nonexistent/velmora-tty"); },
                                   [](const std::string&) {
                                       return std::vector<std::string>{
                                           "COM2 (/nonexistent/velmora-tty)", "The system cannot find the file specified.",
                                           "Connect the receiver, or set VELMORA_COM2 to its device.", "Simulate GPS"};
                                   },
                                   false);
}

TEST(ProgramEnd, AReceiverPortTheUserMayNotOpenIsExplainedBeforeTheStartEnds)
{
    if (geteuid() == 0 && !CanBecomeNobody())
        GTEST_SKIP() << "the superuser opens a device whatever its permissions, and cannot run the program as "
                        "nobody here: no port can be refused to it";
    ExpectTheReceiverPortExplained(
        [](const ProgramDrive& drive) {
            // A device node the user may neither read nor write, made once for the run.
            const std::string device = drive.Note("ttyS-locked");
            if (!TempDrive::Exists(device)) {
                TempDrive::Write(device, "");
                chmod(device.c_str(), 0);
            }
            return device;
        },
        [](const std::string& device) {
            return std::vector<std::string>{"COM2 (" + device + ")", "Access is denied.", "dialout", "Simulate GPS"};
        },
        true);
}

// Killed (SIGKILL) while it flies the simulator, at random moments and at chosen ones: every
// settings file and the job file is whole, old or new; every position logged more than a
// second before the kill reads back; and the next start runs, clearing what the kill left.
enum class Kill { AtRandom, JobWritten, JobBackedUp, DuringExitSave };

constexpr const char* kKilledFile = "killed.txt";
constexpr const char* kJobBefore = "job-before.txt";
constexpr const char* kJobAfter = "job-after.txt";
CJob::JobSaveStep g_killAtStep;
std::string g_killedNote;

[[noreturn]] void KillNow(const std::string& note)
{
    std::ofstream(note) << MonotonicMs() << "\n";
    kill(getpid(), SIGKILL);
    std::_Exit(95);
}

// A settings file is whole when it holds its last key line and ends with a line end.
void ExpectWhole(const std::string& native, const char* lastLine)
{
    SCOPED_TRACE(native);
    ASSERT_TRUE(TempDrive::Exists(native));
    const std::string bytes = TempDrive::Read(native);
    EXPECT_NE(bytes.find(lastLine), std::string::npos);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

std::vector<std::string> Leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos || name.find(".$$$") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

struct KillCase {
    const char* name;
    Kill kill;
};

// One process run per case (a death test's child runs its test from the start).
class ProgramCrash : public testing::TestWithParam<KillCase> {};

TEST_P(ProgramCrash, KilledAtAnyMomentLeavesEveryFileWholeAndTheNextStartRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const KillCase& c = GetParam();
    {
        ProgramDrive drive;
        // A first start leaves settings and their backup, the old state the kill must keep.
        EXPECT_EXIT(RunTheProgram(drive, Start::Declined, nullptr), testing::ExitedWithCode(0), "");
        const std::string data = drive.C() + "/Corvane/Data";
        const std::string program = drive.C() + "/Corvane/Velmora";
        const auto killAt = [&drive, &c] {
            g_killedNote = drive.Note(kKilledFile);
            switch (c.kill) {
            case Kill::AtRandom:
                // Chosen in the child, which notes when it was killed.
                std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::random_device()() % 3000));
                    KillNow(g_killedNote);
                }).detach();
                break;
            case Kill::JobWritten:
            case Kill::JobBackedUp: {
                // The job saved once, then saved again with another name and killed mid-save.
                CJob& job = *g_pDoc->GetJob();
                job.SetName("Before");
                g_pDoc->SaveJobAs(12);
                std::filesystem::copy_file(drive.C() + "/Corvane/Data/12.job", drive.Note(kJobBefore));
                job.SetName("After");
                job.SaveJob("C:\\Corvane", nullptr);
                std::filesystem::rename(drive.C() + "/Corvane/12.job", drive.Note(kJobAfter));
                g_killAtStep = c.kill == Kill::JobWritten ? CJob::JobSaveStep::Written : CJob::JobSaveStep::BackedUp;
                CJob::SetSaveStepHook([](CJob::JobSaveStep step) {
                    if (step == g_killAtStep)
                        KillNow(g_killedNote);
                });
                g_pDoc->SaveJobAs(12);
                std::_Exit(94);
            }
            case Kill::DuringExitSave: {
                // Killed as soon as the close begins to rewrite a settings file.
                const int watch = inotify_init1(IN_CLOEXEC);
                for (const char* folder : {"/Corvane/Data", "/Corvane/Velmora"})
                    inotify_add_watch(watch, (drive.C() + folder).c_str(), IN_CREATE);
                std::thread([watch] {
                    alignas(inotify_event) char events[4096];
                    for (;;) {
                        const ssize_t n = read(watch, events, sizeof events);
                        for (ssize_t at = 0; n > 0 && at < n;) {
                            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                            if (event->len > 0 && std::string(event->name).find(".ini.tmp") != std::string::npos)
                                KillNow(g_killedNote);
                            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                        }
                    }
                }).detach();
                plat::testing::CloseScreen();
                break;
            }
            }
        };
        EXPECT_EXIT(RunTheProgram(drive, Start::OnTheSimulator, killAt), testing::KilledBySignal(SIGKILL), "");

        ExpectWhole(data + "/Ornwell.ini", "INI_Version=");
        ExpectWhole(data + "/Ornwell2.ini", "RV2TargetMode=");
        ExpectWhole(data + "/OrnwellHQ.ini", "WTotModemBytes=");
        ExpectWhole(data + "/OrnwellRV2Liq.ini", "DualPQuick=");
        ExpectWhole(program + "/OrnwellBackup.ini", "INI_Version=");
        if (c.kill == Kill::JobWritten || c.kill == Kill::JobBackedUp) {
            EXPECT_EQ(TempDrive::Read(data + "/12.job"), TempDrive::Read(drive.Note(kJobBefore)));
            EXPECT_NE(TempDrive::Read(drive.Note(kJobAfter)), TempDrive::Read(drive.Note(kJobBefore)));
        }
        const std::vector<std::string> killed = drive.Lines(kKilledFile);
        ASSERT_EQ(killed.size(), 1u);
        const long long killedAt = std::atoll(killed[0].c_str());
        const auto positions = LoggedPositions(data);
        for (const std::string& line : drive.Lines(kLoggedFile)) {
            double lat = 0.0, lon = 0.0;
            long long at = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lld", &lat, &lon, &at), 3) << line;
            if (at > killedAt - 1000)
                continue;
            bool found = false;
            for (const auto& [plat_, plon] : positions)
                found = found || (std::abs(plat_ - lat) < 1e-8 && std::abs(plon - lon) < 1e-8);
            EXPECT_TRUE(found) << "logged before the kill, not in the log: " << line;
        }

        // The next start runs and clears the kill's leftovers.
        EXPECT_EXIT(RunTheProgram(drive, Start::Declined, nullptr), testing::ExitedWithCode(0), "");
        EXPECT_TRUE(Leftovers(data).empty()) << testing::PrintToString(Leftovers(data));
        EXPECT_TRUE(Leftovers(program).empty()) << testing::PrintToString(Leftovers(program));
        if (c.kill == Kill::JobWritten || c.kill == Kill::JobBackedUp)
            EXPECT_EQ(TempDrive::Read(data + "/12.job"), TempDrive::Read(drive.Note(kJobBefore)));
    }
}

const KillCase kKillCases[] = {
    {"AtARandomMoment", Kill::AtRandom},
    {"AtAnotherRandomMoment", Kill::AtRandom},
    {"WithTheNewJobWrittenBeforeItsBackup", Kill::JobWritten},
    {"WithTheBackupMadeBeforeTheRename", Kill::JobBackedUp},
    {"DuringTheExitsSettingsSave", Kill::DuringExitSave},
};
INSTANTIATE_TEST_SUITE_P(Kills, ProgramCrash, testing::ValuesIn(kKillCases),
                         [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });


// Closed from outside (SIGTERM, SIGINT, SIGHUP, or WM_CLOSE to its main frame) while it waits
// for the pilot at a prompt or a box: the wait ends as its cancel does, and the program closes
// in order with 0, soon (the faults took ten seconds and more, or never ended), its settings
// and its log whole. WM_CLOSE to the frame inside a box closes nothing under the call that
// waits there (the sanitizers would end the process otherwise).
struct CloseCase {
    const char* name;
    WaitsAt at;
    ClosedBy by;
};

class ProgramClosedFromOutside : public testing::TestWithParam<CloseCase> {};

bool InFlight(WaitsAt at)
{
    return at == WaitsAt::MapLoadFailure || at == WaitsAt::AcceptPrompt;
}

// In the child: the program run to the close the case plans.
[[noreturn]] void RunToTheClose(const ProgramDrive& drive, const CloseCase& c)
{
    ClosePlan plan{c.at, c.by, drive.Note(kClosedAtFile)};
    g_plan = &plan;
    const WaitsAt at = c.at;
    RunTheProgram(drive, Start::OnTheSimulator, [at] {
        if (at == WaitsAt::AcceptPrompt)
            AfxGetMainWnd()->PostMessage(ID_CELL_CNT, 1, 0);
        else if (at == WaitsAt::MapLoadFailure)
            g_pDoc->LoadPrescriptionMap("C:\\Corvane\\Data\\Gone.pmh");
    });
}

TEST_P(ProgramClosedFromOutside, EndsInOrderSoonWithItsSettingsAndLogWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CloseCase& c = GetParam();
    const bool inFlight = InFlight(c.at);
    ProgramDrive drive;
    const long long started = MonotonicMs();
    EXPECT_EXIT(RunToTheClose(drive, c), testing::ExitedWithCode(0), "");
    const long long ended = MonotonicMs();
    const std::vector<std::string> closed = drive.Lines(kClosedAtFile);
    ASSERT_EQ(closed.size(), 1u) << "the program never waited there";
    // A guard against waits that run on: a close takes well under a second, the faults took ten
    // and more, or never ended. A busy machine slows the whole child alike, so the close is
    // judged against the start the same child made up to the close, never against a fixed time.
    const long long closedAt = std::atoll(closed[0].c_str());
    const long long tookMs = ended - closedAt;
    const long long startMs = closedAt - started;
    EXPECT_LT(tookMs, std::max(10000LL, 2 * startMs)) << "ms from the close to the end, after a start of " << startMs
                                                      << " ms";
    RecordProperty("CloseToEndMs", std::to_string(tookMs));
    if (!InFlight(c.at)) {
        // Closed at a prompt the start makes its frame only to close it: the silent controller's
        // link is not hunted through its rates first, which took a pilot's close ten seconds.
        EXPECT_EQ(drive.Lines(kLinkRatesFile), (std::vector<std::string>{"0"}));
    }

    const std::string data = drive.C() + "/Corvane/Data";
    ExpectWhole(data + "/Ornwell.ini", "INI_Version=");
    ExpectWhole(data + "/Ornwell2.ini", "RV2TargetMode=");
    ExpectWhole(data + "/OrnwellHQ.ini", "WTotModemBytes=");
    ExpectWhole(data + "/OrnwellRV2Liq.ini", "DualPQuick=");
    if (inFlight)
        ExpectAnOrderlyEnd(drive);
    else
        EXPECT_EQ(TempDrive::Read(drive.C() + "/Corvane/Velmora/OrnwellBackup.ini"),
                  TempDrive::Read(data + "/Ornwell.ini"));
    // Nothing of it is left running: another copy gets the drive.
    InstanceHolder next(drive.C());
    EXPECT_TRUE(next.Held());
}

// In three groups, each a process of its own that runs well within CTest's time-out on a
// loaded machine: at the start's prompts and boxes, in flight, and with the window gone.
const CloseCase kAtTheStartCases[] = {
    {"SigtermAtTheDisclaimer", WaitsAt::Disclaimer, ClosedBy::Sigterm},
    {"SigintAtTheDisclaimer", WaitsAt::Disclaimer, ClosedBy::Sigint},
    {"SighupAtTheDisclaimer", WaitsAt::Disclaimer, ClosedBy::Sighup},
    {"SigtermAtTheStartPrompt", WaitsAt::StartPrompt, ClosedBy::Sigterm},
    {"SigintAtTheStartPrompt", WaitsAt::StartPrompt, ClosedBy::Sigint},
    {"SighupAtTheStartPrompt", WaitsAt::StartPrompt, ClosedBy::Sighup},
    {"SigtermInTheStartOptions", WaitsAt::Options, ClosedBy::Sigterm},
    {"SigintInTheStartOptions", WaitsAt::Options, ClosedBy::Sigint},
    {"SighupInTheStartOptions", WaitsAt::Options, ClosedBy::Sighup},
    {"SigtermAtTheFlowPortError", WaitsAt::FlowPortError, ClosedBy::Sigterm},
    {"SigintAtTheFlowPortError", WaitsAt::FlowPortError, ClosedBy::Sigint},
    {"SighupAtTheFlowPortError", WaitsAt::FlowPortError, ClosedBy::Sighup},
    {"CloseToTheFrameAtTheFlowPortError", WaitsAt::FlowPortError, ClosedBy::CloseToTheFrame},
};
const CloseCase kInFlightCases[] = {
    {"SigtermAtTheMapLoadFailure", WaitsAt::MapLoadFailure, ClosedBy::Sigterm},
    {"SigintAtTheMapLoadFailure", WaitsAt::MapLoadFailure, ClosedBy::Sigint},
    {"SighupAtTheMapLoadFailure", WaitsAt::MapLoadFailure, ClosedBy::Sighup},
    {"CloseToTheFrameAtTheMapLoadFailure", WaitsAt::MapLoadFailure, ClosedBy::CloseToTheFrame},
    {"SigtermAtTheAcceptPrompt", WaitsAt::AcceptPrompt, ClosedBy::Sigterm},
    {"SigintAtTheAcceptPrompt", WaitsAt::AcceptPrompt, ClosedBy::Sigint},
    {"SighupAtTheAcceptPrompt", WaitsAt::AcceptPrompt, ClosedBy::Sighup},
    {"CloseToTheFrameAtTheAcceptPrompt", WaitsAt::AcceptPrompt, ClosedBy::CloseToTheFrame},
};
const CloseCase kWindowGoneCases[] = {
    // Another program destroys the screen window (a session manager, a window manager that
    // crashed), or the display's server goes: the program runs on with no window no longer.
    {"ScreenWindowDestroyedAtTheStartPrompt", WaitsAt::StartPrompt, ClosedBy::ScreenWindowDestroyed},
    {"ScreenWindowDestroyedAtTheFlowPortError", WaitsAt::FlowPortError, ClosedBy::ScreenWindowDestroyed},
    {"ScreenWindowDestroyedAtTheMapLoadFailure", WaitsAt::MapLoadFailure, ClosedBy::ScreenWindowDestroyed},
    {"ScreenWindowDestroyedAtTheAcceptPrompt", WaitsAt::AcceptPrompt, ClosedBy::ScreenWindowDestroyed},
    {"DisplayLostAtTheStartPrompt", WaitsAt::StartPrompt, ClosedBy::DisplayLost},
    {"DisplayLostAtTheFlowPortError", WaitsAt::FlowPortError, ClosedBy::DisplayLost},
    {"DisplayLostAtTheMapLoadFailure", WaitsAt::MapLoadFailure, ClosedBy::DisplayLost},
    {"DisplayLostAtTheAcceptPrompt", WaitsAt::AcceptPrompt, ClosedBy::DisplayLost},
};
std::string CloseCaseName(const testing::TestParamInfo<CloseCase>& info)
{
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(AtTheStart, ProgramClosedFromOutside, testing::ValuesIn(kAtTheStartCases), CloseCaseName);
INSTANTIATE_TEST_SUITE_P(InFlight, ProgramClosedFromOutside, testing::ValuesIn(kInFlightCases), CloseCaseName);
INSTANTIATE_TEST_SUITE_P(WindowGone, ProgramClosedFromOutside, testing::ValuesIn(kWindowGoneCases), CloseCaseName);

}  // namespace
