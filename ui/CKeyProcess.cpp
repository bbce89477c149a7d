/*
 * Turns presses of the keypad's named keys into guidance actions through a small mode machine.
 * Prefix keys (SET, SAVE, CLEAR, INFO, RETURN, SWATH) put a mode in m_mode with a timeout. An
 * object key then acts at once, opens a typed number in the shared g_KeypadEntry, or adds a digit
 * to one already open. ENTER, or a digit count reaching zero, runs ExecuteEntry, which hands the
 * number to a per-mode entry method that range-tests it and acts on the document, swathing, marks,
 * waypoints or jobs. Handlers end in ResetMode or SetMode and RefreshStatus, which shows the mode
 * title and number.
 */
#include "ui/CKeyProcess.h"

#include <climits>
#include <memory>

#include "app/AppMessages.h"
#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "guidance/ABLINE.h"
#include "guidance/CJob.h"
#include "guidance/CJobs.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternFactory.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"
#include "logging/CLogViewTracker.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"
#include "ui/CKeypadSup.h"
#include "ui/ConfirmBox.h"
#include "ui/DFieldEditSup.h"
#include "ui/DNumKeypad.h"
#include "ui/KeypadKey.h"
#include "ui/SVLButton.h"
#include "ui/TimedMessage.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

CKeyProcess g_KeyProcess;
// The number being typed, shared with the rest of the program: whether an entry is open, its
// value, whether any digit came since BeginEntry, and how many keys are left before it completes
// on its own.
KeypadEntry g_KeypadEntry;
// Nonzero keeps IsMapZoom false, so digits and ABC/DEC do not zoom the map while a keypad dialog
// is up.
uint8_t g_KeypadDlgOpen = 0;
// Set to 1 while flying back to a mark; ReturnToMark keeps the earlier value in the view and puts
// it back when the mark is not found.
uint8_t g_ReturningToMark = 0;

namespace {

// Indexed by mode number; ModeTitle guards the index, and the empty first title leaves the status
// line blank.
const char* const kModeTitles[CKeyProcess::kModeCount] = {
    "",           "SWATH",       "SET",         "SET SWATH",   "SET MARK",     "SET RETURN",   "SET JOB",
    "SET POLY",   "SET ZOOM",    "SET PATTERN", "SET ROUTE",   "SET WPT",      "SET LOG",      "SAVE",
    "SAVE MARK",  "SAVE RETURN", "SAVE JOB",    "SAVE WPT",    "SAVE POLY",    "SAVE PATTERN", "CLEAR",
    "CLEAR MARK", "CLEAR RETURN", "CLEAR JOB",  "CLEAR ROUTE", "CLEAR WPT",    "CLEAR POLY",   "CLEAR PATTERN",
    "INFO",       "MARK",        "RETURN",      "WPT",
};

// The swath width is kept in metres; these convert it for the keypad when the cross-track unit is
// not metric.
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
constexpr int kScreenMarks = 15;
constexpr int kScreenGateInput = 58;

// The farthest mark flown back to: 999 km, or 999 statute miles outside metric distances.
constexpr double kMaxMarkMetres = 999000.0;
// 999 statute miles at 1609.344 m each: 999 × 1609.344 = 1607734.656 m.
constexpr double kMaxMarkMetresMiles = 1607734.656;

// What an object key does in the prefix modes: the object mode it begins after SET, SAVE and
// CLEAR (KM_NONE: none), by its digit.
struct ObjectKeyModes {
    int set;
    int save;
    int clear;
};
// Indexed by the digit each key types; keys 0 and 3 begin no object mode, so after a prefix their
// handlers act on their own.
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
    // Null when the main window is missing or is not a CMainFrame.
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

CJob* CurrentJob()
{
    return g_pDoc ? g_pDoc->GetJob() : nullptr;
}

std::string Prompt(uint16_t number)
{
    return g_MsgTable.Get(MSG_PROMPT, number);
}

// A pattern the pilot picked to fly to is the job's own: it must not outlive its removal.
void ForgetPendingPattern(const SPattern* goner)
{
    // Only the pending pattern matters; any other pattern is left alone. The view's cancel is used
    // when a view exists, else the swathing model is cleared directly.
    if (!goner || g_Swathing.GetPendingPattern() != goner)
        return;
    if (g_pView)
        g_pView->CancelPendingPattern();
    else
        g_Swathing.ClearPendingPattern();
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
    // The timeout runs only while a mode is set; OnTimer drops the mode once it expires.
    m_modeTimer.Set(mode != KM_NONE ? kModeTimeoutMs : 0);
}

void CKeyProcess::ResetMode(CWnd* pad)
{
    // Besides the mode, the open number, the POLY press count and both chord flags are cleared, so
    // any half-done key sequence ends here.
    SetMode(KM_NONE);
    g_KeypadEntry.active = 0;
    m_polyPressCount = 0;
    m_enterArmed = 0;
    m_polyChord = 0;
    ShowStatus(pad);
}

void CKeyProcess::FollowChord(int key)
{
    // POLY pressed right after an ENTER that armed the chord sets m_polyChord; any other key
    // clears both flags. OnPatternKey reads the flag before calling this. Example: ENTER, POLY,
    // PATTERN opens the polygon AB popup.
    m_polyChord = key == KEY_POLY && m_enterArmed ? 1 : 0;
    m_enterArmed = 0;
}

void CKeyProcess::EndNumberForPrefix(CWnd* pad)
{
    // A prefix key pressed while a number is being typed drops that number and its mode.
    if (g_KeypadEntry.active)
        ResetMode(pad);
}

void CKeyProcess::BeginEntry(int mode, int digits)
{
    g_KeypadEntry.active = 1;
    g_KeypadEntry.value = 0;
    g_KeypadEntry.digitTyped = 0;
    // -1 means no count, so the number completes only on ENTER; a positive count n completes it on
    // the nth key.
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
    // With no count the key is only collected. With a count every key passed in uses one, digit or
    // not; e.g. a count of 2 collects the first key and completes on the second.
    if (g_KeypadEntry.digitsLeft < 0)
        return false;
    if (--g_KeypadEntry.digitsLeft > 0)
        return false;
    // The entry methods reset the mode themselves or reopen the entry after a range question; the
    // reset that follows leaves no mode either way.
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
    // Example: mode SET SWATH with 7 typed shows "SET SWATH 07"; in zoom mode on the keypad a zoom
    // hint follows the title.
    if (keypad && IsZoomMode())
        text += " " + g_MsgTable.Get(MSG_VIEW, 2430);
    if (g_KeypadEntry.active)
        text += plat::Format(" %02d", g_KeypadEntry.value);
    m_statusText = text;
    // With keypad input the text goes only to the view; otherwise the pad window's caption shows
    // it too.
    if (!keypad && pad && pad->m_hWnd)
        pad->SetWindowText(text);
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    // An empty text clears the view's status only if the status is still the one this class put
    // there, so other messages are not wiped out.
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
    // A number being typed holds the mode past its timeout.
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

void CKeyProcess::Timed(const std::string& text, int textEntry, int groundEntry)
{
    // The colour entries are picked for the current day or night display.
    ShowTimedMessage(text, PickDayNightEntry(MessageColours, textEntry), PickDayNightEntry(MessageColours, groundEntry),
                     kTimedMs, false);
}

void CKeyProcess::OpenFromMap(int screen)
{
    g_Menus.OpenFromMap(screen);
}

// ---- Operations ----

int CKeyProcess::ConfirmOutOfRange(int value, int min, int max, const std::string& what)
{
    // 0 means in range. Out of range the pilot is asked; NO gives -1 and any other answer 1.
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
    // The job is saved under its current number only when closing the boundary reports 0.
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
    // Only 1–99 counts as a waypoint target; anything else is reported as no target to clear.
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
        // Digit n calls this with n - 1, so digit n picks display mode n.
        view->SetMapDisplayMode(index + 1);
        view->RequestRedraw();
    }
    ResetMode();
}

void CKeyProcess::StepLeftOrAB()
{
    // While a boundary is being recorded the key goes to OnABKey, except on the first setup
    // screen, and the mode is kept.
    if (g_Swathing.IsBoundaryRecording()) {
        if (g_Menus.m_nScreen != MENU_SETUP1)
            g_Swathing.OnABKey();
        return;
    }
    // During point capture the key takes the point; otherwise it steps one swath left.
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
    // No document gives -1, which fails the test and is named in the message.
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
        // The model lock is held only to read the pattern; GoToSwath runs after it is released.
        ModelLockGuard lock(GetModelLock());
        const SPattern* pattern = g_Swathing.GetCurrentPattern();
        if (!pattern)
            return;
        swath = pattern->GetNearestSwath(g_pView ? g_pView->m_currentABLine.load() : 0, static_cast<tagLOC3&>(fix));
    }
    // A typed swath number goes to GoToSwath unchanged, and the nearest-swath result is raised by
    // one to match it.
    g_Swathing.GoToSwath(swath + 1);
}

void CKeyProcess::EditSwathWidthOnPad(CWnd* pad)
{
    if (g_pDoc)
        g_pDoc->m_setupPageOpen = false;
    // Stored in metres; with non-metric cross-track units the keypad shows and takes feet.
    // Example: 10 m shows as 32.81 ft, and 30 ft typed is stored as 9.144 m.
    const bool metric = g_Units.XTrack == UNITS_METRIC;
    // The keypad's swath-width popup takes the same.
    const SSetupPage::NumberEntry entry = CKeypadSup::SwathWidthEntry();
    DNumKeypad keypad(0, pad ? pad : g_pView);
    keypad.SetTitle(g_MsgTable.Get(MSG_PROMPT, 30401));
    keypad.m_width = 4;
    keypad.m_decimals = entry.decimals;
    keypad.m_minimum = entry.minimum;
    keypad.m_maximum = entry.maximum;
    keypad.m_units = entry.units;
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
    // While a number is open the object key is just its digit, e.g. SET JOB then PATTERN, SWATH
    // types 12.
    if (g_KeypadEntry.active) {
        result = AddDigit('0' + digit);
        return true;
    }
    // In map zoom digits 1–9 pick a display mode and 0 does nothing.
    if (IsMapZoom()) {
        if (digit > 0)
            ZoomKeyAction(digit - 1);
        return true;
    }
    // RETURN then a digit flies straight to that mark; no number is opened.
    if (m_mode == KM_RETURN) {
        ReturnToMark(digit, false);
        ResetMode();
        result = true;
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
    // The object mode's number has no count, so ENTER completes it.
    BeginEntry(next, -1);
    return true;
}

// ---- Key actions ----

bool CKeyProcess::OnPatternKey(CWnd* pad)
{
    // Read before FollowChord clears it.
    const bool chord = m_polyChord != 0;
    FollowChord(KEY_PATTERN);
    // No pattern key action while a boundary is being recorded.
    if (g_Swathing.IsBoundaryRecording()) {
        ResetMode(pad);
        return true;
    }
    bool result = false;
    if (chord && !g_KeypadEntry.active) {
        ResetMode(pad);
        OpenPolygonAB();
        result = true;
    } else if (ObjectKeyStep(1, result)) {
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenPatterns);
        ResetMode(pad);
    } else
        StepPatternType();
    if (g_pView)
        g_pView->UpdateSwathButtonTexts();
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnSwathKey(CWnd* pad)
{
    FollowChord(KEY_SWATH);
    bool result = false;
    if (m_mode == KM_SET && !g_KeypadEntry.active && !IsMapZoom()) {
        const int state = g_Swathing.GetCaptureState();
        // In these capture states SET SWATH opens the manual screen instead of asking for a swath
        // number.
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
    } else if (m_mode == KM_CLEAR) {
        ClearCoverage();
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
    FollowChord(KEY_LEFT_RIGHT);
    bool result = false;
    if (ObjectKeyStep(3, result)) {
    } else if (m_mode == KM_SET) {
        // SET LEFT/RIGHT toggles half boom: with half boom on the mode goes to 0, else to the boom
        // mode.
        g_FlowControl.SetCurrentBoomMode(g_FlowControl.GetHalfBoomMode() != 0 ? 0 : g_FlowControl.GetBoomMode());
        ResetMode(pad);
        result = true;
    } else {
        // With no prefix the key reverses the swathing direction.
        g_Swathing.ReverseDirection();
        ResetMode(pad);
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnMarkKey(CWnd* pad)
{
    FollowChord(KEY_MARK);
    bool result = false;
    if (ObjectKeyStep(4, result)) {
    } else if (m_mode == KM_INFO) {
        g_Marks.ShowMarkList();
        ResetMode(pad);
        result = true;
    } else if (MarkCurrentPosition() == 0) {
        ResetMode(pad);
        result = true;
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnWptKey(CWnd* pad)
{
    FollowChord(KEY_WPT);
    bool result = false;
    CVelmoraDoc* doc = g_pDoc;
    if (ObjectKeyStep(5, result)) {
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenWaypoints);
        ResetMode(pad);
        result = true;
    } else {
        // A selected waypoint numbered 1–99 stays on the status line; otherwise a failure notice
        // shows for kStatusMs.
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
    FollowChord(KEY_POLY);
    bool result = false;
    CJob* job = CurrentJob();
    if (ObjectKeyStep(6, result)) {
    } else if (m_mode == KM_SAVE) {
        // SAVE POLY is refused with no job or when the job already has a boundary; otherwise
        // recording ends and the polygon number is asked for.
        if (!job || job->HasBoundary() != 0) {
            Timed(Prompt(31014));
            ResetMode(pad);
        } else {
            if (g_pView)
                g_pView->EndBoundaryRecording();
            BeginEntry(KM_SAVE_POLY, -1);
        }
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenPolygons);
        ResetMode(pad);
        result = true;
    } else if (++m_polyPressCount == 2) {
        CMainFrame* frame = MainFrame();
        if (frame && frame->IsPolyRotateABOpen())
            ResetMode(pad);
        else if (g_Menus.GetSetupFlag2()) {
            g_Menus.SetSetupFlag(false);
            ResetMode(pad);
        } else {
            g_Menus.SetSetupFlag(false);
            if (g_pView)
                g_pView->BeginBoundaryRecording();
            ResetMode(pad);
        }
        if (job)
            job->ClearBoundaryPoints();
        result = true;
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnReturnKey(CWnd* pad)
{
    FollowChord(KEY_RETURN);
    bool result = false;
    // RETURN RETURN flies to quick mark 7; after any other mode the next digit picks the mark.
    if (!ObjectKeyStep(7, result))
        SetMode(KM_RETURN);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnRouteKey(CWnd* pad)
{
    FollowChord(KEY_ROUTE);
    bool result = false;
    CVelmoraDoc* doc = g_pDoc;
    if (ObjectKeyStep(8, result)) {
    } else {
        // The route number is shown only for a selected route 1–99.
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
    FollowChord(KEY_JOB);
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
    FollowChord(KEY_INFO);
    bool result = false;
    if (ObjectKeyStep(0, result)) {
    } else if (m_mode == KM_SET_LOG) {
        ResetMode(pad);
        result = true;
    } else if (m_mode == KM_INFO) {
        OpenFromMap(kScreenFlow);
        ResetMode(pad);
        result = true;
    } else
        SetMode(KM_INFO);
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnSetKey(CWnd* pad)
{
    FollowChord(KEY_SET);
    EndNumberForPrefix(pad);
    // Set to 1 only when SET SET toggles the display below.
    m_setToggled = 0;
    bool result = false;
    if (m_mode == KM_SET) {
        if (CVelmoraDoc* doc = g_pDoc) {
            // SET SET switches between day (0) and night (1); the buttons, the rotate-AB popup and
            // both views redraw in the new colours.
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
    FollowChord(KEY_SAVE);
    EndNumberForPrefix(pad);
    CVelmoraDoc* doc = g_pDoc;
    if (m_mode == KM_SAVE) {
        ResetMode(pad);
        // SAVE SAVE from the map, with no pad, toggles spraying.
        if (!pad && doc)
            doc->SetSprayState(!doc->GetSprayOn());
    } else {
        // The fix of the SAVE key is the one stored, not the fix of the ENTER that follows.
        SPosGps fix;
        // Without a fix SAVE does nothing and no mode begins. The key always returns false.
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
    FollowChord(KEY_CLEAR);
    // While recording, CLEAR removes the last boundary point; on the first setup screen it leaves
    // the key to the menu by returning false.
    if (g_Swathing.IsBoundaryRecording()) {
        if (g_Menus.m_nScreen == MENU_SETUP1)
            return false;
        if (CJob* job = CurrentJob())
            job->RemoveLastBoundaryPoint();
        return true;
    }
    bool result = false;
    // CLEAR begins the clear mode and CLEAR CLEAR offers to exit; after any other prefix the key
    // is refused with a notice for kRefusedMs.
    if (m_mode == KM_NONE)
        SetMode(KM_CLEAR);
    else if (m_mode == KM_CLEAR) {
        ResetMode(pad);
        ExitProgramPrompt();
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
    FollowChord(KEY_LOG);
    bool result = false;
    // LOG in SWATH mode does nothing and keeps the mode.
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
    FollowChord(KEY_SETUP);
    // SETUP is ignored in SET JOB and SAVE JOB, so the number being typed stays open.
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
    FollowChord(KEY_ZOOM_PAN);
    const bool keypad = theApp.InputMode == INPUT_KEYPAD;
    CVelmoraView* view = g_pView;
    // Already in zoom mode, the key only restores auto scale on the keypad and leaves the mode as
    // it is.
    if (IsZoomMode()) {
        if (keypad && view)
            view->SetAutoScale();
        return true;
    }
    // Entering zoom: touch input shows the toolbar, keypad input shows the keypad panel in day or
    // night colours.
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
    FollowChord(KEY_EXIT);
    if (g_Swathing.IsBoundaryRecording()) {
        // EXIT during recording first just clears a set setup flag. Otherwise touch input does
        // nothing, and keypad input asks whether to end the recording; YES ends it and discards
        // the points.
        if (g_Menus.GetSetupFlag()) {
            g_Menus.SetSetupFlag(false);
            return;
        }
        if (theApp.InputMode != INPUT_KEYPAD)
            return;
        const int answer = ShowConfirmBox(Prompt(31000), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0);
        if (answer == CONFIRM_YES) {
            if (g_pView)
                g_pView->EndBoundaryRecording();
            if (CJob* job = CurrentJob())
                job->ClearBoundaryPoints();
        }
        // The mode is kept: the line names it again where the recording's text stood.
        if (answer == CONFIRM_YES || answer == CONFIRM_NO) {
            RefreshStatus(pad);
            return;
        }
    }
    if (theApp.InputMode == INPUT_KEYPAD) {
        // On the keypad EXIT leaves zoom mode and gives the zoom control back; in multi
        // back-to-back it ends the capture prompt.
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
    FollowChord(KEY_ENTER);
    bool result = false;
    if (g_KeypadEntry.active) {
        // The entry method resets or reopens the mode itself.
        result = ExecuteEntry();
    } else {
        // With no number open ENTER is the skip key.
        result = g_Swathing.OnSkipKey();
        ResetMode(pad);
        // Only an ENTER that completed no number begins the chord ENTER POLY PATTERN.
        m_enterArmed = 1;
    }
    RefreshStatus(pad);
    return result;
}

bool CKeyProcess::OnAbcKey(CWnd* pad)
{
    FollowChord(KEY_ABC);
    bool result = false;
    // In map zoom ABC zooms in, as DEC zooms out.
    if (IsMapZoom()) {
        if (g_pView)
            g_pView->ZoomIn();
    } else if (m_mode == KM_SET) {
        if (CVelmoraView* view = g_pView) {
            // SET ABC sets the step direction to 1, and SET DEC sets it to -1.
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
        // CLEAR PATTERN then ABC stops the pattern and locks the pattern key, so StepPatternType
        // does nothing until CLEAR PATTERN ENTER unlocks it.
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
    FollowChord(KEY_DEC);
    if (g_Swathing.IsBoundaryRecording()) {
        // DEC during recording removes the last boundary point outside the first setup screen, and
        // returns false either way.
        if (g_Menus.m_nScreen != MENU_SETUP1) {
            if (CJob* job = CurrentJob())
                job->RemoveLastBoundaryPoint();
        }
        return false;
    }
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
    // Returns true when the number may be used. Out of range, an answer other than NO reopens an
    // empty number in backMode with result false; NO drops the mode with result true. Example: SET
    // JOB 1500 asks, and NO ends with no mode.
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
    case KM_SET_MARK:
    // SET RETURN is completed as SET MARK, and a MARK number as SAVE MARK.
    case KM_SET_RETURN:
        return SetMarkEntry();
    case KM_SET_POLY:
        return SetPolyEntry();
    case KM_SET_PATTERN:
        return SetPatternEntry();
    case KM_SAVE_MARK:
    case KM_SAVE_RETURN:
    case KM_MARK:
        return SaveMarkEntry();
    case KM_SAVE_POLY:
        return SavePolyEntry();
    case KM_SAVE_PATTERN:
        return SavePatternEntry();
    case KM_CLEAR_MARK:
    case KM_CLEAR_RETURN:
        return ClearMarkEntry();
    case KM_CLEAR_JOB:
        return ClearJobEntry();
    case KM_CLEAR_POLY:
        return ClearPolyEntry();
    case KM_CLEAR_PATTERN:
        return ClearPatternEntry();
    // Modes that take no number.
    default:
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
    // The job log is started and the file-size flag set before OpenJob runs; its result becomes
    // the status text.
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
        // The target is set before SetTargetWaypoint runs; if that fails the target goes back to
        // -1 and its name is cleared.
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
    // ENTER with no digits: the value is still 0 from BeginEntry, so the current job number
    // becomes 0 and nothing is saved.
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
        // A route or target below 1 is raised to 1 before the waypoint is stored.
        if (doc->m_currentRoute < 1)
            doc->m_currentRoute = 1;
        if (doc->m_targetNumber < 1)
            doc->m_targetNumber = 1;
        // The position is the one the SAVE key stored, not the current fix.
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
    // ENTER alone clears the current route and its target; the result is false.
    if (!g_KeypadEntry.digitTyped) {
        clearRoute();
        ResetMode();
        return false;
    }
    bool result = true;
    if (!RangeTest(1, 100, SMsg::Key(MSG_PROMPT, 30480), KM_CLEAR_ROUTE, result))
        return result;
    const int route = g_KeypadEntry.value;
    // Deleting the active route clears it first.
    if (doc && route == doc->m_currentRoute)
        clearRoute();
    // The file is saved only when DeleteRoute reports 0.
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
        // CLEAR WPT ENTER with no number resets the pattern.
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
    // Waypoint 0 only clears the target; the route keeps its waypoints.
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

// ---- Marks, polygons, patterns, jobs and exit ----

bool CKeyProcess::AskYes(const std::string& question)
{
    return ShowConfirmBox(question, CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES;
}

void StoreMarkPosition(int markNo, const SPosGps& pos)
{
    // Mark numbers outside 0–99 are dropped.
    if (markNo < 0 || markNo > 99)
        return;
    g_Marks.SetQuickMarkFlag(markNo, true);
    g_Marks.AddMark(markNo, pos);
}

int CKeyProcess::MarkCurrentPosition()
{
    SPosGps fix;
    // No fix: the GPS status is returned, and OnMarkKey keeps its mode unless that status is 0.
    if (!theApp.GetCurrentFix(fix))
        return theApp.GetGpsStatus();
    if (g_pDoc)
        g_pDoc->SetMarkPosition(fix);
    OpenFromMap(kScreenMarks);
    return 0;
}

int CKeyProcess::ReturnToMark(int markNo, bool reportMissing)
{
    CVelmoraDoc* doc = g_pDoc;
    CVelmoraView* view = g_pView;
    // The returning flag is saved before it is cleared, and the view keeps it with the scale at
    // this moment.
    const uint8_t returning = g_ReturningToMark;
    if (view) {
        view->m_returnScale = view->GetScaleRatio();
        view->m_returnFlag = true;
        view->m_returningKept = returning != 0;
    }
    // Each attempt starts from no navigation, no pattern resume and an empty marks list.
    g_ReturningToMark = 0;
    if (doc) {
        doc->m_returnPending = true;
        doc->SetNavMode(NAV_NONE);
    }
    g_Swathing.SetResumePattern(false);
    g_Marks.ClearList();

    int result = -1;
    tagLOC2 mark;
    if (g_Marks.ReturnToMark(markNo, mark)) {
        if (doc)
            doc->m_returnStarted = true;
        const bool metric = g_Units.Distance == UNITS_METRIC;
        const tagLOC3 aircraft = view ? view->GetAircraftPosition() : tagLOC3{};
        // A mark farther than the limit is not flown to; e.g. at 1200 km in metric units only the
        // notice shows and the result stays -1.
        if (LocDistance(aircraft, mark) > (metric ? kMaxMarkMetres : kMaxMarkMetresMiles)) {
            Status(plat::Format(Prompt(30605), g_MsgTable.Get(MSG_MAIN, metric ? 1104 : 1055)), kStatusMs);
        } else {
            g_ReturningToMark = 1;
            if (doc) {
                doc->m_targetNumber = markNo;
                doc->SetTargetName("");
                doc->SetTarget(NAV_SINGLE_TARGET, mark);
            }
            bool hasPattern = false;
            {
                ModelLockGuard lock(GetModelLock());
                hasPattern = g_Swathing.GetCurrentPattern() != nullptr;
            }
            g_Swathing.SetResumePattern(hasPattern);
            // With a pattern loaded the pattern resumes after the return; without one it is reset
            // unless the document's mark-return mode is 2 or 5.
            if (hasPattern)
                Status(Prompt(30940), 0);
            else {
                const int mode = doc ? doc->m_markReturnMode.load() : 0;
                if (mode != 2 && mode != 5)
                    g_Swathing.ResetPattern();
                Status(Prompt(30942), 0);
            }
            result = 0;
        }
    } else {
        if (reportMissing)
            Timed(markNo <= 0 ? Prompt(30310) : plat::Format(Prompt(30304), markNo));
        // A missing mark puts the returning flag back as it was before the call.
        g_ReturningToMark = view ? static_cast<uint8_t>(view->m_returningKept.load()) : returning;
        if (doc)
            doc->m_returnPending = false;
        if (view)
            view->CancelPendingPattern();
    }
    if (doc)
        doc->UpdateAllViews(nullptr);
    return result;
}

void CKeyProcess::ExitProgramPrompt()
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = CurrentJob();
    if (doc && job && job->IsModified()) {
        const int number = doc->m_currentJob;
        // A modified job numbered above 0 is saved only if the pilot agrees; one numbered 0 or
        // below is saved as job 0 without asking.
        if (number > 0) {
            const std::string question = plat::Format("%s %d %s\r\n%s", Prompt(30470), number, Prompt(30740),
                                                      Prompt(30742));
            if (AskYes(question))
                doc->SaveJobAs(number);
        } else
            doc->SaveJobAs(0);
    }
    const int answer = ShowConfirmBox(Prompt(30090),
                                      CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO | CONFIRM_BUTTON_MAYBE_PICTURE, 0);
    // Any other answer cancels the exit.
    if (answer != CONFIRM_YES && answer != CONFIRM_MAYBE)
        return;
    // YES ends the program and turns the computer off; MAYBE leaves the computer on.
    theApp.m_cmdNS = answer == CONFIRM_MAYBE ? 1 : 0;
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_CLOSE, 0, 0);
}

int CKeyProcess::GoToPolygon(int id)
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = CurrentJob();
    const SPolygon* polygon = job ? job->FindPolygonById(id) : nullptr;
    if (!polygon) {
        Timed(plat::Format("%s %s %d", Prompt(30462), Prompt(30476), id));
        return -1;
    }
    const tagLOC2 at = polygon->GetCentroid();
    // Only a usable centroid becomes the target; the views are updated either way.
    if (IsUsableLoc(at)) {
        doc->m_targetNumber = id;
        doc->SetTargetName(polygon->GetName());
        doc->m_returnPending = false;
        doc->SetTarget(NAV_ENTRY_TARGET, at);
    }
    doc->UpdateAllViews(nullptr);
    return 0;
}

int CKeyProcess::SelectSavedPattern(int n)
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = CurrentJob();
    SPattern* pattern = job ? job->FindPatternById(n) : nullptr;
    if (!pattern) {
        Timed(plat::Format(Prompt(30364), n));
        return -1;
    }
    // The pattern is reset before the saved one becomes pending; its sprayed area comes back, and
    // the target is point A of its first AB line when it has one.
    g_Swathing.ResetPattern();
    g_Swathing.SetPendingPattern(pattern);
    doc->m_totalAreaSprayed = pattern->GetAreaSprayed();
    if (const ABLINE* line = static_cast<const SPattern*>(pattern)->GetABLine(0))
        doc->SetTarget(NAV_PATTERN_TARGET, tagLOC2{line->A.latitude, line->A.longitude});
    Status(Prompt(30940), 0);
    doc->UpdateAllViews(nullptr);
    return 0;
}

void CKeyProcess::SavePatternToJob(int n, SPattern* pattern)
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = CurrentJob();
    if (!pattern || !job)
        return;
    double altitude = 0.0;
    if (SGps* gps = theApp.g_pGps) {
        SPosGps published;
        // Altitude comes from the published fix, waiting with INFINITE; it stays 0 without a GPS
        // or when the call does not return 0.
        if (gps->GetPublishedFix(published, INFINITE) == 0)
            altitude = published.altitude;
    }
    // The live pattern is stamped first, then cloned.
    pattern->SetId(n);
    pattern->SetAreaSprayed(doc->m_totalAreaSprayed);
    pattern->SetAltitude(altitude);
    std::unique_ptr<SPattern> copy = ClonePattern(pattern);
    if (!copy)
        return;
    // The copy of a pattern leaves these out.
    copy->SetAreaSprayed(pattern->GetAreaSprayed());
    copy->SetAltitude(altitude);
    // A pending pattern already numbered n is dropped before AddPattern takes the new copy,
    // keeping the rule at ForgetPendingPattern.
    ForgetPendingPattern(job->FindPatternById(n));
    job->AddPattern(std::move(copy));
    // The job file is saved at once under the current job number.
    doc->SaveJobAs(doc->m_currentJob);
}

int CKeyProcess::DeleteJob(int n)
{
    // Deleting the current job clears it first.
    if (g_pDoc && n == g_pDoc->m_currentJob)
        ClearCurrentJob();
    return g_Jobs.DeleteJob(n);
}

void CKeyProcess::ClearCurrentJob()
{
    CVelmoraDoc* doc = g_pDoc;
    if (CJob* job = CurrentJob()) {
        // Every pattern of the job stops being pending before Reset, so no pending pointer
        // outlives it.
        for (const auto& pattern : job->GetPatterns())
            ForgetPendingPattern(pattern.get());
        job->Reset();
    }
    g_Swathing.ResetPattern();
    if (doc) {
        const int nav = doc->GetNavMode();
        // Navigation to an entry target or pattern start moves on to the next target.
        if (nav == NAV_ENTRY_TARGET || nav == NAV_PATTERN_START)
            doc->AdvanceTarget();
        doc->RefreshCaption();
    }
    if (g_pView)
        g_pView->RequestRedraw();
}

void CKeyProcess::ClearCoverage()
{
    CVelmoraDoc* doc = g_pDoc;
    CVelmoraView* view = g_pView;
    // Coverage is cleared from the log tracker, the lightbar indicators, the breadcrumbs and the
    // document, which keeps its spray state.
    CLogViewTracker::Instance()->RemoveAll();
    g_Lightbar.ClearIndicators();
    if (view)
        view->ClearBreadcrumbs();
    if (doc) {
        doc->DeleteContentsKeepingSpray();
        doc->UpdateAllViews(nullptr);
        // Any navigation is cancelled with a notice.
        if (doc->GetNavMode() != NAV_NONE) {
            if (view)
                view->CancelPendingPattern();
            ShowTimedMessage(Prompt(30904), PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3),
                             kStatusMs, false);
        }
    }
}

void CKeyProcess::OpenPolygonAB()
{
    CVelmoraView* view = g_pView;
    // Only one polygon AB at a time: a view already using one gets a notice.
    if (view && view->m_abFromPolygon) {
        Timed(Prompt(31405));
        return;
    }
    CMainFrame* frame = MainFrame();
    if (!frame)
        return;
    frame->ShowPolyRotateAB();
    DPolyRotateAB* popup = frame->IsPolyRotateABOpen() ? frame->GetPolyRotateAB() : nullptr;
    if (!popup || !popup->m_hWnd)
        return;
    popup->PostMessage(ID_RP_OPS_DLG, 0, 0);
    // With keypad input focus goes back to the view so the keys keep reaching it.
    if (theApp.InputMode == INPUT_KEYPAD && view && view->m_hWnd)
        view->SetFocus();
}

void CKeyProcess::StepPatternType()
{
    CVelmoraDoc* doc = g_pDoc;
    // Locked while a pattern is active or the pattern key lock is set.
    if (doc && (doc->m_patternActive || doc->m_patternKeyLock))
        return;
    // The next type in the list; past the end PatternTypeFromListIndex gives PT_NONE, which wraps
    // to the first.
    int next = PatternTypeFromListIndex(PatternListIndexFromType(g_Swathing.GetPatternType()) + 1);
    if (next == PT_NONE)
        next = PatternTypeFromListIndex(0);
    g_Swathing.SetPatternType(next);
    g_Swathing.RestartPattern();
    if (g_pInfoView && g_pInfoView->m_hWnd)
        g_pInfoView->Invalidate();
}

// ---- Completing the numbers of marks, polygons, patterns and jobs ----

bool CKeyProcess::SetMarkEntry()
{
    bool result = true;
    // SET RETURN goes on in SET MARK: the two are one action.
    if (!RangeTest(0, 99, SMsg::Key(MSG_PROMPT, 30478), KM_SET_MARK, result))
        return result;
    // A missing mark is not reported here.
    ReturnToMark(g_KeypadEntry.value, false);
    ResetMode();
    return true;
}

bool CKeyProcess::SetPolyEntry()
{
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30476), KM_SET_POLY, result))
        return result;
    const int value = g_KeypadEntry.value;
    CMainFrame* frame = MainFrame();
    if (frame && frame->IsPolyRotateABOpen()) {
        // The typed polygon is the one measured against the job's polygons: a number beyond
        // them changes nothing.
        CJob* job = CurrentJob();
        CVelmoraView* view = g_pView;
        // The number is 1-based: 3 selects index 2 and needs at least 3 polygons.
        if (job && view && value - 1 < job->GetPolygonCount()) {
            view->SetPolygonIndex(value - 1);
            view->SetMapDisplayMode(CVelmoraView::kModeFitPolygon);
            view->RequestRedraw();
            if (DPolyRotateAB* popup = frame->GetPolyRotateAB())
                popup->LoadCurrentPolygon();
        }
    } else
        GoToPolygon(value);
    ResetMode();
    return true;
}

bool CKeyProcess::SetPatternEntry()
{
    if (!g_KeypadEntry.digitTyped) {
        // ENTER alone goes to the last pattern start, with result false.
        if (g_pDoc)
            g_pDoc->GoToLastPatternStart();
        ResetMode();
        return false;
    }
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30475), KM_SET_PATTERN, result))
        return result;
    SelectSavedPattern(g_KeypadEntry.value);
    ResetMode();
    return true;
}

bool CKeyProcess::SaveMarkEntry()
{
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30478), KM_SAVE_MARK, result))
        return result;
    // The fix of the SAVE key, taken before the number was typed.
    if (g_pDoc)
        StoreMarkPosition(g_KeypadEntry.value, g_pDoc->GetMarkPosition());
    ResetMode();
    return true;
}

bool CKeyProcess::SavePolyEntry()
{
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30476), KM_SAVE_POLY, result))
        return result;
    const int id = g_KeypadEntry.value;
    if (g_pDoc)
        g_pDoc->SetCurrentPolygonId(id);
    AskPolygonBuffer(id);
    if (g_pView)
        g_pView->ShowStatusMessage(nullptr, 0);
    ResetMode();
    return true;
}

void CKeyProcess::AskPolygonBuffer(int id)
{
    const int kind = g_FlowControl.GetControllerKind();
    // Only these four controller kinds, with the buffer enabled in the document, ask about a
    // buffer; otherwise the boundary closes at once.
    const bool buffered = kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON || kind == FCK_SLUICOR || kind == FCK_PWX2;
    if (!buffered || !g_pDoc || !g_pDoc->IsPolygonBufferEnabled()) {
        CloseBoundary(id);
        return;
    }
    const int answer = ShowConfirmBox(Prompt(31006), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0);
    if (answer == CONFIRM_NO) {
        CloseBoundary(id);
        return;
    }
    // An answer that is neither YES nor NO leaves the boundary open.
    if (answer != CONFIRM_YES)
        return;
    if (kind == FCK_SLUICOR) {
        // The gate-input page takes the buffer and closes the boundary itself.
        g_Menus.GoToScreen(kScreenGateInput);
        return;
    }
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    // The router applies the accepted rate as the buffer and closes the boundary.
    const std::string unit = g_MsgTable.Get(MSG_MAIN, g_Units.XTrack == UNITS_US ? 1301 : 1321);
    DFieldEditSup* popup = view->GetKeypadSup()->OpenPopup(
        DFieldEditSup::kDecimal, plat::Format("%s in %s\n0 - 999.99", g_MsgTable.Get(MSG_FLOW, 6501), unit),
        plat::Format(Prompt(31010), id));
    if (popup)
        popup->SetText(plat::Format("%.2f", 1.0));
}

bool CKeyProcess::SavePatternEntry()
{
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30475), KM_SAVE_PATTERN, result))
        return result;
    SavePatternToJob(g_KeypadEntry.value, g_Swathing.GetCurrentPattern());
    ResetMode();
    return true;
}

void CKeyProcess::CancelReturn()
{
    CVelmoraDoc* doc = g_pDoc;
    // With no navigation there is no return to cancel.
    if (!doc || doc->GetNavMode() == NAV_NONE)
        return;
    if (g_pView)
        g_pView->CancelPendingPattern();
    Timed(Prompt(30308));
}

bool CKeyProcess::ClearMarkEntry()
{
    if (!g_KeypadEntry.digitTyped) {
        // ENTER alone cancels the return.
        CancelReturn();
        ResetMode();
        return true;
    }
    const int value = g_KeypadEntry.value;
    bool result = true;
    // 0 is every mark, so it is in range here.
    if (value != 0 && !RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30478), KM_CLEAR_MARK, result))
        return result;
    CancelReturn();
    if (value == 0) {
        g_Marks.DeleteAllMarks();
        Timed(Prompt(30302), 8, 9);
    } else {
        // If the mark is listed, its list entry is overwritten with an empty position before the
        // mark is deleted.
        for (int i = 0; i < g_Marks.GetCount(); ++i) {
            if (g_Marks.GetEntry(i)->number == value) {
                g_Marks.StoreListEntry(value, SPosGps());
                break;
            }
        }
        g_Marks.DeleteMark(value);
        Timed(plat::Format(Prompt(30303), value), 8, 9);
    }
    // The return display flag is cleared after any clear.
    if (g_pView)
        g_pView->m_returnFlag = false;
    ResetMode();
    return true;
}

bool CKeyProcess::ClearJobEntry()
{
    if (!g_KeypadEntry.digitTyped) {
        ClearCurrentJob();
        ResetMode();
        return false;
    }
    const int value = g_KeypadEntry.value;
    // Only a confirmed delete that fails shows a notice; the result is always false.
    if (AskYes(plat::Format(Prompt(30800), plat::Format("%s %d", Prompt(30470), value))) && DeleteJob(value) != 0)
        Timed(plat::Format("%s %s %d", Prompt(30462), Prompt(30470), value));
    ResetMode();
    return false;
}

bool CKeyProcess::ClearPolyEntry()
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = CurrentJob();
    // CLEAR POLY ENTER with no number removes the last boundary point.
    if (!g_KeypadEntry.digitTyped) {
        if (job)
            job->RemoveLastBoundaryPoint();
        ResetMode();
        return false;
    }
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30476), KM_CLEAR_POLY, result))
        return result;
    const int value = g_KeypadEntry.value;
    if (AskYes(plat::Format(Prompt(30800), plat::Format("%s %d", Prompt(30476), value)))) {
        // On success the job is saved, and navigation to this polygon moves on to the next target.
        if (job && job->DeletePolygon(value) == 0) {
            doc->SaveJobAs(doc->m_currentJob);
            if (doc->GetNavMode() == NAV_ENTRY_TARGET && doc->m_targetNumber == value)
                doc->AdvanceTarget();
        } else
            Timed(plat::Format("%s %s %d", Prompt(30462), Prompt(30476), value));
    }
    if (g_pView)
        g_pView->ShowStatusMessage(nullptr, 0);
    ResetMode();
    return true;
}

bool CKeyProcess::ClearPatternEntry()
{
    const bool result = ClearPatternNumber();
    // The entry flag is set whichever way the clear went.
    if (g_pDoc)
        g_pDoc->SetEntryFlag(true);
    return result;
}

bool CKeyProcess::ClearPatternNumber()
{
    CVelmoraDoc* doc = g_pDoc;
    CJob* job = CurrentJob();
    if (!g_KeypadEntry.digitTyped) {
        // ENTER alone resets the pattern, restores the preset scale and unlocks the pattern key
        // locked by CLEAR PATTERN ABC.
        g_Swathing.ResetPattern();
        if (g_pView)
            g_pView->ApplyPresetScale();
        if (doc)
            doc->m_patternKeyLock = false;
        ResetMode();
        return false;
    }
    bool result = true;
    if (!RangeTest(1, 99, SMsg::Key(MSG_PROMPT, 30475), KM_CLEAR_PATTERN, result))
        return result;
    const int value = g_KeypadEntry.value;
    if (AskYes(plat::Format(Prompt(30800), plat::Format("%s %d", Prompt(30475), value)))) {
        // The pattern stops being pending before the job deletes it.
        if (job)
            ForgetPendingPattern(job->FindPatternById(value));
        if (job && job->DeletePattern(value) == 0)
            doc->SaveJobAs(doc->m_currentJob);
        else
            Timed(plat::Format("%s %s %d", Prompt(30462), Prompt(30475), value));
    }
    ResetMode();
    return true;
}
