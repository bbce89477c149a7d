/*
 * Tests CDialog::DoModal's message loop, using dialog templates and an accelerator table
 * registered at startup under fixed ids. Nested boxes must end inner first while another window's
 * timer keeps firing. A box's accelerators must see every key message of its thread. Return,
 * Escape, close, EndDialog and an answer hook each give a result; a quit ends a loop and reaches
 * the caller; a missing template or control class gives no dialog. When a box closes, the keys
 * must go back to the window that had them. plat::testing::OnModal sets what runs once each box is
 * up, and AnswerModal sets a result for a template id.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/PumpMessages.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Click;
using plat::testing::Pump;

// Template ids of the three boxes; kOpen and kWait are the ids of the outer and inner boxes'
// buttons, and kAccel is the id of the accelerator table.
constexpr unsigned kOuter = 9001;
constexpr unsigned kInner = 9002;
constexpr unsigned kKeys = 9003;
constexpr int kOpen = 100;
constexpr int kWait = 200;
constexpr unsigned kAccel = 9554;

// Builds a centred, captioned modal template, 120 by 60, with one push button whose id is buttonId
// and whose text is the caption as well.
plat::DialogTemplate Box(unsigned id, int buttonId, const char* text)
{
    plat::DialogTemplate t;
    t.id = id;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 120;
    t.cy = 60;
    t.caption = text;
    t.items.push_back({buttonId, "BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 30, 20, 60, 20});
    return t;
}

// These registrars are namespace-scope objects, so the templates are registered before any test
// runs and DoModal can find them by id.
const plat::DialogTemplateRegistrar s_outer{Box(kOuter, kOpen, "Open")};
const plat::DialogTemplateRegistrar s_inner{Box(kInner, kWait, "Wait")};
plat::DialogTemplate OkCancel()
{
    // OK becomes the default push button, which the Return case expects to answer IDOK; the added
    // Cancel button carries IDCANCEL.
    plat::DialogTemplate t = Box(kKeys, IDOK, "OK");
    t.items[0].style |= BS_DEFPUSHBUTTON;
    t.items.push_back({IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 30, 40, 60, 14});
    return t;
}

const plat::DialogTemplateRegistrar s_keys{OkCancel()};
// The keypad's keys as commands, as a modal box's table maps them.
const plat::AcceleratorTableRegistrar s_accel{kAccel,
                                              {{FVIRTKEY, VK_UP, 32825},
                                               {FVIRTKEY, VK_DOWN, 32826},
                                               {FVIRTKEY, VK_RIGHT, 32823},
                                               {FVIRTKEY, VK_F4, 32816}}};

// Clearing the answers after each test keeps a hook or answer set in one test from answering a box
// of the next.
class ModalLoops : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
    void TearDown() override
    {
        plat::testing::ClearModalAnswers();
        Pump();
    }
};

// What happened, with the ticks of another window's 50 ms timer at that moment.
struct Story {
    // events and ticks grow together, so ticks[i] is the timer's count when events[i] happened;
    // ticker must be set before the first Add, since Add reads its count.
    std::vector<std::string> events;
    std::vector<int> ticks;
    RecordingWindow* ticker = nullptr;
    void Add(const std::string& e)
    {
        events.push_back(e);
        ticks.push_back(ticker->Count(WM_TIMER));
    }
};

class InnerBox : public CDialog {
public:
    InnerBox(CWnd* parent, Story& story, CDialog* outer) : CDialog(kInner, parent), m_story(story), m_outer(outer) {}

protected:
    // Runs inside the inner box's loop, which is itself nested in the outer box's OnOpen, when the
    // inner box's button is clicked.
    void OnWait()
    {
        m_story.Add("inner wait");
        // The outer box is told to end now; its loop may only end after this one.
        m_outer->EndDialog(55);
        // Wait as the program's prompts do: pumping until something happened meanwhile.
        const int start = m_story.ticker->Count(WM_TIMER);
        // A ten-second limit makes the test fail, rather than hang, if the timer stops firing
        // inside the nested loops.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Three ticks of the 50 ms timer take at least about 150 ms, and they arrive only if
        // PumpMessages delivers WM_TIMER to the main window while two modal loops are running.
        while (m_story.ticker->Count(WM_TIMER) < start + 3) {
            if (std::chrono::steady_clock::now() > limit) {
                ADD_FAILURE() << "the other window's timer did not tick three times within the inner box's wait";
                break;
            }
            PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_story.Add("inner waited");
        // This result becomes the outer box's innerResult.
        EndDialog(IDOK);
    }
    Story& m_story;
    CDialog* m_outer;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(InnerBox, CDialog)
ON_BN_CLICKED(kWait, OnWait)
END_MESSAGE_MAP()

class OuterBox : public CDialog {
public:
    OuterBox(Story& story) : CDialog(kOuter, nullptr), m_story(story) {}
    // Set by OnOpen once the inner box's DoModal has returned.
    int innerResult = 0;

protected:
    // A click on the outer box's button starts a second modal loop here; "inner closed" is
    // recorded only after that loop has ended.
    void OnOpen()
    {
        m_story.Add("outer open");
        InnerBox inner(this, m_story, this);
        innerResult = inner.DoModal();
        m_story.Add("inner closed");
    }
    Story& m_story;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OuterBox, CDialog)
ON_BN_CLICKED(kOpen, OnOpen)
END_MESSAGE_MAP()

TEST_F(ModalLoops, NestedModalBoxesEndInnerFirstWhileAnotherWindowsTimerKeepsFiring)
{
    // The main window's 50 ms timer is the ticker whose count the story records.
    RecordingWindow main;
    main.watched = {WM_TIMER};
    ASSERT_TRUE(main.MakePopup(0, 0, 640, 480, WS_POPUP | WS_VISIBLE));
    AfxSetMainWnd(&main);
    main.SetTimer(1, 50);
    Story story;
    story.ticker = &main;

    bool ownerDisabledInside = false;
    // The hook runs once for each box shown and clicks that box's only button: kOpen starts OnOpen
    // in the outer box, and kWait starts OnWait in the inner one.
    plat::testing::OnModal([&](CDialog& dlg) {
        // An OR over both calls: it is enough that main was disabled while either box was up.
        ownerDisabledInside = ownerDisabledInside || !main.IsWindowEnabled();
        // Press the box's one button, with the pointer as the pilot would.
        int id = dlg.m_nIDTemplate == kOuter ? kOpen : kWait;
        story.Add(dlg.m_nIDTemplate == kOuter ? "outer shown" : "inner shown");
        Click(CenterOf(dlg.GetDlgItem(id)->m_hWnd));
    });
    OuterBox outer(story);
    int result = outer.DoModal();
    story.Add("outer closed");
    AfxSetMainWnd(nullptr);

    std::vector<std::string> expected = {"outer shown", "outer open",   "inner shown", "inner wait",
                                         "inner waited", "inner closed", "outer closed"};
    EXPECT_EQ(story.events, expected);
    EXPECT_EQ(outer.innerResult, IDOK);
    // 55 is the code OnWait gave the outer box while the inner one was still running.
    EXPECT_EQ(result, 55) << "the outer box ends with the code it was given, after the inner one";
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_TRUE(main.IsWindowEnabled()) << "the owner gets its input back";
    // The timer kept firing inside the inner box's pump wait.
    ASSERT_EQ(story.ticks.size(), expected.size());
    // ticks[3] is taken at "inner wait" and ticks[4] at "inner waited", so the difference counts
    // the firings during the inner box's pump wait.
    EXPECT_GE(story.ticks[4] - story.ticks[3], 3);
    // The outer box's window no longer exists once DoModal has returned.
    EXPECT_FALSE(IsWindow(outer.m_hWnd));
}

class KeyBox : public CDialog {
public:
    KeyBox() : CDialog(kKeys, nullptr) {}
    std::vector<unsigned> commands;
    std::vector<uint32_t> seenKeys;

protected:
    // The table is loaded after the base initialisation and kept in m_accel for
    // PreTranslateMessage.
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_accel = LoadAccelerators(kAccel);
        return true;
    }
    // Every key message of the thread passes through here while the box's loop runs, including
    // those posted to other windows; a translated key returns true, so it is not dispatched to its
    // target.
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
            seenKeys.push_back(static_cast<uint32_t>(msg->wParam));
            if (TranslateAccelerator(m_hWnd, m_accel, msg))
                return true;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    // The range 32816–32826 covers the table's four commands: 32816 for F4, 32823 for Right, 32825
    // for Up and 32826 for Down.
    void OnKeyCommand(uint32_t id) { commands.push_back(id); }
    HACCEL m_accel = nullptr;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyBox, CDialog)
ON_COMMAND_RANGE(32816, 32826, OnKeyCommand)
END_MESSAGE_MAP()

TEST_F(ModalLoops, ModalBoxSeesEveryKeyboardMessageOfTheThreadThroughItsAccelerators)
{
    RecordingWindow view;
    view.watched = {WM_KEYDOWN};
    ASSERT_TRUE(view.MakePopup(0, 0, 100, 100));
    KeyBox box;
    // Up and F4 become 32825 and 32816, and Down, though posted to the view, becomes 32826; F2 is
    // not in the table and reaches the view; the IDCANCEL command ends the box.
    plat::testing::OnModal([&](CDialog& dlg) {
        plat::testing::SendKey(VK_UP);                        // to the box's focus
        PostMessage(view.m_hWnd, WM_KEYDOWN, VK_DOWN, 1);     // to another window of the thread
        PostMessage(view.m_hWnd, WM_KEYDOWN, VK_F2, 1);       // not in the table: the view gets it
        plat::testing::SendKey(VK_F4);
        PostMessage(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    std::vector<unsigned> expected = {32825, 32826, 32816};
    EXPECT_EQ(box.commands, expected);
    // The view gets only F2, because the translated Down was consumed by the box.
    ASSERT_EQ(view.log.size(), 1u);
    EXPECT_EQ(view.log[0].wParam, VK_F2);
    view.DestroyWindow();
}

TEST_F(ModalLoops, ReturnAndEscapeAnswerTheBoxAndCloseIsCancel)
{
    struct Case {
        const char* what;
        std::function<void(CDialog&)> act;
        int result;
    };
    // An EndDialog code passes through unchanged; the answer-hook case has no action, so
    // AnswerModal alone gives the box 31.
    const Case cases[] = {
        {"Return", [](CDialog&) { plat::testing::SendKey(VK_RETURN); }, IDOK},
        {"Escape", [](CDialog&) { plat::testing::SendKey(VK_ESCAPE); }, IDCANCEL},
        {"WM_CLOSE", [](CDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
        {"EndDialog", [](CDialog& d) { d.EndDialog(77); }, 77},
        {"answer hook", nullptr, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each time, so an answer set for one case cannot answer the next.
        plat::testing::ClearModalAnswers();
        if (c.act)
            plat::testing::OnModal(c.act);
        else
            plat::testing::AnswerModal(kKeys, c.result);
        CDialog box(kKeys);
        EXPECT_EQ(box.DoModal(), c.result);
    }
}

TEST_F(ModalLoops, QuitInsideANestedLoopEndsItAndReachesTheLoopOutside)
{
    // The quit ends the box's loop with -1 and is left in the queue, so the GetMessage below
    // receives it with its code 7 and returns 0.
    plat::testing::OnModal([](CDialog&) { PostQuitMessage(7); });
    CDialog box(kKeys);
    EXPECT_EQ(box.DoModal(), -1);
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ModalLoops, AMissingTemplateOrControlClassMakesNoDialog)
{
    // No template is registered under 424242, so DoModal returns -1.
    CDialog none(424242);
    EXPECT_EQ(none.DoModal(), -1);

    // Template 9010 names a control class that is not registered: DoModal returns -1, writes the
    // class name to stderr and leaves m_hWnd null.
    plat::DialogTemplate t = Box(9010, 1, "x");
    t.items.push_back({2, "NoSuchClass", "", WS_VISIBLE, 0, 0, 10, 10});
    plat::RegisterDialogTemplate(t);
    CDialog broken(9010);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("NoSuchClass"), std::string::npos);
    EXPECT_EQ(broken.m_hWnd, nullptr);
}

}  // namespace

// The cockpit's keypad drives a page through the map: the page is disabled, the main window is
// active with the focus on its map, and a panel floats above, shown without taking the keys.
// Whatever box opens from the page and closes again, the keys go back to the map, not to the
// panel that now floats highest.
TEST_F(ModalLoops, ABoxThatClosesGivesTheKeysBackToTheWindowThatHadThem)
{
    RecordingWindow frame, map, page, panel;
    ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480));
    ASSERT_TRUE(map.MakeChild(&frame, 1, RECT{150, 0, 640, 480}));
    // As a frame window does, the frame hands the focus it is given on to its map.
    frame.onMessage = [&](uint32_t message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_SETFOCUS)
            return -2;
        map.SetFocus();
        return 0;
    };
    // The panel is owned by the frame and shown without activation, so the frame stays active.
    ASSERT_TRUE(panel.MakePopup(450, 250, 150, 200, WS_POPUP, 0, frame.m_hWnd));
    panel.ShowWindow(SW_SHOWNOACTIVATE);
    // The page is also owned by the frame and lies over the panel; being disabled, it takes no
    // keys.
    ASSERT_TRUE(page.MakePopup(20, 20, 600, 400, WS_POPUP, 0, frame.m_hWnd));
    page.ShowWindow(SW_SHOWNORMAL);
    page.EnableWindow(false);
    AfxSetMainWnd(&frame);
    map.SetFocus();
    ASSERT_EQ(GetActiveWindow(), frame.m_hWnd);
    // (500, 300) lies inside both the panel (450–600, 250–450) and the page (20–620, 20–420), so
    // the page must be the window found there.
    const POINT overlap{500, 300};
    ASSERT_EQ(WindowFromPoint(overlap), page.m_hWnd) << "the page lies over the panel";

    struct Case {
        const char* what;
        std::function<void()> openAndClose;
    };
    const Case cases[] = {
        {"a modal box of the page, ended by its cancel",
         [&] {
             plat::testing::OnModal([](CDialog&) { plat::testing::SendKey(VK_ESCAPE); });
             CDialog box(kKeys, &page);
             EXPECT_EQ(box.DoModal(), IDCANCEL);
         }},
        {"a modal box of the page, ended by its answer",
         [&] {
             plat::testing::AnswerModal(kKeys, IDOK);
             CDialog box(kKeys, &page);
             EXPECT_EQ(box.DoModal(), IDOK);
         }},
        {"a modal box over the map",
         [&] {
             plat::testing::AnswerModal(kKeys, IDOK);
             CDialog box(kKeys, &map);
             EXPECT_EQ(box.DoModal(), IDOK);
         }},
        {"nested boxes of the page",
         [&] {
             // The hook runs for both boxes: the inner kKeys box is ended at once with IDOK, and
             // the outer one opens it first and then ends itself.
             plat::testing::OnModal([](CDialog& outer) {
                 if (outer.m_nIDTemplate != kOuter)
                     return outer.EndDialog(IDOK);
                 CDialog inner(kKeys, &outer);
                 inner.DoModal();
                 outer.EndDialog(IDOK);
             });
             CDialog box(kOuter, &page);
             EXPECT_EQ(box.DoModal(), IDOK);
         }},
        {"a window of the page's shown and destroyed",
         [&] {
             RecordingWindow popup;
             ASSERT_TRUE(popup.MakePopup(100, 100, 200, 100, WS_POPUP, 0, page.m_hWnd));
             popup.ShowWindow(SW_SHOWNORMAL);
             // A popup owned by the disabled page still becomes active; once it is destroyed,
             // activation must return to the frame.
             ASSERT_EQ(GetActiveWindow(), popup.m_hWnd);
             popup.DestroyWindow();
         }},
        {"a window without an owner shown and hidden",
         [&] {
             RecordingWindow popup;
             ASSERT_TRUE(popup.MakePopup(100, 100, 200, 100, WS_POPUP));
             popup.ShowWindow(SW_SHOWNORMAL);
             ASSERT_EQ(GetActiveWindow(), popup.m_hWnd);
             popup.ShowWindow(SW_HIDE);
             popup.DestroyWindow();
         }},
    };
    // After each case the frame must be active with the focus on the map, F4 must reach the map
    // and not the panel, and the panel must still lie under the page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::testing::ClearModalAnswers();
        c.openAndClose();
        Pump();
        EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
        EXPECT_EQ(GetFocus(), map.m_hWnd);
        map.log.clear();
        panel.log.clear();
        plat::testing::SendKey(VK_F4);
        Pump();
        EXPECT_EQ(map.Count(WM_KEYDOWN), 1) << "the next key reaches the map";
        EXPECT_EQ(panel.Count(WM_KEYDOWN), 0);
        EXPECT_EQ(WindowFromPoint(overlap), page.m_hWnd) << "the panel stays under the page";
    }
    // Resets the main window and the hook, so later tests start without them.
    AfxSetMainWnd(nullptr);
    plat::testing::OnModal(nullptr);
}
