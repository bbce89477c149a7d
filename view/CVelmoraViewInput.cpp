// The map view's touch input: the buttons that stand in for the keypad (a click acts once the
// double-click time has passed, a double-click has its own meaning), closing a recorded boundary
// into a job polygon, dragging the map in ZOOM PAN mode, the drive panel's hidden spot, and the
// start-up steps that set the input up.
#include <cmath>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/DGpsDrive.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/PumpMessages.h"
#include "foundation/SMsg.h"
#include "foundation/WaitMs.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WinUser.h"
#include "ui/CKeyProcess.h"
#include "ui/CKeypadSup.h"
#include "ui/ConfirmBox.h"
#include "ui/DCalculator.h"
#include "ui/DNumKeypad.h"
#include "ui/TimedMessage.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

uint8_t g_DoubleClickFlag = 0;

namespace {

constexpr int kDoubleClickSlices = 10;
constexpr int kStatusMs = 5000;
constexpr int kTimedMs = 3000;
// Polygon ids a closed boundary may take.
constexpr int kFirstPolygonId = 1;
constexpr int kLastPolygonId = 99;
constexpr double kHectaresPerAcre = 0.40468564224;
// The gate controller's page that takes the buffer and closes the boundary itself.
constexpr int kScreenGateInput = 58;
// The drive panel's spot: 44 x 30 pixels whose top-left corner lies this far left of and above
// the map's bottom-right corner; and where the panel shows.
constexpr int kSpotLeft = 91;
constexpr int kSpotUp = 86;
constexpr int kSpotWidth = 44;
constexpr int kSpotHeight = 30;
constexpr POINT kDrivePanelAt{-2, 44};
constexpr int kSkipHideMs = 1000;

int Ask(uint16_t number)
{
    return ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, number), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO | CONFIRM_BUTTON_MAYBE,
                          0);
}

// The polygon id on the numeric keypad, from 1 to 99, starting at id; the id unchanged when
// the pilot cancels.
int AskPolygonId(CWnd* parent, int id)
{
    DNumKeypad pad(0, parent);
    pad.SetTitle(g_MsgTable.Get(MSG_POLY, 7502));
    pad.m_decimals = 0;
    pad.m_width = 1;
    pad.m_minimum = kFirstPolygonId;
    pad.m_maximum = kLastPolygonId;
    pad.SetInt(id);
    if (pad.DoModal() == IDOK)
        return static_cast<int>(pad.m_value);
    return id;
}

bool IsBufferedKind(int kind)
{
    return kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON || kind == FCK_SLUICOR || kind == FCK_PWX2;
}

}  // namespace

void CVelmoraView::WaitForDoubleClick()
{
    const uint32_t total = GetDoubleClickTime();
    const uint32_t slice = total / kDoubleClickSlices;
    for (int i = 0; i < kDoubleClickSlices && !g_DoubleClickFlag; ++i) {
        const uint32_t ms = i == kDoubleClickSlices - 1 ? slice + total % kDoubleClickSlices : slice;
        WaitMs(ms, false);
        if (!PumpMessages())
            return;  // a close asked for from outside
    }
}

// ---- The three buttons with a double-click meaning ----

void CVelmoraView::OnKeypadButton()
{
    WaitForDoubleClick();
    if (!g_DoubleClickFlag) {
        m_redrawHold = true;
        if (!g_Swathing.IsBoundaryRecording())
            ShowStatusMessage(nullptr, 0);
        CreateKeypadDialog();
        m_redrawHold = false;
    }
    g_DoubleClickFlag = 0;
}

void CVelmoraView::OnKeypadButtonDouble()
{
    g_DoubleClickFlag = 1;
    DCalculator calculator(this);
    calculator.DoModal();
}

void CVelmoraView::OnZoomPanButton()
{
    WaitForDoubleClick();
    if (!g_DoubleClickFlag)
        g_KeyProcess.OnZoomPanKey(nullptr);
    g_DoubleClickFlag = 0;
}

void CVelmoraView::OnZoomPanButtonDouble()
{
    g_DoubleClickFlag = 1;
    if (GetWorkingBlock().scaleMode == 1) {
        SetScaleMode(0);
        ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 30862), kStatusMs);
    } else {
        SetScaleMode(1);
        ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 30864), kStatusMs);
    }
}

void CVelmoraView::OnMarkButton()
{
    WaitForDoubleClick();
    if (!g_DoubleClickFlag)
        g_KeyProcess.MarkCurrentPosition();
    g_DoubleClickFlag = 0;
}

void CVelmoraView::OnMarkButtonDouble()
{
    g_DoubleClickFlag = 1;
    SPosGps fix;
    if (theApp.GetCurrentFix(fix))
        g_Marks.AddMark(4, fix);
}

// ---- Swath steps and boundary recording ----

void CVelmoraView::OnLeftStepButton()
{
    if (g_Swathing.IsBoundaryRecording()) {
        const int answer = Ask(31000);
        if (answer == CONFIRM_YES) {
            EndBoundaryRecording();
            if (CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr)
                job->ClearBoundaryPoints();
            return;
        }
        if (answer == CONFIRM_NO)
            return;
    }
    g_KeyProcess.StepLeftOrAB();
}

void CVelmoraView::OnRightStepButton()
{
    CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr;
    if (job)
        job->SetBoundaryBufferKind(0);
    if (!g_Swathing.IsBoundaryRecording()) {
        g_KeyProcess.StepRight();
        return;
    }
    if (!job || job->HasBoundary() != 0) {
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31014), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kTimedMs, true);
        return;
    }
    if (CloseRecordedBoundary())
        EndBoundaryRecording();
}

bool CVelmoraView::CloseRecordedBoundary()
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = doc ? doc->GetJob() : nullptr;
    if (!job)
        return false;
    const int kind = g_FlowControl.GetControllerKind();
    int id = kFirstPolygonId;
    for (;;) {
        if (!doc->IsPolygonBufferEnabled() || !IsBufferedKind(kind)) {
            id = AskPolygonId(this, id);
            break;
        }
        if (kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON)
            id = AskPolygonId(this, id);
        doc->SetCurrentPolygonId(id);
        const int answer = Ask(31006);
        if (answer != CONFIRM_YES) {
            if (answer == CONFIRM_NO && (kind == FCK_SLUICOR || kind == FCK_PWX2))
                id = AskPolygonId(this, id);
            break;
        }
        if (kind == FCK_SLUICOR) {
            g_Menus.GoToScreen(kScreenGateInput);
            return false;
        }
        const bool usVolume = g_Units.Volume == UNITS_US;
        DNumKeypad pad(0, this);
        pad.SetTitle(g_MsgTable.Get(MSG_FLOW, 6501));
        pad.m_units = g_MsgTable.Get(MSG_MAIN, usVolume ? 1301 : 1321);
        pad.m_decimals = 2;
        pad.m_minimum = 0;
        pad.m_maximum = 999;
        pad.SetDouble(0.0);
        double entered = 1.0;
        double rate = 1.0;
        if (pad.DoModal() == IDOK) {
            entered = pad.m_value;
            rate = g_FlowControl.FromDisplayQuantity(entered);
            // Typed per acre: stored per hectare.
            if (usVolume)
                rate /= kHectaresPerAcre;
        }
        const std::string unit = g_MsgTable.Get(MSG_MAIN, usVolume ? 1381 : 1391);
        const int confirm = ShowConfirmBox(plat::Format(g_MsgTable.Get(MSG_PROMPT, 31008), id, entered, unit),
                                           CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO | CONFIRM_BUTTON_MAYBE, 0);
        if (confirm == CONFIRM_YES) {
            job->SetBoundaryBufferFlag(true);
            job->SetBoundaryBufferKind(PBK_OTF);
            job->SetBoundaryBufferWidth(rate);
            break;
        }
        if (confirm != CONFIRM_NO)
            break;
    }
    if (g_KeyProcess.ConfirmOutOfRange(id, kFirstPolygonId, kLastPolygonId, g_MsgTable.Get(MSG_PROMPT, 30476)) == 0)
        g_KeyProcess.CloseBoundary(id);
    return true;
}

void CVelmoraView::OnPointMinusButton()
{
    if (CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr)
        job->RemoveLastBoundaryPoint();
}

void CVelmoraView::OnPointPlusButton()
{
    if (CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr)
        job->AddBoundaryPointFromGps();
}

void CVelmoraView::OnNavModeButton()
{
    g_Swathing.OnSkipKey();
    // The step button under it stays away a moment, so the same touch does not step a swath.
    if (CButton* left = GetButton(kLeftStepButton)) {
        left->ShowWindow(SW_HIDE);
        Sleep(kSkipHideMs);
        left->ShowWindow(SW_SHOW);
    }
}

// ---- The pointer ----

void CVelmoraView::OnLButtonDown(uint32_t, POINT point)
{
    if (!g_KeyProcess.IsZoomMode())
        return;
    m_dragging = true;
    m_lastDragPoint = point;
    SetMapDisplayMode(kModeFree);
}

void CVelmoraView::OnLButtonUp(uint32_t, POINT)
{
    m_dragging = false;
}

void CVelmoraView::OnMouseMove(uint32_t, POINT point)
{
    if (!m_dragging || !g_KeyProcess.IsZoomMode())
        return;
    const double dx = point.x - m_lastDragPoint.x;
    const double dy = point.y - m_lastDragPoint.y;
    m_lastDragPoint = point;
    if (dx == 0 && dy == 0)
        return;
    // The centre moves against the pointer, turned by the map's rotation twice over: the
    // conversion back to the ground turns the other way once.
    const double d = std::atan2(dy, dx) * 180.0 / M_PI + 180.0;
    const double c = WrapDegrees360(2.0 * m_mapRotation.load() + d) * M_PI / 180.0;
    const double length = std::sqrt(dx * dx + dy * dy);
    {
        CameraGuard guard(*this);
        const POINT centre = g_ViewTransform.GetScreenCentre();
        const int x = centre.x + static_cast<int>(length * std::cos(c));
        const int y = centre.y + static_cast<int>(length * std::sin(c));
        g_ViewTransform.ScreenToLatLon(x, y, m_centre);
        g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
    }
    ComputeVisibleBounds();
    RequestRedraw();
}

RECT CVelmoraView::GetDrivePanelSpot() const
{
    const RECT map = GetMapRect();
    const int left = map.right - kSpotLeft;
    const int top = map.bottom - kSpotUp;
    return {left, top, left + kSpotWidth, top + kSpotHeight};
}

void CVelmoraView::OnLButtonDblClk(uint32_t, POINT point)
{
    if (!theApp.m_gpsSimulation)
        return;
    if (CRect(GetDrivePanelSpot()).PtInRect(point))
        ToggleGpsDrivePanel();
}

void CVelmoraView::ToggleGpsDrivePanel()
{
    if (DGpsDrive* panel = m_pGpsDrive) {
        if (!panel->m_hWnd)
            return;
        if (panel->IsWindowVisible()) {
            panel->ShowWindow(SW_HIDE);
        } else {
            panel->SetWindowPos(nullptr, kDrivePanelAt.x, kDrivePanelAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            panel->ShowWindow(SW_SHOWNOACTIVATE);
        }
        return;
    }
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* panel = new DGpsDrive(frame ? frame->GetSimDrive() : nullptr, this);
    m_pGpsDrive = panel;
    if (!panel->Create(DGpsDrive::kTemplate, this)) {
        // The window never came, so nothing else deletes it.
        m_pGpsDrive = nullptr;
        delete panel;
        return;
    }
    // Shown without taking the keys: the keypad goes on flying the map.
    panel->SetWindowPos(nullptr, kDrivePanelAt.x, kDrivePanelAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    panel->ShowWindow(SW_SHOWNOACTIVATE);
}

LRESULT CVelmoraView::OnLastPatternMessage(WPARAM, LPARAM)
{
    if (CVelmoraDoc* doc = g_pDoc)
        doc->LoadLastPattern();
    return 0;
}

CInfoView* CVelmoraView::FindInfoViewAny()
{
    CVelmoraDoc* doc = GetActiveDoc();
    if (!doc || doc->GetViews().empty())
        return g_pInfoView;
    for (CView* view : doc->GetViews())
        if (auto* panel = dynamic_cast<CInfoView*>(view))
            return panel;
    return nullptr;
}

// ---- Start-up ----

void CVelmoraView::RunStartupStepA()
{
    if (theApp.InputMode == INPUT_KEYPAD) {
        GetKeypadSup();
        ShowCursor(false);
        if (g_pInfoView && g_pInfoView->m_hWnd)
            g_pInfoView->EnableWindow(false);
        if (m_hWnd)
            SetFocus();
    }
}

void CVelmoraView::RunStartupStepB()
{
    // A profile that was there or came back from the last exit's copy (state 2) is no news. A
    // damaged settings file is: what became of each is the one notice, here where the pilot
    // sees it (the start-up window that also tells of it stands behind the start prompts).
    const int state = theApp.m_profileState;
    std::string text = theApp.DamagedSettingsNotice();
    if (text.empty())
        text = state == 0 ? g_MsgTable.Get(MSG_PROMPT, 30110)
               : state == 1 ? g_MsgTable.Get(MSG_PROMPT, 30120)
                            : std::string();
    if (!text.empty() && text[0] != '@')
        ShowTimedMessage(text, PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3), kTimedMs,
                         true);
    EnableMainButtons(true);
    // A page the pilot opened before the start-up menu came stays: it may be waiting on a
    // question, and closing it would free what that wait returns to.
    if (g_Menus.m_nScreen.load() == MENU_NONE)
        g_Menus.OpenFromMap(1);
}

void CVelmoraView::ApplyNavModePicture(int displayMode)
{
    if (!m_navModeButton || !m_navModeButton->m_hWnd)
        return;
    CBitmap& picture = m_enterPictures[displayMode == 1 ? 1 : 0];
    if (!picture.m_hObject)
        picture.LoadBitmap(displayMode == 1 ? "ENTERNU" : "ENTERU");
    m_navModeButton->SetBitmap(static_cast<HBITMAP>(picture.m_hObject));
}

void CVelmoraView::RepaintFrameCaption()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); frame && frame->m_hWnd)
        frame->OnNcPaint();
}

void CVelmoraView::RefreshInfoPanel(uint32_t now)
{
    constexpr uint32_t kPanelPeriodMs = 500;
    if (m_lastPanelRefresh != 0 && now - m_lastPanelRefresh < kPanelPeriodMs)
        return;
    m_lastPanelRefresh = now;
    if (CInfoView* panel = g_pInfoView)
        panel->Refresh();
}
