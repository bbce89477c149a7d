/*
 * Drives real windows through the UI harness and checks that the window layer behaves as Windows
 * does: enabling and focus, activation and z-order, frame and client rectangles and placement,
 * keyboard, mouse and touch input, destruction order, when painting happens and what reaches the
 * screen, and system-wide setting and colour changes. Each test builds RecordingWindow objects,
 * which log watched messages and count paints. It feeds input through the harness's Click, SendKey
 * and Touch, and runs the message loop with Pump before reading the logs. The fixture starts the
 * UI for each test and resets the injected input clock afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Click;
using plat::testing::Pump;

class WindowTree : public ::testing::Test {
protected:
    // Every test needs the UI running; failing here stops the test before any window is made.
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
    // The double-click test installs a fake input clock; clearing it and draining the queue keep
    // its time and any pending messages from reaching the next test.
    void TearDown() override
    {
        plat::testing::SetInputClock(nullptr);
        Pump();
    }
};

// Reads through the root window's whole-window context, so the screen point is moved into that
// window's coordinates: the point (290, 240) over a page placed at (100, 100) reads the pixel at
// (190, 140).
COLORREF ScreenPixel(POINT p)
{
    // What the screen shows there, read back through a window context of the window there.
    HWND h = WindowFromPoint(p);
    HDC dc = GetWindowDC(GetAncestor(h, GA_ROOT));
    RECT wr;
    GetWindowRect(GetAncestor(h, GA_ROOT), &wr);
    COLORREF c = GetPixel(dc, p.x - wr.left, p.y - wr.top);
    ReleaseDC(h, dc);
    return c;
}

TEST_F(WindowTree, DisabledWindowStillPaintsButTakesNoClicksOrFocus)
{
    RecordingWindow page, button;
    page.watched = button.watched = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    page.colour = RGB(200, 0, 0);
    button.colour = RGB(0, 0, 200);
    ASSERT_TRUE(page.MakePopup(100, 100, 200, 150));
    ASSERT_TRUE(button.MakeChild(&page, 5, RECT{20, 20, 120, 70}));
    page.EnableWindow(false);
    page.Invalidate();
    Pump();
    // The page was disabled before this paint, yet it and its child still draw their colours;
    // (290, 240) lies inside the page but outside the button, whose rectangle is 20 to 120 by 20
    // to 70 within the page.
    EXPECT_GT(page.paints, 0);
    EXPECT_GT(button.paints, 0) << "children of a disabled page are painted as usual";
    EXPECT_EQ(ScreenPixel(CenterOf(button.m_hWnd)), RGB(0, 0, 200));
    EXPECT_EQ(ScreenPixel(POINT{290, 240}), RGB(200, 0, 0));

    // With the page disabled, neither click reaches it or its own enabled child, and focus cannot
    // be given: SetFocus returns nullptr.
    Click(CenterOf(button.m_hWnd));
    Click(POINT{290, 240});
    Pump();
    EXPECT_TRUE(page.log.empty());
    EXPECT_TRUE(button.log.empty());
    EXPECT_EQ(SetFocus(button.m_hWnd), nullptr);
    EXPECT_NE(GetFocus(), button.m_hWnd);

    // A disabled control on an enabled page: the page gets the click, as on Windows.
    page.EnableWindow(true);
    button.EnableWindow(false);
    // The click lands on the disabled button but passes to its enabled parent, so the page logs
    // one press and the button nothing.
    Click(CenterOf(button.m_hWnd));
    Pump();
    EXPECT_EQ(page.Count(WM_LBUTTONDOWN), 1);
    EXPECT_TRUE(button.log.empty());

    // Once enabled again, the button gets both the press and the release.
    button.EnableWindow(true);
    Click(CenterOf(button.m_hWnd));
    Pump();
    EXPECT_EQ(button.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(button.Count(WM_LBUTTONUP), 1);
}

TEST_F(WindowTree, DisablingTheFocusWindowTakesTheFocusAway)
{
    RecordingWindow top, child;
    ASSERT_TRUE(top.MakePopup(0, 0, 100, 100));
    ASSERT_TRUE(child.MakeChild(&top, 1, RECT{0, 0, 50, 50}));
    child.SetFocus();
    EXPECT_EQ(GetFocus(), child.m_hWnd);
    // Disabling the parent takes the focus from its child at once, without a pump.
    top.EnableWindow(false);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(child.IsWindowEnabled()) << "its own flag is unchanged";
}

TEST_F(WindowTree, WindowShownWithoutActivationLeavesTheFocusWhereItIs)
{
    RecordingWindow view, popup, noActivate;
    ASSERT_TRUE(view.MakePopup(0, 0, 640, 480));
    view.SetFocus();
    ASSERT_EQ(GetFocus(), view.m_hWnd);

    ASSERT_TRUE(popup.MakePopup(100, 100, 100, 100, WS_POPUP));
    // SW_SHOWNA puts the popup above the view but activates nothing, so the focus and the active
    // window stay with the view.
    popup.ShowWindow(SW_SHOWNA);
    EXPECT_EQ(GetFocus(), view.m_hWnd);
    EXPECT_EQ(GetActiveWindow(), view.m_hWnd);
    EXPECT_EQ(GetTopWindow(nullptr), popup.m_hWnd) << "it shows above";
    EXPECT_TRUE(popup.IsWindowVisible());

    // A window that never activates keeps the focus away even when clicked.
    ASSERT_TRUE(noActivate.MakePopup(300, 100, 100, 100, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE));
    EXPECT_EQ(GetFocus(), view.m_hWnd);
    noActivate.watched = {WM_LBUTTONDOWN};
    // The click is delivered, but WS_EX_NOACTIVATE keeps the focus on the view, and asking for the
    // focus directly fails with nullptr.
    Click(CenterOf(noActivate.m_hWnd));
    Pump();
    EXPECT_EQ(noActivate.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(GetFocus(), view.m_hWnd);
    EXPECT_EQ(noActivate.SetFocus(), nullptr);

    // Shown normally, a window is activated and takes the focus.
    popup.ShowWindow(SW_HIDE);
    popup.ShowWindow(SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), popup.m_hWnd);
    EXPECT_EQ(GetFocus(), popup.m_hWnd);
}

TEST_F(WindowTree, TopMostAndOwnedWindowsKeepTheirPlaceInTheZOrder)
{
    RecordingWindow frame, keypad, box, other;
    ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480));
    ASSERT_TRUE(keypad.MakePopup(0, 0, 200, 200, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST));
    ASSERT_TRUE(box.MakePopup(250, 250, 100, 100, WS_POPUP | WS_VISIBLE, 0, frame.m_hWnd));
    ASSERT_TRUE(other.MakePopup(0, 0, 640, 480));
    // The topmost keypad stays above the window created after it, and that later window is next
    // below it.
    EXPECT_EQ(GetTopWindow(nullptr), keypad.m_hWnd) << "above a window created later";
    EXPECT_EQ(GetWindow(keypad.m_hWnd, GW_HWNDNEXT), other.m_hWnd);

    frame.SetActiveWindow();  // the frame comes up with the box it owns above it
    EXPECT_EQ(GetWindow(keypad.m_hWnd, GW_HWNDNEXT), box.m_hWnd);
    EXPECT_EQ(GetWindow(box.m_hWnd, GW_HWNDNEXT), frame.m_hWnd);
    // Point checks: (100, 100) is inside the keypad, which spans 0 to 200; (120, 220) is below the
    // keypad and outside the box at 250 to 350, so it falls to the frame, now above the other
    // window; (300, 300) hits the owned box.
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), keypad.m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{120, 220}), frame.m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{300, 300}), box.m_hWnd);

    // Once the keypad loses its topmost flag, bringing the other window to the top puts it above
    // the keypad.
    keypad.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    other.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), other.m_hWnd);
}

TEST_F(WindowTree, RectanglesFrameAndPlacement)
{
    RecordingWindow w;
    w.watched = {WM_SIZE};
    ASSERT_TRUE(w.MakePopup(20, 30, 300, 200, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    CRect wr, cr;
    w.GetWindowRect(&wr);
    w.GetClientRect(&cr);
    // The window rectangle is the position plus the size, 20 + 300 and 30 + 200; the client area
    // loses a dialog frame on each side and the caption at the top, and AdjustWindowRectEx turns
    // the client size back into the same outer size.
    EXPECT_EQ(wr, CRect(20, 30, 320, 230));
    int frame = GetSystemMetrics(SM_CXDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(cr, CRect(0, 0, 300 - 2 * frame, 200 - 2 * frame - caption));
    CPoint p(0, 0);
    w.ClientToScreen(&p);
    EXPECT_EQ(p, CPoint(20 + frame, 30 + frame + caption));
    CRect adjusted(0, 0, cr.Width(), cr.Height());
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, false, 0);
    EXPECT_EQ(adjusted.Size(), wr.Size());

    WINDOWPLACEMENT wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = CRect(0, 0, 639, 479);
    // A maximised placement zooms the window to the full screen width and the screen height less
    // the caption, with no frame, and sends WM_SIZE with SIZE_MAXIMIZED; the normal rectangle is
    // kept and reads back unchanged.
    ASSERT_TRUE(w.SetWindowPlacement(&wp));
    EXPECT_TRUE(w.IsZoomed());
    w.GetClientRect(&cr);
    EXPECT_EQ(cr.Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(cr.Height(), GetSystemMetrics(SM_CYSCREEN) - caption);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back().wParam, SIZE_MAXIMIZED);
    WINDOWPLACEMENT back;
    ASSERT_TRUE(w.GetWindowPlacement(&back));
    EXPECT_EQ(back.showCmd, static_cast<uint32_t>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(CRect(back.rcNormalPosition), CRect(0, 0, 639, 479));

    // Minimising from maximised without activation records WPF_RESTORETOMAXIMIZED, so SW_RESTORE
    // brings back the maximised state rather than the normal rectangle.
    w.ShowWindow(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(w.GetWindowPlacement(&back));
    EXPECT_EQ(back.showCmd, static_cast<uint32_t>(SW_SHOWMINIMIZED));
    EXPECT_EQ(back.flags, WPF_RESTORETOMAXIMIZED);
    w.ShowWindow(SW_RESTORE);
    EXPECT_TRUE(w.IsZoomed()) << "restores to maximised";
}

// A frame that cannot be moved: after every move it puts itself back at the top-left corner.
class PinnedFrame : public CWnd {
public:
    // Counts WM_WINDOWPOSCHANGED notifications, including the one raised by the frame's own move
    // back.
    int changes = 0;

protected:
    // Runs the base handling, then moves the frame back to (0, 0) and repaints it at once. The
    // move back raises this handler again; its own SetWindowPos to the same place changes nothing
    // and raises no further notification, which ends the recursion.
    void OnWindowPosChanged(WINDOWPOS* wp)
    {
        ++changes;
        CWnd::OnWindowPosChanged(wp);
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
        UpdateWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PinnedFrame, CWnd)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

TEST_F(WindowTree, AFrameThatMovesItselfBackAfterEveryMoveStaysPut)
{
    PinnedFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0));
    // Reset after creation so that only the notifications from the move below are counted.
    frame.changes = 0;
    frame.MoveWindow(100, 50, 640, 480);
    CRect r;
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 640, 480));
    EXPECT_EQ(frame.changes, 2) << "the move, then the move back; the no-change after it is silent";
}

TEST_F(WindowTree, KeypadKeysReachTheFocusWindowAsKeyDownsWithTheirVirtualKeys)
{
    RecordingWindow view;
    view.watched = {WM_KEYDOWN, WM_CHAR};
    ASSERT_TRUE(view.MakePopup(0, 0, 640, 480));
    view.SetFocus();
    // Each key, whether a function key, an arrow, backspace, return or a digit, reaches the
    // focused view as WM_KEYDOWN with its own virtual key; only backspace, return and digits also
    // give WM_CHAR, as '\b', '\r' and the digit.
    const uint32_t keys[] = {VK_F1, VK_F2, VK_F3, VK_F4, VK_BACK, VK_RETURN, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN,
                             '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    for (uint32_t k : keys)
        plat::testing::SendKey(k);
    Pump();
    std::vector<uint32_t> downs, chars;
    for (const auto& e : view.log)
        (e.message == WM_KEYDOWN ? downs : chars).push_back(static_cast<uint32_t>(e.wParam));
    EXPECT_EQ(downs, std::vector<uint32_t>(std::begin(keys), std::end(keys)));
    std::vector<uint32_t> expectedChars = {'\b', '\r', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(chars, expectedChars);
}

TEST_F(WindowTree, DoubleClicksAreMadeFromTwoPressesCloseInTimeAndPlace)
{
    // Input time is read from this variable, so each step below sets the exact time of its press.
    uint32_t now = 1000;
    plat::testing::SetInputClock([&] { return now; });
    // A class registered without CS_DBLCLKS, so that its windows show presses never being paired.
    WNDCLASS plain;
    plain.lpfnWndProc = &DefWindowProc;
    plain.lpszClassName = "NoDoubleClicks";
    RegisterClass(plain);
    RecordingWindow view, plainWnd;
    view.watched = plainWnd.watched = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    ASSERT_TRUE(view.MakePopup(0, 0, 300, 300));
    ASSERT_TRUE(plainWnd.CreateEx(0, "NoDoubleClicks", "", WS_POPUP | WS_VISIBLE, 320, 0, 300, 300, nullptr, 0));

    struct Step {
        uint32_t atMs;
        POINT pt;
        uint32_t expected;
    };
    // Trace: the press at 1300 is 300 ms and one pixel from the one at 1000, so the two pair into
    // a double-click; the press at 1400 follows a finished pair and starts over; at 2000, 600 ms
    // after the last press, the time is over; at 2100 the press is only 100 ms later but 9 pixels
    // away.
    const Step steps[] = {
        {1000, {50, 50}, WM_LBUTTONDOWN},
        {1300, {51, 51}, WM_LBUTTONDBLCLK},  // within the time and the area
        {1400, {51, 51}, WM_LBUTTONDOWN},    // a third press starts again
        {2000, {51, 51}, WM_LBUTTONDOWN},    // too late for a double-click
        {2100, {60, 51}, WM_LBUTTONDOWN},    // too far
    };
    for (const Step& s : steps) {
        now = s.atMs;
        Click(s.pt);
        Pump();
        ASSERT_FALSE(view.log.empty());
        EXPECT_EQ(view.log.back().message, s.expected) << "at " << s.atMs;
    }
    // Two presses 100 ms apart at one point on the plain-class window, which would pair on the
    // view.
    now = 5000;
    Click(POINT{400, 50});
    now = 5100;
    Click(POINT{400, 50});
    Pump();
    EXPECT_EQ(plainWnd.Count(WM_LBUTTONDOWN), 2) << "a class without CS_DBLCLKS gets two presses";
    EXPECT_EQ(plainWnd.Count(WM_LBUTTONDBLCLK), 0);
}

TEST_F(WindowTree, TouchArrivesAsTheLeftButtonAndCaptureTakesThePointer)
{
    RecordingWindow a, b;
    a.watched = b.watched = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE};
    ASSERT_TRUE(a.MakePopup(0, 0, 100, 100));
    ASSERT_TRUE(b.MakePopup(200, 0, 100, 100));
    // A touch at (30, 40) arrives as a left press and release; the window sits at the origin, so
    // its client coordinates equal the screen point.
    plat::testing::Touch(POINT{30, 40});
    Pump();
    ASSERT_EQ(a.log.size(), 2u);
    EXPECT_EQ(a.log[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(a.log[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(a.log[0].lParam), 40);
    EXPECT_EQ(a.log[1].message, WM_LBUTTONUP);

    a.log.clear();
    // With capture set, the click over b at (250, 50) goes to a; a is at the origin, so its client
    // x is also 250.
    a.SetCapture();
    Click(POINT{250, 50});
    Pump();
    EXPECT_TRUE(b.log.empty());
    ASSERT_EQ(a.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(GET_X_LPARAM(a.log[0].lParam), 250) << "in the capturing window's coordinates";
    // After release the same click reaches b, the window under the point.
    ReleaseCapture();
    Click(POINT{250, 50});
    Pump();
    EXPECT_EQ(b.Count(WM_LBUTTONDOWN), 1);
}

// Logs WM_DESTROY, WM_NCDESTROY and its own deletion into a list the test owns, and frees itself
// once the window is gone, so it must be made with new and the list must outlive it.
class SelfDeleting : public RecordingWindow {
public:
    explicit SelfDeleting(std::vector<std::string>& events, const char* name) : m_events(events), m_name(name) {}
    LRESULT WindowProc(uint32_t m, WPARAM w, LPARAM l) override
    {
        if (m == WM_DESTROY)
            m_events.push_back(std::string("destroy ") + m_name);
        if (m == WM_NCDESTROY)
            m_events.push_back(std::string("ncdestroy ") + m_name);
        return RecordingWindow::WindowProc(m, w, l);
    }

protected:
    void PostNcDestroy() override
    {
        m_events.push_back(std::string("deleted ") + m_name);
        // The object's last action; nothing may touch it after this.
        delete this;
    }

private:
    std::vector<std::string>& m_events;
    const char* m_name;
};

TEST_F(WindowTree, DestroyingGoesParentFirstThenChildrenAndOwnedWindowsGoToo)
{
    std::vector<std::string> events;
    auto* page = new SelfDeleting(events, "page");
    auto* child = new SelfDeleting(events, "child");
    auto* owned = new SelfDeleting(events, "owned");
    ASSERT_TRUE(page->MakePopup(0, 0, 100, 100));
    ASSERT_TRUE(child->MakeChild(page, 1, RECT{0, 0, 10, 10}));
    ASSERT_TRUE(owned->MakePopup(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, 0, page->m_hWnd));
    // The handle is kept because the page object deletes itself during destruction and cannot be
    // asked for it afterwards.
    HWND h = page->m_hWnd;
    DestroyWindow(h);
    // Order: the owned window is destroyed and deleted completely first, then the page gets
    // WM_DESTROY, then the child is destroyed and deleted, and the page's WM_NCDESTROY and
    // deletion come last.
    std::vector<std::string> expected = {"destroy owned",  "ncdestroy owned", "deleted owned",  "destroy page",
                                         "destroy child",  "ncdestroy child", "deleted child", "ncdestroy page",
                                         "deleted page"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTree, InvalidatedWindowsPaintOnlyWhenTheQueueIsEmptyAndUpdateWindowPaintsAtOnce)
{
    RecordingWindow w, child;
    ASSERT_TRUE(w.MakePopup(0, 0, 100, 100));
    ASSERT_TRUE(child.MakeChild(&w, 1, RECT{10, 10, 50, 50}));
    // Drains the first paints so the counts below start from a settled window.
    Pump();
    int before = w.paints, childBefore = child.paints;
    // Invalidate only marks the area, and the paint would wait for an empty queue; UpdateWindow
    // paints the window and its child at once, after which nothing is left to paint.
    w.Invalidate();
    EXPECT_EQ(w.paints, before) << "nothing paints before the loop runs";
    w.UpdateWindow();
    EXPECT_EQ(w.paints, before + 1);
    EXPECT_EQ(child.paints, childBefore + 1) << "children under an invalidated parent repaint too";
    Pump();
    EXPECT_EQ(w.paints, before + 1) << "nothing left to paint";

    // A drawing made outside a paint message shows on the screen.
    {
        // The child sits at (10, 10) in a window at the origin, so the 5 by 5 square drawn at its
        // corner covers screen points 10 to 14, including (12, 12).
        CClientDC dc(&child);
        dc.FillSolidRect(0, 0, 5, 5, RGB(1, 2, 3));
    }
    Pump();
    EXPECT_EQ(ScreenPixel(POINT{12, 12}), RGB(1, 2, 3));
}

TEST_F(WindowTree, AWindowShownForTheFirstTimePaintsAllOfItselfEvenBelowAClippingParent)
{
    RecordingWindow top, clipping, inner;
    // The top window is made hidden while its children are visible, so its first show is what
    // makes the inner window below a clipping parent appear and paint.
    ASSERT_TRUE(top.MakePopup(0, 0, 200, 200, WS_POPUP));
    ASSERT_TRUE(clipping.MakeChild(&top, 1, RECT{0, 0, 150, 150}, WS_VISIBLE | WS_CLIPCHILDREN));
    ASSERT_TRUE(inner.MakeChild(&clipping, 2, RECT{10, 10, 60, 60}));
    top.ShowWindow(SW_SHOWNORMAL);
    Pump();
    EXPECT_GT(inner.paints, 0);

    // A window made maximized but not visible takes its place and waits to be shown.
    RecordingWindow hidden;
    // WS_MAXIMIZE without WS_VISIBLE gives a zoomed window that holds the full screen rectangle
    // but stays hidden until shown.
    ASSERT_TRUE(hidden.MakePopup(0, 0, 100, 100, WS_POPUP | WS_MAXIMIZE));
    EXPECT_FALSE(hidden.IsWindowVisible());
    EXPECT_TRUE(hidden.IsZoomed());
    CRect r;
    hidden.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

// A page's first paint comes from the loop, after whatever its opening repainted at once (a
// keypad focus mark repaints its button with UpdateWindow): the page's paint must not cover
// those controls, however deep they sit, and the screen shows them before any key or touch.
TEST_F(WindowTree, ControlsRepaintedBeforeTheirPagesFirstPaintStayOnTheScreen)
{
    constexpr COLORREF kPage = RGB(200, 200, 200), kPanel = RGB(0, 150, 0), kControl = RGB(0, 0, 200);
    struct Case {
        const char* name;
        bool owned;          // the page has an owner, as a page opened over the map view
        bool clippingPanel;  // the control sits in a panel that clips its children
        bool viaPanel;       // the control is the panel's child, not the page's
    };
    // Four layouts: the control directly on the page, the same on an owned page, the control
    // inside a panel, and inside a panel that clips its children.
    const Case cases[] = {
        {"page-control", false, false, false},
        {"owned-page-control", true, false, false},
        {"page-panel-control", false, false, true},
        {"page-clipping-panel-control", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow owner, page, panel, control, other;
        if (c.owned)
            ASSERT_TRUE(owner.MakePopup(0, 0, 50, 50));
        ASSERT_TRUE(page.MakePopup(100, 100, 300, 200, WS_POPUP, 0, c.owned ? owner.m_hWnd : nullptr));
        page.colour = kPage;
        ASSERT_TRUE(panel.MakeChild(&page, 1, RECT{10, 10, 150, 190}, WS_VISIBLE | (c.clippingPanel ? WS_CLIPCHILDREN : 0)));
        panel.colour = kPanel;
        if (c.viaPanel)
            ASSERT_TRUE(control.MakeChild(&panel, 2, RECT{20, 20, 80, 60}));
        else
            ASSERT_TRUE(control.MakeChild(&page, 2, RECT{160, 100, 220, 140}));
        ASSERT_TRUE(other.MakeChild(&page, 3, RECT{200, 20, 260, 60}));
        control.colour = other.colour = kControl;

        // The page is shown, then the control is repainted at once before any pump; the page's own
        // paint must come later from the loop and must not cover the control.
        page.ShowWindow(SW_SHOWNORMAL);
        control.Invalidate();
        control.UpdateWindow();
        EXPECT_EQ(page.paints, 0) << "the page waits for the loop";
        ASSERT_GT(control.paints, 0);
        Pump();

        // Captured after the pump, so it holds what the screen shows once the loop has painted the
        // page.
        const SavedWindow screen(SavedWindow::ScreenAsIs{}, std::string("first-paint-") + c.name);
        ASSERT_TRUE(screen.ok());
        const POINT at = CenterOf(control.m_hWnd);
        EXPECT_EQ(screen.At(at.x, at.y), kControl) << "the control repainted at once is on the screen";
        const POINT second = CenterOf(other.m_hWnd);
        EXPECT_EQ(screen.At(second.x, second.y), kControl) << "the control the loop painted";
        // (105, 105) is 5 pixels into the page, left of the panel's edge at 10, so it shows the
        // page colour; (115, 185) is inside the panel, whose screen rectangle is 110 to 250 by 110
        // to 290, and below a panel control, which ends at 170.
        EXPECT_EQ(screen.At(105, 105), kPage);
        EXPECT_EQ(screen.At(115, 185), kPanel);
    }
}

TEST_F(WindowTree, TouchModeScrollBarsAreWiderAndEveryWindowHears)
{
    RecordingWindow w, child;
    w.watched = child.watched = {WM_SETTINGCHANGE};
    ASSERT_TRUE(w.MakePopup(0, 0, 100, 100));
    ASSERT_TRUE(child.MakeChild(&w, 1, RECT{0, 0, 10, 10}));
    NONCLIENTMETRICS before;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof before, &before, 0));
    NONCLIENTMETRICS touch = before;
    touch.iScrollWidth = touch.iScrollHeight = 40;
    // SPIF_SENDCHANGE sends WM_SETTINGCHANGE to the window and its child before this call returns,
    // since the counts are read without a pump; the scroll bar metric follows the new width.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof touch, &touch, SPIF_SENDCHANGE));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 40);
    EXPECT_EQ(w.Count(WM_SETTINGCHANGE), 1);
    EXPECT_EQ(child.Count(WM_SETTINGCHANGE), 1);
    // Without SPIF_SENDCHANGE the metric is restored but no window is told, so the count stays at
    // 1.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof before, &before, 0));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), before.iScrollWidth);
    EXPECT_EQ(w.Count(WM_SETTINGCHANGE), 1) << "restored quietly";
}

TEST_F(WindowTree, SystemColoursChangeAndEveryWindowRepaints)
{
    RecordingWindow w;
    w.watched = {WM_SYSCOLORCHANGE};
    ASSERT_TRUE(w.MakePopup(0, 0, 100, 100));
    Pump();
    int before = w.paints;
    COLORREF old = GetSysColor(COLOR_BTNFACE);
    const int elements[] = {COLOR_BTNFACE, COLOR_WINDOW};
    const COLORREF night[] = {RGB(255, 0, 0), RGB(255, 0, 0)};
    // Setting two elements changes each colour and its system brush at once; the window hears
    // WM_SYSCOLORCHANGE and repaints after the pump.
    ASSERT_TRUE(SetSysColors(2, elements, night));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(255, 0, 0));
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 0, 0)) << "the system brush paints the new colour";
    Pump();
    EXPECT_EQ(w.Count(WM_SYSCOLORCHANGE), 1);
    EXPECT_GT(w.paints, before);
    const COLORREF day[] = {old, RGB(255, 255, 255)};
    SetSysColors(2, elements, day);
}

}  // namespace
