/*
 * Tests MsgWaitForMultipleObjects against two kinds of event: an in-process CEvent passed as a
 * HANDLE, and a named event made by CreateEvent. Each case of the first test posts, peeks at the
 * queue or sets the event in a chosen mix, waits with a zero timeout and checks which one ended
 * the wait. The second test instead waits without limit while another thread posts or sets. The
 * fixture's popup gives posted messages a target. Pump drains the queue between cases so that no
 * message carries over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/kernel/CEvent.h"
#include "platform/kernel/SharedSignal.h"
#include "platform/ui/MessageWait.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/TempDrive.h"

namespace {

using plat::testing::Pump;

class MessageWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        window.watched = {WM_APP + 3};
        ASSERT_TRUE(window.MakePopup(0, 0, 10, 10, WS_POPUP));
        // Drains the window's creation messages, so the first case starts with nothing new in the
        // queue.
        Pump();
    }
    void TearDown() override { Pump(); }

    // The two kinds of event a wait may watch: one of this process, one shared with others.
    struct Kind {
        const char* name;
        std::function<HANDLE()> make;
        std::function<void(HANDLE)> set;
        std::function<void(HANDLE)> close;
    };
    // The in-process event is a CEvent pointer cast to HANDLE, so it must be set and closed
    // through its own kind's functions and not through SetEvent or CloseHandle; every case starts
    // from an unsignalled event, as the "nothing" case requires.
    static std::vector<Kind> Kinds()
    {
        return {
            {"in-process event", [] { return static_cast<HANDLE>(new CEvent(false, false)); },
             [](HANDLE h) { static_cast<CEvent*>(h)->SetEvent(); }, [](HANDLE h) { delete static_cast<CEvent*>(h); }},
            {"shared event", [] { return CreateEvent(false, false, "MessageWaitProbe"); }, [](HANDLE h) { SetEvent(h); },
             [](HANDLE h) { CloseHandle(h); }},
        };
    }

    TempDrive drive;
    RecordingWindow window;
};

TEST_F(MessageWait, EndsForAnEventOrForAMessageThatCameSinceTheQueueWasLookedAt)
{
    struct Case {
        const char* before;
        bool post;
        bool peek;  // the thread looks at its queue after the post
        bool set;
        uint32_t mask;
        // With one handle, WAIT_OBJECT_0 means the event, and WAIT_OBJECT_0 + 1, the index after
        // the last handle, means a message.
        uint32_t expected;  // with one handle
    };
    // Peeking after the post makes the message no longer new, so the wait times out though it is
    // still queued; a mask of 0 ignores messages; when both are ready, the event's lower index
    // wins.
    const Case cases[] = {
        {"nothing", false, false, false, QS_ALLINPUT, WAIT_TIMEOUT},
        {"a posted message", true, false, false, QS_ALLINPUT, WAIT_OBJECT_0 + 1},
        {"a message already looked at", true, true, false, QS_ALLINPUT, WAIT_TIMEOUT},
        {"the event", false, false, true, QS_ALLINPUT, WAIT_OBJECT_0},
        {"the event and a message", true, false, true, QS_ALLINPUT, WAIT_OBJECT_0},
        {"a message, not watched for", true, false, false, 0, WAIT_TIMEOUT},
    };
    for (const Kind& kind : Kinds()) {
        for (const Case& c : cases) {
            HANDLE event = kind.make();
            ASSERT_NE(event, nullptr);
            if (c.post)
                PostMessage(window.m_hWnd, WM_APP + 3, 0, 0);
            if (c.peek) {
                MSG msg;
                PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
            }
            if (c.set)
                kind.set(event);
            EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, false, 0, c.mask), c.expected) << kind.name << ", " << c.before;
            // With no handles the message takes index 0: "a posted message" expects WAIT_OBJECT_0
            // + 1 with one handle and WAIT_OBJECT_0 with none, while a timeout stays a timeout.
            if (c.post && !c.set) {  // no handle at all: only the message counts
                EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, false, 0, c.mask),
                          c.expected == WAIT_TIMEOUT ? WAIT_TIMEOUT : WAIT_OBJECT_0)
                    << c.before;
            }
            // Removes the posted message so the next case does not see it; the event is closed so
            // each case makes a fresh one, including the shared named event.
            Pump();
            kind.close(event);
        }
    }
}

TEST_F(MessageWait, AMessageFromAnotherThreadEndsAWaitInProgress)
{
    for (const Kind& kind : Kinds()) {
        HANDLE event = kind.make();
        ASSERT_NE(event, nullptr);
        const HWND target = window.m_hWnd;
        std::thread poster([target] { PostMessage(target, WM_APP + 3, 0, 0); });
        // The infinite wait can only end through the other thread's post, which reports as index
        // 1, after the one handle.
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, false, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1) << kind.name;
        poster.join();
        // Drains that message, so the next wait can be ended only by the event.
        Pump();

        std::thread setter([&] { kind.set(event); });
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, false, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0) << kind.name;
        setter.join();
        kind.close(event);
    }
    const HWND target = window.m_hWnd;
    std::thread poster([target] { PostMessage(target, WM_APP + 3, 0, 0); });
    // With no handle at all, the posted message ends the wait as index 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, false, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    poster.join();
}

}  // namespace
