/*
 * Checks the DAbout box: its texts from the English message tables, its icon, its topmost style,
 * its placement and its self-deletion. CountedAbout keeps a static count of live boxes, rising in
 * the constructor and falling in the destructor. TearDown can therefore check that every box freed
 * itself. SetUp makes the popup window the app's main window and sets g_pDoc. TearDown destroys
 * that window, clears g_pView and unloads the message tables.
 */
#include <string>

#include "app/CVelmoraDoc.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/DAbout.h"
#include "view/CVelmoraView.h"

namespace {

using plat::testing::Pump;

class CountedAbout : public DAbout {
public:
    // Shared by every test: a non-zero value at TearDown means some box was not deleted.
    static int s_live;
    explicit CountedAbout(CWnd* parent) : DAbout(parent) { ++s_live; }
    ~CountedAbout() override { --s_live; }
};
int CountedAbout::s_live = 0;

class About : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        UseEnglishMessages();
        ASSERT_TRUE(main.MakePopup(40, 30, 560, 420));
        AfxSetMainWnd(&main);
        g_pDoc = &doc;
    }
    void TearDown() override
    {
        main.DestroyWindow();  // the view goes with it
        g_pView = nullptr;
        g_MsgTable.UnloadAll();
        ToolkitTest::TearDown();
        // Checked after the base TearDown, so boxes freed during teardown still count.
        EXPECT_EQ(CountedAbout::s_live, 0) << "every box deleted itself";
    }
    RecordingWindow main;
    TempDrive drive;
    CVelmoraDoc doc;
};

TEST_F(About, ShowsNameVersionNoticeAndCompanyFromTheMessageTables)
{
    // The constructor creates the window, as m_hWnd is checked at once. The box is made with new
    // because it deletes itself.
    auto* box = new CountedAbout(&main);
    ASSERT_TRUE(box->m_hWnd);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->GetDlgItemText(DAbout::kNameVersion), theApp.GetTitleText(0));
    // rfind with position 0 matches only at the start, so this is a prefix test on the title.
    EXPECT_EQ(theApp.GetTitleText(0).rfind("Velmora Version 1.", 0), 0u) << theApp.GetTitleText(0);
    EXPECT_EQ(box->GetDlgItemText(DAbout::kNotice), "Copyright protected. All rights reserved.");
    EXPECT_EQ(box->GetDlgItemText(DAbout::kCompany), "Corvane");
    EXPECT_NE(box->GetDlgItem(DAbout::kIcon)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP), 0) << "the program's icon";
    EXPECT_TRUE(box->GetExStyle() & WS_EX_TOPMOST);
    Pump();
    // Pumping first lets the box paint before its picture is saved to the output directory.
    EXPECT_TRUE(plat::testing::SaveWindow(box->m_hWnd, plat::testing::OutputDir() + "/about.png"));

    // OK answers the box; the navigator closes it, and then it deletes itself.
    plat::testing::Click(plat::testing::CenterOf(box->GetDlgItem(IDOK)->m_hWnd));
    Pump();
    EXPECT_FALSE(box->IsWindowVisible());
    // After OK the box is hidden but still alive until Close.
    EXPECT_EQ(CountedAbout::s_live, 1);
    box->Close();
    EXPECT_EQ(CountedAbout::s_live, 0);
}

// The box goes half the size difference from the screen's origin, with the map view (or,
// without one, the box's parent) as the size it is measured against.
TEST_F(About, PlacedByTheSizeOfTheMapViewOrItsParentNotOverIt)
{
    auto* view = new CVelmoraView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, "map", WS_CHILD | WS_VISIBLE, CRect(150, 36, 550, 336), &main, 1));
    const struct {
        const char* name;
        CVelmoraView* view;
        CSize reference;
    } cases[] = {
        {"over the map view", view, CSize(400, 300)},
        {"without a map view", nullptr, CSize(560, 420)},
    };
    for (const auto& c : cases) {
        g_pView = c.view;
        auto* box = new CountedAbout(&main);
        ASSERT_TRUE(box->m_hWnd) << c.name;
        CRect r;
        box->GetWindowRect(&r);
        // The view's own position (150, 36) plays no part. A 200 by 100 box over the 400 by 300
        // view lands at screen (100, 100).
        EXPECT_EQ(r.TopLeft(), CPoint((c.reference.cx - r.Width()) / 2, (c.reference.cy - r.Height()) / 2)) << c.name;
        box->Close();
    }
}

}  // namespace
