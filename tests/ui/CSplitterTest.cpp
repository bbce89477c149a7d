/*
 * Sets the framework's CSplitterWnd against the main frame's CSplitter in a one-row, two-column
 * static layout on a popup frame. Each case creates the splitter with WS_VSCROLL and two views,
 * the left one asked for 150 px. It checks the left column's width and how far the right pane
 * stops short of the client's right edge. It then drags the bar 60 px right with simulated mouse
 * input and reads the width again. The frame lives from SetUp to TearDown and holds one case's
 * splitter at a time.
 */
#include <memory>

#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/CSplitter.h"
#include "view/CVelmoraView.h"

namespace {

using plat::testing::Pump;

class Splitter : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480));
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        ToolkitTest::TearDown();
    }
    RecordingWindow frame;
};

// The main frame's splitter against the framework's: same panes, but the pilot cannot drag
// the bar and no room goes to shared scroll bars, even when the style asks for them.
TEST_F(Splitter, ThePanesKeepTheirSizesAndNoRoomGoesToScrollBars)
{
    // The framework's splitter gives a vertical scroll bar's width at the right to the shared bar,
    // so its right pane ends that far in.
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    const struct {
        const char* name;
        std::function<std::unique_ptr<CSplitterWnd>()> make;
        int widthAfterDrag;
        int rightEdgeCut;
    } cases[] = {
        {"the framework's splitter", [] { return std::make_unique<CSplitterWnd>(); }, 210, scroll},
        {"the main frame's splitter", [] { return std::make_unique<CSplitter>(); }, 150, 0},
    };
    for (const auto& c : cases) {
        auto splitter = c.make();
        ASSERT_TRUE(splitter->CreateStatic(&frame, 1, 2, WS_CHILD | WS_VISIBLE | WS_VSCROLL)) << c.name;
        ASSERT_TRUE(splitter->CreateView(0, 0, RUNTIME_CLASS(CVelmoraView), SIZE{150, 70}, nullptr));
        ASSERT_TRUE(splitter->CreateView(0, 1, RUNTIME_CLASS(CVelmoraView), SIZE{0, 0}, nullptr));
        splitter->RecalcLayout();
        Pump();
        CRect client, right;
        splitter->GetClientRect(&client);
        splitter->GetPane(0, 1)->GetWindowRect(&right);
        splitter->ScreenToClient(&right);
        EXPECT_EQ(splitter->GetColumnWidth(0), 150) << c.name;
        EXPECT_EQ(right.right, client.right - c.rightEdgeCut) << c.name;

        // The press lands mid-bar, since the bar starts at x = 150 where column 0 ends.
        POINT bar{150 + splitter->m_cxSplitter / 2, 100};
        splitter->ClientToScreen(&bar);
        plat::testing::Press(bar);
        plat::testing::MoveTo(POINT{bar.x + 60, bar.y});
        plat::testing::Release(POINT{bar.x + 60, bar.y});
        Pump();
        EXPECT_EQ(splitter->GetColumnWidth(0), c.widthAfterDrag) << c.name;
        // Each case's splitter is destroyed before the next one is built on the same frame.
        splitter->DestroyWindow();
    }
}

}  // namespace
