/*
 * Drives the window layer from the test's own thread. It picks the offscreen platform and starts
 * the backend, turns keys, pointer, touch and screen events into backend injections, and runs a
 * message loop of its own in place of the main one. Modal dialogs meet one hook that reads shared
 * state in order: queued answers by template, then the test's action, then the unanswered path,
 * which ends and reports the dialog. StartUi and every function that sets answers installs the
 * hook.
 */
#include "platform/ui/testing/UiHarness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <utility>

#include "platform/ui/CloseRequest.h"
#include "platform/ui/NestedLoop.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace plat::testing {

namespace {

// Pending pairs are (template id, result), kept in the order added; the action serves any dialog
// no pair matches; unanswered takes reports in place of the standard error stream.
struct Answers {
    std::deque<std::pair<unsigned, int>> pending;
    std::function<void(CDialog&)> action;
    std::function<void(const std::string&)> unanswered;
};

// A function-local static, so the hook and the setters share one instance, built on first use.
Answers& TheAnswers()
{
    static Answers a;
    return a;
}

void InstallHook()
{
    plat::SetModalHook([](CDialog& dlg) {
        Answers& a = TheAnswers();
        // Only the first pair for the template is taken, so two answers for one template serve two
        // showings in order; returning right after the erase keeps the dead iterator unused.
        for (auto it = a.pending.begin(); it != a.pending.end(); ++it) {
            if (it->first == dlg.m_nIDTemplate) {
                int result = it->second;
                a.pending.erase(it);
                dlg.EndDialog(result);
                return;
            }
        }
        if (a.action)
            a.action(dlg);
        else
            EndUnanswered(dlg);
    });
}

// Handles at most one message; false when the queue is empty or the message is WM_QUIT.
bool DispatchOne()
{
    // Outside every nested loop the test's loop stands for the main loop: a close asked for from
    // outside goes on to the main window from here, as the main loop would send it.
    if (NestedLoop::Depth() == 0 && TakeCloseRequest())
        if (HWND main = MainWindowHandle(); main && ::IsWindow(main))
            ::PostMessage(main, WM_CLOSE, 0, 0);
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        // Posted again so an enclosing loop still sees the quit; the false return stops Pump.
        PostQuitMessage(static_cast<int>(msg.wParam));  // not ours to take
        return false;
    }
    auto& modals = plat::ModalStack();
    // The top modal dialog, if any, is handed to PreTranslate; only messages it leaves are
    // translated and dispatched.
    if (!plat::PreTranslate(&msg, modals.empty() ? nullptr : modals.back())) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

}  // namespace

bool StartUi()
{
    // Set only when unset, so a run may choose another platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InstallHook();
    return backend::Start();
}

void KeyDown(uint32_t vk)
{
    backend::InjectKey(vk, true);
}

void KeyUp(uint32_t vk)
{
    backend::InjectKey(vk, false);
}

void KeyDownQueued(uint32_t vk)
{
    backend::InjectKey(vk, true, true);
}

void SendKey(uint32_t vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

void Press(POINT pt)
{
    backend::InjectMouse(backend::Pointer::Press, pt);
}

void Release(POINT pt)
{
    backend::InjectMouse(backend::Pointer::Release, pt);
}

void MoveTo(POINT pt)
{
    backend::InjectMouse(backend::Pointer::Move, pt);
}

void Click(POINT pt)
{
    Press(pt);
    Release(pt);
}

void Touch(POINT pt)
{
    backend::InjectTouch(backend::Pointer::Press, pt);
    backend::InjectTouch(backend::Pointer::Release, pt);
}

POINT CenterOf(HWND hwnd)
{
    RECT rc{};
    GetClientRect(hwnd, &rc);
    POINT p{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(hwnd, &p);
    return p;
}

bool RunUntil(const std::function<bool()>& done, uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        // The limit holds while messages keep coming too: a timer whose handling takes longer
        // than its period on a busy machine never lets the queue run dry.
        const bool dispatched = DispatchOne();
        // The deadline is checked after every dispatch, not only when idle: with messages always
        // waiting and 5000 ms, the loop still returns done() once 5000 ms pass.
        auto now = Clock::now();
        if (now >= deadline)
            return done();
        if (dispatched)
            continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // Waits for new work at most 20 ms and never past the deadline: with 7 ms left it waits 7.
        ThreadQueue::Current()->WaitAtMost(static_cast<int>(std::min<long long>(left, 20)));
    }
}

void RunFor(uint32_t ms)
{
    RunUntil([] { return false; }, ms);
}

void Pump()
{
    TimerRound round;
    // TimerRound lets each timer fire once per Pump, so the loop ends even while a timer keeps
    // coming due.
    while (round.AllowsNext() && DispatchOne()) {
    }
}

void CloseScreen()
{
    backend::InjectClose();
}

void ResizeScreen(int width, int height)
{
    backend::InjectResize(width, height);
}

void DestroyScreenWindow()
{
    backend::InjectScreenDestroyed();
}

void LoseDisplay()
{
    backend::InjectDisplayLost();
}

void LeaveScreen(POINT outside)
{
    backend::InjectLeave(outside);
}

void AnswerModal(unsigned templateId, int result)
{
    InstallHook();
    TheAnswers().pending.emplace_back(templateId, result);
}

void OnModal(std::function<void(CDialog&)> action)
{
    InstallHook();
    TheAnswers().action = std::move(action);
}

void EndUnanswered(CDialog& dialog)
{
    std::string report = "unexpected dialog " + std::to_string(dialog.m_nIDTemplate) + " \"" +
                         dialog.GetWindowText() + "\"";
    // A message box ends with -1 and also reports its static text; any other dialog ends with
    // IDCANCEL.
    const bool box = dialog.m_nIDTemplate == plat::kMessageBoxTemplate;
    if (box)
        report += ": " + dialog.GetDlgItemText(IDC_STATIC);
    // No answer is what a close gives a message box: its safe one.
    dialog.EndDialog(box ? -1 : IDCANCEL);
    if (TheAnswers().unanswered)
        TheAnswers().unanswered(report);
    else
        std::fprintf(stderr, "%s\n", report.c_str());
}

std::function<void(const std::string& report)> OnUnansweredModal(std::function<void(const std::string& report)> report)
{
    InstallHook();
    // The reporter replaced is returned so a test can put it back.
    return std::exchange(TheAnswers().unanswered, std::move(report));
}

void ClearModalAnswers()
{
    TheAnswers().pending.clear();
    // The unanswered reporter is left as it is.
    TheAnswers().action = nullptr;
}

bool SaveScreen(const std::string& path)
{
    // Waiting messages are handled first so pending paints are on the screen before it is saved.
    Pump();
    return plat::SaveScreenPng(path);
}

bool SaveWindow(HWND hwnd, const std::string& path)
{
    Pump();
    return plat::SaveWindowPng(hwnd, path);
}

bool SaveScreenAsIs(const std::string& path)
{
    return plat::SaveScreenPng(path);
}

std::string OutputDir()
{
    namespace fs = std::filesystem;
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    // An unset or empty variable falls back to the system's temporary folder; errors of
    // create_directories are dropped into ec, so the folder returned may not exist.
    fs::path dir = fs::path(build && *build ? build : fs::temp_directory_path().string()) / "test-output";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string ClassNameOf(HWND hwnd)
{
    const std::shared_ptr<Window> w = plat::Find(hwnd);
    // Empty for an unknown handle or a window with no class.
    return w && w->cls ? w->cls->name : std::string();
}

void SetInputClock(std::function<uint32_t()> clock)
{
    plat::SetClockForTests(std::move(clock));
}

std::vector<std::string> ToolkitWarnings()
{
    return backend::TakeToolkitWarnings();
}

}  // namespace plat::testing
