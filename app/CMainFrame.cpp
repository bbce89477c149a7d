#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CMainFrame.h"

#include <algorithm>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGPSDataReader.h"
#include "devices/CGpsDrive.h"
#include "devices/SGps.h"
#include "devices/SGpsSerial.h"
#include "devices/SGpsSimulate.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/DPolyRotateAB.h"
#include "logging/SLogging.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "platform/ui/CCreateContext.h"
#include "platform/ui/CDC.h"
#include "platform/ui/Resources.h"
#include "ui/CKeyProcess.h"
#include "ui/Prompts.h"
#include "ui/TimedMessage.h"
#include "view/CInfoView.h"
#include "view/CPPIO.h"
#include "view/CVelmoraView.h"
#include "view/DVirtualLightbar.h"
#include "view/DayNight.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

constexpr const char* kWindowSize = "Window Size";
constexpr const char* kDefaultRect = "    0    0  639  479";

// The tool bar: the nine display modes, zoom in and out, hide and automatic scale, each
// followed by a separator.
const plat::ToolBarRegistrar s_toolBar{{CMainFrame::kToolBar, 54, 54,
                                        {32805, 0, 32806, 0, 32807, 0, 32808, 0, 32809, 0, 32810, 0, 32811, 0,
                                         32812, 0, 32813, 0, 32817, 0, 32818, 0, 32816, 0, 32821}}};

// The four numbers of "Rect" start at characters 0, 5, 10 and 15; a short text reads as 0
// where it ends.
RECT ParseRect(const std::string& text)
{
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const size_t at = static_cast<size_t>(i) * 5;
        if (at < text.size())
            v[i] = std::atoi(text.c_str() + at);
    }
    return RECT{v[0], v[1], v[2], v[3]};
}

struct Notice {
    uint16_t section;
    uint16_t number;
    int ms;
};

// The notices of ID_PU_DLG by wParam (1 to 6); any other wParam gives the general one.
constexpr Notice kPopupNotices[] = {
    {MSG_PROMPT, 31300, 4000}, {MSG_PROMPT, 31301, 4000}, {MSG_PROMPT, 31302, 4000},
    {MSG_PROMPT, 31315, 3000}, {MSG_PROMPT, 31316, 3000}, {MSG_PROMPT, 31317, 3000},
};
constexpr Notice kGeneralNotice{MSG_PROMPT, 31310, 5000};

// The notices of ID_LOG by wParam (1 to 3); any other gives the general log notice.
constexpr Notice kLogNotices[] = {{MSG_LOG, 5414, 2000}, {MSG_LOG, 5416, 2000}, {MSG_LOG, 5418, 2000}};
constexpr Notice kGeneralLogNotice{MSG_PROMPT, 30420, 2000};

template <size_t N>
const Notice& PickNotice(const Notice (&table)[N], WPARAM wParam, const Notice& general)
{
    return wParam >= 1 && wParam <= N ? table[wParam - 1] : general;
}

void ShowNotice(const Notice& n)
{
    ShowTimedMessage(g_MsgTable.Get(n.section, n.number), PickDayNightEntry(MessageColours, 2),
                     PickDayNightEntry(MessageColours, 3), n.ms, false);
}

// The boom modes' names by mode.
constexpr uint16_t kBoomModeTexts[] = {6220, 6222, 6224};

// Why the start cannot go on without the receiver, for the pilot: the port and the device
// behind it, the system's error and what to do about it.
std::string GpsStartFailureText(int error, SGps& gps)
{
    const std::string simulate = g_MsgTable.Get(MSG_GPS, 10154);
    CGPSDataReader* reader = gps.GetReader();
    if (error != CGPSDataReader::kPortUnavailable || !reader)
        return plat::Format(g_MsgTable.Get(MSG_GPS, 10155), error) + "\n" + simulate;
    const CGPSDataReader::OpenFailure failure = reader->GetOpenFailure();
    const std::string device = plat::ComDevicePath(plat::ComPortNumber(failure.port));
    std::string reason = FormatSystemMessage(failure.systemError);
    if (reason.empty())
        reason = plat::Format(g_MsgTable.Get(MSG_GPS, 10155), static_cast<int>(failure.systemError));
    // A port in use and a port the user may not open are both refused access.
    const std::string remedy = failure.systemError == ERROR_ACCESS_DENIED
                                   ? g_MsgTable.Get(MSG_GPS, 10152)
                                   : plat::Format(g_MsgTable.Get(MSG_GPS, 10153), failure.port.c_str());
    return plat::Format(g_MsgTable.Get(MSG_GPS, 10151), failure.port.c_str(), device.c_str()) + "\n" + reason +
           "\n" + remedy + "\n" + simulate;
}

// A box's lines joined by single spaces, for a trace line.
std::string OnOneLine(const std::string& text)
{
    std::string line;
    bool gap = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            gap = true;
            continue;
        }
        if (gap && !line.empty())
            line += ' ';
        gap = false;
        line += c;
    }
    return line;
}

CVelmoraDoc* CaptionDocument(CFrameWnd* frame)
{
    if (g_pDoc)
        return g_pDoc;
    return dynamic_cast<CVelmoraDoc*>(frame->GetActiveDocument());
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(CMainFrame::kHideToolBar, OnHideToolBar)
    ON_COMMAND_RANGE(CMainFrame::kDisplayModeFirst, CMainFrame::kDisplayModeLast, OnDisplayModeCommand)
    ON_COMMAND(CMainFrame::kZoomIn, OnZoomIn)
    ON_COMMAND(CMainFrame::kZoomOut, OnZoomOut)
    ON_COMMAND(CMainFrame::kAutoScale, OnAutoScale)
    ON_WM_WINDOWPOSCHANGED()
    ON_MESSAGE(WM_NCPAINT, OnNcPaintMessage)
    ON_REGISTERED_MESSAGE(ID_PU_DLG, OnPopupMessage)
    ON_REGISTERED_MESSAGE(ID_LOG, OnLogMessage)
    ON_REGISTERED_MESSAGE(ID_CELL_CNT, OnCellCountMessage)
    ON_REMOTE_SWITCH()
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    if (theApp.m_gpsSimulation) {
        m_pSimDrive = new CGpsDrive(kSimLatitude, kSimLongitude, kSimAltitude);
        theApp.g_pGps = new SGpsSimulate(m_pSimDrive);
    } else {
        theApp.g_pGps = SGpsSerial::Instance();
    }
}

CMainFrame::~CMainFrame()
{
    // The device goes before the drive it reads.
    if (SGps* gps = theApp.g_pGps.exchange(nullptr))
        delete gps;
    delete m_pSimDrive;
    m_pSimDrive = nullptr;
}

bool CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME | WS_SYSMENU | FWS_ADDTOTITLE);
    cs.style |= WS_CAPTION | WS_MAXIMIZE;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(CREATESTRUCT* cs)
{
    // Without a GPS device that started, the program does not run. A start the pilot declined
    // needs none: its frame only closes again, through the normal shut-down.
    SGps* gps = theApp.g_pGps;
    if (!gps)
        return -1;
    if (const int error = gps->CheckStartup(); error != 0 && theApp.g_MessageBoxAnswer != 0) {
        const std::string why = GpsStartFailureText(error, *gps);
        // The box's text goes in the trace as well, on the same line: a log read later says
        // which port and which system error.
        OutputDebugString(plat::Format("The GPS receiver did not start (error %d): Velmora does not run: ", error) +
                          OnOneLine(why) + "\n");
        // Said on the screen first, where the pilot looks; the box's answer changes nothing.
        const int answer = theApp.g_MessageBoxAnswer;
        theApp.g_MessageBoxCaption = g_MsgTable.Get(MSG_GPS, 10150);
        ShowMessageBox(why, 0, 1, 1);
        theApp.g_MessageBoxCaption.clear();
        theApp.g_MessageBoxAnswer = answer;
        return -1;
    }
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP) || !m_wndToolBar.LoadToolBar(kToolBar))
        return -1;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    m_wndToolBar.SetRows(8);
    FloatControlBar(&m_wndToolBar, POINT{0, 0});
    ShowControlBar(&m_wndToolBar, false, false);
    m_captionFont.CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return 0;
}

bool CMainFrame::OnCreateClient(CREATESTRUCT*, CCreateContext* context)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return false;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CInfoView), SIZE{150, 70}, context) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CVelmoraView), SIZE{0, 0}, context))
        return false;
    SetActiveView(static_cast<CView*>(m_wndSplitter.GetPane(0, 1)));
    m_wndSplitter.ShowWindow(SW_SHOWMAXIMIZED);
    m_wndSplitter.UpdateWindow();
    return true;
}

void CMainFrame::ActivateFrame(int showCmd)
{
    if (m_bFirstActivation) {
        m_bFirstActivation = 0;
        const RECT normal = ParseRect(plat::GetProfileString(kWindowSize, "Rect", kDefaultRect));
        const bool icon = plat::GetProfileInt(kWindowSize, "Icon", 0) != 0;
        const bool max = plat::GetProfileInt(kWindowSize, "Max", 0) != 0;
        WINDOWPLACEMENT wp;
        if (icon) {
            wp.showCmd = SW_SHOWMINNOACTIVE;
            wp.flags = max ? WPF_RESTORETOMAXIMIZED : WPF_SETMINPOSITION;
        } else if (max) {
            wp.showCmd = SW_SHOWMAXIMIZED;
            wp.flags = WPF_RESTORETOMAXIMIZED;
        } else {
            wp.showCmd = SW_SHOWNORMAL;
            wp.flags = WPF_SETMINPOSITION;
        }
        wp.ptMinPosition = POINT{0, 0};
        wp.ptMaxPosition = POINT{-GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER)};
        wp.rcNormalPosition = normal;
        SetWindowPlacement(&wp);
        showCmd = static_cast<int>(wp.showCmd);
    }
    CFrameWnd::ActivateFrame(showCmd);
}

void CMainFrame::OnDestroy()
{
    // A frame that never got its placement (its creation failed) leaves the saved one alone.
    WINDOWPLACEMENT wp;
    if (!m_bFirstActivation && GetWindowPlacement(&wp)) {
        int icon = 0, max = 0;
        if (wp.showCmd == SW_SHOWMAXIMIZED) {
            max = 1;
        } else if (wp.showCmd == SW_SHOWMINIMIZED) {
            icon = 1;
            max = wp.flags != 0 ? 1 : 0;
        }
        const RECT& r = wp.rcNormalPosition;
        plat::WriteProfileKeys(plat::ProfileFile(),
                               {{kWindowSize, "Rect", plat::Format("%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom)},
                                {kWindowSize, "Icon", std::to_string(icon)},
                                {kWindowSize, "Max", std::to_string(max)}});
    }
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* pos)
{
    CFrameWnd::OnWindowPosChanged(pos);
    CRect r;
    GetWindowRect(&r);
    if (r.left != 0 || r.top != 0) {
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Invalidate();
        UpdateWindow();
    }
}

void CMainFrame::OnHideToolBar()
{
    ShowControlBar(&m_wndToolBar, false, false);
    g_KeyProcess.SetZoomMode(false);
    RefreshMapView();
    if (g_pView) {
        g_pView->OnViewReactivated();
        g_pView->EnableZoomControl(true);
    }
}

void CMainFrame::OnMapDisplayMode(int mode)
{
    RefreshMapView();
    if (!g_pView)
        return;
    g_pView->SetMapDisplayMode(mode);
    g_pView->RequestRedraw();
}

void CMainFrame::OnDisplayModeCommand(uint32_t id)
{
    OnMapDisplayMode(static_cast<int>(id - kDisplayModeFirst) + 1);
}

void CMainFrame::OnZoomIn()
{
    RefreshMapView();
    if (g_pView)
        g_pView->ZoomIn();
}

void CMainFrame::OnZoomOut()
{
    RefreshMapView();
    if (g_pView)
        g_pView->ZoomOut();
}

void CMainFrame::OnAutoScale()
{
    RefreshMapView();
    if (g_pView)
        g_pView->SetAutoScale();
}

void CMainFrame::ShowToolBar()
{
    ShowControlBar(&m_wndToolBar, true, false);
}

std::atomic<bool> CMainFrame::s_polyRotateABShown{false};

bool CMainFrame::ShowPolyRotateAB()
{
    if (m_pPolyRotateAB)
        return true;
    // Not kept without a window (one that went while being made took the popup with it).
    auto* popup = new DPolyRotateAB(g_pView);
    if (!popup->m_hWnd)
        return false;
    m_pPolyRotateAB = popup;
    s_polyRotateABShown = true;
    return true;
}

void CMainFrame::ClosePolyRotateAB()
{
    // Forgotten first: the popup deletes itself as its window goes.
    s_polyRotateABShown = false;
    if (DPolyRotateAB* popup = std::exchange(m_pPolyRotateAB, nullptr))
        popup->DestroyWindow();
}

bool CMainFrame::ShowVirtualLightbar()
{
    if (m_pVirtualLightbar)
        return true;
    auto* lightbar = new DVirtualLightbar(g_pView);
    if (!lightbar->m_hWnd)
        return false;
    m_pVirtualLightbar = lightbar;
    return true;
}

void CMainFrame::CloseVirtualLightbar()
{
    // Forgotten first: the window deletes its object as it goes.
    if (DVirtualLightbar* lightbar = std::exchange(m_pVirtualLightbar, nullptr))
        lightbar->DestroyWindow();
}

void CMainFrame::ResetPatternAndLayout()
{
    g_Swathing.ResetPattern();
    RecalcLayout();
}

void CMainFrame::UpdateCaption()
{
    CVelmoraDoc* doc = CaptionDocument(this);
    if (!doc)
        return;
    std::string text;
    for (const std::string& name : {doc->GetPilotName(), doc->GetAircraftName(), doc->GetJobName()}) {
        if (!name.empty())
            text += name + " ";
        text += ": ";
    }
    text += g_Logging.GetLogName() + "     ";
    const int job = doc->m_currentJob;
    if (job >= 0 && job <= 999)
        text += plat::Format("%s %03d", g_MsgTable.Get(MSG_VIEW, 2122).c_str(), job);
    else
        text += g_MsgTable.Get(MSG_VIEW, 2440);
    if (doc->GetJob() && doc->GetJob()->IsModified())
        text += "*";
    text += "      ";
    text += g_FlowControl.CtrlMode == FCM_LIQUID ? g_MsgTable.Get(MSG_FLOW, 6101) : g_MsgTable.Get(MSG_FLOW, 6102);
    text += "      ";
    const int boom = g_FlowControl.GetBoomMode();
    text += g_MsgTable.Get(MSG_FLOW, 6201) + ":";
    if (boom >= 0 && boom <= 2)
        text += g_MsgTable.Get(MSG_FLOW, kBoomModeTexts[boom]);
    text += "      ";
    const int mode = doc->m_markReturnMode;
    text += "R/Mark = ";
    text += mode >= 0 && mode <= 5 ? plat::Format("MODE %d", mode + 1) : std::string("N/A");
    m_strCaption = text;
    OnNcPaint();
}

void CMainFrame::OnNcPaint()
{
    if (!CaptionDocument(this) || !m_hWnd)
        return;
    CRect window;
    GetWindowRect(&window);
    const COLORREF background = PickDayNightEntry(CaptionColours, 0);
    // The bar stops where the client area begins: below that the information panel and the
    // map draw, and the panel repaints only what changes, so its top line would stay covered.
    POINT client{0, 0};
    ClientToScreen(&client);
    const int bottom = std::min(kCaptionBottom, static_cast<int>(client.y - window.top));
    if (CDC* dc = GetWindowDC()) {
        dc->FillSolidRect(0, 0, window.Width(), bottom, background);
        dc->SetBkColor(background);
        dc->SetTextColor(PickDayNightEntry(CaptionColours, 1));
        dc->TextOut(2, 8, m_strCaption + "   ");
        dc->FillSolidRect(0, kLeftStripTop, kLeftStripWidth, window.Height() - kLeftStripTop, background);
        ReleaseDC(dc);
    }
}

LRESULT CMainFrame::OnNcPaintMessage(WPARAM, LPARAM)
{
    // The frame's own non-client area first, so that the caption bar painted over it stays.
    Default();
    OnNcPaint();
    return 0;
}

void CMainFrame::OnClose()
{
    // Spraying when the program ends: mark 0 keeps where the spray stopped.
    CVelmoraDoc* doc = CaptionDocument(this);
    if (doc && doc->IsSprayOn()) {
        SPosGps fix;
        if (theApp.GetCurrentFix(fix))
            g_Marks.AddMark(0, fix);
    }
    g_PPIO.StopThread();
    CloseVirtualLightbar();
    // The view's threads and the flow timer stop while the document they read still exists.
    if (g_pView)
        g_pView->OnAppClose();
    // The framework's close destroys the window (OnDestroy writes the placement) and closes
    // the document; the destructor then deletes the GPS device.
    CFrameWnd::OnClose();
}

LRESULT CMainFrame::OnPopupMessage(WPARAM wParam, LPARAM)
{
    ShowNotice(PickNotice(kPopupNotices, wParam, kGeneralNotice));
    return 0;
}

LRESULT CMainFrame::OnLogMessage(WPARAM wParam, LPARAM)
{
    ShowNotice(PickNotice(kLogNotices, wParam, kGeneralLogNotice));
    return 0;
}

LRESULT CMainFrame::OnCellCountMessage(WPARAM, LPARAM)
{
    ShowAcceptPrompt(g_pView, g_MsgTable.Get(MSG_PROMPT, 30040));
    return 0;
}
