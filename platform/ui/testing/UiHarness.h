#pragma once
// The test harness of the window layer. Tests of the layer and of every dialog start the screen
// offscreen, give it keys, clicks and touches as the screen would, run the message loop until
// what they wait for holds, answer modal boxes, and save the screen or one window as a PNG.
// All on the thread that started it (the test's own thread).
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CDialog.h"
#include "platform/ui/WinUser.h"

namespace plat::testing {

// Starts the layer on this thread (offscreen unless QT_QPA_PLATFORM says otherwise).
bool StartUi();

// Keys of the keypad: key-down then key-up, through the screen's key events.
void SendKey(uint32_t vk);
void KeyDown(uint32_t vk);
void KeyUp(uint32_t vk);
// A key down the screen holds and has not handed over yet, as one pressed while the program is busy.
void KeyDownQueued(uint32_t vk);
// The left mouse button at a screen point.
void Click(POINT screenPt);
void Press(POINT screenPt);
void Release(POINT screenPt);
void MoveTo(POINT screenPt);
// A finger on the touch screen: down and up at one point.
void Touch(POINT screenPt);
// The middle of a window (its client area) in screen coordinates.
POINT CenterOf(HWND hwnd);
// The screen window as a desktop treats it: its close button, and a new size (maximised, or a
// framebuffer of another size). The size arrives as the toolkit's resize event.
void CloseScreen();
void ResizeScreen(int width, int height);
// The screen window destroyed by another program (a session manager, a window manager that
// crashed); the display's connection lost (its server gone), which the desktop's toolkit reports
// with a warning as it ends the process. Each as the toolkit delivers it.
void DestroyScreenWindow();
void LoseDisplay();
// The pointer leaves the screen window for a point beyond its edges (screen coordinates), as onto
// another program's window.
void LeaveScreen(POINT outside);

// Runs the message loop (pre-translation included) until done() holds or timeoutMs pass, even
// while messages keep coming; returns whether it held.
bool RunUntil(const std::function<bool()>& done, uint32_t timeoutMs = 5000);
// Runs the message loop for ms milliseconds.
void RunFor(uint32_t ms);
// Handles what is waiting, then returns: each timer once at most, so a timer that comes due
// again while the rest is handled cannot keep it going.
void Pump();

// Answers: the next modal dialog of that template ends with that result as soon as it shows.
void AnswerModal(unsigned templateId, int result);
// Runs for every modal dialog as it shows (after the answers above); null removes it.
void OnModal(std::function<void(CDialog&)> action);
// Clears the answers and the action.
void ClearModalAnswers();
// A modal dialog nobody answers (no answer above for it, no action) is ended as it shows, as a
// close from outside ends it (a message box with its safe answer, any other cancelled), and
// reported with its template, caption and the text of a message box: no test waits for a person.
// The report goes to the standard error stream unless a test program gives it somewhere; the
// reporter replaced is returned.
void EndUnanswered(CDialog& dialog);
std::function<void(const std::string& report)> OnUnansweredModal(std::function<void(const std::string& report)> report);

// PNG pictures of the whole screen or of one window (with its frame).
bool SaveScreen(const std::string& path);
bool SaveWindow(HWND hwnd, const std::string& path);
// The screen as it stands, with nothing waiting handled first: a look at what a thread that
// blocks without dispatching has put on the screen.
bool SaveScreenAsIs(const std::string& path);
// A folder for such files: $VELMORA_BUILD_DIR/test-output, made when missing.
std::string OutputDir();

// The window class a window was made of ("Button", "Static", ...); empty for no window.
std::string ClassNameOf(HWND hwnd);

// The clock of input and messages (milliseconds), for double-click timing; null: the real one.
void SetInputClock(std::function<uint32_t()> clock);

// Qt's warnings since the last call.
std::vector<std::string> ToolkitWarnings();

}  // namespace plat::testing
