#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "foundation/PumpMessages.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"

namespace {

using plat::testing::Pump;
using plat::testing::RunUntil;

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
    void TearDown() override
    {
        plat::testing::SetInputClock(nullptr);
        Pump();
    }
    // Timers on a clock the test moves, so no timer falls due while a pump runs.
    void StopTheClock() { plat::testing::SetInputClock([this] { return now; }); }
    uint32_t now = 1000;
};

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST_F(MessageQueue, PostedMessagesComeInOrderThenPaintThenTimer)
{
    StopTheClock();
    RecordingWindow w;
    ASSERT_TRUE(w.MakePopup(10, 10, 50, 50));
    Pump();  // its first paint
    w.watched = {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT, WM_TIMER};
    w.log.clear();
    w.SetTimer(1, 10);
    w.Invalidate();
    now += 30;  // the timer is due: it still waits for the posted messages and the paint
    w.PostMessage(WM_USER + 1);
    w.PostMessage(WM_USER + 2);
    w.PostMessage(WM_USER + 3);
    Pump();
    w.KillTimer(1);
    std::vector<uint32_t> expected = {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT, WM_TIMER};
    EXPECT_EQ(w.Messages(), expected);
}

TEST_F(MessageQueue, TimerIdsArePerWindowCoalescedAndRearmedWhenSetAgain)
{
    StopTheClock();
    RecordingWindow a, b;
    a.watched = b.watched = {WM_TIMER};
    ASSERT_TRUE(a.MakePopup(0, 0, 10, 10, WS_POPUP));
    ASSERT_TRUE(b.MakePopup(0, 0, 10, 10, WS_POPUP));
    EXPECT_EQ(a.SetTimer(1, 10), 1u);
    EXPECT_EQ(b.SetTimer(1, 10), 1u);  // the same id on another window is another timer
    EXPECT_EQ(b.SetTimer(2, 10), 2u);
    now += 70;  // several periods pass unserved
    Pump();
    // One WM_TIMER per timer, however many periods passed.
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_EQ(a.log[0].wParam, 1u);
    ASSERT_EQ(b.log.size(), 2u);
    EXPECT_EQ(b.log[0].wParam + b.log[1].wParam, 3u);

    // Set again with a long period, timer 1 of a waits again from now; b's timers go on.
    a.log.clear();
    b.log.clear();
    now += 5;
    a.SetTimer(1, 60000);
    for (int i = 0; i < 6; ++i) {
        now += 10;
        Pump();
    }
    EXPECT_EQ(b.Count(WM_TIMER), 12);
    EXPECT_EQ(a.Count(WM_TIMER), 0);
    EXPECT_TRUE(b.KillTimer(2));
    EXPECT_FALSE(b.KillTimer(2));
    b.log.clear();
    now += 30;
    Pump();
    ASSERT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.log[0].wParam, 1u) << "a killed timer does not fire";
}

TEST_F(MessageQueue, TimersRunOnTheMessageClockAndSurviveItsWrap)
{
    // Near the end of the tick count's 49.7 days, so the due times wrap past zero.
    now = 0xFFFFFF00u;
    StopTheClock();
    RecordingWindow w;
    w.watched = {WM_TIMER};
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    w.SetTimer(1, 500);
    struct Step {
        uint32_t advance;
        int fired;
    };
    // Due at +500, then a period after each firing, however late it was served.
    const Step steps[] = {{499, 0}, {1, 1}, {499, 1}, {1, 2}, {5000, 3}, {499, 3}, {1, 4}};
    for (const Step& s : steps) {
        now += s.advance;
        Pump();
        EXPECT_EQ(w.Count(WM_TIMER), s.fired) << "at +" << (now - 0xFFFFFF00u);
    }
}

TEST_F(MessageQueue, PostFromWorkerThreadIsHandledOnTheWindowsThread)
{
    RecordingWindow w;
    w.watched = {WM_APP + 7};
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    HWND h = w.m_hWnd;
    std::thread worker([h] {
        for (WPARAM i = 0; i < 100; ++i)
            PostMessage(h, WM_APP + 7, i, 0);
    });
    bool all = RunUntil([&] { return w.log.size() == 100; }, 20000);
    worker.join();
    ASSERT_TRUE(all);
    for (size_t i = 0; i < w.log.size(); ++i) {
        EXPECT_EQ(w.log[i].wParam, i) << "in the order posted";
        EXPECT_EQ(w.log[i].thread, std::this_thread::get_id());
    }
}

TEST_F(MessageQueue, SendFromWorkerThreadReturnsAfterTheHandlerRan)
{
    RecordingWindow w;
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    std::atomic<bool> handled{false};
    std::thread::id handlerThread;
    w.onMessage = [&](uint32_t m, WPARAM wp, LPARAM) -> LRESULT {
        if (m != WM_APP + 1)
            return -2;
        SleepMs(20);  // the sender must still be waiting
        handlerThread = std::this_thread::get_id();
        handled = true;
        return static_cast<LRESULT>(wp * 2);
    };
    HWND h = w.m_hWnd;
    std::atomic<bool> done{false};
    LRESULT result = 0;
    bool handledAtReturn = false;
    std::thread worker([&] {
        result = SendMessage(h, WM_APP + 1, 21, 0);
        handledAtReturn = handled;
        done = true;
    });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(handledAtReturn);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST_F(MessageQueue, SendOnTheSameThreadIsADirectCall)
{
    RecordingWindow w;
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    w.onMessage = [](uint32_t m, WPARAM wp, LPARAM) -> LRESULT { return m == WM_APP ? static_cast<LRESULT>(wp + 1) : -2; };
    EXPECT_EQ(w.SendMessage(WM_APP, 9), 10);
}

TEST_F(MessageQueue, MessagesOfADestroyedWindowAreDropped)
{
    RecordingWindow gone, other;
    gone.watched = other.watched = {WM_USER, WM_TIMER};
    ASSERT_TRUE(gone.MakePopup(0, 0, 10, 10, WS_POPUP));
    ASSERT_TRUE(other.MakePopup(0, 0, 10, 10, WS_POPUP));
    HWND h = gone.m_hWnd;
    gone.SetTimer(1, 10);
    PostMessage(h, WM_USER, 1, 0);
    PostMessage(other.m_hWnd, WM_USER, 2, 0);
    PostMessage(h, WM_USER, 3, 0);
    ASSERT_TRUE(gone.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER, 4, 0)) << "posting to a destroyed window fails quietly";
    EXPECT_EQ(SendMessage(h, WM_USER, 5, 0), 0);
    SleepMs(30);
    Pump();
    EXPECT_TRUE(gone.log.empty());
    ASSERT_EQ(other.log.size(), 1u);
    EXPECT_EQ(other.log[0].wParam, 2u);
}

TEST_F(MessageQueue, ASenderWaitingOnADestroyedWindowIsReleased)
{
    RecordingWindow w;
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    HWND h = w.m_hWnd;
    std::atomic<bool> done{false};
    LRESULT result = -1;
    std::thread worker([&] {
        result = SendMessage(h, WM_APP, 1, 0);
        done = true;
    });
    // The window goes away while the send waits in its queue (or before it arrives).
    SleepMs(20);
    w.DestroyWindow();
    EXPECT_TRUE(RunUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST_F(MessageQueue, AnExceptionInAHandlerIsTracedAndTheLoopGoesOn)
{
    RecordingWindow w;
    w.watched = {WM_USER + 2};
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    w.onMessage = [](uint32_t m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER + 1)
            throw std::runtime_error("bad handler");
        return -2;
    };
    w.PostMessage(WM_USER + 1);
    w.PostMessage(WM_USER + 2);
    ::testing::internal::CaptureStderr();
    Pump();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bad handler"), std::string::npos) << err;
    EXPECT_EQ(w.Count(WM_USER + 2), 1) << "the next message is still handled";
    EXPECT_EQ(w.SendMessage(WM_USER + 1), 0) << "a send to a throwing handler returns 0";
}

TEST_F(MessageQueue, PumpMessagesEmptiesTheQueueAndPassesQuitOutward)
{
    RecordingWindow w;
    w.watched = {WM_USER};
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    for (int i = 0; i < 5; ++i)
        w.PostMessage(WM_USER, static_cast<WPARAM>(i));
    PostQuitMessage(3);
    w.PostMessage(WM_USER, 5);
    PumpMessages();
    EXPECT_EQ(w.Count(WM_USER), 6) << "posted messages come before the quit";
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT) << "the quit is left for the loop outside";
    EXPECT_EQ(msg.wParam, 3u);
}

// A wait that keeps the windows alive (a question waiting for its answer) pumps what is waiting
// and goes back to its own test. A timer whose handling outlasts its period (the map's 50 ms fix
// timer on a slow machine) is due again each time the rest has been handled: it fires once per
// pump, or the pump, and the wait around it, would never end.
TEST_F(MessageQueue, PumpMessagesEndsWhileATimerIsAlwaysDue)
{
    StopTheClock();
    RecordingWindow w;
    ASSERT_TRUE(w.MakePopup(0, 0, 10, 10, WS_POPUP));
    Pump();
    w.watched = {WM_TIMER, WM_USER};
    w.log.clear();
    w.onMessage = [this, &w](uint32_t message, WPARAM, LPARAM) -> LRESULT {
        // Its handling outlasts its period, for a while; then the machine catches up.
        if (message == WM_TIMER && w.Count(WM_TIMER) < 100)
            now += 20;
        return -2;
    };
    w.SetTimer(1, 10);
    now += 10;
    w.PostMessage(WM_USER);
    PumpMessages();
    EXPECT_EQ(w.Count(WM_USER), 1) << "what waited was handled";
    EXPECT_EQ(w.Count(WM_TIMER), 1) << "the timer fired once, and the pump ended";
    PumpMessages();
    EXPECT_EQ(w.Count(WM_TIMER), 2) << "and once more at the next pump";
    w.KillTimer(1);
}

}  // namespace
