/*
 * Tests the map view's draw-state handshake with its draw thread, the redraw wake-up, the swath
 * button captions and enabling, timed status messages, window shaping by screen width, and the
 * thread-priority guard. SetUp switches to English texts and saves the app's input mode. TearDown
 * restores the input mode, clears the menu screen and puts the swathing capture back to point A,
 * because tests change these process-wide values. Most cases are tables, with the case streamed
 * into each failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/SysTime.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/InjectedTick.h"
#include "platform/kernel/CWinThread.h"
#include "view/CVelmoraView.h"
#include "view/SThreadPriority.h"

namespace {

class CVelmoraViewTest : public ::testing::Test {
protected:
    CVelmoraView view;

    void SetUp() override
    {
        UseEnglishTexts();
        // Saved because the caption and enable tests switch theApp.InputMode, which outlives the
        // fixture.
        m_inputMode = theApp.InputMode;
    }
    void TearDown() override
    {
        theApp.InputMode = m_inputMode;
        // A menu screen left open would stop RequestRedraw from waking the draw thread in later
        // tests.
        g_Menus.m_nScreen = MENU_NONE;
        g_Swathing.SetCaptureState(CAPTURE_POINT_A);
    }

private:
    int m_inputMode = INPUT_TOUCH;
};

// The handshake with the draw thread: a writer waits while a frame renders, never over it.
TEST_F(CVelmoraViewTest, DrawStateIsTakenAndGivenBackAroundAFrame)
{
    // Each case gives the starting state, whether the call takes or gives back, and the expected
    // state. With a zero timeout none of these may need to wait.
    const struct {
        int state;
        bool take;
        int after;
    } cases[] = {
        {DRAW_FREE, true, DRAW_HELD},     {DRAW_RENDERED, true, DRAW_HELD}, {DRAW_HELD, false, DRAW_FREE},
        {DRAW_RENDERED, false, DRAW_FREE}, {DRAW_ENDED, true, DRAW_HELD},
    };
    for (const auto& c : cases) {
        view.SetDrawState(c.state);
        EXPECT_TRUE(view.AcquireDrawState(c.take, 0)) << c.state;
        EXPECT_EQ(view.GetDrawState(), c.after) << c.state;
    }

    // A frame that never ends: the writer gives up and leaves the frame alone.
    view.SetDrawState(DRAW_RENDERING);
    // Nothing ends the frame, so the 30 ms take fails and the state stays rendering.
    // WaitWhileRendering also gives up after 30 ms.
    EXPECT_FALSE(view.AcquireDrawState(true, 30));
    EXPECT_EQ(view.GetDrawState(), DRAW_RENDERING);
    EXPECT_FALSE(view.WaitWhileRendering(30));

    // A frame that ends while the writer waits.
    std::thread drawThread([this] {
        // After 20 ms the thread marks the frame rendered, which the waiting take (up to 10 s)
        // turns into held. The join comes before the check, so the thread has finished.
        Sleep(20);
        view.SetDrawState(DRAW_RENDERED);
    });
    EXPECT_TRUE(view.AcquireDrawState(true, 10000));
    drawThread.join();
    EXPECT_EQ(view.GetDrawState(), DRAW_HELD);
}

TEST_F(CVelmoraViewTest, RedrawWakesTheDrawThreadUnlessTheMapIsCovered)
{
    CEvent& mapDraw = view.GetMapDrawEvent();
    view.RequestRedraw();
    // Lock(0) polls the event without waiting. The reset makes the next poll see only the next
    // request.
    EXPECT_TRUE(mapDraw.Lock(0));
    mapDraw.ResetEvent();

    // A menu list covers the map, so the request must not set the event.
    g_Menus.m_nScreen = MENU_LIST;
    view.RequestRedraw();
    EXPECT_FALSE(mapDraw.Lock(0));
    g_Menus.m_nScreen = MENU_NONE;

    // The redraw hold also suppresses the wake-up.
    view.m_redrawHold = true;
    view.RequestRedraw();
    EXPECT_FALSE(mapDraw.Lock(0));
    view.m_redrawHold = false;

    // A request from another thread still sets the event. The join makes sure it has run before
    // the poll.
    std::thread([this] { view.RequestRedraw(); }).join();
    EXPECT_TRUE(mapDraw.Lock(0));
}

TEST_F(CVelmoraViewTest, SwathButtonCaptions)
{
    const struct {
        const char* name;
        int input;
        int captureState;
        int stepDirection;
        const char* left;
        const char* right;
        bool rightShown;
    } cases[] = {
        {"engaged", INPUT_TOUCH, CAPTURE_ENGAGED, 1, "Step Left", "Step Right", true},
        {"stepping the other way", INPUT_TOUCH, CAPTURE_ENGAGED, -1, "Step Right", "Step Left", true},
        {"point A awaited", INPUT_TOUCH, CAPTURE_POINT_A, 1, "Point A", "", false},
        {"point E awaited", INPUT_TOUCH, 5, 1, "Point E", "", false},
        {"no GPS", INPUT_TOUCH, CAPTURE_NO_GPS, 1, "Step Left", "Step Right", true},
        {"keypad", INPUT_KEYPAD, CAPTURE_ENGAGED, 1, "Step Left", "Step Right", false},
    };
    for (const auto& c : cases) {
        theApp.InputMode = c.input;
        // A fresh view per case, so the step direction and captions of the previous case carry
        // over nothing.
        CVelmoraView fresh;
        g_Swathing.SetCaptureState(c.captureState);
        fresh.SetStepDirection(c.stepDirection);
        fresh.UpdateSwathButtonTexts();
        EXPECT_EQ(fresh.GetSwathButtonText(CVelmoraView::kLeftStepButton), c.left) << c.name;
        // The right caption is checked only where the button is shown, since keypad input and
        // awaited points hide it.
        if (c.rightShown) {
            EXPECT_EQ(fresh.GetSwathButtonText(CVelmoraView::kRightStepButton), c.right) << c.name;
        }
        EXPECT_EQ(fresh.IsSwathButtonShown(CVelmoraView::kRightStepButton), c.rightShown) << c.name;
    }
    view.UpdateSwathButtonTexts("Boundary");
    EXPECT_EQ(view.GetSwathButtonText(CVelmoraView::kLeftStepButton), "Boundary");
    view.SetStepDirection(-1);
    // ResetSwathButtons puts the step direction back to 1 after it was set to -1.
    view.ResetSwathButtons();
    EXPECT_EQ(view.GetStepDirection(), 1);

    theApp.InputMode = INPUT_KEYPAD;
    // In keypad mode, enabling leaves the buttons disabled.
    view.EnableSwathButtons(true);
    EXPECT_FALSE(view.AreSwathButtonsEnabled());
    theApp.InputMode = INPUT_TOUCH;
    view.EnableSwathButtons(true);
    EXPECT_TRUE(view.AreSwathButtonsEnabled());
}

// The status text shows for its time, or until replaced when no time is given.
TEST_F(CVelmoraViewTest, StatusMessageShowsForItsTime)
{
    InjectedTick tick;
    view.ShowStatusMessage("Target reached", 3000);
    // At 2999 ms the message still shows; one more millisecond, reaching its 3000 ms, clears it.
    tick.Advance(2999);
    EXPECT_EQ(view.GetShownStatusMessage(), "Target reached");
    tick.Advance(1);
    EXPECT_EQ(view.GetShownStatusMessage(), "");
    for (int ms : {0, -5}) {
        view.ShowStatusMessage("Next waypoint", ms);
        // With a zero or negative time, even a huge clock jump leaves the message shown.
        tick.Advance(0x40000000);
        EXPECT_EQ(view.GetShownStatusMessage(), "Next waypoint") << ms;
    }
    view.ShowStatusMessage(nullptr, 1000);
    EXPECT_EQ(view.GetStatusMessage(), "");
}

TEST(SThreadPriority, RaisesTheCallingThreadAndRestoresIt)
{
    // A new thread starts at normal priority, and changes made here leave the test runner's thread
    // alone.
    std::thread([] {
        EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_NORMAL);
        {
            SThreadPriority raised(THREAD_PRIORITY_HIGHEST);
            EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_HIGHEST);
            {
                SThreadPriority nested(THREAD_PRIORITY_TIME_CRITICAL);
                // Restoring the nested guard goes back to the priority seen when it was made, and
                // its destructor then changes nothing.
                nested.Restore();
                EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_HIGHEST);
            }
            EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_HIGHEST);
        }
        EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_NORMAL);
    }).join();
}

TEST(SThreadPriority, SetPriorityAnswersThePreviousOneAndRestoreGoesBackToTheFirst)
{
    std::thread([] {
        {
            SThreadPriority raised(THREAD_PRIORITY_HIGHEST);
            EXPECT_EQ(raised.SetPriority(THREAD_PRIORITY_TIME_CRITICAL), THREAD_PRIORITY_HIGHEST);
            EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_TIME_CRITICAL);
            EXPECT_EQ(raised.SetPriority(THREAD_PRIORITY_ABOVE_NORMAL), THREAD_PRIORITY_TIME_CRITICAL);
            // Restore goes back to the priority from before the guard was made, not to the one set
            // last.
            raised.Restore();
            EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_NORMAL) << "the priority before the raise";
            raised.SetPriority(THREAD_PRIORITY_HIGHEST);
        }
        // The destructor still leaves normal priority after a SetPriority that follows Restore.
        EXPECT_EQ(plat::CurrentThreadPriority(), THREAD_PRIORITY_NORMAL);
    }).join();
}

TEST(CVelmoraViewShape, ASmallScreenGetsTheViewMaximised)
{
    const struct {
        int screen;
        bool maximised;
    } cases[] = {{640, true}, {320, true}, {641, false}, {1024, false}};
    for (const auto& c : cases) {
        CREATESTRUCT cs;
        CVelmoraView::ShapeWindow(cs, c.screen);
        EXPECT_EQ((cs.style & WS_MAXIMIZE) != 0, c.maximised) << c.screen;
        EXPECT_NE(cs.style & WS_CLIPCHILDREN, 0u);
        if (!c.maximised) {
            EXPECT_EQ(cs.cx, 640) << c.screen;
            EXPECT_EQ(cs.cy, 480) << c.screen;
        }
    }
    // A window given its own size keeps it and is never maximised, even on a 640-wide screen.
    for (int screen : {640, 800}) {
        CREATESTRUCT sized;
        sized.cx = 490;
        sized.cy = 400;
        CVelmoraView::ShapeWindow(sized, screen);
        EXPECT_EQ(sized.cx, 490);
        EXPECT_EQ(sized.cy, 400);
        EXPECT_EQ(sized.style & WS_MAXIMIZE, 0u);
    }
}

}  // namespace
