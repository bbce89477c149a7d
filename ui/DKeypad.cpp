#include "ui/DKeypad.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraDoc.h"
#include <string>

#include "platform/ui/CDC.h"
#include "platform/ui/WinUser.h"
#include "ui/CKeyProcess.h"
#include "view/CVelmoraView.h"

namespace {

// What the pad does around a key's action.
enum class Closing {
    IfCompleted,   // closes when the action completed
    AlwaysAfter,   // closes after the action, whatever it did
    AlwaysBefore,  // closes, then acts without the pad
    Set,           // closes when completed; SET SET brings the other scheme's pad
};

// One button: its place, legend and picture, the key action it calls and the closing rule.
struct PadButton {
    int id;
    const char* legend;
    const char* picture;
    bool (*action)(CWnd* pad);
    Closing closing;
};

// Row by row, left to right, as the buttons stand.
const PadButton kButtons[DKeypad::kButtonCount] = {
    {DKeypad::kSetup, "SETUP", "SETUP",
     [](CWnd* pad) {
         g_KeyProcess.OnSetupKey(pad);
         return true;
     },
     Closing::AlwaysBefore},
    {DKeypad::kPattern, "PATTERN\n1", "PATTERN", [](CWnd* pad) { return g_KeyProcess.OnPatternKey(pad); },
     Closing::IfCompleted},
    {DKeypad::kSwath, "SWATH\n2", "SWATH", [](CWnd* pad) { return g_KeyProcess.OnSwathKey(pad); }, Closing::IfCompleted},
    {DKeypad::kLeftRight, "LeftRight\n3", "LR", [](CWnd* pad) { return g_KeyProcess.OnLeftRightKey(pad); },
     Closing::IfCompleted},
    {DKeypad::kAbc, "ABC", "ABC", [](CWnd* pad) { return g_KeyProcess.OnAbcKey(pad); }, Closing::IfCompleted},
    {DKeypad::kZoomPan, "ZOOM\nPAN", "ZOOM", [](CWnd* pad) { return g_KeyProcess.OnZoomPanKey(pad); },
     Closing::IfCompleted},
    {DKeypad::kMark, "MARK\n4", "MARK", [](CWnd* pad) { return g_KeyProcess.OnMarkKey(pad); }, Closing::IfCompleted},
    {DKeypad::kWpt, "WPT\n5", "WPT", [](CWnd* pad) { return g_KeyProcess.OnWptKey(pad); }, Closing::IfCompleted},
    {DKeypad::kPoly, "POLY\n6", "POLY", [](CWnd* pad) { return g_KeyProcess.OnPolyKey(pad); }, Closing::IfCompleted},
    {DKeypad::kDec, "DEC", "DEC", [](CWnd* pad) { return g_KeyProcess.OnDecKey(pad); }, Closing::IfCompleted},
    {DKeypad::kClear, "CLEAR", "CLEAR", [](CWnd* pad) { return g_KeyProcess.OnClearKey(pad); }, Closing::IfCompleted},
    {DKeypad::kReturn, "RETURN\n7", "RETURN", [](CWnd* pad) { return g_KeyProcess.OnReturnKey(pad); },
     Closing::IfCompleted},
    {DKeypad::kRoute, "ROUTE\n8", "ROUTE", [](CWnd* pad) { return g_KeyProcess.OnRouteKey(pad); },
     Closing::IfCompleted},
    {DKeypad::kJob, "JOB\n9", "JOB", [](CWnd* pad) { return g_KeyProcess.OnJobKey(pad); }, Closing::IfCompleted},
    {DKeypad::kSave, "SAVE", "SAVE", [](CWnd* pad) { return g_KeyProcess.OnSaveKey(pad); }, Closing::IfCompleted},
    {DKeypad::kExit, "EXIT", "EXIT",
     [](CWnd* pad) {
         g_KeyProcess.OnExitKey(pad);
         return true;
     },
     Closing::AlwaysAfter},
    {DKeypad::kLog, "LOG", "LOG", [](CWnd* pad) { return g_KeyProcess.OnLogKey(pad); }, Closing::IfCompleted},
    {DKeypad::kInfo, "INFO\n0", "INFO", [](CWnd* pad) { return g_KeyProcess.OnInfoKey(pad); }, Closing::IfCompleted},
    {DKeypad::kSet, "SET", "SET", [](CWnd* pad) { return g_KeyProcess.OnSetKey(pad); }, Closing::Set},
    {DKeypad::kEnter, "ENTER", "ENTER", [](CWnd* pad) { return g_KeyProcess.OnEnterKey(pad); }, Closing::IfCompleted},
};

// Dialog units: four rows of five buttons.
constexpr int kColumns[5] = {1, 65, 129, 193, 257};
constexpr int kRows[4] = {3, 55, 107, 159};
constexpr int kButtonW = 62, kButtonH = 50;

// The band painted behind the top left buttons (pixels).
constexpr RECT kBand = {0, 0, 385, 92};
constexpr COLORREF kBandColour = RGB(0, 0, 128);

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DKeypad::kTemplate;
    // The caption carries the machine's status text; the buttons paint over the pad's ground.
    t.style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    t.cx = 319;
    t.cy = 210;
    for (int i = 0; i < DKeypad::kButtonCount; ++i)
        t.items.push_back({kButtons[i].id, "BUTTON", kButtons[i].legend, WS_VISIBLE | BS_BITMAP, kColumns[i % 5],
                           kRows[i / 5], kButtonW, kButtonH});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

const PadButton* FindButton(unsigned id)
{
    for (const PadButton& b : kButtons)
        if (b.id == static_cast<int>(id))
            return &b;
    return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(DKeypad, CDialog)
ON_WM_TIMER()
ON_CONTROL_RANGE(BN_CLICKED, DKeypad::kPattern, DKeypad::kEnter, OnButton)
END_MESSAGE_MAP()

int DKeypad::ButtonId(int index)
{
    return index >= 0 && index < kButtonCount ? kButtons[index].id : 0;
}

const char* DKeypad::PictureName(int index)
{
    return index >= 0 && index < kButtonCount ? kButtons[index].picture : "";
}

DKeypad::DKeypad(CWnd* parent) : CDialog(kTemplate, parent) {}

DKeypad::~DKeypad()
{
    *m_alive = false;
    for (CBitmap& picture : m_pictures)
        picture.DeleteObject();
}

void DKeypad::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
}

bool DKeypad::OnInitDialog()
{
    CDialog::OnInitDialog();
    g_KeyProcess.ResetMode();
    g_KeyProcess.m_keypadJustOpened = 1;
    UpdateData(false);
    Place();
    g_KeypadDlgOpen = 1;
    m_timer = SetTimer(kTimerId, kTimerMs);
    return true;
}

void DKeypad::Place()
{
    CWnd* parent = m_pParentWnd;
    if (!parent || !parent->m_hWnd)
        parent = AfxGetMainWnd();
    CRect pad;
    GetWindowRect(&pad);
    int x = 0, y = 0;
    if (parent && parent->m_hWnd) {
        CRect client;
        parent->GetClientRect(&client);
        POINT corner{client.right, client.bottom};
        parent->ClientToScreen(&corner);
        // The whole pad, caption included, stands inside the parent's client area.
        x = corner.x - pad.Width() - kEdgeGap;
        y = corner.y - pad.Height() - kEdgeGap;
    }
    SetWindowPos(&CWnd::wndTop, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void DKeypad::LoadPictures(const char* ending)
{
    for (int i = 0; i < kButtonCount; ++i) {
        m_pictures[i].DeleteObject();
        m_pictures[i].LoadBitmap((std::string(kButtons[i].picture) + ending).c_str());
        if (CWnd* button = GetDlgItem(kButtons[i].id))
            button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_pictures[i].m_hObject));
    }
}

void DKeypad::PaintPad(COLORREF ground)
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ground);
    dc.FillSolidRect(&kBand, kBandColour);
}

void DKeypad::OnTimer(uintptr_t id)
{
    if (id == kTimerId)
        g_KeyProcess.OnTimer(this);
}

void DKeypad::OnButton(unsigned id)
{
    const PadButton* button = FindButton(id);
    if (!button)
        return;
    if (button->closing == Closing::AlwaysBefore) {
        OnCancel();  // the pad is gone from here on
        button->action(nullptr);
        return;
    }
    std::shared_ptr<bool> alive = m_alive;
    const bool completed = button->action(this);
    if (!*alive)
        return;  // the action took the pad down itself
    if (button->closing == Closing::AlwaysAfter) {
        OnCancel();
        return;
    }
    if (button->closing == Closing::IfCompleted) {
        if (completed)
            OnCancel();
        return;
    }
    // SET: SET SET changed the scheme, so the pad of the new scheme takes this one's place.
    if (completed) {
        OnCancel();
        if (g_KeyProcess.IsSetToggled()) {
            if (CVelmoraView* view = g_pView)
                view->CreateKeypadDialog();
            if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
                frame->OnNcPaint();
                frame->Invalidate();
                frame->UpdateWindow();
            }
        }
    }
    if (g_pDoc)
        g_pDoc->UpdateAllViews(nullptr);
}

void DKeypad::OnCancel()
{
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    DestroyWindow();  // deletes the object
    if (CVelmoraDoc* doc = g_pDoc)
        doc->CheckQuicktrackSwitch();
    g_KeypadDlgOpen = 0;
}

void DKeypad::PostNcDestroy()
{
    // However the window went (its owner's closing too), no pad is open any more.
    g_KeypadDlgOpen = 0;
    delete this;
}
