/*
 * Checks the start-up window that shows a title, a picture and a status line. It must appear
 * visible without taking the activation, greet the pilot whose name theApp holds, and draw each
 * status text at once. The fixture keeps theApp's pilot name across each test and unloads the
 * message table afterwards. StatusInk measures drawn text by counting the status area's pixels, in
 * a saved picture of the window, that differ from the button-face colour.
 */
#include <string>

#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/DStartSky.h"

namespace {

class StartSky : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        UseEnglishMessages();
        m_pilot = theApp.m_pilotName;
    }
    void TearDown() override
    {
        theApp.m_pilotName = m_pilot;
        g_MsgTable.UnloadAll();
        ToolkitTest::TearDown();
    }
    // Pixels of text in the status line of a picture of the window taken right now.
    static int StatusInk(DStartSky& sky, const std::string& name)
    {
        CWnd* status = sky.GetDlgItem(DStartSky::kStatus);
        CRect r, w;
        status->GetWindowRect(&r);
        sky.GetWindowRect(&w);
        // Moves the status rectangle from screen coordinates to ones relative to the window's
        // top-left corner, the origin the saved picture's pixel positions use.
        r.OffsetRect(-w.left, -w.top);
        SavedWindow picture(sky.m_hWnd, name);
        EXPECT_TRUE(picture.ok());
        // Ink is the area minus the button-face pixels: a 200 x 20 status line with 3900 face
        // pixels gives 100.
        return r.Width() * r.Height() - picture.Count(r, ::GetSysColor(COLOR_BTNFACE));
    }

private:
    std::string m_pilot;
};

TEST_F(StartSky, ShowsTitlePictureAndGreetingWithoutTakingTheActivation)
{
    const struct {
        const char* pilot;
        const char* status;
    } cases[] = {
        {"", ""},
        {"J\xC3\xBCrgen", "Welcome: J\xC3\xBCrgen"},
    };
    for (const auto& c : cases) {
        // An empty name leaves the status line empty; any other name gives "Welcome: " followed by
        // that name.
        theApp.m_pilotName = c.pilot;
        HWND activeBefore = ::GetActiveWindow();
        DStartSky sky(nullptr);
        ASSERT_TRUE(sky.m_hWnd) << c.pilot;
        EXPECT_TRUE(sky.IsWindowVisible());
        // Compared with whatever was active just before the construction, so the check holds no
        // matter which window had the activation.
        EXPECT_EQ(::GetActiveWindow(), activeBefore) << "shown without activation";
        EXPECT_EQ(sky.GetDlgItemText(DStartSky::kTitle), "Velmora Aerial Guidance");
        EXPECT_EQ(sky.GetDlgItemText(DStartSky::kStatus), c.status);
        EXPECT_NE(sky.GetDlgItem(DStartSky::kPicture)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP), 0)
            << "the STARTSKY picture";
    }
}

// The start-up writes its progress while no message loop runs: each line must be on the
// screen at once.
TEST_F(StartSky, AStatusLineIsOnTheScreenAtOnceWithTheGreetingAppended)
{
    theApp.m_pilotName = "";
    DStartSky sky(nullptr);
    ASSERT_TRUE(sky.m_hWnd);
    EXPECT_EQ(StatusInk(sky, "startsky-before"), 0) << "no pilot name: the status line stays empty";

    sky.SetStatusText("Reading job 12");
    // The greeting is appended after three spaces even with no pilot name, so the line ends in
    // "Welcome: ".
    EXPECT_EQ(sky.GetDlgItemText(DStartSky::kStatus), "Reading job 12   Welcome: ");
    EXPECT_GT(StatusInk(sky, "startsky-status"), 30) << "drawn without pumping a message";
    EXPECT_TRUE(plat::testing::SaveScreen(plat::testing::OutputDir() + "/startsky-screen.png"));

    // The name is read again at each SetStatusText, so a name set after construction shows in the
    // next line.
    theApp.m_pilotName = "Ann";
    sky.SetStatusText("External Port Set for Simulator input");
    EXPECT_EQ(sky.GetDlgItemText(DStartSky::kStatus), "External Port Set for Simulator input   Welcome: Ann");
}

}  // namespace
