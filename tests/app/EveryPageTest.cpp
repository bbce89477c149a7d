// Every menu page as the pilot meets it on the cockpit's 640 x 480 screen, opened through the
// navigator in keypad input and in touch input: what the page offers is reachable in the input
// in use, and what it shows can be read (no text cut by its control, no control over another or
// off the screen, no list dropped past the screen's edge). The flow pages are walked for the
// second-generation controller and for the serial controllers, whose controls differ. Each page
// is saved as a picture to look at. The pages are walked in groups of screens, a process each.
#include <set>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/PageLayout.h"

namespace {

struct PageCase {
    int screen;
    int family;  // the flow-controller family the page is opened with
};

constexpr int kLiquid = 0;
constexpr int kSerial = 2;

const PageCase kPages[] = {
    {1, kLiquid},  {2, kLiquid},  {3, kLiquid},  {4, kLiquid},  {5, kLiquid},  {6, kLiquid},  {7, kLiquid},
    {9, kLiquid},  {10, kLiquid}, {15, kLiquid}, {18, kLiquid}, {23, kLiquid}, {24, kLiquid}, {25, kLiquid},
    {26, kLiquid}, {27, kLiquid}, {28, kLiquid}, {29, kLiquid}, {30, kLiquid}, {31, kLiquid}, {32, kLiquid},
    {33, kLiquid}, {34, kLiquid}, {35, kLiquid}, {36, kLiquid}, {37, kLiquid}, {38, kLiquid}, {39, kLiquid},
    {39, kSerial}, {40, kLiquid}, {40, kSerial}, {41, kSerial}, {42, kLiquid}, {42, kSerial}, {43, kLiquid},
    {43, kSerial}, {44, kLiquid}, {44, kSerial}, {45, kSerial}, {46, kSerial}, {47, kLiquid}, {49, kLiquid},
    {50, kLiquid}, {51, kLiquid}, {52, kLiquid}, {53, kLiquid}, {54, kLiquid}, {56, kLiquid}, {57, kLiquid},
    {58, kLiquid}, {59, kLiquid}, {60, kLiquid}, {61, kLiquid}, {62, kLiquid}, {63, kLiquid}, {63, kSerial},
    {64, kLiquid}, {65, kLiquid}, {66, kLiquid},
};

// Buttons the keypad's focus does not walk to because a key of their own does their work.
const struct {
    int screen;
    int button;
    const char* key;
} kKeyedButtons[] = {
    {10, 1114, "ENTER selects the language"},
    {10, 1062, "CLEAR and EXIT cancel"},
    {15, 1106, "the digit picks the quick mark"},
    {15, 1107, "the digit picks the quick mark"},
    {15, 1108, "the digit picks the quick mark"},
    {15, 1109, "the digit picks the quick mark"},
    {15, 1110, "the digit picks the quick mark"},
    {15, 1111, "the digit picks the quick mark"},
    {15, 1112, "the digit picks the quick mark"},
    {15, 1113, "the digit picks the quick mark"},
    {15, 1114, "the digit picks the quick mark"},
    {23, IDOK, "EXIT closes the box"},
    {27, 1114, "EXIT takes the settings"},
    {27, 1062, "CLEAR leaves them"},
    {28, 4, "ABC selects logs"},
    {28, 5, "DEC clears them all"},
    {47, 1114, "ENTER selects the map"},
    {47, 1062, "CLEAR and EXIT go back"},
};

// Pages whose SETUP key opens a screen that the page's own SETUP button does not offer.
const struct {
    int screen;
    const char* why;
} kSetupKeyOnly[] = {
    {49, "the tracking advanced page it leads to shows and does nothing"},
    {59, "without a prescription map the single gate profile page disables its SETUP button"},
};

// Shown controls that touch where their page's layout places them.
const struct {
    int screen;
    int first;
    int second;
    const char* why;
} kTouching[] = {
    {57, 1607, 1602, "the blend choice's field sits on the profile list's top border"},
};

bool Keyed(int screen, int button)
{
    for (const auto& k : kKeyedButtons)
        if (k.screen == screen && k.button == button)
            return true;
    return false;
}

bool SetupKeyOnly(int screen)
{
    for (const auto& k : kSetupKeyOnly)
        if (k.screen == screen)
            return true;
    return false;
}

bool Touching(int screen, const std::string& finding)
{
    for (const auto& t : kTouching)
        if (t.screen == screen && finding.find(" " + std::to_string(t.first) + " ") != std::string::npos &&
            finding.find(" " + std::to_string(t.second) + " ") != std::string::npos)
            return true;
    return false;
}

bool IsStandardButton(int id)
{
    // BACK, EXIT and SETUP have their keys: CLEAR, EXIT and SETUP.
    return id == SVLDialog::kBackButton || id == SVLDialog::kExitButton || id == SVLDialog::kSetupButton;
}

std::string CaseName(const PageCase& c)
{
    return "screen " + std::to_string(c.screen) + (c.family == kSerial ? " (serial controllers)" : "");
}

// The screens from first to last.
struct ScreenGroup {
    int first;
    int last;
};

class EveryPage : public SetupPageFixture, public testing::WithParamInterface<ScreenGroup> {
protected:
    static std::vector<PageCase> Pages()
    {
        std::vector<PageCase> pages;
        for (const PageCase& c : kPages)
            if (c.screen >= GetParam().first && c.screen <= GetParam().last)
                pages.push_back(c);
        return pages;
    }

    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_family = theApp.m_flowCtrlFamily.load();
        m_kind = g_FlowControl.m_ctrlKind.load();
        m_flowTimer.Hold();
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        theApp.m_flowCtrlFamily = m_family;
        g_FlowControl.m_ctrlKind = m_kind;
        SetupPageFixture::TearDown();
        m_flowTimer.Release();
    }

    SVLDialog* OpenCase(const PageCase& c, int input)
    {
        theApp.m_flowCtrlFamily = c.family;
        // A detected controller of the family, so that the pages show what they show with one.
        g_FlowControl.m_ctrlKind = c.family == kSerial ? FCK_RIVULON : FCK_RV2;
        theApp.InputMode = input;
        g_Menus.GoToScreen(MENU_SETUP1);
        if (g_Menus.GoToScreen(c.screen) != 0 || g_Menus.m_nScreen != c.screen)
            return nullptr;
        plat::testing::Pump();
        return g_Menus.m_pPage;
    }
    void CloseCase()
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }

    // The buttons that carry the keypad's focus mark as the focus goes round the page once and
    // again, as DEC moves it.
    static std::set<int> FocusWalk(SVLDialog* page)
    {
        std::set<int> reached;
        const std::vector<page_layout::Control> shown = page_layout::ShownControls(page->m_hWnd);
        // Round the table twice at most: no table has more entries than the page has controls.
        const int steps = 2 * static_cast<int>(shown.size()) + 2;
        for (int step = 0; step < steps; ++step) {
            for (const page_layout::Control& c : page_layout::ShownControls(page->m_hWnd))
                if (auto* b = dynamic_cast<SVLButton*>(CWnd::FromHandle(c.hwnd)); b && b->HasFocusMark())
                    reached.insert(c.id);
            page->FocusItem(page->GetFocusIndex() + 1);
        }
        return reached;
    }

private:
    int m_family = 0;
    int m_kind = 0;
    HeldFlowTimer m_flowTimer{false};
};

// A page in keypad input takes no click: every button it shows and enables is a stop of the
// focus walk, or has a key of its own.
TEST_P(EveryPage, TheKeypadReachesEveryButtonAPageShows)
{
    for (const PageCase& c : Pages()) {
        SCOPED_TRACE(CaseName(c));
        SVLDialog* page = OpenCase(c, INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        const std::set<int> reached = FocusWalk(page);
        for (const page_layout::Control& b : page_layout::ShownControls(page->m_hWnd)) {
            if (b.className != "Button" || page_layout::IsGroupBox(b) || !::IsWindowEnabled(b.hwnd) ||
                IsStandardButton(b.id) || Keyed(c.screen, b.id))
                continue;
            EXPECT_TRUE(reached.count(b.id)) << page_layout::Name(b) << " is out of the keypad's reach";
        }
        CloseCase();
    }
}

// A touch pilot has no SETUP key: wherever the key leads from a page, the page shows its SETUP
// button.
TEST_P(EveryPage, TouchShowsSetupWhereverTheSetupKeyLeads)
{
    for (const PageCase& c : Pages()) {
        SCOPED_TRACE(CaseName(c));
        SVLDialog* page = OpenCase(c, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        CWnd* setup = page->GetDlgItem(SVLDialog::kSetupButton);
        const bool shown = setup && setup->IsWindowVisible() && setup->IsWindowEnabled();
        g_Menus.RouteKey(static_cast<int>(VK_F1));
        const bool led = g_Menus.m_nScreen != c.screen && g_Menus.m_nScreen != MENU_NONE;
        EXPECT_TRUE(shown || !led || SetupKeyOnly(c.screen))
            << "SETUP leads to screen " << g_Menus.m_nScreen << " without a button";
        CloseCase();
    }
}

// What a page shows can be read on the 640 x 480 screen, with the keypad's button faces and with
// the touch ones.
TEST_P(EveryPage, EveryTextFitsItsControlAndEveryControlLiesOnTheScreenAlone)
{
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 640);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 480);
    for (const PageCase& c : Pages())
        for (int input : {INPUT_KEYPAD, INPUT_TOUCH}) {
            SCOPED_TRACE(CaseName(c) + (input == INPUT_KEYPAD ? " by keypad" : " by touch"));
            SVLDialog* page = OpenCase(c, input);
            ASSERT_NE(page, nullptr);
            for (const std::string& cut : page_layout::TextsThatDoNotFit(page->m_hWnd))
                ADD_FAILURE() << "cut: " << cut;
            for (const std::string& crowded : page_layout::CrowdedCaptions(page->m_hWnd))
                ADD_FAILURE() << "caption out of its face: " << crowded;
            for (const std::string& over : page_layout::OverlappingControls(page->m_hWnd))
                if (!Touching(c.screen, over))
                    ADD_FAILURE() << "over another: " << over;
            for (const std::string& off : page_layout::ControlsOffTheScreen(page->m_hWnd))
                ADD_FAILURE() << "off the screen: " << off;
            CRect r;
            page->GetWindowRect(&r);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 640 && r.bottom <= 480)
                << "the page lies at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
            if (input == INPUT_TOUCH) {
                SavedWindow shot(page->m_hWnd, "every_page_" + std::to_string(c.screen) + "_family" +
                                                   std::to_string(c.family));
                EXPECT_TRUE(shot.ok());
            }
            CloseCase();
        }
}

// Every screen of the table lies in one group.
INSTANTIATE_TEST_SUITE_P(Screens1To23, EveryPage, testing::Values(ScreenGroup{1, 23}));
INSTANTIATE_TEST_SUITE_P(Screens24To35, EveryPage, testing::Values(ScreenGroup{24, 35}));
INSTANTIATE_TEST_SUITE_P(Screens36To43, EveryPage, testing::Values(ScreenGroup{36, 43}));
INSTANTIATE_TEST_SUITE_P(Screens44To56, EveryPage, testing::Values(ScreenGroup{44, 56}));
INSTANTIATE_TEST_SUITE_P(Screens57To66, EveryPage, testing::Values(ScreenGroup{57, 66}));

}  // namespace
