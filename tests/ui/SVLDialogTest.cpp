/*
 * Tests of SVLDialog, the base of the menu pages and modal boxes. Two templates registered at load
 * time give each dialog four buttons plus the Setup, Exit and Back picture buttons and their hint
 * statics; TestPage is a modeless page, and TestBox and KeypadBox are modal boxes. The fixture
 * writes a message file to a temporary drive and loads it into g_MsgTable, so that focus-table
 * entries can take their texts from it. The tests cover walking the focus table with ABC and DEC,
 * which buttons a move redraws, texts from the message tables, the standard buttons' pictures and
 * hint fonts, who deletes pages and boxes, keypad commands inside a modal loop, the result
 * callback, and WaitForClose under a stepped clock.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/SMsg.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

namespace {

using plat::testing::Pump;

// One layout under two ids, one for the page and one for the boxes.
constexpr unsigned kPage = 9301;
constexpr unsigned kBox = 9302;
constexpr int kFirstButton = 1001;

// The four buttons stand in a column 22 apart, at y 10, 32, 54 and 76; the accept and cancel hints
// start empty, and the standard-buttons test expects the dialog to give them their texts.
plat::DialogTemplate PageTemplate(unsigned id)
{
    plat::DialogTemplate t;
    t.id = id;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 300;
    t.cy = 200;
    t.caption = "Setup";
    for (int i = 0; i < 4; ++i)
        t.items.push_back({kFirstButton + i, "BUTTON", "Button " + std::to_string(i + 1), WS_VISIBLE | WS_TABSTOP,
                           10, 10 + 22 * i, 80, 18});
    t.items.push_back({SVLDialog::kSetupButton, "BUTTON", "", WS_VISIBLE | BS_BITMAP, 110, 10, 58, 46});
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "", WS_VISIBLE | BS_BITMAP, 110, 60, 58, 46});
    t.items.push_back({SVLDialog::kBackButton, "BUTTON", "", WS_VISIBLE | BS_BITMAP, 110, 110, 58, 46});
    t.items.push_back({SVLDialog::kSetupHint, "STATIC", "For More Options", WS_VISIBLE, 175, 20, 120, 12});
    t.items.push_back({SVLDialog::kExitHint, "STATIC", "To Return To Map", WS_VISIBLE, 175, 70, 120, 12});
    t.items.push_back({SVLDialog::kBackHint, "STATIC", "To Go Back", WS_VISIBLE, 175, 120, 120, 12});
    t.items.push_back({SVLDialog::kAcceptHint, "STATIC", "", WS_VISIBLE, 175, 160, 120, 12});
    t.items.push_back({SVLDialog::kCancelHint, "STATIC", "", WS_VISIBLE, 175, 180, 120, 12});
    return t;
}

// Registered during static initialisation, so both ids exist before any test creates a dialog.
const plat::DialogTemplateRegistrar s_page{PageTemplate(kPage)};
const plat::DialogTemplateRegistrar s_box{PageTemplate(kBox)};

// A button that counts its drawings.
class CountedButton : public SVLButton {
public:
    // Reset by a test after the first paints, so only the draws a focus move causes are counted.
    int draws = 0;

protected:
    void DrawItem(DRAWITEMSTRUCT* dis) override
    {
        ++draws;
        SVLButton::DrawItem(dis);
    }
};

// A menu page: modeless, made and shown by its constructor, deleted when its window goes.
class TestPage : public SVLDialog {
public:
    // Pages constructed minus pages destroyed; TearDown expects 0, which shows each page deleted
    // itself.
    static int s_live;
    CountedButton buttons[4];
    std::function<int(int)> onKey;
    std::function<void(TestPage&)> onTimer;
    int ticks = 0;

    // The null callback selects the constructor taking a callback rather than the boolean one the
    // boxes use. If Create fails m_hWnd stays null, which the tests assert on.
    explicit TestPage(CWnd* parent) : SVLDialog(kPage, parent, static_cast<SVLResultCallback>(nullptr))
    {
        ++s_live;
        if (Create(kPage, parent))
            ShowWindow(SW_SHOWNORMAL);
    }
    ~TestPage() override { --s_live; }
    void PlaceFocus(int index) { m_focusIndex = index; }
    int FocusIndex() const { return m_focusIndex; }
    void SetNavigationOff(bool off) { m_navigationOff = off; }
    // Returning the key passes it on; returning 0, as the page that takes ABC does, keeps it.
    int OnKey(int key) override { return onKey ? onKey(key) : key; }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        SVLDialog::DoDataExchange(dx);
        for (int i = 0; i < 4; ++i)
            DDX_Control(dx, kFirstButton + i, buttons[i]);
    }
    // The hook may close and so delete the page, so nothing after it touches the object.
    void OnTimer(uintptr_t)
    {
        ++ticks;
        if (onTimer)
            onTimer(*this);
    }
    DECLARE_MESSAGE_MAP()
};

int TestPage::s_live = 0;

BEGIN_MESSAGE_MAP(TestPage, SVLDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

// A modal box on the caller's stack; closed by the base (the window destroyed) or, like the
// prompts, by ending its modal loop.
class TestBox : public SVLDialog {
public:
    bool endsLoop = false;
    explicit TestBox(CWnd* parent) : SVLDialog(kBox, parent, true) {}
    // With endsLoop the modal loop ends with IDCANCEL; without it the base closes the box, and the
    // test expects DoModal to give -1.
    void OnCancel() override
    {
        if (endsLoop)
            EndDialog(IDCANCEL);
        else
            SVLDialog::OnCancel();
    }
};

// A modal box driven by the keypad as the prompts are: table 554 turns the keys into commands
// while its own loop runs, and ABC, DEC and EXIT go on to DispatchKey.
class KeypadBox : public SVLDialog {
public:
    SVLButton buttons[4];
    std::vector<int> keys;  // what reached OnKey
    explicit KeypadBox(CWnd* parent) : SVLDialog(kBox, parent, true) {}

    // The accelerators are loaded before the loop runs, and the last FocusItem leaves entry 1
    // focused.
    bool OnInitDialog() override
    {
        SVLDialog::OnInitDialog();
        m_accelerators = LoadAccelerators(kKeypadAccelerators);
        std::vector<SVLFocusEntry> table;
        for (int i = 0; i < 4; ++i)
            table.push_back({&buttons[i], kFirstButton + i, 0});
        SetFocusTable(table.data(), 4);
        FocusItem(m_focusIndex);
        FocusItem(1);
        return true;
    }
    bool PreTranslateMessage(MSG* msg) override
    {
        // Only keyboard messages are translated; a key the table turns into a command is not
        // passed on.
        if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_accelerators &&
            TranslateAccelerator(m_hWnd, m_accelerators, msg))
            return true;
        return SVLDialog::PreTranslateMessage(msg);
    }
    int OnKey(int key) override
    {
        // Every key is recorded; EXIT ends the box with IDCANCEL and returns 0 to say it was
        // taken, and other keys return so the focus can move.
        keys.push_back(key);
        if (key == static_cast<int>(VK_F4)) {
            EndDialog(IDCANCEL);
            return 0;
        }
        return key;
    }
    int Focus() const { return m_focusIndex; }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        SVLDialog::DoDataExchange(dx);
        for (int i = 0; i < 4; ++i)
            DDX_Control(dx, kFirstButton + i, buttons[i]);
    }
    // The table's commands become key codes again, so DispatchKey handles them as it would the
    // keys.
    void OnAbc() { DispatchKey(static_cast<int>(VK_UP)); }
    void OnDec() { DispatchKey(static_cast<int>(VK_DOWN)); }
    void OnExit() { DispatchKey(static_cast<int>(VK_F4)); }
    DECLARE_MESSAGE_MAP()

private:
    // Null until OnInitDialog loads the table, which PreTranslateMessage checks before
    // translating.
    HACCEL m_accelerators = nullptr;
};

BEGIN_MESSAGE_MAP(KeypadBox, SVLDialog)
ON_COMMAND(SVLDialog::kAbcCommand, OnAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnDec)
ON_COMMAND(SVLDialog::kExitCommand, OnExit)
END_MESSAGE_MAP()

class SVLDialogs : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        theApp.InputMode = 0;  // keypad: the focus mark shows
        // Section BUTTONS with entries 1 and 3; the escaped line break of entry 3 comes back from
        // a button as "Clear\r\nLogs".
        TempDrive::Write(drive.OnC("Lang/TEST.MSG"), "[BUTTONS]\r\n1, 0, \"ENTER\"\r\n3, 0, \"Clear\\nLogs\"\r\n");
        g_MsgTable.SetSectionNames(g_MsgSectionNames);
        g_MsgTable.SetEnglishFile(SourceFile("resources/ENGLISH.MSG"));
        // LoadFile returns 0 on success.
        ASSERT_EQ(g_MsgTable.LoadFile("C:\\Lang\\TEST.MSG", false), 0);
        ASSERT_TRUE(owner.MakePopup(0, 0, 640, 480));
        // The count is static, so it starts at zero in each test.
        TestPage::s_live = 0;
    }
    void TearDown() override
    {
        // g_MsgTable is global, so the test file is unloaded and the table's file name restored
        // for the tests after.
        g_MsgTable.UnloadAll();
        g_MsgTable.SetFileName("ENGLISH.MSG");
        owner.DestroyWindow();
        ToolkitTest::TearDown();
        // Checked after the owner's window is gone, so a page deleted with it is counted too.
        EXPECT_EQ(TestPage::s_live, 0) << "every page deleted itself";
    }

    // Which entries of the page show the yellow focus face, from a saved picture of it.
    std::vector<int> MarkedEntries(TestPage& page, const std::string& name)
    {
        // Screen coordinates are made relative to the page's window by subtracting its left and
        // top; the pixel 6 from a button's right edge and 5 below its top is tested, hidden
        // buttons are skipped, and entries are 1-based.
        SavedWindow shot(page.m_hWnd, name);
        EXPECT_TRUE(shot.ok()) << name;
        CRect window;
        page.GetWindowRect(&window);
        std::vector<int> marked;
        for (int i = 0; i < 4; ++i) {
            if (!page.buttons[i].IsWindowVisible())
                continue;
            CRect r;
            page.buttons[i].GetWindowRect(&r);
            if (shot.At(r.right - 6 - window.left, r.top + 5 - window.top) == RGB(255, 255, 0))
                marked.push_back(i + 1);
        }
        return marked;
    }

    TempDrive drive;
    RecordingWindow owner;
};

TEST_F(SVLDialogs, AbcAndDecWalkTheFocusTable)
{
    // start, disabled, hidden, focus and marked are 1-based places in the table; result is what
    // DispatchKey returns, 0 when the key was taken and the key itself when it goes on.
    struct Case {
        const char* name;
        std::vector<bool> present;  // false: a null control at that place
        int start;
        std::set<int> disabled;
        std::set<int> hidden;
        bool navigationOff;
        bool pageTakesAbc;
        uint32_t key;
        int result;
        int focus;
        std::vector<int> marked;
    };
    const std::vector<bool> four(4, true);
    const int abc = static_cast<int>(VK_UP);
    // With every entry disabled the step still lands on the neighbour in the key's direction; with
    // a null control the focus moves to 2 but no button shows the mark.
    const std::vector<Case> cases = {
        {"abc from the first wraps to the last", four, 1, {}, {}, false, false, VK_UP, 0, 4, {4}},
        {"dec from the last wraps to the first", four, 4, {}, {}, false, false, VK_DOWN, 0, 1, {1}},
        {"dec steps over a disabled entry", four, 1, {2}, {}, false, false, VK_DOWN, 0, 3, {3}},
        {"abc steps over it backwards", four, 3, {2}, {}, false, false, VK_UP, 0, 1, {1}},
        {"dec steps over a hidden entry", four, 1, {}, {2}, false, false, VK_DOWN, 0, 3, {3}},
        {"all disabled: abc marks the one before", four, 2, {1, 2, 3, 4}, {}, false, false, VK_UP, 0, 1, {1}},
        {"all disabled: dec marks the one after", four, 2, {1, 2, 3, 4}, {}, false, false, VK_DOWN, 0, 3, {3}},
        {"a null control marks nothing", {true, false, true, true}, 1, {}, {}, false, false, VK_DOWN, 0, 2, {}},
        {"navigation off: abc goes back to the caller", four, 2, {}, {}, true, false, VK_UP, abc, 2, {2}},
        {"a page that takes abc keeps the focus", four, 2, {}, {}, false, true, VK_UP, 0, 2, {2}},
        {"other keys go on to the next handler", four, 2, {}, {}, false, false, VK_F3, static_cast<int>(VK_F3), 2,
         {2}},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto* page = new TestPage(&owner);
        ASSERT_TRUE(page->m_hWnd) << c.name;
        // Paint first, so the picture shows only what the key changed.
        Pump();  // its first paint, before the test draws on its buttons
        std::vector<SVLFocusEntry> table;
        for (int i = 0; i < 4; ++i)
            table.push_back({c.present[i] ? &page->buttons[i] : nullptr, kFirstButton + i, 0});
        ASSERT_EQ(page->SetFocusTable(table.data(), 4), 0);
        // Focused before disabling or hiding, so the start entry's own state does not block it.
        page->FocusItem(c.start);
        for (int d : c.disabled)
            page->buttons[d - 1].EnableWindow(false);
        for (int h : c.hidden)
            page->buttons[h - 1].ShowWindow(SW_HIDE);
        page->SetNavigationOff(c.navigationOff);
        if (c.pageTakesAbc)
            page->onKey = [](int key) { return key == static_cast<int>(VK_UP) ? 0 : key; };
        EXPECT_EQ(page->DispatchKey(static_cast<int>(c.key)), c.result) << c.name;
        EXPECT_EQ(page->FocusIndex(), c.focus) << c.name;
        // n gives each saved picture its own name.
        EXPECT_EQ(MarkedEntries(*page, "focus_walk_" + std::to_string(++n)), c.marked) << c.name;
        page->Close();
    }

    // With no table the keys are still taken and nothing moves.
    auto* page = new TestPage(&owner);
    // No focus table: DispatchKey still returns 0 and the focus stays at 0.
    EXPECT_EQ(page->DispatchKey(static_cast<int>(VK_DOWN)), 0);
    EXPECT_EQ(page->FocusIndex(), 0);
    page->Close();
}

// A move of the focus draws the buttons whose mark it changes and no other: a page of many
// buttons answers ABC and DEC without drawing them all.
TEST_F(SVLDialogs, AFocusMoveDrawsOnlyTheButtonsWhoseMarkChanges)
{
    const struct {
        const char* name;
        int start;
        uint32_t key;
        std::vector<int> draws;  // of each button
    } cases[] = {
        {"dec to the next", 1, VK_DOWN, {1, 1, 0, 0}},
        {"dec from the last wraps to the first", 4, VK_DOWN, {1, 0, 0, 1}},
        {"abc to the one before", 3, VK_UP, {0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        auto* page = new TestPage(&owner);
        ASSERT_TRUE(page->m_hWnd) << c.name;
        std::vector<SVLFocusEntry> table;
        for (int i = 0; i < 4; ++i)
            table.push_back({&page->buttons[i], kFirstButton + i, 0});
        ASSERT_EQ(page->SetFocusTable(table.data(), 4), 0);
        page->FocusItem(c.start);
        // Pump after focusing so the first paints are done before the counts are reset. Trace: DEC
        // from 1 draws button 1, which loses the mark, and button 2, which gains it.
        Pump();
        for (CountedButton& b : page->buttons)
            b.draws = 0;
        page->DispatchKey(static_cast<int>(c.key));
        Pump();
        std::vector<int> draws;
        for (const CountedButton& b : page->buttons)
            draws.push_back(b.draws);
        EXPECT_EQ(draws, c.draws) << c.name;
        page->Close();
    }
}

TEST_F(SVLDialogs, TextKeysTakeTheButtonTextsFromTheMessageTables)
{
    // Created so the test can tell that buttons given a text also get this font; deleted at the
    // end.
    theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    auto* page = new TestPage(&owner);
    // A section of 0 sets no text, and an id absent from the template is skipped, so button 4
    // keeps its text and font.
    const SVLFocusEntry table[] = {
        {&page->buttons[0], kFirstButton, SMsg::Key(MSG_BUTTONS, 1)},
        {&page->buttons[1], kFirstButton + 1, SMsg::Key(0, 5)},
        {&page->buttons[2], kFirstButton + 2, SMsg::Key(MSG_BUTTONS, 3)},
        {&page->buttons[3], 4711, SMsg::Key(MSG_BUTTONS, 1)},  // not on the template: skipped
    };
    ASSERT_EQ(page->SetFocusTable(table, 4), 0);
    EXPECT_EQ(page->buttons[0].GetWindowText(), "ENTER");
    EXPECT_EQ(page->buttons[1].GetWindowText(), "Button 2") << "section 0 keeps the template's text";
    EXPECT_EQ(page->buttons[2].GetWindowText(), "Clear\r\nLogs");
    EXPECT_EQ(page->buttons[3].GetWindowText(), "Button 4");
    EXPECT_EQ(page->buttons[0].GetFont()->m_hObject, theApp.g_DialogFont.m_hObject);
    EXPECT_NE(page->buttons[3].GetFont()->m_hObject, theApp.g_DialogFont.m_hObject);

    // After a change of language the page applies the texts again.
    g_MsgTable.ReplaceText(MSG_BUTTONS, 1, "SELECT");
    EXPECT_EQ(page->ApplyFocusTableTexts(), 0);
    EXPECT_EQ(page->buttons[0].GetWindowText(), "SELECT");
    EXPECT_EQ(page->buttons[1].GetWindowText(), "Button 2");
    page->Close();
    theApp.g_DialogFont.DeleteObject();
}

TEST_F(SVLDialogs, StandardButtonsShowTheDayOrNightPicturesAndTheHintsTheirTexts)
{
    struct Case {
        const char* name;
        bool mainWindow;
        bool document;
        int displayMode;
        COLORREF face;
    };
    const Case cases[] = {
        {"standard_buttons_without_document", false, true, 1, RGB(192, 192, 192)},
        {"standard_buttons_day", true, true, 0, RGB(192, 192, 192)},
        {"standard_buttons_night", true, true, 1, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        CVelmoraDoc doc;
        // mainWindow decides whether the page finds a main window; the first case has a night
        // document but no main window and is expected to show the grey day face.
        doc.DisplayMode = c.displayMode;
        g_pDoc = c.document ? &doc : nullptr;
        AfxSetMainWnd(c.mainWindow ? &owner : nullptr);
        auto* page = new TestPage(&owner);
        // After construction g_pDoc is the document only when there is a main window.
        EXPECT_EQ(g_pDoc, c.mainWindow ? &doc : nullptr) << c.name << ": the document is looked up again";

        for (int id : {SVLDialog::kSetupButton, SVLDialog::kExitButton, SVLDialog::kBackButton}) {
            // Each picture button holds an 87 by 74 bitmap.
            auto picture = reinterpret_cast<HBITMAP>(page->GetDlgItem(id)->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0));
            ASSERT_NE(picture, nullptr) << c.name << " " << id;
            BITMAP bm;
            ASSERT_TRUE(GetObject(picture, sizeof bm, &bm));
            EXPECT_EQ(bm.bmWidth, 87);
            EXPECT_EQ(bm.bmHeight, 74);
        }
        SavedWindow shot(page->GetDlgItem(SVLDialog::kExitButton)->m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        CRect r;
        page->GetDlgItem(SVLDialog::kExitButton)->GetClientRect(&r);
        // The picture's face beside its symbol, in the middle of the button.
        EXPECT_EQ(shot.At(r.Width() / 2 - 35, r.Height() / 2), c.face) << c.name;

        // The accept and cancel hints, empty in the template, are expected with texts; every hint
        // uses 22-pixel bold Arial.
        const std::pair<int, const char*> hints[] = {{SVLDialog::kSetupHint, "For More Options"},
                                                     {SVLDialog::kExitHint, "To Return To Map"},
                                                     {SVLDialog::kBackHint, "To Go Back"},
                                                     {SVLDialog::kAcceptHint, "To Accept"},
                                                     {SVLDialog::kCancelHint, "To Cancel"}};
        for (const auto& [id, text] : hints) {
            CWnd* hint = page->GetDlgItem(id);
            EXPECT_EQ(hint->GetWindowText(), text) << c.name;
            LOGFONT lf;
            ASSERT_TRUE(hint->GetFont() && hint->GetFont()->GetLogFont(&lf));
            EXPECT_EQ(lf.lfHeight, 22);
            EXPECT_EQ(lf.lfWeight, FW_BOLD);
            EXPECT_STREQ(lf.lfFaceName, "Arial");
        }
        page->Close();
    }
}

TEST_F(SVLDialogs, AModelessPageDeletesItselfAndAModalBoxIsLeftToItsOwner)
{
    auto* page = new TestPage(&owner);
    HWND h = page->m_hWnd;
    ASSERT_TRUE(IsWindow(h));
    EXPECT_TRUE(page->IsOpen());
    EXPECT_EQ(TestPage::s_live, 1);
    // Close destroys the window and deletes the page, so page must not be used after it.
    page->Close();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(TestPage::s_live, 0) << "the page deleted itself";

    // A key whose handler closes the page: the key comes back without the page being touched.
    page = new TestPage(&owner);
    // The handler deletes the page inside DispatchKey, which must still return the key without
    // touching the object.
    page->onKey = [page](int key) {
        page->Close();
        return key;
    };
    EXPECT_EQ(page->DispatchKey(static_cast<int>(VK_F4)), static_cast<int>(VK_F4));
    EXPECT_EQ(TestPage::s_live, 0);

    for (bool endsLoop : {false, true}) {
        TestBox box(&owner);
        box.endsLoop = endsLoop;
        // The hook is given the box while DoModal runs and closes it from inside the loop.
        plat::testing::OnModal([](CDialog& dlg) { static_cast<SVLDialog&>(dlg).Close(); });
        int result = box.DoModal();
        EXPECT_EQ(result, endsLoop ? IDCANCEL : -1);
        EXPECT_FALSE(box.IsOpen());
        // Either way the window is gone, the object lives on the caller's stack, and the owner is
        // enabled again.
        EXPECT_EQ(box.m_hWnd, nullptr) << "its window is gone; the object is still the caller's";
        EXPECT_TRUE(owner.IsWindowEnabled()) << "the owner takes input again";
        // Cleared so later modal loops do not run it.
        plat::testing::OnModal(nullptr);
    }
}

TEST_F(SVLDialogs, AModalBoxTakesTheKeypadThroughItsAcceleratorTable)
{
    KeypadBox box(&owner);
    std::vector<int> focus;
    plat::testing::OnModal([&](CDialog& dlg) {
        for (uint32_t vk : {VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP}) {
            plat::testing::SendKey(vk);
            Pump();
            focus.push_back(box.Focus());
        }
        plat::testing::SendKey(VK_F4);
        Pump();
        // Only if EXIT never reached OnKey is the box ended with IDABORT, which fails the DoModal
        // check.
        if (box.keys.empty() || box.keys.back() != static_cast<int>(VK_F4))
            dlg.EndDialog(IDABORT);  // EXIT never arrived: end the box rather than wait forever
    });
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    plat::testing::OnModal(nullptr);
    // Trace from entry 1: DEC to 2, DEC to 3, ABC to 2, ABC to 1, and ABC wraps to 4.
    EXPECT_EQ(focus, (std::vector<int>{2, 3, 2, 1, 4}));
    const int down = static_cast<int>(VK_DOWN), up = static_cast<int>(VK_UP), exit = static_cast<int>(VK_F4);
    // Each key, EXIT included, reached OnKey once, in order.
    EXPECT_EQ(box.keys, (std::vector<int>{down, down, up, up, up, exit}));
}

TEST_F(SVLDialogs, AResultCallbackIsCalledWithTheAnswer)
{
    TestBox box(&owner);
    int answer = 4;
    // Without a callback the result is -1; the set callback gets the data pointer, so 4 gives 40.
    EXPECT_EQ(box.InvokeResultCallback(&answer), -1) << "none set";
    box.SetResultCallback([](void* data) { return *static_cast<int*>(data) * 10; });
    EXPECT_EQ(box.InvokeResultCallback(&answer), 40);
}

// A clock that moves 5 ms at every reading: the wait's time-out and the page's timer advance
// with the loop's own work, so a loaded machine runs the same number of ticks, only slower.
std::atomic<uint32_t> g_steppedNow{0};
uint32_t SteppedTick()
{
    // 600 readings make 3000 ms.
    return g_steppedNow += 5;
}

TEST_F(SVLDialogs, WaitForCloseGivesUpAfterItsTimeOutWhileTimersRun)
{
    // From here GetTickCount advances only as the clock is read.
    plat::SetTickSource(&SteppedTick);
    auto* page = new TestPage(&owner);
    // A 100 ms timer over a 3000 ms wait must fire at least three times.
    page->SetTimer(1, 100);
    uint32_t start = GetTickCount();
    // A timed-out wait leaves the page open.
    EXPECT_EQ(page->WaitForClose(3000), SVLDialog::kWaitTimedOut);
    EXPECT_GE(GetTickCount() - start, 3000u);
    EXPECT_GE(page->ticks, 3) << "the page's timer went on during the wait";
    EXPECT_TRUE(page->IsOpen());

    // Closed by its own timer during the wait: the page deletes itself and the wait ends.
    int closeAt = page->ticks + 2;
    page->onTimer = [closeAt](TestPage& p) {
        if (p.ticks == closeAt)
            p.Close();
    };
    EXPECT_EQ(page->WaitForClose(0), 0);
    EXPECT_EQ(TestPage::s_live, 0);
}

}  // namespace
