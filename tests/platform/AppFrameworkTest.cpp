// The application framework: an application built from a document template starts, shows and
// closes in the order programs rely on; a frame split in two holds a form and a plain view;
// the command line and the profile functions.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CCommandLineInfo.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFormView.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSingleDocTemplate.h"
#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ThreadQueue.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/Watchdog.h"
#include "tests/support/TempDrive.h"

namespace {

using plat::testing::Pump;

// One shared, ordered record of what the test classes did, read back whole by the tests; SetUp
// clears it for each test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

void Note(const std::string& what)
{
    Log().push_back(what);
}

// What the test classes are told to do.
struct Script {
    bool frameRefuses = false;
    bool newDocumentFails = false;
    bool split = false;
};
Script g_script;

// Notes its making, the new-document step, the clearing of contents and its deletion, so the tests
// can check their order against the frame's and the view's.
class OrderDoc : public CDocument {
    DECLARE_DYNCREATE(OrderDoc)

public:
    OrderDoc() { Note("document made"); }
    ~OrderDoc() override { Note("document deleted"); }
    bool OnNewDocument() override
    {
        Note("OnNewDocument");
        // The base's result is kept, so a failing base still fails; the script can make a good one
        // fail too.
        return CDocument::OnNewDocument() && !g_script.newDocumentFails;
    }
    void DeleteContents() override { Note("DeleteContents"); }
};
IMPLEMENT_DYNCREATE(OrderDoc, CDocument)

class OrderView : public CView {
    DECLARE_DYNCREATE(OrderView)

public:
    OrderView() { Note("view made"); }
    ~OrderView() override { Note("view deleted"); }
    // Notes whether the view already has its document and whether its frame is still hidden, both
    // of which the start-up test expects at the first update.
    void OnInitialUpdate() override
    {
        CFrameWnd* frame = GetParentFrame();
        Note(std::string("view first update") + (GetDocument() ? " with its document" : "") +
             (frame && !frame->IsWindowVisible() ? " before the frame shows" : ""));
        CView::OnInitialUpdate();
    }
    // Records sender and hint so the split test can check which views UpdateAllViews reached.
    void OnUpdate(CView* sender, LPARAM hint, CObject*) override
    {
        updates.push_back({sender, hint});
        Invalidate();
    }
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(0, 96, 0));
    }
    std::vector<std::pair<CView*, LPARAM>> updates;

protected:
    // Not virtual; it is reached through ON_WM_CREATE in the map below, as OnDestroy is through
    // ON_WM_DESTROY.
    int OnCreate(CREATESTRUCT* cs)
    {
        int r = CView::OnCreate(cs);
        Note(std::string("view window made") + (GetDocument() ? " in its document" : ""));
        return r;
    }
    void OnDestroy()
    {
        Note("view window destroyed");
        CView::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(OrderView, CView)
BEGIN_MESSAGE_MAP(OrderView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// A form on a small template: a label and a number field.
constexpr unsigned kFormTemplate = 9232;
constexpr int kNumberField = 1001;
// A child-window form holding a static label and an edit field with id kNumberField, which
// DoDataExchange binds.
plat::DialogTemplate FormTemplate()
{
    plat::DialogTemplate t;
    t.id = kFormTemplate;
    t.style = WS_CHILD;
    t.items.push_back({-1, "STATIC", "Speed", WS_VISIBLE, 4, 4, 60, 10});
    t.items.push_back({kNumberField, "EDIT", "", WS_VISIBLE | WS_BORDER, 4, 20, 60, 14});
    return t;
}
// Built at namespace scope from FormTemplate before any test runs; OrderForm's constructor asks
// for the same id.
const plat::DialogTemplateRegistrar s_form{FormTemplate()};

class OrderForm : public CFormView {
    DECLARE_DYNCREATE(OrderForm)

public:
    OrderForm() : CFormView(kFormTemplate) {}
    void OnUpdate(CView* sender, LPARAM hint, CObject*) override { updates.push_back({sender, hint}); }
    // Moves speed into the number field, so the field shows 42 after the first update.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kNumberField, speed); }
    int speed = 42;
    std::vector<std::pair<CView*, LPARAM>> updates;
};
IMPLEMENT_DYNCREATE(OrderForm, CFormView)

class OrderFrame : public CFrameWnd {
    DECLARE_DYNCREATE(OrderFrame)

public:
    OrderFrame() { Note("frame made"); }
    ~OrderFrame() override { Note("frame deleted"); }
    void ActivateFrame(int showCmd) override
    {
        Note("frame shown");
        CFrameWnd::ActivateFrame(showCmd);
    }
    CSplitterWnd splitter;

protected:
    // Without the split script, the base makes the one view. With it, a one-row, two-column
    // splitter puts the 150-wide form on the left and the plain view on the right, and the right
    // pane becomes the active view. Any failed step returns false, which fails the frame's
    // creation.
    bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override
    {
        if (!g_script.split)
            return CFrameWnd::OnCreateClient(cs, context);
        if (!splitter.CreateStatic(this, 1, 2) ||
            !splitter.CreateView(0, 0, RUNTIME_CLASS(OrderForm), SIZE{150, 70}, context) ||
            !splitter.CreateView(0, 1, RUNTIME_CLASS(OrderView), SIZE{0, 0}, context))
            return false;
        SetActiveView(static_cast<CView*>(splitter.GetPane(0, 1)));
        return true;
    }
    int OnCreate(CREATESTRUCT* cs)
    {
        // Returning -1 refuses the window; the expected log still shows the frame window destroyed
        // and the frame deleted afterwards.
        if (g_script.frameRefuses) {
            Note("frame window refused");
            return -1;
        }
        int r = CFrameWnd::OnCreate(cs);
        Note("frame window made");
        return r;
    }
    void OnClose()
    {
        Note("frame closing");
        CFrameWnd::OnClose();
    }
    void OnDestroy()
    {
        Note("frame window destroyed");
        CFrameWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(OrderFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(OrderFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class OrderApp : public CWinApp {
public:
    OrderApp() : CWinApp("Order") {}
    bool InitInstance() override
    {
        Note("InitInstance");
        // One template ties together the document, frame and view classes, and the shell command
        // then creates one of each.
        AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(OrderDoc), RUNTIME_CLASS(OrderFrame),
                                              RUNTIME_CLASS(OrderView)));
        CCommandLineInfo info;
        ParseCommandLine(info);
        return ProcessShellCommand(info);
    }
    // Once everything is quiet: look at the running program, then close its main window.
    bool OnIdle(long count) override
    {
        idleCounts.push_back(count);
        if (CWinApp::OnIdle(count))
            return true;
        if (!closePosted && m_pMainWnd) {
            Note("idle");
            mainVisible = m_pMainWnd->IsWindowVisible();
            auto* frame = static_cast<CFrameWnd*>(m_pMainWnd);
            viewHasFocus = frame->GetActiveView() && ::GetFocus() == frame->GetActiveView()->m_hWnd;
            closePosted = true;
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return false;
    }
    int ExitInstance() override
    {
        Note("ExitInstance");
        return CWinApp::ExitInstance();
    }
    std::vector<long> idleCounts;
    bool closePosted = false;
    bool mainVisible = false;
    bool viewHasFocus = false;
};


class AppFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        // StartUi must succeed before any window is made, and the log and script start fresh for
        // each test.
        ASSERT_TRUE(plat::testing::StartUi());
        Log().clear();
        g_script = Script{};
    }
    void TearDown() override
    {
        // A main window left by a test is destroyed here, so the next test's AfxGetMainWnd starts
        // empty.
        if (CWnd* main = AfxGetMainWnd())
            main->DestroyWindow();
        AfxSetMainWnd(nullptr);
        // The quit a main window leaves behind belongs to no later test.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Calls AfxWinMain with an argv holding only the program name, so the command line has no
    // parameters; its return value is the exit code.
    static int RunProgram()
    {
        char name[] = "order";
        char* argv[] = {name, nullptr};
        return AfxWinMain(1, argv);
    }
};

TEST_F(AppFramework, ATemplateApplicationStartsShowsAndClosesInOrder)
{
    OrderApp app;
    int exitCode = 0;
    {
        Watchdog watchdog(std::chrono::seconds(60));
        exitCode = RunProgram();
    }
    EXPECT_EQ(exitCode, 0);
    // The document, frame and view objects all exist before OnNewDocument. DeleteContents runs
    // before the view's first update, which comes before the frame shows. Closing destroys the
    // frame window before the view window and deletes the view before the frame, and the document
    // goes last after a second DeleteContents.
    const std::vector<std::string> expected = {
        "InitInstance",
        "document made",
        "frame made",
        "view made",
        "view window made in its document",
        "frame window made",
        "OnNewDocument",
        "DeleteContents",
        "view first update with its document before the frame shows",
        "frame shown",
        "idle",
        "frame closing",
        "frame window destroyed",
        "view window destroyed",
        "view deleted",
        "frame deleted",
        "DeleteContents",
        "document deleted",
        "ExitInstance",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(app.mainVisible);
    EXPECT_TRUE(app.viewHasFocus) << "the active view takes the keys";
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // The first idle turn has count 0; the base's true answer to it brings count 1.
    ASSERT_GE(app.idleCounts.size(), 2u);
    EXPECT_EQ(app.idleCounts[0], 0);
    EXPECT_EQ(app.idleCounts[1], 1) << "the base asks for one more idle turn";
}

// Both starts return 1 and leave no main window. When the frame window is refused, no view is ever
// made and the document goes without DeleteContents. When the new document fails, the windows
// unwind first, and the document is deleted before the frame, unlike in a normal close.
TEST_F(AppFramework, AStartThatCannotMakeItsFrameOrDocumentLeavesNothingBehind)
{
    const struct {
        const char* name;
        Script script;
        std::vector<std::string> expected;
    } cases[] = {
        {"the frame refuses its window",
         {true, false, false},
         {"InitInstance", "document made", "frame made", "frame window refused", "frame window destroyed",
          "frame deleted", "document deleted", "ExitInstance"}},
        {"the new document fails",
         {false, true, false},
         {"InitInstance", "document made", "frame made", "view made", "view window made in its document",
          "frame window made", "OnNewDocument", "DeleteContents", "frame window destroyed", "view window destroyed",
          "view deleted", "DeleteContents", "document deleted", "frame deleted", "ExitInstance"}},
    };
    for (const auto& c : cases) {
        Log().clear();
        g_script = c.script;
        OrderApp app;
        EXPECT_EQ(RunProgram(), 1) << c.name << ": a refused start is no success";
        EXPECT_EQ(Log(), c.expected) << c.name;
        EXPECT_EQ(AfxGetMainWnd(), nullptr) << c.name;
        // SetUp and TearDown run once for both cases, so the queue is drained here between them.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(AppFramework, TheRunLoopEndsWithTheExitCodeOfTheQuit)
{
    // Posts a quit with code 5 on the first idle turn, and Run must return the code the quit
    // carries.
    struct QuitApp : CWinApp {
        bool OnIdle(long count) override
        {
            if (count == 0)
                ::PostQuitMessage(5);
            return CWinApp::OnIdle(count);
        }
    } app;
    Watchdog watchdog(std::chrono::seconds(60));
    EXPECT_EQ(app.Run(), 5);
}

TEST_F(AppFramework, ASplitFrameHoldsAFormBesideTheActiveView)
{
    g_script.split = true;
    OrderApp app;
    // InitInstance is called directly rather than through AfxWinMain, so there is no run loop;
    // Pump handles the messages waiting after creation.
    ASSERT_TRUE(app.InitInstance());
    Pump();
    auto* frame = static_cast<OrderFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* form = dynamic_cast<OrderForm*>(frame->splitter.GetPane(0, 0));
    auto* view = dynamic_cast<OrderView*>(frame->splitter.GetPane(0, 1));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->GetActiveView(), view);
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    // The document lists its views in the order the splitter made them, form then view.
    EXPECT_EQ(doc->GetViews(), (std::vector<CView*>{form, view}));
    EXPECT_EQ(form->GetDocument(), doc);

    // The panes: the form keeps its width, the view takes the rest beyond the bar.
    CRect splitterRect, formRect, viewRect;
    frame->splitter.GetClientRect(&splitterRect);
    form->GetWindowRect(&formRect);
    view->GetWindowRect(&viewRect);
    frame->splitter.ScreenToClient(&formRect);
    frame->splitter.ScreenToClient(&viewRect);
    EXPECT_EQ(formRect, CRect(0, 0, 150, splitterRect.bottom));
    // The view starts after the bar's width m_cxSplitter and runs to the splitter's right edge.
    EXPECT_EQ(viewRect, CRect(150 + frame->splitter.m_cxSplitter, 0, splitterRect.right, splitterRect.bottom));

    // The form's controls come from its template and get their values at the first update.
    ASSERT_NE(form->GetDlgItem(kNumberField), nullptr);
    EXPECT_EQ(form->GetDlgItemText(kNumberField), "42");

    // A change told by the map view reaches every other view, not the sender.
    form->updates.clear();
    view->updates.clear();
    doc->UpdateAllViews(view, 7);
    EXPECT_EQ(form->updates, (std::vector<std::pair<CView*, LPARAM>>{{view, 7}}));
    EXPECT_TRUE(view->updates.empty());

    // The bar follows the mouse.
    POINT bar{150 + frame->splitter.m_cxSplitter / 2, 40};
    frame->splitter.ClientToScreen(&bar);
    plat::testing::Press(bar);
    plat::testing::MoveTo(POINT{bar.x + 60, bar.y});
    plat::testing::Release(POINT{bar.x + 60, bar.y});
    Pump();
    EXPECT_EQ(frame->splitter.GetColumnWidth(0), 210);

    // SendMessage handles the close before it returns, so the main window is already gone on the
    // next line, with the document deleted last.
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back(), "document deleted");
}

TEST_F(AppFramework, TheCommandLineArrivesParameterByParameter)
{
    struct Recording : CCommandLineInfo {
        void ParseParam(const char* param, bool isSwitch, bool isLast) override
        {
            // Each parameter is recorded with its switch and last flags. "/ns" and "-ACC-" lose
            // their leading sign as switches, the empty string still arrives as a parameter, and
            // only "TOUCH" is last.
            seen.push_back(std::string(param) + (isSwitch ? " switch" : "") + (isLast ? " last" : ""));
            CCommandLineInfo::ParseParam(param, isSwitch, isLast);
        }
        std::vector<std::string> seen;
    } info;
    CWinApp app;
    app.SetCommandLine({"/ns", "-ACC-", "C:\\Jobs\\12.job", "", "TOUCH"});
    app.ParseCommandLine(info);
    EXPECT_EQ(info.seen,
              (std::vector<std::string>{"ns switch", "ACC- switch", "C:\\Jobs\\12.job", "", "TOUCH last"}));
    EXPECT_EQ(info.m_strFileName, "C:\\Jobs\\12.job") << "the first plain parameter";
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
}

TEST_F(AppFramework, TheProfileFunctionsUseTheNamedSettingsFile)
{
    // TempDrive provides a C drive, and OnC gives the real path behind a name on it.
    TempDrive drive;
    CWinApp app;
    EXPECT_EQ(app.GetProfileInt("Window Size", "Max", 3), 3) << "no file named: the default";
    EXPECT_FALSE(app.WriteProfileInt("Window Size", "Max", 1)) << "nowhere to write";

    app.m_pszProfileName = "C:\\Data\\Ornwell.ini";
    std::filesystem::create_directories(drive.OnC("Data"));
    // Reading from a file that does not exist yet returns the default.
    EXPECT_EQ(app.GetProfileString("Window Size", "Rect", "    0    0  639  479"), "    0    0  639  479");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Data/Ornwell.ini"))) << "a read creates nothing";
    EXPECT_TRUE(app.WriteProfileInt("Window Size", "Max", -1));
    EXPECT_TRUE(app.WriteProfileString("Window Size", "Rect", "0000 0000 0639 0479"));
    // Section and key are found regardless of case.
    EXPECT_EQ(app.GetProfileInt("window size", "max", 0), -1);
    // The plain profile function reads back what the app wrote, so both use the same file.
    EXPECT_EQ(GetPrivateProfileString("Window Size", "Rect", "", app.m_pszProfileName), "0000 0000 0639 0479");
}

}  // namespace
