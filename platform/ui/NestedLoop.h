#pragma once
// A message loop that runs inside a handler: a modal box's, a question's wait for its answer, a
// wait that keeps the windows alive. Each turns the thread's own cycle (take a message,
// translate, dispatch); what sets them apart is when they end. A close asked for from outside
// (CloseRequest) ends every one of them as its cancel would: the window a loop waits for is sent
// WM_CLOSE, and the loop ends whether that window went or not; a plain wait stops. The request
// stays until the main loop takes it, so every loop round the first ends in turn, and one begun
// meanwhile ends at once. While any runs, the main frame holds back its own close (CFrameWnd):
// the calls waiting here still use what goes with it. User-interface thread; loops nest to any
// depth.
#include <utility>
#include <vector>

#include "platform/ui/WinUser.h"

namespace plat {

// One round of handling what is waiting, in which each timer fires once at most: a timer due
// again by the time the rest has been handled (its handling outlasts its period on a slow
// machine) waits for the next round, else the round, and any wait around it, would never end.
class TimerRound {
public:
    // Whether the message waiting next may be taken in this round: false for a timer the round
    // has fired already. A timer it allows counts as fired.
    bool AllowsNext();

private:
    std::vector<std::pair<HWND, WPARAM>> m_fired;
};

class NestedLoop {
public:
    // waitedFor: the window whose end the loop waits for (a box); null for a plain wait.
    explicit NestedLoop(HWND waitedFor = nullptr);
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

    // False once the loop is to end: a close was asked for (the window waited for has had its
    // WM_CLOSE), or WM_QUIT came to it.
    bool Continues();
    // One turn as the main loop's: waits for the next message, lets the innermost modal box
    // pre-translate it, translates and dispatches it. False as Continues; a WM_QUIT taken is
    // posted again for the loops outside.
    bool Turn();
    // Every message waiting, each translated and dispatched as it comes (no pre-translation,
    // no wait); a timer fires once at most, so one that is always due cannot keep it going.
    // False as Turn.
    bool Drain();
    // Whether WM_QUIT ended the loop.
    bool QuitCame() const { return m_quit; }

    // How many such loops run on the calling thread.
    static int Depth();

private:
    HWND m_waitedFor;
    bool m_closeSeen = false;
    bool m_quit = false;
};

}  // namespace plat
