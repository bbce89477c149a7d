#include "ui/CKeyProcess.h"

#include <climits>

#include "app/AppMessages.h"
#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "guidance/CJob.h"
#include "guidance/CJobs.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "logging/SLogging.h"
#include "foundation/ModelLock.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"
#include "ui/CKeypadSup.h"
#include "ui/ConfirmBox.h"
#include "ui/DNumKeypad.h"
#include "ui/SVLButton.h"
#include "ui/TimedMessage.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

CKeyProcess g_KeyProcess;
KeypadEntry g_KeypadEntry;
uint8_t g_KeypadDlgOpen = 0;

namespace {

const char* const kModeTitles[CKeyProcess::kModeCount] = {
    "",           "SWATH",       "SET",         "SET SWATH",   "SET MARK",     "SET RETURN",   "SET JOB",
    "SET POLY",   "SET ZOOM",    "SET PATTERN", "SET ROUTE",   "SET WPT",      "SET LOG",      "SAVE",
    "SAVE MARK",  "SAVE RETURN", "SAVE JOB",    "SAVE WPT",    "SAVE POLY",    "SAVE PATTERN", "CLEAR",
    "CLEAR MARK", "CLEAR RETURN", "CLEAR JOB",  "CLEAR ROUTE", "CLEAR WPT",    "CLEAR POLY",   "CLEAR PATTERN",
    "INFO",       "MARK",        "RETURN",      "WPT",
};

constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMetresPerFoot = 0.3048;
// How long the notice that a key cannot act here stands (ms).
constexpr int kRefusedMs = 2000;

// Menu screens the keys open.
constexpr int kScreenSetup = 1;
constexpr int kScreenPatterns = 18;
constexpr int kScreenAbout = 23;
constexpr int kScreenPolygons = 24;
constexpr int kScreenWaypoints = 25;
constexpr int kScreenManualC = 26;
constexpr int kScreenLogClear = 28;
constexpr int kScreenLogging = 29;
constexpr int kScreenLogView = 32;
constexpr int kScreenFlow = 39;

// What an object key does in the prefix modes: the object mode it begins after SET, SAVE and
// CLEAR (KM_NONE: none), by its digit.
struct ObjectKeyModes {
    int set;
    int save;
    int clear;
};
constexpr ObjectKeyModes kObjectKeys[10] = {
    {KM_NONE, KM_NONE, KM_NONE},                         // 0 INFO
    {KM_SET_PATTERN, KM_SAVE_PATTERN, KM_CLEAR_PATTERN},  // 1 PATTERN
    {KM_SET_SWATH, KM_NONE, KM_NONE},                    // 2 SWATH
    {KM_NONE, KM_NONE, KM_NONE},                         // 3 LeftRight
    {KM_SET_MARK, KM_SAVE_MARK, KM_CLEAR_MARK},          // 4 MARK
    {KM_SET_WPT, KM_SAVE_WPT, KM_CLEAR_WPT},             // 5 WPT
    {KM_SET_POLY, KM_NONE, KM_CLEAR_POLY},               // 6 POLY
    {KM_SET_RETURN, KM_SAVE_RETURN, KM_CLEAR_RETURN},    // 7 RETURN
    {KM_SET_ROUTE, KM_NONE, KM_CLEAR_ROUTE},             // 8 ROUTE
    {KM_SET_JOB, KM_SAVE_JOB, KM_CLEAR_JOB},             // 9 JOB
};

bool IsDigitKey(int key)
{
    return key >= '0' && key <= '9';
}

CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

}  // namespace

const char* CKeyProcess::ModeTitle(int mode)
{
    return mode >= 0 && mode < kModeCount ? kModeTitles[mode] : "";
}

// ---- State ----

void CKeyProcess::SetMode(int mode)
{
    m_mode = mode;
    m_modeTimer.Set(mode != KM_NONE ? kModeTimeoutMs : 0);
}

void CKeyProcess::ResetMode(CWnd* pad)
{
    SetMode(KM_NONE);
    g_KeypadEntry.active = 0;
    m_polyPressCount = 0;
    ShowStatus(pad);
}

void CKeyProcess::BeginEntry(int mode, int digits)
{
    g_KeypadEntry.active = 1;
    g_KeypadEntry.value = 0;
    g_KeypadEntry.digitTyped = 0;
    g_KeypadEntry.digitsLeft = digits;
    SetMode(mode);
}

bool CKeyProcess::AddDigit(int key)
{
    if (IsDigitKey(key)) {
        const int digit = key - '0';
        // A long run of digits stays a number the range test can name, not an overflow.
        g_KeypadEntry.value = g_KeypadEntry.value > (INT_MAX - digit) / 10 ? INT_MAX
                                                                         : g_KeypadEntry.value * 10 + digit;
        g_KeypadEntry.digitTyped = 1;
    } else
        g_KeypadEntry.digitTyped = 0;
    if (g_KeypadEntry.digitsLeft < 0)
        return false;
    if (--g_KeypadEntry.digitsLeft > 0)
        return false;
    ExecuteEntry();
    if (g_pView)
        g_pView->RequestRedraw();
    g_KeypadEntry.active = 0;
    ResetMode();
    return true;
}

void CKeyProcess::ShowStatus(CWnd* pad)
{
    std::string text = ModeTitle(m_mode);
    const bool keypad = theApp.InputMode == INPUT_KEYPAD;
    if (keypad && IsZoomMode())
        text += " " + g_MsgTable.Get(MSG_VIEW, 2430);
    if (g_KeypadEntry.active)
        text += plat::Format(" %02d", g_KeypadEntry.value);
    m_statusText = text;
    if (!keypad && pad && pad->m_hWnd)
        pad->SetWindowText(text);
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    if (!text.empty() || view->GetStatusMessage() == m_shownStatus) {
        view->ShowStatusMessage(text, 0);
        m_shownStatus = text;
    }
    view->RequestRedraw();
}

void CKeyProcess::RefreshStatus(CWnd* pad)
{
    m_keypadJustOpened = 0;
    ShowStatus(pad);
}

void CKeyProcess::OnTimer(CWnd* pad)
{
    if (m_mode != KM_NONE && m_modeTimer.IsExpired() && !g_KeypadEntry.active) {
        SetMode(KM_NONE);
        ShowStatus(pad);
    }
}

bool CKeyProcess::IsMapZoom()
{
    return g_KeyProcess.IsZoomMode() && g_Menus.m_nScreen == MENU_NONE && !g_KeypadDlgOpen;
}

// ---- Messages and pages ----

void CKeyProcess::Status(const std::string& text, int ms)
{
    if (g_pView)
        g_pView->ShowStatusMessage(text, ms);
}

void CKeyProcess::Timed(const std::string& text)
{
    ShowTimedMessage(text, PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3), kTimedMs,
                     false);
}

void CKeyProcess::OpenFromMap(int screen)
{
    g_Menus.OpenFromMap(screen);
}

// ---- Operations ----

int CKeyProcess::ConfirmOutOfRange(int value, int min, int max, const std::string& what)
{
    if (value >= min && value <= max)
        return 0;
    const std::string question = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30601), what, value, min, max);
    return ShowConfirmBox(question, CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_NO ? -1 : 1;
}

int CKeyProcess::CloseBoundary(int polygonId)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc || !doc->GetJob())
        return -1;
    const int result = doc->GetJob()->CloseBoundary(polygonId, 0);
    if (result == 0)
        doc->SaveJobAs(doc->m_currentJob);
    return result;
}

void CKeyProcess::ClearWaypointTarget()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    const int target = doc->m_targetNumber;
    if (target >= 1 && target <= 99) {
        doc->m_targetNumber = -1;
        doc->SetTargetName("");
        if (g_pView)
            g_pView->CancelPendingPattern();
        Status(g_MsgTable.Get(MSG_PROMPT, 30932), kStatusMs);
    } else
        Status(g_MsgTable.Get(MSG_PROMPT, 30936), kStatusMs);
}

void CKeyProcess::ZoomKeyAction(int index)
{
    if (CVelmoraView* view = g_pView) {
        view->SetMapDisplayMode(index + 1);
        view->RequestRedraw();
    }
    ResetMode();
}

void CKeyProcess::StepLeftOrAB()
{
    if (g_Swathing.IsBoundaryRecording()) {
        if (g_Menus.m_nScreen != MENU_SETUP1)
            g_Swathing.OnABKey();
        return;
    }
    if (IsCapturingPoint(g_Swathing.GetCaptureState()))
        g_Swathing.OnABKey();
    else
        g_Swathing.StepSwath(false);
    ResetMode();
}

void CKeyProcess::StepRight()
{
    g_Swathing.StepSwath(true);
    ResetMode();
}

bool CKeyProcess::CheckJobNumber()
{
    const int job = g_pDoc ? g_pDoc->m_currentJob.load() : -1;
    if (job >= 0 && job <= 999)
        return true;
    Timed(plat::Format("%s %d: 0 - 999", g_MsgTable.Get(MSG_PROMPT, 30470), job));
    return false;
}

void CKeyProcess::GoToNearestSwath()
{
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return;
    int swath = 0;
    {
        ModelLockGuard lock(GetModelLock());
        const SPattern* pattern = g_Swathing.GetCurrentPattern();
        if (!pattern)
            return;
        swath = pattern->GetNearestSwath(g_pView ? g_pView->m_currentABLine.load() : 0, static_cast<tagLOC3&>(fix));
    }
    g_Swathing.GoToSwath(swath + 1);
}

void CKeyProcess::EditSwathWidthOnPad(CWnd* pad)
{
    if (g_pDoc)
        g_pDoc->m_setupPageOpen = false;
    const bool metric = g_Units.XTrack == UNITS_METRIC;
    DNumKeypad keypad(0, pad ? pad : g_pView);
    keypad.SetTitle(g_MsgTable.Get(MSG_PROMPT, 30401));
    keypad.m_width = 4;
    keypad.m_decimals = 1;
    keypad.m_units = metric ? g_MsgTable.Get(MSG_MAIN, 1101) : g_MsgTable.Get(MSG_MAIN, 1071);
    const double width = g_Swathing.GetSwathWidth();
    keypad.SetDouble(metric ? width : width * kFeetPerMetre);
    if (keypad.DoModal() == IDOK) {
        const double value = metric ? keypad.m_value : keypad.m_value * kMetresPerFoot;
        g_Swathing.SetSwathWidth(value);
    }
}

bool CKeyProcess::ObjectKeyStep(int digit, bool& result)
{
    result = false;
    if (g_KeypadEntry.active) {
        result = AddDigit('0' + digit);
        return true;
    }
    if (IsMapZoom()) {
        if (digit > 0)
            ZoomKeyAction(digit - 1);
        return true;
    }
    const ObjectKeyModes& modes = kObjectKeys[digit];
    int next = KM_NONE;
    if (m_mode == KM_SET)
        next = modes.set;
    else if (m_mode == KM_SAVE)
        next = modes.save;
    else if (m_mode == KM_CLEAR)
        next = modes.clear;
    if (next == KM_NONE)
        return false;
    BeginEntry(next, -1);
    return true;
}

// ---- Key actions ----

bool CKeyProcess::OnPatternKey(CWnd* pad)
{
    bool result = false;
    if (ObjectKeyStep(1, result)) {
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenPatterns);
        ResetMode(pad);
    } else
        ResetMode(pad);
    if (g_pView)
        g_pView->UpdateSwathButtonTexts();
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnSwathKey(CWnd* pad)
{
    bool result = false;
    if (m_mode == KM_SET && !g_KeypadEntry.active && !IsMapZoom()) {
        const int state = g_Swathing.GetCaptureState();
        if (state >= 3 && state <= 18) {
            ResetMode(pad);
            OpenFromMap(kScreenManualC);
            result = true;
        } else
            BeginEntry(KM_SET_SWATH, -1);
    } else if (ObjectKeyStep(2, result) || m_mode == KM_SWATH) {
    } else if (m_mode == KM_INFO) {
        g_Swathing.ShowSwathList();
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_CLEAR || m_mode == KM_RETURN) {
        ResetMode(pad);
    } else if (theApp.InputMode == INPUT_TOUCH) {
        EditSwathWidthOnPad(pad);
        ResetMode(pad);
        result = true;
    } else
        SetMode(KM_SWATH);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnLeftRightKey(CWnd* pad)
{
    bool result = false;
    if (ObjectKeyStep(3, result)) {
    } else if (m_mode == KM_SET) {
        g_FlowControl.SetCurrentBoomMode(g_FlowControl.GetHalfBoomMode() != 0 ? 0 : g_FlowControl.GetBoomMode());
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_RETURN) {
        ResetMode(pad);
    } else {
        g_Swathing.ReverseDirection();
        ResetMode(pad);
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnMarkKey(CWnd* pad)
{
    bool result = false;
    if (ObjectKeyStep(4, result)) {
    } else if (m_mode == KM_INFO) {
        g_Marks.ShowMarkList();
        ResetMode(pad);
        result = true;
    } else
        ResetMode(pad);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnWptKey(CWnd* pad)
{
    bool result = false;
    CVelmoraDoc* doc = g_pDoc;
    if (ObjectKeyStep(5, result)) {
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenWaypoints);
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_RETURN) {
        ResetMode(pad);
    } else {
        if (doc && doc->SelectWaypoint(true) && doc->m_targetNumber >= 1 && doc->m_targetNumber <= 99)
            Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30635), doc->m_targetNumber.load()), 0);
        else
            Status(g_MsgTable.Get(MSG_PROMPT, 30640), kStatusMs);
        ResetMode(pad);
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnPolyKey(CWnd* pad)
{
    bool result = false;
    if (ObjectKeyStep(6, result)) {
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenPolygons);
        ResetMode(pad);
        result = true;
    } else
        ResetMode(pad);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnReturnKey(CWnd* pad)
{
    bool result = false;
    if (!ObjectKeyStep(7, result))
        ResetMode(pad);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnRouteKey(CWnd* pad)
{
    bool result = false;
    CVelmoraDoc* doc = g_pDoc;
    if (ObjectKeyStep(8, result)) {
    } else if (m_mode == KM_RETURN) {
        ResetMode(pad);
    } else {
        if (doc && doc->SelectRoute(true) && doc->m_currentRoute >= 1 && doc->m_currentRoute <= 99)
            Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30620), doc->m_currentRoute.load()), kStatusMs);
        else
            Status(g_MsgTable.Get(MSG_PROMPT, 30628), kStatusMs);
        ResetMode(pad);
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnJobKey(CWnd* pad)
{
    bool result = false;
    if (ObjectKeyStep(9, result)) {
    } else if (m_mode == KM_INFO) {
        g_Jobs.ShowJobList();
        ResetMode(pad);
        result = true;
    } else
        ResetMode(pad);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnInfoKey(CWnd* pad)
{
    bool result = false;
    if (ObjectKeyStep(0, result)) {
    } else if (m_mode == KM_SET_LOG) {
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenFlow);
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_RETURN) {
        ResetMode(pad);
    } else
        SetMode(KM_INFO);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnSetKey(CWnd* pad)
{
    m_setToggled = 0;
    bool result = false;
    if (m_mode == KM_SET) {
        if (CVelmoraDoc* doc = g_pDoc) {
            const int night = doc->DisplayMode == 0 ? 1 : 0;
            doc->DisplayMode = night;
            SVLButton::SetNightMode(night);
        }
        CVelmoraView* view = g_pView;
        CMainFrame* frame = MainFrame();
        if (view && view->m_abFromPolygon && frame && frame->IsPolyRotateABOpen()) {
            if (DPolyRotateAB* popup = frame->GetPolyRotateAB(); popup && popup->m_hWnd)
                popup->PostMessage(ID_RP_DLG, 0, 0);
        }
        if (view && view->m_hWnd)
            view->Invalidate();
        if (g_pInfoView && g_pInfoView->m_hWnd)
            g_pInfoView->Invalidate();
        m_setToggled = 1;
        ResetMode(pad);
        result = true;
    } else
        SetMode(KM_SET);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnSaveKey(CWnd* pad)
{
    CVelmoraDoc* doc = g_pDoc;
    if (m_mode == KM_SAVE) {
        ResetMode(pad);
        if (!pad && doc)
            doc->SetSprayState(!doc->GetSprayOn());
    } else {
        // The fix of the SAVE key is the one stored, not the fix of the ENTER that follows.
        SPosGps fix;
        if (doc && theApp.GetCurrentFix(fix)) {
            doc->SetMarkPosition(fix);
            SetMode(KM_SAVE);
        }
    }
    RefreshStatus(pad);
    return false;
}

bool CKeyProcess::OnClearKey(CWnd* pad)
{
    bool result = false;
    if (m_mode == KM_NONE)
        SetMode(KM_CLEAR);
    else if (m_mode == KM_CLEAR) {
        ResetMode(pad);
        result = true;
    } else {
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30970), PickDayNightEntry(MessageColours, 3),
                         PickDayNightEntry(MessageColours, 2), kRefusedMs, false);
        ResetMode(pad);
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnLogKey(CWnd* pad)
{
    bool result = false;
    if (m_mode == KM_SWATH) {
    } else if (m_mode == KM_SET)
        SetMode(KM_SET_LOG);
    else if (m_mode == KM_CLEAR) {
        ResetMode(pad);
        OpenFromMap(kScreenLogClear);
        result = true;
    } else if (m_mode == KM_INFO) {
        ResetMode(pad);
        OpenFromMap(kScreenLogView);
        result = true;
    } else {
        OpenFromMap(kScreenLogging);
        if (g_pDoc)
            g_pDoc->UpdateAllViews(nullptr);
        ResetMode(pad);
        result = true;
    }
    RefreshStatus(pad);
    return result;
}

void CKeyProcess::OnSetupKey(CWnd* pad)
{
    if (m_mode == KM_SET_JOB || m_mode == KM_SAVE_JOB) {
    } else if (m_mode == KM_SAVE)
        ResetMode(pad);
    else if (m_mode == KM_INFO) {
        ResetMode(pad);
        OpenFromMap(kScreenAbout);
    } else {
        ResetMode(pad);
        OpenFromMap(kScreenSetup);
    }
    RefreshStatus(pad);
}

bool CKeyProcess::OnZoomPanKey(CWnd* pad)
{
    const bool keypad = theApp.InputMode == INPUT_KEYPAD;
    CVelmoraView* view = g_pView;
    if (IsZoomMode()) {
        if (keypad && view)
            view->SetAutoScale();
        return true;
    }
    if (!keypad) {
        if (CMainFrame* frame = MainFrame())
            frame->ShowToolBar();
    } else if (CInfoView* panel = g_pInfoView) {
        if (g_pDoc && g_pDoc->DisplayMode == 0)
            panel->ShowKeypadDay();
        else
            panel->ShowKeypadNight();
    }
    if (view)
        view->m_zoomPanScale = view->GetScaleRatio();
    ResetMode(pad);
    SetZoomMode(true);
    if (view)
        view->EnableZoomControl(false);
    RefreshStatus(pad);
    return true;
}

void CKeyProcess::OnExitKey(CWnd* pad)
{
    if (theApp.InputMode == INPUT_KEYPAD) {
        if (IsZoomMode()) {
            if (g_pInfoView)
                g_pInfoView->HideKeypad();
            if (g_pView)
                g_pView->EnableZoomControl(true);
            SetZoomMode(false);
        } else if (g_Swathing.GetPatternType() == PT_MULTI_BACK_TO_BACK)
            g_Swathing.EndCapturePrompt();
    }
    ResetMode(pad);
    RefreshStatus(pad);
}

bool CKeyProcess::OnEnterKey(CWnd* pad)
{
    m_enterArmed = 1;
    bool result = false;
    if (g_KeypadEntry.active) {
        m_enterArmed = 0;
        m_polyChord = 0;
        result = ExecuteEntry();
    } else {
        result = g_Swathing.OnSkipKey();
        ResetMode(pad);
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnAbcKey(CWnd* pad)
{
    bool result = false;
    if (IsMapZoom()) {
        if (g_pView)
            g_pView->ZoomIn();
    } else if (m_mode == KM_SET) {
        if (CVelmoraView* view = g_pView) {
            view->SetStepDirection(1);
            view->UpdateSwathButtonTexts();
        }
        Status(g_MsgTable.Get(MSG_PROMPT, 30870), kStatusMs);
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_SET_POLY) {
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_SET_PATTERN) {
        g_Swathing.RepeatPattern(1);
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_CLEAR_PATTERN) {
        if (CVelmoraDoc* doc = g_pDoc) {
            doc->m_patternActive = false;
            doc->m_patternKeyLock = true;
        }
        g_Menus.GoToScreen(kScreenSetup);
        g_Swathing.MoveABToSwath(g_Swathing.GetManualSwathNumber());
        ResetMode(pad);
        result = true;
    } else
        StepLeftOrAB();
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnDecKey(CWnd* pad)
{
    bool result = false;
    if (IsMapZoom()) {
        if (g_pView)
            g_pView->ZoomOut();
    } else if (m_mode == KM_SET) {
        if (CVelmoraView* view = g_pView) {
            view->SetStepDirection(-1);
            view->UpdateSwathButtonTexts();
        }
        Status(g_MsgTable.Get(MSG_PROMPT, 30872), kStatusMs);
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_SET_PATTERN) {
        g_Swathing.RepeatPattern(-1);
        ResetMode(pad);
        result = true;
    } else
        StepRight();
    RefreshStatus(pad);
    return result;
}

// ---- Completing a number ----

bool CKeyProcess::RangeTest(int min, int max, uint32_t whatKey, int backMode, bool& result)
{
    const int answer = ConfirmOutOfRange(g_KeypadEntry.value, min, max, g_MsgTable.GetPacked(whatKey));
    if (answer == 0)
        return true;
    if (answer > 0) {
        BeginEntry(backMode, -1);
        result = false;
    } else {
        ResetMode();
        result = true;
    }
    return false;
}

bool CKeyProcess::ExecuteEntry()
{
    switch (m_mode) {
    case KM_SET_SWATH:
        return SetSwathEntry();
    case KM_SET_JOB:
        return SetJobEntry();
    case KM_SET_ROUTE:
        return SetRouteEntry();
    case KM_SET_WPT:
        return SetWaypointEntry();
    case KM_SAVE_JOB:
        return SaveJobEntry();
    case KM_SAVE_WPT:
        return SaveWaypointEntry();
    case KM_CLEAR_ROUTE:
        return ClearRouteEntry();
    case KM_CLEAR_WPT:
        return ClearWaypointEntry();
    case KM_SET_ZOOM:
    case KM_SET_LOG:
    case KM_SAVE:
    case KM_CLEAR:
    case KM_INFO:
        return false;
    default:
        // A number this machine cannot complete yet is given up.
        ResetMode();
        return false;
    }
}

bool CKeyProcess::SetSwathEntry()
{
    bool hasPattern = false;
    {
        ModelLockGuard lock(GetModelLock());
        hasPattern = g_Swathing.GetCurrentPattern() != nullptr;
    }
    if (!hasPattern)
        Status(g_MsgTable.Get(MSG_PROMPT, 30876), kStatusMs);
    else if (g_KeypadEntry.digitTyped)
        g_Swathing.GoToSwath(g_KeypadEntry.value);
    else
        GoToNearestSwath();
    ResetMode();
    return true;
}

bool CKeyProcess::SetJobEntry()
{
    bool result = true;
    if (!RangeTest(0, 999, SMsg::Key(MSG_PROMPT, 30470), KM_SET_JOB, result))
        return result;
    CVelmoraDoc* doc = g_pDoc;
    if (!doc) {
        ResetMode();
        return true;
    }
    const int job = g_KeypadEntry.value;
    CJobs::StartJobLog();
    theApp.g_CheckFileSizeForGpsRate = 1;
    const std::string text = CJobs::OpenResultText(doc->OpenJob(job), job);
    // The number the pilot typed is the current job even when its file could not be read:
    // the next save writes it there.
    doc->m_currentJob = job;
    if (CJob* current = doc->GetJob())
        current->SetNumber(job);
    doc->RefreshCaption();
    if (g_pView)
        g_pView->RequestRedraw();
    Status(text, kStatusMs);
    ResetMode();
    return true;
}

bool CKeyProcess::SetRouteEntry()
{
    bool result = true;
    if (!RangeTest(1, 100, SMsg::Key(MSG_PROMPT, 30322), KM_SET_ROUTE, result))
        return result;
    const int route = g_KeypadEntry.value;
    if (g_Waypoints.FindRoute(route)) {
        if (g_pDoc)
            g_pDoc->m_currentRoute = route;
        if (g_pView)
            g_pView->CancelPendingPattern();
        Status(plat::Format("Route %d activated.", route), kStatusMs);
    } else
        Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30323), route), kStatusMs);
    ResetMode();
    return true;
}

bool CKeyProcess::SetWaypointEntry()
{
    bool result = true;
    if (!RangeTest(1, 100, SMsg::Key(MSG_PROMPT, 30482), KM_SET_WPT, result))
        return result;
    const int wpt = g_KeypadEntry.value;
    if (CVelmoraDoc* doc = g_pDoc) {
        doc->m_targetNumber = wpt;
        if (doc->SetTargetWaypoint(wpt))
            Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30635), wpt), 0);
        else {
            doc->m_targetNumber = -1;
            doc->SetTargetName("");
            Timed(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30638), wpt));
        }
    }
    ResetMode();
    return true;
}

bool CKeyProcess::SaveJobEntry()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!g_KeypadEntry.digitTyped) {
        if (doc)
            doc->m_currentJob = g_KeypadEntry.value;
        ResetMode();
        return true;
    }
    bool result = true;
    if (!RangeTest(0, 999, SMsg::Key(MSG_PROMPT, 30470), KM_SAVE_JOB, result))
        return result;
    if (doc)
        doc->SaveJobAs(g_KeypadEntry.value);
    ResetMode();
    return true;
}

bool CKeyProcess::SaveWaypointEntry()
{
    bool result = true;
    if (!RangeTest(1, 100, SMsg::Key(MSG_PROMPT, 30482), KM_SAVE_WPT, result))
        return result;
    const int wpt = g_KeypadEntry.value;
    if (CVelmoraDoc* doc = g_pDoc) {
        if (doc->m_currentRoute < 1)
            doc->m_currentRoute = 1;
        if (doc->m_targetNumber < 1)
            doc->m_targetNumber = 1;
        const SPosGps mark = doc->GetMarkPosition();
        g_Waypoints.SetWaypoint(doc->m_currentRoute, wpt, tagLOC2{mark.latitude, mark.longitude}, "");
        g_Waypoints.Save();
        Status(plat::Format(" Waypoint %d saved.", wpt), kStatusMs);
    }
    ResetMode();
    return true;
}

bool CKeyProcess::ClearRouteEntry()
{
    CVelmoraDoc* doc = g_pDoc;
    auto clearRoute = [doc, this] {
        ClearWaypointTarget();
        if (doc) {
            doc->m_currentRoute = 0;
            doc->SetTargetName("");
        }
    };
    if (!g_KeypadEntry.digitTyped) {
        clearRoute();
        ResetMode();
        return false;
    }
    bool result = true;
    if (!RangeTest(1, 100, SMsg::Key(MSG_PROMPT, 30480), KM_CLEAR_ROUTE, result))
        return result;
    const int route = g_KeypadEntry.value;
    if (doc && route == doc->m_currentRoute)
        clearRoute();
    if (g_Waypoints.DeleteRoute(route) == 0) {
        Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30324), route), kStatusMs);
        g_Waypoints.Save();
    } else
        Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30326), route), kStatusMs);
    ResetMode();
    return true;
}

bool CKeyProcess::ClearWaypointEntry()
{
    if (!g_KeypadEntry.digitTyped) {
        g_Swathing.ResetPattern();
        ResetMode();
        return false;
    }
    bool result = true;
    if (!RangeTest(0, 100, SMsg::Key(MSG_PROMPT, 30482), KM_CLEAR_WPT, result))
        return result;
    const int wpt = g_KeypadEntry.value;
    CVelmoraDoc* doc = g_pDoc;
    const int route = doc ? doc->m_currentRoute.load() : 0;
    if (wpt == 0) {
        ClearWaypointTarget();
        Status(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30334), route, 0), kStatusMs);
    } else {
        if (doc && wpt == doc->m_targetNumber)
            ClearWaypointTarget();
        if (g_Waypoints.DeleteWaypoint(route, wpt) == 0)
            g_Waypoints.Save();
        Status("", kStatusMs);
    }
    ResetMode();
    return true;
}
