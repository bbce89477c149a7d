// The screen as a desktop, a framebuffer or a service manager treats the program: its window
// closed from outside, the signals that ask for an end, a new size, and no screen at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/WaitMs.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CloseRequest.h"
#include "platform/ui/CloseSignals.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/platform/Watchdog.h"
#include "tests/support/SavedWindow.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// The program's main frame, as far as closing goes: it notes when its window goes, and closes.
class NotingFrame : public CFrameWnd {
public:
    std::function<void()> onClose;

protected:
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE && onClose)
            onClose();
        if (message == WM_DESTROY)
            Events().push_back(plat::ModalStack().empty() ? "the main window closed"
                                                          : "the main window closed inside a modal box");
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// Makes its main window, then does `step` once when the program has gone quiet.
class StepApp : public CWinApp {
public:
    explicit StepApp(std::function<void(StepApp&)> step) : CWinApp("Screen"), m_step(std::move(step)) {}
    bool InitInstance() override
    {
        frame = new NotingFrame;  // deletes itself when its window goes
        if (!frame->CreateEx(0, nullptr, "Screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, nullptr, 0)) {
            frame = nullptr;
            return false;
        }
        m_pMainWnd = frame;
        return true;
    }
    bool OnIdle(long count) override
    {
        if (CWinApp::OnIdle(count))
            return true;
        if (m_step) {
            auto step = std::move(m_step);
            m_step = nullptr;
            step(*this);
        }
        return false;
    }
    int ExitInstance() override
    {
        Events().push_back("ExitInstance");
        return CWinApp::ExitInstance();
    }
    NotingFrame* frame = nullptr;

private:
    std::function<void(StepApp&)> m_step;
};

int RunProgram()
{
    char name[] = "screen";
    char* argv[] = {name, nullptr};
    Watchdog watchdog(60s);
    return AfxWinMain(1, argv);
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        Events().clear();
    }
    void TearDown() override
    {
        plat::testing::OnModal(nullptr);
        AfxSetMainWnd(nullptr);
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

// The threads of the toolkit's pool the process runs now, by the name the toolkit gives them.
int PooledThreads()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name.find("pooled") != std::string::npos;
    }
    return count;
}

// Putting the screen's picture on the screen starts no threads of the toolkit's pool: those
// would work on the picture unordered, as far as the tools that watch our threads can tell,
// with the windows the user-interface thread draws next.
TEST(ScreenPresent, PresentingAWholeScreenStartsNoPooledThread)
{
    ASSERT_TRUE(plat::testing::StartUi());
    RecordingWindow whole;
    ASSERT_TRUE(whole.MakePopup(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(RedrawWindow(whole.m_hWnd, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
        plat::testing::Pump();
    }
    EXPECT_EQ(PooledThreads(), 0);
    whole.DestroyWindow();
}

// A modal box that does `inside` once it is up, and notes how it ended.
void ModalBox(const char* name, std::function<void()> inside)
{
    plat::DialogTemplate t;
    t.id = 9401;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 120;
    t.cy = 60;
    CDialog box;
    box.InitModalIndirect(t, nullptr);
    plat::testing::OnModal([&](CDialog& shown) {
        if (&shown == &box && inside)
            std::exchange(inside, nullptr)();
    });
    const int result = box.DoModal();
    Events().push_back(std::string(name) + (result == IDCANCEL ? " was cancelled" : " ended otherwise"));
    plat::testing::OnModal(nullptr);
}

// A message box that does `inside` once it is up, and notes its answer.
void MessageBoxWith(uint32_t type, std::function<void()> inside)
{
    plat::testing::OnModal([&](CDialog&) {
        if (inside)
            std::exchange(inside, nullptr)();
    });
    const int answer = MessageBox(AfxGetMainWnd()->m_hWnd, "ERROR 2 opening Flow Control port!", "Screen", type);
    plat::testing::OnModal(nullptr);
    const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    Events().push_back(std::string("the message box answered ") + (answer > 0 && answer < 8 ? names[answer] : "?"));
}

void PostCloseToTheMainWindow()
{
    AfxGetMainWnd()->PostMessage(WM_CLOSE, 0, 0);
}

// The desktop's close button on the screen window, and SIGTERM, SIGINT and SIGHUP, reach the
// main window as WM_CLOSE from the main loop, never inside a handler still running: a box or a
// wait running at the time ends as its cancel would (a message box without one with its safe
// answer), boxes nested in boxes innermost first, and one begun after the request ends at once.
// WM_CLOSE that reaches the main window inside a box is the same request. The program then ends
// with exit code 0.
TEST_F(Screen, ACloseFromOutsideReachesTheMainWindowFromTheMainLoop)
{
    struct Case {
        const char* name;
        std::function<void()> close;
        std::vector<std::string> inside;  // what the step notes before it returns
    };
    const Case cases[] = {
        {"close button", [] { plat::testing::CloseScreen(); }, {}},
        {"SIGTERM", [] { kill(getpid(), SIGTERM); }, {}},
        {"SIGINT", [] { kill(getpid(), SIGINT); }, {}},
        {"SIGHUP", [] { kill(getpid(), SIGHUP); }, {}},
        {"close button over a modal box", [] { ModalBox("the modal box", [] { plat::testing::CloseScreen(); }); },
         {"the modal box was cancelled"}},
        {"SIGTERM over boxes in boxes",
         [] {
             ModalBox("the outer box", [] { ModalBox("the inner box", [] { kill(getpid(), SIGTERM); }); });
         },
         {"the inner box was cancelled", "the outer box was cancelled"}},
        {"SIGTERM over a message box without a cancel",
         [] { MessageBoxWith(MB_ABORTRETRYIGNORE, [] { kill(getpid(), SIGTERM); }); },
         {"the message box answered Abort"}},
        {"SIGHUP over a message box with one",
         [] { MessageBoxWith(MB_YESNOCANCEL, [] { kill(getpid(), SIGHUP); }); },
         {"the message box answered Cancel"}},
        {"a message box after the close button",
         [] {
             plat::testing::CloseScreen();
             MessageBoxWith(MB_YESNO, nullptr);
         },
         {"the message box answered No"}},
        {"SIGINT during a wait that pumps",
         [] {
             // The signal comes once the wait runs.
             RecordingWindow timer;
             timer.MakePopup(0, 0, 10, 10, WS_POPUP);
             timer.onMessage = [&timer](uint32_t message, WPARAM, LPARAM) -> LRESULT {
                 if (message == WM_TIMER && timer.KillTimer(1))
                     kill(getpid(), SIGINT);
                 return -2;
             };
             timer.watched = {WM_TIMER};
             timer.SetTimer(1, 50);
             const auto start = std::chrono::steady_clock::now();
             WaitMs(120000, true);
             Events().push_back(std::chrono::steady_clock::now() - start < 60s ? "the wait ended" : "the wait ran out");
             timer.DestroyWindow();
         },
         {"the wait ended"}},
        {"WM_CLOSE to the main window inside a modal box",
         [] { ModalBox("the modal box", PostCloseToTheMainWindow); },
         {"the modal box was cancelled"}},
        {"WM_CLOSE to the main window inside a message box",
         [] { MessageBoxWith(MB_ABORTRETRYIGNORE, PostCloseToTheMainWindow); },
         {"the message box answered Abort"}},
    };
    for (const Case& c : cases) {
        Events().clear();
        StepApp app([&](StepApp&) {
            c.close();
            Events().push_back("the step returned");
        });
        EXPECT_EQ(RunProgram(), 0) << c.name;
        std::vector<std::string> expected = c.inside;
        expected.push_back("the step returned");
        expected.push_back("the main window closed");
        expected.push_back("ExitInstance");
        EXPECT_EQ(Events(), expected) << c.name;
        EXPECT_FALSE(plat::CloseRequested()) << c.name;
    }
    // The screen stays: only the program closed.
    EXPECT_TRUE(plat::testing::SaveScreen(plat::testing::OutputDir() + "/screen-after-close.png"));
}

// A wait that only peeks (a question waiting for its answer) sees the keys the screen received
// meanwhile: a peek takes in the screen's input without waiting for it.
TEST_F(Screen, APeekTakesInAKeyTheScreenHasNotHandedOverYet)
{
    RecordingWindow window;
    ASSERT_TRUE(window.MakePopup(10, 10, 100, 60));
    window.watched = {WM_KEYDOWN};
    window.SetFocus();
    window.log.clear();  // what its making brought
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    plat::testing::KeyDownQueued(VK_RETURN);
    for (int peeks = 0; peeks < 100 && window.Count(WM_KEYDOWN) == 0; ++peeks)
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    ASSERT_EQ(window.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(window.log[0].wParam, static_cast<WPARAM>(VK_RETURN));
    window.DestroyWindow();
}

// Outside the program's loop the signals are the caller's again.
TEST_F(Screen, TheSignalsAreTheProgramsOnlyWhileItRuns)
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        CloseSignals signals;
        ASSERT_TRUE(signals.IsInstalled());
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A second signal while the close asked for by the first still runs ends the process at once,
// by that signal.
TEST(ScreenSignals, ASecondSignalDuringTheCloseEndsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_TRUE(plat::testing::StartUi());
            StepApp app([](StepApp& a) {
                // The close takes its time: another signal comes meanwhile.
                a.frame->onClose = [] { kill(getpid(), SIGTERM); };
                kill(getpid(), SIGTERM);
            });
            RunProgram();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// A maximised window fills the screen again after the screen changed size, every top-level
// window hears of the new size, and the screen's picture is the new size with nothing left
// unpainted; a window of its own size keeps it.
TEST_F(Screen, ANewScreenSizeIsAChangeOfDisplayResolution)
{
    const SIZE before{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RecordingWindow maximised, plain;
    maximised.colour = RGB(0, 0, 160);
    plain.colour = RGB(160, 0, 0);
    ASSERT_TRUE(maximised.MakePopup(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_MAXIMIZE));
    ASSERT_TRUE(plain.MakePopup(20, 30, 120, 80));
    plat::testing::Pump();
    SavedWindow small(SavedWindow::ScreenAsIs{}, "screen-before-resize");
    ASSERT_TRUE(small.ok());

    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{800, 600}, Case{1024, 768}, Case{before.cx, before.cy}}) {
        maximised.log.clear();
        plat::testing::ResizeScreen(c.width, c.height);
        ASSERT_TRUE(plat::testing::RunUntil([&] { return GetSystemMetrics(SM_CXSCREEN) == c.width; }, 10000))
            << c.width;
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
        CRect r;
        maximised.GetWindowRect(&r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
        plain.GetWindowRect(&r);
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{20, 30, 140, 110}));
        ASSERT_EQ(maximised.Count(WM_DISPLAYCHANGE), 1) << c.width;
        for (const RecordingWindow::Entry& e : maximised.log) {
            if (e.message == WM_DISPLAYCHANGE) {
                EXPECT_EQ(e.lParam, MAKELPARAM(c.width, c.height));
            }
        }
        EXPECT_GE(maximised.Count(WM_SIZE), 1) << c.width;
        plat::testing::Pump();
        SavedWindow picture(SavedWindow::ScreenAsIs{}, "screen-after-resize-" + std::to_string(c.width));
        ASSERT_TRUE(picture.ok());
        // The far corner is the maximised window's, the plain window where it was.
        EXPECT_EQ(picture.At(c.width - 1, c.height - 1), maximised.colour) << c.width;
        EXPECT_EQ(picture.At(30, 40), plain.colour) << c.width;
        EXPECT_EQ(picture.Count(CRect(c.width - 40, c.height - 40, c.width, c.height), maximised.colour), 1600);
    }
}

// The first window of a program brings the screen up: a box centred on the screen is centred on
// the screen as it really is, and a message box's text is measured in its real fonts, so that it
// shows, every line of it. (A fresh process: nothing has started the screen before.)
TEST(ScreenFirstWindow, TheFirstBoxIsCentredOnTheRealScreenAndShowsItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("VELMORA_SCREEN_SIZE", "1024x768", 1);
            int fault = 0;
            plat::testing::OnModal([&](CDialog& box) {
                CRect r;
                box.GetWindowRect(&r);
                if (std::abs(r.left - (1024 - r.Width()) / 2) > 1 || std::abs(r.top - (768 - r.Height()) / 2) > 1)
                    fault = 2;
                CWnd* text = box.GetDlgItem(IDC_STATIC);
                if (!text || text->GetWindowText() != "Cannot run multiple instances\nof this program")
                    fault = 3;
                plat::testing::Pump();
                SavedWindow picture(box.m_hWnd, "refusal-box-first-window");
                if (!picture.ok() || !text) {
                    fault = 4;
                } else {
                    CRect t;
                    text->GetWindowRect(&t);
                    t.OffsetRect(-r.left, -r.top);
                    if (picture.InkLines(t) != 2)
                        fault = 5;
                }
                box.EndDialog(IDOK);
            });
            MessageBox(nullptr, "Cannot run multiple instances\nof this program", "Velmora", MB_OK);
            std::_Exit(fault);
        },
        testing::ExitedWithCode(0), "");
}

// Without a display, a Wayland display or a framebuffer the program says so in one line that
// names what it tried and what to set, and ends with 1; a display that cannot be opened the
// same, where the toolkit would abort.
TEST(ScreenNone, WithoutAScreenTheProgramSaysSoInOneLineAndEnds)
{
    if (access("/dev/fb0", W_OK) == 0)
        GTEST_SKIP() << "this machine has a framebuffer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* display;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing", nullptr,
         "^[^\n]*: no screen: DISPLAY and WAYLAND_DISPLAY are not set and there is no framebuffer \\(/dev/fb0\\); "
         "set DISPLAY or WAYLAND_DISPLAY [^\n]*QT_QPA_PLATFORM=linuxfb[^\n]*\n$"},
        {"a display nobody serves", ":93",
         "^[^\n]*: cannot open the desktop DISPLAY=\":93\" \\([^\n]*\\); set DISPLAY or WAYLAND_DISPLAY [^\n]*\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                unsetenv("QT_QPA_PLATFORM");
                unsetenv("WAYLAND_DISPLAY");
                if (c.display)
                    setenv("DISPLAY", c.display, 1);
                else
                    unsetenv("DISPLAY");
                StepApp app([](StepApp&) {});
                std::_Exit(RunProgram() == 1 && Events().empty() ? 1 : 7);
            },
            testing::ExitedWithCode(1), testing::MatchesRegex(c.expected))
            << c.name;
    }
}

}  // namespace
