/*
 * Presses, holds, drags and releases a repeat button on a stepped input clock, and compares the
 * times of the clicks it sends with each case's list. SetUp points the harness clock at the
 * fixture's `now` and records `now` for each BN_CLICKED notice from control 1200 on the popup
 * page. Run creates the button and applies any non-zero times or step. It then walks `now` from 0
 * in 10 ms ticks, fires the events due at each tick and pumps messages, so every click is stamped
 * with the tick it was handled in.
 */
#include <vector>

#include "tests/platform/RecordingWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/CRepeatButton.h"

namespace {

using plat::testing::Pump;

class RepeatButtons : public ToolkitTest {
protected:
    enum class Act { Press, Release, MoveOff, MoveOn };
    struct Event {
        uint32_t at;
        Act act;
    };
    struct Case {
        const char* name;
        int firstDelay;
        int repeat;
        int step;
        std::vector<Event> events;
        std::vector<uint32_t> clicks;
    };

    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The harness reads its clock from `now`, so the times a case sees come from Run's
        // stepping, not from wall time.
        plat::testing::SetInputClock([this] { return now; });
        page.onMessage = [this](uint32_t msg, WPARAM wp, LPARAM) -> LRESULT {
            // Only notices from the button's id count, and each is stamped with the tick at which
            // it arrived.
            if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && LOWORD(wp) == 1200)
                clicks.push_back(now);
            return -2;
        };
        ASSERT_TRUE(page.MakePopup(40, 40, 300, 200));
        Pump();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        ToolkitTest::TearDown();
    }

    // Steps the clock 10 ms at a time to the end, acting at the events' times.
    std::vector<uint32_t> Run(const Case& c)
    {
        CRepeatButton b;
        EXPECT_TRUE(b.Create("+", WS_VISIBLE, CRect(10, 10, 90, 60), &page, 1200));
        // A zero in firstDelay or step keeps the button's own setting. The defaults case expects
        // clicks at 500, 700 and 900 ms from a 1000 ms hold, and none on release.
        if (c.firstDelay)
            b.SetTimes(c.firstDelay, c.repeat);
        if (c.step)
            b.SetStep(c.step);
        POINT on = plat::testing::CenterOf(b.m_hWnd);
        // The button is 80 px wide, so a point 150 px right of its centre lies outside it.
        POINT off{on.x + 150, on.y};
        clicks.clear();
        // The run goes 400 ms past the last event, so a repeat that fires after the release shows
        // up as an extra click.
        uint32_t end = c.events.back().at + 400;
        size_t next = 0;
        for (now = 0; now <= end; now += 10) {
            // Event times must rise and be multiples of 10. An event whose time no tick equals
            // never fires, and neither does any event after it. Events that share a time fire in
            // table order.
            while (next < c.events.size() && c.events[next].at == now) {
                switch (c.events[next].act) {
                case Act::Press:
                    plat::testing::Press(on);
                    break;
                case Act::Release:
                    plat::testing::Release(on);
                    break;
                case Act::MoveOff:
                    plat::testing::MoveTo(off);
                    break;
                case Act::MoveOn:
                    plat::testing::MoveTo(on);
                    break;
                }
                ++next;
            }
            // Pumping each tick lets input and timers due at that time be handled before the clock
            // moves on.
            Pump();
        }
        b.DestroyWindow();
        return clicks;
    }

    RecordingWindow page;
    uint32_t now = 0;
    std::vector<uint32_t> clicks;
};

TEST_F(RepeatButtons, HeldItRepeatsAfterTheFirstDelayThenEveryInterval)
{
    // With step 2 each repeat sends two clicks in the same tick (500, 500, 700, 700). With 300 and
    // 100 and a release at 650, the repeats fall at 300, 400, 500 and 600.
    const Case cases[] = {
        {"held 1 s with the defaults", 0, 0, 0, {{0, Act::Press}, {1000, Act::Release}}, {500, 700, 900}},
        {"a short tap clicks once on release", 0, 0, 0, {{0, Act::Press}, {100, Act::Release}}, {100}},
        {"released just before the first repeat", 0, 0, 0, {{0, Act::Press}, {490, Act::Release}}, {490}},
        {"two clicks per repeat", 0, 0, 2, {{0, Act::Press}, {800, Act::Release}}, {500, 500, 700, 700}},
        {"other times", 300, 100, 1, {{0, Act::Press}, {650, Act::Release}}, {300, 400, 500, 600}},
        // Dragged off, the tick that finds it unpressed sends nothing and the timer runs on at
        // its last period; back on, the next tick repeats again.
        {"dragged off and back",
         0,
         0,
         0,
         {{0, Act::Press}, {550, Act::MoveOff}, {800, Act::MoveOn}, {1000, Act::Release}},
         {500, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c), c.clicks) << c.name;
}

}  // namespace
