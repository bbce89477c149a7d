/*
 * Builds a popup Page holding a NightStatic, a PaintedButton and a Notifier, and checks who
 * handles control-colour, owner-draw, command and WM_NOTIFY messages. The control's reflected
 * handler comes first and, where it takes the message, the page's matching map entry is never
 * reached. Each test creates the windows, runs Pump so painting and input are processed, and then
 * checks pixels through CountInk or the handlers' counters and Page::events. The fixture starts
 * the UI harness before every test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CButton.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

using plat::testing::Pump;

class Notifications : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
};

// A static that colours itself through the reflected control-colour message.
class NightStatic : public CStatic {
public:
    bool night = false;
    CBrush black{RGB(0, 0, 0)};

protected:
    // Reached through ON_WM_CTLCOLOR_REFLECT. By night it sets olive text on black and returns the
    // member brush, which lives as long as the control does.
    HBRUSH CtlColor(CDC* dc, uint32_t)
    {
        if (!night)
            return nullptr;  // the parent's colours then
        dc->SetTextColor(RGB(128, 128, 0));
        dc->SetBkColor(RGB(0, 0, 0));
        return black;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NightStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// An owner-drawn button that paints itself when its parent passes the request back.
class PaintedButton : public CButton {
public:
    int draws = 0;
    uint32_t lastState = 0;
    void DrawItem(DRAWITEMSTRUCT* dis) override
    {
        ++draws;
        lastState = dis->itemState;
        // Fills the whole item rectangle so CountInk can find it: the 100 by 50 button gives 5000
        // blue pixels, above the test's 4000.
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 0, 255));
    }

protected:
    // Bound through ON_CONTROL_REFLECT to BN_DOUBLECLICKED, so a double-click notification sent to
    // the page lands here instead of at Page::OnButton.
    void OnReflectedClick() { ++reflectedClicks; }

public:
    int reflectedClicks = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedButton, CButton)
ON_CONTROL_REFLECT(BN_DOUBLECLICKED, OnReflectedClick)
END_MESSAGE_MAP()

// A control that sends WM_NOTIFY records as the list view will.
class Notifier : public CWnd {
public:
    int reflected = 0;
    void Send(uint32_t code)
    {
        NMHDR nm;
        nm.hwndFrom = m_hWnd;
        // idFrom is the control's id, 30 in the tests, which is what Page's ON_NOTIFY entries
        // match.
        nm.idFrom = static_cast<uintptr_t>(GetDlgCtrlID());
        nm.code = code;
        // Keeps whatever the handling window stored in *result, so tests can tell which handler
        // answered.
        lastResult = GetParent()->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    LRESULT lastResult = 0;

protected:
    void OnCustomDraw(NMHDR*, LRESULT* result)
    {
        // 0x20 is only a marker; the test expects it back as lastResult.
        ++reflected;
        *result = 0x20;
    }
    DECLARE_MESSAGE_MAP()
};

// Notification codes stored unsigned. Notifier reflects kCustomDraw, while Page maps both codes
// for control 30.
constexpr uint32_t kCustomDraw = static_cast<uint32_t>(-12);
constexpr uint32_t kClick = static_cast<uint32_t>(-2);

BEGIN_MESSAGE_MAP(Notifier, CWnd)
ON_NOTIFY_REFLECT(kCustomDraw, OnCustomDraw)
END_MESSAGE_MAP()

class Page : public CWnd {
public:
    NightStatic label;
    PaintedButton button;
    Notifier list;
    std::vector<std::string> events;
    COLORREF pageText = RGB(0, 0, 0);

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, uint32_t kind)
    {
        // The framework's handling first (the control may answer for itself), then the page's.
        HBRUSH b = CWnd::OnCtlColor(dc, wnd, kind);
        events.push_back(kind == CTLCOLOR_STATIC ? "ctlcolor static" : "ctlcolor other");
        // By day the page sets the label's text colour; by night it leaves the colours NightStatic
        // already set.
        if (wnd == &label && !label.night)
            dc->SetTextColor(pageText);
        return b;
    }
    // Mapped to both clicked and double-clicked for id 20, so any double-click that reaches the
    // page would also log "clicked".
    void OnButton() { events.push_back("clicked"); }
    void OnListClick(NMHDR* nm, LRESULT* result)
    {
        events.push_back("list click " + std::to_string(nm->idFrom));
        *result = 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Page, CWnd)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(20, OnButton)
ON_BN_DOUBLECLICKED(20, OnButton)
ON_NOTIFY(kClick, 30, OnListClick)
ON_NOTIFY(kCustomDraw, 30, OnListClick)
END_MESSAGE_MAP()

int CountInk(CWnd& w, COLORREF c)
{
    // Reads every client pixel through GetPixel, one call per pixel, and counts exact colour
    // matches.
    CClientDC dc(&w);
    CRect r;
    w.GetClientRect(&r);
    int n = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            n += dc.GetPixel(x, y) == c;
    return n;
}

TEST_F(Notifications, ControlColoursComeFromTheControlFirstThenThePage)
{
    Page page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
    ASSERT_TRUE(page.label.Create("Speed 120", WS_VISIBLE | SS_LEFT, CRect(10, 10, 200, 40), &page, 10));
    CFont big;
    big.CreateFont(26, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    page.label.SetFont(&big);
    page.pageText = RGB(255, 0, 0);
    Pump();
    ASSERT_FALSE(page.events.empty());
    EXPECT_EQ(page.events.front(), "ctlcolor static");
    // The 26-point extra-bold text gives well over 10 red pixels when the page's colour applies.
    EXPECT_GT(CountInk(page.label, RGB(255, 0, 0)), 10) << "the page's text colour by day";

    page.label.night = true;
    page.label.Invalidate();
    Pump();
    // The 190 by 30 label has 5700 pixels; more than 500 black ones show the control's own brush
    // painted the background.
    EXPECT_GT(CountInk(page.label, RGB(0, 0, 0)), 500) << "the control's own black background by night";
    EXPECT_GT(CountInk(page.label, RGB(128, 128, 0)), 10);
    page.DestroyWindow();
}

TEST_F(Notifications, OwnerDrawnButtonsDrawThemselvesAndReflectedCommandsComeFirst)
{
    Page page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
    ASSERT_TRUE(page.button.Create("Go", WS_VISIBLE | BS_OWNERDRAW | BS_NOTIFY, CRect(10, 60, 110, 110), &page, 20));
    Pump();
    EXPECT_GE(page.button.draws, 1);
    EXPECT_GT(CountInk(page.button, RGB(0, 0, 255)), 4000);

    // lastState is checked between Press and Release to catch the pressed drawing.
    plat::testing::Press(plat::testing::CenterOf(page.button.m_hWnd));
    Pump();
    EXPECT_TRUE(page.button.lastState & ODS_SELECTED) << "drawn pressed while held";
    plat::testing::Release(plat::testing::CenterOf(page.button.m_hWnd));
    Pump();
    EXPECT_FALSE(page.button.lastState & ODS_SELECTED);
    EXPECT_EQ(page.events, std::vector<std::string>{"clicked"});

    // A notification the button handles itself does not reach the page.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(20, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(page.button.m_hWnd));
    EXPECT_EQ(page.button.reflectedClicks, 1);
    EXPECT_EQ(page.events.size(), 1u);
    page.DestroyWindow();
}

TEST_F(Notifications, NotifyRecordsGoToTheControlFirstThenToThePage)
{
    Page page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
    // Created as a child with id 30 so its records match Page's ON_NOTIFY entries.
    ASSERT_TRUE(page.list.CreateEx(0, nullptr, "list", WS_CHILD | WS_VISIBLE, 10, 120, 100, 50, page.m_hWnd, 30));
    page.list.Send(kCustomDraw);
    EXPECT_EQ(page.list.reflected, 1);
    EXPECT_EQ(page.list.lastResult, 0x20);
    // Page maps kCustomDraw for id 30 too, yet logs nothing, because the reflected handler
    // answered first.
    EXPECT_TRUE(page.events.empty());
    page.list.Send(kClick);
    EXPECT_EQ(page.events, std::vector<std::string>{"list click 30"});
    // 7 is what OnListClick stored in *result, carried back through SendMessage.
    EXPECT_EQ(page.list.lastResult, 7);
    page.DestroyWindow();
}

}  // namespace
