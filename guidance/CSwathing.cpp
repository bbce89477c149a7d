/*
 * Runs the swath guidance: the single controller g_Swathing owns the pattern in use. It captures
 * the pattern's A, B and optional C or field points from the A/B key or a remote switch, engages
 * guidance, and steps, jumps, skips and repeats passes. It also shifts the line by an offset,
 * restores patterns from files and marks, and keeps two arrays of per-pass spray counts. The
 * pattern is read and changed under the model lock, since the draw thread reads it too. Capture
 * moves m_captureState from point A to point B, then on to further points; the capture paths end
 * in StartGuidance, which arms the document's spray tracking.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "guidance/CSwathing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SIniFile.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "guidance/CJob.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternFactory.h"
#include "guidance/SMark.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternB2BSkip.h"
#include "guidance/SPatternMultiB2B.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"
#include "ui/CKeyProcess.h"
#include "ui/DList.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"

CSwathing g_Swathing;

namespace {

// The types a pilot may pick, in the order of the setup lists.
constexpr int kSelectableTypes[] = {PT_BACK_TO_BACK, PT_RACETRACK,          PT_SQUEEZE,
                                    PT_QUICK_RACETRACK, PT_REV_RACETRACK,   PT_EXPAND,
                                    PT_MULTI_BACK_TO_BACK, PT_BACK_TO_BACK_SKIP, PT_QUICKTRACK_X};

// The name lists of the settings table, from the type table itself.
const char* const* ShortNameList()
{
    // The strings are built once and kept static so their c_str pointers stay valid. A null entry
    // at index PT_NONE closes the list.
    static const std::array<std::string, PT_NONE> names = [] {
        std::array<std::string, PT_NONE> n;
        for (int i = 0; i < PT_NONE; ++i)
            n[static_cast<size_t>(i)] = PatternShortName(i);
        return n;
    }();
    static const std::array<const char*, PT_NONE + 1> list = [] {
        std::array<const char*, PT_NONE + 1> l{};
        for (int i = 0; i < PT_NONE; ++i)
            l[static_cast<size_t>(i)] = names[static_cast<size_t>(i)].c_str();
        return l;
    }();
    return list.data();
}

const char* const* DirectionNameList()
{
    static const std::array<std::string, 3> names = {PatternDirectionName(PD_INIT), PatternDirectionName(PD_LEFT),
                                                     PatternDirectionName(PD_RIGHT)};
    // Three names closed by a null, in the order PD_INIT, PD_LEFT, PD_RIGHT.
    static const std::array<const char*, 4> list = {names[0].c_str(), names[1].c_str(), names[2].c_str(), nullptr};
    return list.data();
}

// The Rotate_Mode values, closed by a null; index 0 is HALF.
const char* const kRotateNames[] = {"HALF", "FULL", nullptr};

// The view, the information panel and the document are there once the main window is built;
// the controller runs before and after that.
CVelmoraView* View() { return g_pView; }
CInfoView* Panel() { return g_pInfoView; }
CVelmoraDoc* Doc() { return g_pDoc; }

double CurrentHeading()
{
    return Doc() ? Doc()->m_heading.load() : 0.0;
}

int Sign(int value)
{
    // Zero counts as positive, so a pattern whose SMAX is 0 repeats to the positive side.
    return value < 0 ? -1 : 1;
}

// Changes the pattern in use under the model lock; nothing without one.
template <class Change>
void WithPattern(const std::unique_ptr<SPattern>& pattern, Change change)
{
    ModelLockGuard lock(GetModelLock());
    if (pattern)
        change(*pattern);
}

// What read makes of the pattern in use, under the model lock; the fallback without one.
template <class T, class Read>
T FromPattern(const std::unique_ptr<SPattern>& pattern, T fallback, Read read)
{
    ModelLockGuard lock(GetModelLock());
    return pattern ? read(*pattern) : fallback;
}

}  // namespace

int PatternListIndexFromType(int type)
{
    // A type not in the list maps to index 0, back-to-back. PatternTypeFromListIndex goes the
    // other way and returns PT_NONE outside 0..8.
    for (int i = 0; i < static_cast<int>(std::size(kSelectableTypes)); ++i) {
        if (kSelectableTypes[i] == type)
            return i;
    }
    return 0;
}

int PatternTypeFromListIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kSelectableTypes)))
        return PT_NONE;
    return kSelectableTypes[index];
}

bool PostRemoteSwitch(RemoteSwitch key)
{
    const HWND main = plat::MainWindowHandle();
    // The message is posted, not sent, so the switch is handled later by the window's message
    // loop. The result is false when there is no main window or the post fails.
    return main && ::PostMessage(main, WM_REMOTE_SWITCH, static_cast<WPARAM>(key), 0);
}

CSwathing::CSwathing()
{
    // Both arrays are zero-filled by the () initialiser. A failed nothrow allocation leaves an
    // array null, and the counter accessors check for that.
    for (auto& counts : m_passCounts)
        counts.reset(new (std::nothrow) uint8_t[kPassCounterSize]());
    // The controller starts as a right-hand back-to-back on pass 0. It is not engaged yet, so
    // SetPatternType builds the pattern at once.
    SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
    SetCurrentPass(0);
}

CSwathing::~CSwathing()
{
    // The pattern is released through ReplacePattern, under the model lock.
    ReplacePattern(nullptr);
}

// ---- Settings ----

void CSwathing::LoadSaveSettings(int mode)
{
    // Type, direction, width, field count and rotate mode go through locals, and values that are
    // read reach the members through the setters below. The other keys read straight into members.
    int32_t totalFields = TotalFields;
    int32_t rotateMode = RotateMode;
    int32_t type = m_patternType;
    int32_t direction = m_direction;
    double width = m_swathWidth;
    const INIITEM table[] = {
        {"Pattern", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Pattern", INI_ENUM, &type, "BK-BK", ShortNameList(), PT_NONE, nullptr, nullptr},
        {"Pattern_Direction", INI_ENUM, &direction, "RIGHT", DirectionNameList(), 3, nullptr, nullptr},
        {"SwathWidth", INI_DOUBLE, &width, "19.812", 0, 5, "1.0", "999.9"},
        {"AutoRepeatPattern", INI_BOOL, &m_autoRepeatPattern, "N", 0, 0, nullptr, nullptr},
        {"Total_Fields", INI_INT, &totalFields, "3", 0, 0, "0", "10"},
        {"Rotate_Mode", INI_ENUM, &rotateMode, "HALF", kRotateNames, 2, nullptr, nullptr},
        {"QTX_Number_Of_Swaths", INI_INT, &m_qtxNumberOfSwaths, "3", 0, 0, "0", "999"},
        {"OffSetM", INI_DOUBLE, &m_offsetDistance, "9.906", 0, 5, "1.0", "9999.9"},
        {"OffSetUserM", INI_DOUBLE, &m_userOffset, "9.906", 0, 5, "1.0", "9999.9"},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
    // A write ends here: nothing that was read is applied.
    if (mode == 1)
        return;
    RotateMode = rotateMode;
    // SetPatternType rebuilds the pattern only while not engaged. SetDirection then applies to
    // whatever pattern exists.
    SetPatternType(type);
    SetDirection(direction);
    SetSwathWidth(width);
    // The table lets 10 through, but a capture ends with its ninth field's line.
    if (totalFields >= 1 && totalFields <= 9)
        TotalFields = totalFields;
}

// ---- State ----

int CSwathing::SetCaptureState(int state)
{
    // The exchange returns the old state. The panel and the buttons are refreshed on every call,
    // even when the state has not changed.
    const int previous = m_captureState.exchange(state);
    if (CInfoView* panel = Panel())
        panel->SetCaptureStateText(state);
    if (CVelmoraView* view = View())
        view->UpdateSwathButtonTexts();
    return previous;
}

void CSwathing::AwaitPointC()
{
    m_captureLine = 0;
    SetCaptureState(3);
    m_morePoints = 1;
}

void CSwathing::SetCurrentPass(int pass)
{
    {
        ModelLockGuard lock(GetModelLock());
        // The pass and its swath are set together under one lock, with the swath derived from the
        // pass by the pattern. While engaged, each pass change rearms spray tracking, so the new
        // pass is counted on its first sample.
        if (m_pattern) {
            // Through the pattern's own setter, so the multi-field pattern's field follows.
            m_pattern->SetPatternSwathNumber(pass);
            m_pattern->SetManualSwathNumber(m_pattern->SwathForPass(pass));
        }
    }
    if (m_engaged && Doc())
        Doc()->m_spray.StartTracking();
}

bool CSwathing::IsValidPass(int pass) const
{
    ModelLockGuard lock(GetModelLock());
    return m_pattern && m_pattern->IsValidPass(pass);
}

// ---- Type, direction, width ----

void CSwathing::CreateCurrentPattern()
{
    // The new pattern takes the stored direction and width. A null result still replaces the old
    // pattern, leaving none.
    std::unique_ptr<SPattern> pattern = CreatePattern(m_patternType);
    if (pattern) {
        pattern->SetDirection(m_direction);
        pattern->SetSwathWidth(m_swathWidth);
    }
    ReplacePattern(std::move(pattern));
}

void CSwathing::ReplacePattern(std::unique_ptr<SPattern> pattern)
{
    ModelLockGuard lock(GetModelLock());
    // The old pattern is swapped out and freed before the lock is released.
    m_pattern.swap(pattern);
    pattern.reset();
}

void CSwathing::SetPatternType(int type)
{
    m_patternType = type;
    // While engaged, only the stored type changes; the flown pattern stays.
    if (!m_engaged)
        CreateCurrentPattern();
}

void CSwathing::SetTypeAndDirection(int type, int direction)
{
    m_direction = direction;
    SetPatternType(type);
}

void CSwathing::SetDirection(int direction)
{
    m_direction = direction;
    WithPattern(m_pattern, [direction](SPattern& p) { p.SetDirection(direction); });
}

void CSwathing::SetSwathWidth(double width)
{
    // The negated test also rejects NaN.
    if (!(width > 0.0 && width < kMaxSwathWidth))
        return;
    m_swathWidth = width;
    ApplySwathWidth(width);
    // The polygon popup fits its line to the swath width: it looks for its best edge again.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (DPolyRotateAB* popup = frame->GetPolyRotateAB(); popup && popup->m_hWnd)
            popup->PostMessage(ID_RP_SWATH_DLG, 0, 0);
}

void CSwathing::ApplySwathWidth(double width)
{
    if (!(width > 0.0 && width < kMaxAppliedSwathWidth))
        return;
    // While the document's m_returnToMark is set, the width goes onto the pattern without its
    // lines being recomputed.
    const bool restoring = Doc() && Doc()->m_returnToMark;
    {
        ModelLockGuard lock(GetModelLock());
        if (m_pattern) {
            m_pattern->SetSwathWidth(width);
            if (!restoring)
                m_pattern->RecomputeLines();
        }
    }
    // A percentage: 10 draws the swath 10 % wider. Whole-number division would drop anything
    // below 100 %.
    const int overlap = Doc() ? Doc()->VisualOverlap.load() : 0;
    // Example: a width of 20 m with VisualOverlap 10 gives a factor of 1.1 and a drawn width of 22
    // m. Flow control receives the real 20 m, not the drawn width.
    m_overlapFactor = overlap / 100.0 + 1.0;
    m_drawnSwathWidth = width * m_overlapFactor;
    g_FlowControl.SetSwathWidth(width);
}

double CSwathing::GetSwathWidth() const
{
    ModelLockGuard lock(GetModelLock());
    // Width priority: the pattern in use, then the pending pattern, then the stored width.
    if (m_pattern)
        return m_pattern->GetSwathWidth();
    if (const SPattern* pending = m_pendingPattern)
        return pending->GetSwathWidth();
    return m_swathWidth;
}

// ---- The pattern in use ----

int CSwathing::GetPatternType() const
{
    // With no pattern, type and direction fall back to the stored values; the number getters below
    // fall back to 0 and HasPointC to false.
    return FromPattern(m_pattern, m_patternType.load(), [](const SPattern& p) { return p.GetType(); });
}

int CSwathing::GetDirection() const
{
    return FromPattern(m_pattern, m_direction.load(), [](const SPattern& p) { return p.GetDirection(); });
}

int CSwathing::GetManualSwathNumber() const
{
    return FromPattern(m_pattern, 0, [](const SPattern& p) { return p.GetManualSwathNumber(); });
}

int CSwathing::GetPatternSwathNumber() const
{
    return FromPattern(m_pattern, 0, [](const SPattern& p) { return p.GetPatternSwathNumber(); });
}

int CSwathing::GetMaxSwaths() const
{
    return FromPattern(m_pattern, 0, [](const SPattern& p) { return p.GetMaxSwaths(); });
}

int CSwathing::GetABLinesUsed() const
{
    return FromPattern(m_pattern, 0, [](const SPattern& p) { return p.GetABLinesUsed(); });
}

bool CSwathing::HasPointC() const
{
    return FromPattern(m_pattern, false, [](const SPattern& p) { return p.HasPointC(); });
}

void CSwathing::SetManualSwathNumber(int swath)
{
    WithPattern(m_pattern, [swath](SPattern& p) { p.SetManualSwathNumber(swath); });
}

void CSwathing::SetPatternSwathNumber(int pass)
{
    WithPattern(m_pattern, [pass](SPattern& p) { p.SetPatternSwathNumber(pass); });
}

void CSwathing::SetMaxSwaths(int swath)
{
    WithPattern(m_pattern, [swath](SPattern& p) { p.SetMaxSwaths(swath); });
}

int CSwathing::GetSwathForPass(int pass) const
{
    ModelLockGuard lock(GetModelLock());
    return m_pattern ? m_pattern->SwathForPass(pass) : 0;
}

void CSwathing::GetSwathRange(int& low, int& high) const
{
    ModelLockGuard lock(GetModelLock());
    if (m_pattern) {
        m_pattern->SwathRange(low, high);
    } else {
        low = -1;
        high = -1;
    }
}

bool CSwathing::IsLastPass(int pass) const
{
    ModelLockGuard lock(GetModelLock());
    return m_pattern && m_pattern->IsLastPass(pass);
}

ABLINE* CSwathing::GetABLine(int i) const
{
    return m_pattern ? m_pattern->GetABLine(i) : nullptr;
}

int CSwathing::GetCurrentFieldIndex() const
{
    // The multi-field pattern reports the field being flown. Other types report the last captured
    // line, or -1 when there is none.
    if (GetPatternType() == PT_MULTI_BACK_TO_BACK)
        return CurrentField;
    return GetABLinesUsed() - 1;
}

ABLINE* CSwathing::GetActiveABLine() const
{
    const int line = m_captureState == CAPTURE_POINT_B ? GetABLinesUsed() : GetCurrentFieldIndex();
    return GetABLine(line);
}

int CSwathing::GetCurrentSwathLine(tagLOC3& start, tagLOC3& end) const
{
    ModelLockGuard lock(GetModelLock());
    if (!m_pattern)
        return -1;
    const int line = m_pattern->GetType() == PT_MULTI_BACK_TO_BACK ? CurrentField.load() : 0;
    return m_pattern->GetSwathEnds(line, m_pattern->GetManualSwathNumber(), start, end);
}

void CSwathing::ResetABLineCount()
{
    WithPattern(m_pattern, [](SPattern& p) { p.SetABLinesUsed(0); });
}

void CSwathing::AdvanceABLine()
{
    WithPattern(m_pattern, [](SPattern& p) { p.AdvanceABLine(); });
}

void CSwathing::ClearABLines()
{
    ModelLockGuard lock(GetModelLock());
    if (!m_pattern)
        return;
    // Up to ten line slots are cleared: point A zeroed, the A, B and C flags dropped and the
    // heading zeroed. B and C keep their coordinates but are marked unset.
    for (int i = 0; i < 10; ++i) {
        ABLINE* line = m_pattern->GetABLine(i);
        if (!line)
            continue;
        line->A = tagLOC3{};
        line->isASet = 0;
        line->isBSet = 0;
        line->isCSet = 0;
        line->heading = 0.0;
    }
}

void CSwathing::ClearPendingPattern()
{
    m_pendingPattern = nullptr;
    m_pendingState = 0;
}

int CSwathing::GetActivePatternType() const
{
    // When a pending pattern is set, its type and direction are reported instead of those of the
    // pattern in use.
    const SPattern* pending = m_pendingPattern;
    return pending ? pending->GetType() : GetPatternType();
}

int CSwathing::GetActivePatternDirection() const
{
    const SPattern* pending = m_pendingPattern;
    return pending ? pending->GetDirection() : GetDirection();
}

// ---- Capture ----

void CSwathing::OnABKey()
{
    // While a boundary is being recorded, the key only adds a boundary point from the GPS.
    if (m_boundaryRecording) {
        if (Doc())
            Doc()->GetJob()->AddBoundaryPointFromGps();
        return;
    }
    const int state = m_captureState;
    // The capture state picks the action: point A, point B, or a further point if more are
    // expected or a later line is in progress. Otherwise the key steps to the next pass.
    if (state == CAPTURE_POINT_A)
        CaptureA();
    else if (state == CAPTURE_POINT_B)
        CaptureB();
    else if (IsCapturingPoint(state)) {
        if (m_morePoints || m_captureLine > 0)
            CaptureNext();
    } else {
        StepSwath(false);
    }

    if (GetPatternType() == PT_MULTI_BACK_TO_BACK && View()) {
        if (IsCapturingPoint(m_captureState)) {
            // The status line names the field whose line is being taken. Example: 3 points taken
            // gives 3 / 2 + 1 = field 2 of TotalFields.
            View()->ShowStatusMessage(
                plat::Format(g_MsgTable.Get(MSG_PROMPT, 30950), m_pointsTaken / 2 + 1, TotalFields.load()), 0);
        } else {
            View()->ShowStatusMessage("", 0);
        }
    }
}

void CSwathing::CaptureA()
{
    SPosGps fix;
    // Without a current fix the key press does nothing and the state is unchanged.
    if (!theApp.GetCurrentFix(fix))
        return;
    // A pending pattern is cancelled and the current one saved before point A starts a new
    // pattern.
    if (View())
        View()->CancelPendingPattern();
    if (Doc())
        Doc()->SaveLastPattern();
    m_captureLine = 0;
    TakeLinePoint(0, GetPatternType(), fix);
}

void CSwathing::TakeLinePoint(int line, int type, const tagLOC3& position)
{
    // At point A the pattern is rebuilt for the type (when not engaged), the direction reapplied,
    // and the point count restarted at 0.
    if (m_captureState == CAPTURE_POINT_A) {
        SetPatternType(type);
        SetDirection(m_direction);
        m_pointsTaken = 0;
    }
    m_captureLine = line;
    int result;
    {
        ModelLockGuard lock(GetModelLock());
        if (!m_pattern)
            return;
        // The point index is the running count: A is point 0, B is point 1, and in multi-field
        // capture field k takes points 2k and 2k+1.
        result = m_pattern->SetABPoint(m_pointsTaken, position);
    }
    // The count advances whatever SetABPoint returns. The state, set to points taken + 1 (2 after
    // A), and the lightbar change only on 0.
    ++m_pointsTaken;
    if (result == 0) {
        SetCaptureState(m_pointsTaken + 1);
        g_Lightbar.SetPatternStatePoint();
    }
}

void CSwathing::CaptureB()
{
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return;
    // Without a user offset, a new line starts unshifted.
    if (!m_userOffsetFlag)
        m_offsetDistance = 0.0;
    SetPointB(fix);
    // With no further point expected, SetPointB has already started guidance; only the screen is
    // updated here.
    if (!m_morePoints) {
        Redraw();
        if (Panel())
            Panel()->ShowPatternControl();
    } else if (GetPatternType() == PT_MULTI_BACK_TO_BACK && TotalFields < 2) {
        // One field: its line is the whole pattern. Engage as after the last field's line, or
        // the capture would wait for a point that is never asked and refuse every step.
        EndCapturePrompt();
        if (Doc())
            Doc()->SaveLastPattern();
        StartGuidance();
    }
}

ABLINE* CSwathing::TakeCapturePoint(const tagLOC3& position)
{
    ModelLockGuard lock(GetModelLock());
    // Returns the line being captured, or null when there is no pattern or no such line slot. The
    // point is stored at the next index whatever SetABPoint returns.
    ABLINE* line = m_pattern ? m_pattern->GetABLine(m_captureLine.load()) : nullptr;
    if (!line)
        return nullptr;
    m_pattern->SetABPoint(m_pointsTaken, position);
    ++m_pointsTaken;
    return line;
}

void CSwathing::SetPointB(const tagLOC3& position)
{
    ABLINE* line = TakeCapturePoint(position);
    if (!line)
        return;
    {
        // The line records the width it was captured with; SetPointC later sets the controller
        // back to that width.
        ModelLockGuard lock(GetModelLock());
        line->swathWidth = GetSwathWidth();
    }
    if (Doc())
        Doc()->SetModifiedFlag();
    if (View())
        View()->m_patternChanged = true;
    SetCurrentPass(0);
    SetCaptureState(m_pointsTaken + 1);
    // Patterns with a point C wait for it, disengaged, while the lightbar shows the line as done.
    // Other patterns start guidance at once.
    m_morePoints = m_pattern->HasPointC() ? 1 : 0;
    if (m_morePoints) {
        m_engaged = false;
        g_Lightbar.SetPatternStateDone();
    } else {
        StartGuidance();
    }
    if (Doc()) {
        Doc()->m_patternActive = true;
        // The heading interval restarts at the current heading, so the turn onto the line does not
        // raise the double-spray warning.
        Doc()->m_spray.SetHeadingExtremes(CurrentHeading());
    }
    g_Lightbar.ClearIndicators();
}

void CSwathing::CaptureNext()
{
    if (Panel())
        Panel()->ShowPatternControl();
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return;
    if (GetPatternType() == PT_MULTI_BACK_TO_BACK) {
        TakeMultiPoint(fix);
    } else {
        // Other types have only A and B before C, so C is always index 2.
        m_pointsTaken = 2;
        SetPointC(fix);
        Redraw();
    }
}

void CSwathing::SetPointC(const tagLOC3& position)
{
    const ABLINE* line = TakeCapturePoint(position);
    if (!line)
        return;
    SetSwathWidth(line->swathWidth);
    // Point C marks the far edge, so the next pass flown is pass 1.
    SetCurrentPass(1);
    StartGuidance();
}

void CSwathing::TakeMultiPoint(const tagLOC3& position)
{
    const int k = m_pointsTaken;
    const int line = k / 2;
    if (k % 2 == 0) {
        TakeLinePoint(line, GetPatternType(), position);
        PromptNextPoint();
        return;
    }
    SetPointB(position);
    SetCurrentPass(line);
    if (line + 1 >= TotalFields || m_pointsTaken >= 17) {
        EndCapturePrompt();
        if (Doc())
            Doc()->SaveLastPattern();
        StartGuidance();
        // The pass is set again once guidance is engaged.
        SetCurrentPass(line);
    } else {
        PromptNextPoint();
    }
}

void CSwathing::PromptNextPoint()
{
    if (View()) {
        const std::string caption =
            plat::Format("%s %c", g_MsgTable.Get(MSG_VIEW, 2021), static_cast<char>('A' + m_pointsTaken));
        View()->UpdateSwathButtonTexts(caption.c_str());
    }
    SetCaptureState(m_pointsTaken + 1);
}

void CSwathing::EndCapturePrompt()
{
    if (Panel()) {
        Panel()->ShowPatternControl();
        Panel()->SetPromptText("");
    }
    m_morePoints = 0;
    // -1 means no line is being captured.
    m_captureLine = -1;
    if (View())
        View()->UpdateSwathButtonTexts();
}

void CSwathing::StartGuidance()
{
    m_engaged = true;
    if (Panel())
        Panel()->m_refresh = true;
    m_morePoints = 0;
    // The width in force is reapplied to the pattern and to the drawn width.
    ApplySwathWidth(GetSwathWidth());
    g_Lightbar.SetPatternStateIdle();
    if (Doc()) {
        // Tracking is armed and the pass marked as not yet counted, so the first spray sample
        // counts it.
        Doc()->m_spray.StartTracking();
        Doc()->m_spray.SetCounted(false);
    }
    SetCaptureState(CAPTURE_ENGAGED);
    if (View())
        View()->EnableSwathButtons(true);
}

bool CSwathing::FinishABCapture()
{
    bool started = false;
    // Nothing is engaged without at least one captured line. The pending pattern is dropped either
    // way.
    if (GetABLinesUsed() >= 1) {
        StartGuidance();
        SetCurrentPass(GetPatternSwathNumber());
        started = true;
    }
    ClearPendingPattern();
    return started;
}

void CSwathing::ResetCapture()
{
    m_morePoints = 0;
    m_engaged = false;
    // Called while disengaged, so no spray tracking is armed here.
    SetCurrentPass(0);
    {
        ModelLockGuard lock(GetModelLock());
        // A skip pattern's turn state goes back to not turned.
        if (auto* skip = dynamic_cast<SPatternB2BSkip*>(m_pattern.get()))
            skip->SetSkipState(SPatternB2BSkip::SKIP_NOT_TURNED);
    }
    SetCaptureState(CAPTURE_POINT_A);
    m_pointsTaken = 0;
    if (Doc())
        Doc()->m_spray.StopTracking();
    g_Lightbar.SetPatternStateStart();
}

void CSwathing::ResetPattern()
{
    CVelmoraDoc* doc = Doc();
    CVelmoraView* view = View();
    // Needs the document, the view and the panel; before the main window exists the reset does
    // nothing.
    if (!doc || !view || !Panel())
        return;
    doc->m_patternLocked = false;
    if (m_engaged) {
        // An engaged pattern is saved as the last pattern before it is dropped.
        doc->SaveLastPattern();
        m_engaged = false;
    }
    g_Lightbar.ClearIndicators();
    doc->m_spray.SetHeadingExtremes(CurrentHeading());
    view->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 30880), kStatusMs);
    SetCurrentPass(0);
    m_pointsTaken = 0;
    m_captureLine = -1;
    ResetABLineCount();
    doc->m_patternActive = false;
    EndCapturePrompt();
    // The next point A builds a new pattern.
    ReplacePattern(nullptr);
    ResetCapture();
    // ResetCapture has left the state at point A, and that state is kept for RestartPattern.
    m_savedCaptureState = m_captureState;
    doc->ClearFieldTotals();
    ClearPassCounters();
    view->ResetSwathButtons();
    ApplySwathWidth(GetSwathWidth());
    doc->UpdateAllViews(nullptr);
}

void CSwathing::RestartPattern()
{
    // A saved state is put back once and then forgotten. Unless that leaves a point capture going,
    // the pattern is reset.
    if (m_savedCaptureState != 0) {
        SetCaptureState(m_savedCaptureState);
        m_savedCaptureState = 0;
    }
    if (!IsCapturingPoint(m_captureState))
        ResetPattern();
}

// ---- Keys while engaged ----

void CSwathing::Refuse(uint16_t message) const
{
    if (View())
        View()->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, message), kStatusMs);
}

void CSwathing::Redraw() const
{
    if (View())
        View()->RequestRedraw();
}

void CSwathing::StepSwath(bool decrease)
{
    // Status code 10 and a refusal when there is no type, a point is being captured, guidance is
    // off, or there is no pattern.
    if (GetPatternType() == PT_NONE || IsCapturingPoint(m_captureState) || !m_engaged || !m_pattern) {
        if (Doc())
            Doc()->m_statusCode = 10;
        Refuse(30876);
        return;
    }
    // The draw thread must not render a pattern whose pass is half changed.
    if (View())
        View()->AcquireDrawState(true, 200);
    // The view's step direction sets the sign of the step, and decrease negates it. Example: pass
    // 3 with step 1 and decrease gives pass 2. An expand pattern is held at 0 instead of going
    // below it.
    const int step = View() ? View()->GetStepDirection() : 1;
    int pass = GetPatternSwathNumber() + (decrease ? -step : step);
    if (GetPatternType() == PT_EXPAND && pass < 0)
        pass = 0;
    SetPatternSwathNumber(pass);
    // SetCurrentPass applies the pass the pattern holds after the set, together with its swath.
    SetCurrentPass(GetPatternSwathNumber());
    // Stepping beyond the valid passes of a bounded pattern moves the line over when auto-repeat
    // is on.
    if (!IsValidPass(pass) && m_autoRepeatPattern && HasPointC())
        RepeatPattern(decrease ? -1 : 1);
    if (Doc()) {
        // The per-swath quantities restart with the new pass.
        Doc()->m_swathQuantity = 0.0;
        Doc()->m_dualSwathQuantity = 0.0;
    }
    if (View()) {
        View()->AcquireDrawState(false, 800);
        View()->RequestRedraw();
    }
}

void CSwathing::GoToSwath(int swath)
{
    if (swath > 1000)
        return;
    // The pilot's swaths are 1-based and the pattern's are 0-based, negated for left patterns.
    // Example: swath 4 on a left pattern targets -3, and 0 stays 0.
    int target = swath == 0 ? 0 : swath - 1;
    if (GetDirection() == PD_LEFT)
        target = -target;
    if (m_morePoints || GetABLinesUsed() == 0) {
        Refuse(30876);
        return;
    }
    if (target == GetManualSwathNumber())
        return;
    int pass = 1000;
    {
        ModelLockGuard lock(GetModelLock());
        pass = m_pattern->PassOfSwath(target);
    }
    // PassOfSwath results above 999 are refused.
    if (pass <= 999)
        SetCurrentPass(pass);
    else
        Refuse(30894);
}

bool CSwathing::OnSkipKey()
{
    // The key is handled only in key mode 0; otherwise it is left to the caller.
    if (g_KeyProcess.GetMode() != 0)
        return false;
    // With a navigation mode other than NAV_NONE, the key goes to the document's AdvanceTarget and
    // is used up.
    if (Doc() && Doc()->GetNavMode() != NAV_NONE) {
        const bool advanced = Doc()->AdvanceTarget();
        if (View())
            View()->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, advanced ? 30920 : 30904), kStatusMs);
        return true;
    }
    auto* skip = dynamic_cast<SPatternB2BSkip*>(m_pattern.get());
    if (GetPatternType() != PT_BACK_TO_BACK_SKIP || !skip)
        return false;
    const int c = skip->GetPatternSwathNumber();
    int pass = c;
    {
        ModelLockGuard lock(GetModelLock());
        switch (skip->GetSkipState()) {
        // Not turned: the turn pass becomes c + 1, SMAX is set to 2c on the pattern's side, and
        // guidance jumps to c + 1. Example: at pass 5 on a right pattern, the turn pass is 6 and
        // SMAX is 10. After that the key alternates between pass 0 and the turn pass.
        case SPatternB2BSkip::SKIP_NOT_TURNED:
            skip->SetTurnPass(c + 1);
            skip->SetMaxSwaths(skip->GetDirection() == PD_LEFT ? -2 * c : 2 * c);
            pass = c + 1;
            skip->SetSkipState(SPatternB2BSkip::SKIP_AFTER_TURN);
            break;
        case SPatternB2BSkip::SKIP_BEFORE_TURN:
            pass = skip->GetTurnPass();
            skip->SetSkipState(SPatternB2BSkip::SKIP_AFTER_TURN);
            break;
        case SPatternB2BSkip::SKIP_AFTER_TURN:
            pass = 0;
            skip->SetSkipState(SPatternB2BSkip::SKIP_BEFORE_TURN);
            break;
        default:
            break;
        }
    }
    SetCurrentPass(pass);
    return true;
}

void CSwathing::ReverseDirection()
{
    // For bounded patterns SMAX is mirrored as well, so the far edge follows the new side.
    // Guidance restarts at pass 1.
    SetDirection(GetDirection() == PD_RIGHT ? PD_LEFT : PD_RIGHT);
    if (HasPointC())
        SetMaxSwaths(-GetMaxSwaths());
    SetCurrentPass(1);
    Redraw();
}

int CSwathing::RepeatPattern(int side)
{
    // Only bounded patterns (with a point C) repeat; otherwise -1.
    if (!m_pattern || !m_pattern->HasPointC())
        return -1;
    const int type = m_pattern->GetType();
    const int line = type == PT_MULTI_BACK_TO_BACK ? CurrentField.load() : 0;
    // The new base beside the far or near end of the flown swaths. The pattern lies on the
    // side SMAX points to: a pattern to the left of its line (SMAX negative) is repeated
    // further left, mirroring the right-hand case, or the new line would fall inside the
    // swaths just flown.
    const int s = m_pattern->GetMaxSwaths();
    const int m = std::abs(s);
    int base = 0;
    // Example: a plain pattern with SMAX -6 and side 1 gives base 6 + 1 = 7, times Sign(-6) = -7.
    // A quick racetrack spans 2m swaths, so its base is 2m.
    if (side <= 0)
        base = type == PT_QUICK_RACETRACK ? -2 * m : type == PT_REV_RACETRACK ? -2 * m - 1 : -m - 1;
    else
        base = type == PT_QUICK_RACETRACK ? 2 * m : type == PT_REV_RACETRACK ? 2 * m + 1 : m + 1;
    base *= Sign(s);

    // The counts restart because the passes begin again on the moved line.
    ClearPassCounters();
    tagLOC3 a;
    tagLOC3 b;
    {
        ModelLockGuard lock(GetModelLock());
        // When the ends cannot be found, the line stays where it is.
        if (m_pattern->GetSwathEnds(line, base, a, b) != 0)
            return 0;
        m_pattern->MoveABLine(line, a, b);
    }
    SetCurrentPass(0);
    return 0;
}

int CSwathing::MoveABToSwath(int swath)
{
    if (!m_pattern)
        return -1;
    // The line in use is moved onto the given swath's ends, and guidance restarts at pass 0
    // whether or not the move happened.
    const int line = m_pattern->GetType() == PT_MULTI_BACK_TO_BACK ? CurrentField.load() : 0;
    tagLOC3 a;
    tagLOC3 b;
    {
        ModelLockGuard lock(GetModelLock());
        if (m_pattern->GetSwathEnds(line, swath, a, b) == 0)
            m_pattern->MoveABLine(line, a, b);
    }
    SetCurrentPass(0);
    return 0;
}

void CSwathing::ShowSwathList()
{
    auto* list = new DList(nullptr);
    list->SetTitle(g_MsgTable.Get(MSG_SVLDIALOG, 20501));
    list->SetMessage(g_MsgTable.Get(MSG_SVLDIALOG, 20510));

    const int type = GetPatternType();
    if (!m_pattern) {
        for (const char* row : {"No A/B Pattern available.", "", "Data cannot be analysed.", "", "Please EXIT."})
            list->InsertItem(-1, row);
    } else if (type == PT_BACK_TO_BACK_SKIP) {
        list->InsertItem(-1, "Back_To_Back Skip list not yet avaliable");
    } else if (type == PT_REV_RACETRACK) {
        list->InsertItem(-1, "Reverse RaceTrack list not yet avaliable");
    } else {
        const int direction = GetDirection();
        const bool bounded = m_pattern->HasPointC();
        // The highest swath index listed: 999 for a bounded pattern without auto-repeat, else
        // |SMAX|, then adjusted by type. Example: SMAX 30 on a multi-field pattern with 3 lines
        // gives 10.
        int limit = (!m_autoRepeatPattern && bounded) ? 999 : std::abs(GetMaxSwaths());
        if (type == PT_EXPAND)
            limit = 499;
        else if (type == PT_MULTI_BACK_TO_BACK && GetABLinesUsed() > 1)
            limit /= GetABLinesUsed();
        else if (type == PT_QUICK_RACETRACK)
            limit *= 2;
        else if (type == PT_QUICKTRACK_X)
            limit -= 4;

        std::vector<int16_t> swaths;
        {
            ModelLockGuard lock(GetModelLock());
            for (int j = 0; j <= limit; ++j) {
                const int s = direction == PD_LEFT ? -j : j;
                // With auto-repeat or no point C, passes outside the pattern's valid range are
                // left out.
                if ((m_autoRepeatPattern || !bounded) && !m_pattern->IsValidPass(j))
                    continue;
                const int pass = m_pattern->PassOfSwath(s);
                if (pass == 1000)
                    continue;
                // Only swaths whose pass count is 0, never sprayed, are listed.
                if (GetPassCount(direction, pass) == 0)
                    swaths.push_back(static_cast<int16_t>(m_pattern->SwathForPass(pass)));
            }
        }

        if (swaths.empty()) {
            list->InsertItem(-1, g_MsgTable.Get(MSG_SVLDIALOG, 20531));
        } else {
            // Right patterns are sorted ascending; left patterns keep the order the loop gave
            // them.
            if (direction == PD_RIGHT)
                std::sort(swaths.begin(), swaths.end());
            auto addRun = [&](int first, int last) {
                // Rows show 1-based swath numbers, and runs of consecutive swaths become "first -
                // last". Example: unsprayed swaths 2, 3, 4 and 7 give "   3 - 5" and "   8". Any
                // end of 999 or more shows as 999.
                std::string row = plat::Format("%4d", std::abs(first) + 1);
                if (type == PT_QUICKTRACK_X && last >= 995)
                    last = 999;
                if (last != first) {
                    const std::string end = std::abs(last) >= 999 ? plat::Format("%d", 999)
                                                                  : plat::Format("%d", std::abs(last) + 1);
                    row = plat::Format("%s - %s", row, end);
                }
                list->InsertItem(-1, row);
            };
            int first = swaths[0];
            int last = swaths[0];
            for (size_t i = 1; i < swaths.size(); ++i) {
                const int s = swaths[i];
                // Consecutive means one more for swaths from 0 up, one less for negative swaths.
                if (s >= 0 ? s == last + 1 : s == last - 1) {
                    last = s;
                    continue;
                }
                addRun(first, last);
                first = last = s;
            }
            addRun(first, last);
        }
    }
    g_Menus.ShowAsScreen(list);
}

// ---- Offsets ----

void CSwathing::ApplyOffsetShift(SPattern* pattern)
{
    if (!pattern)
        return;
    // A file pattern carries its own offset. A distance outside 0..9999.9, NaN included, is taken
    // as 0.
    if (pattern->IsFromFile())
        m_offsetDistance = pattern->GetOffset();
    m_userOffsetFlag = 0;
    if (!(m_offsetDistance >= 0.0 && m_offsetDistance <= 9999.9))
        m_offsetDistance = 0.0;

    ABLINE* line = pattern->GetABLine(0);
    if (!line)
        return;
    // Right moves the line to the right of its heading and left to the left; any other direction
    // gives no shift. Example: heading 0, right: dLat 0 and dLon positive, so the line moves east.
    double side = 0.0;
    if (pattern->GetDirection() == PD_LEFT)
        side = -1.0;
    else if (pattern->GetDirection() == PD_RIGHT)
        side = 1.0;
    const double h = line->heading * kDegToRad;
    // The offset is turned into degrees; the longitude part is divided by the cosine of point A's
    // latitude to keep its east-west length.
    const double e = m_offsetDistance * kPatternDegreesPerMetre;
    const double dLat = -e * std::sin(h) * side;

    if (pattern->IsReadingBlock()) {
        // A stored pattern holds the points after their shift. Shifting them again would move
        // the line by its offset on every load; instead recover where they were captured.
        line->A0.latitude = line->A.latitude - dLat;
        const double dLon = e * std::cos(h) * side / std::cos(line->A0.latitude * kDegToRad);
        line->A0.longitude = line->A.longitude - dLon;
        line->A0.altitude = line->A.altitude;
        line->B0.latitude = line->B.latitude - dLat;
        line->B0.longitude = line->B.longitude - dLon;
        line->B0.altitude = line->B.altitude;
        return;
    }
    const double dLon = e * std::cos(h) * side / std::cos(line->A0.latitude * kDegToRad);
    line->A.latitude = line->A0.latitude + dLat;
    line->A.longitude = line->A0.longitude + dLon;
    line->B.latitude = line->B0.latitude + dLat;
    line->B.longitude = line->B0.longitude + dLon;
}

void CSwathing::SetOffsetAndApply(double metres)
{
    if (!m_pattern)
        return;
    // A file pattern stores the offset itself, and ApplyOffsetShift reads it back from there;
    // otherwise the controller's distance changes.
    if (m_pattern->IsFromFile())
        m_pattern->SetOffset(metres);
    else
        m_offsetDistance = metres;
    {
        ModelLockGuard lock(GetModelLock());
        ApplyOffsetShift(m_pattern.get());
        const ABLINE* line = m_pattern->GetABLine(0);
        // With point C set, SMAX and the extent are recomputed from it, since the line has moved.
        if (line && line->isCSet) {
            m_pattern->SetMaxFromPointC(0);
            m_pattern->UpdateExtent(0);
        }
    }
    StartGuidance();
}

void CSwathing::SetManualPointC(double metres)
{
    if (!m_pattern)
        return;
    const ABLINE* line = m_pattern->GetABLine(m_pattern->GetABLinesUsed() - 1);
    if (!line)
        return;
    // Point C lies at a right angle to the right of the last line. Example: heading 300 gives
    // bearing 30.
    double bearing = line->heading + 90.0;
    if (bearing > 360.0)
        bearing -= 360.0;
    // Without a set, usable point B, the call only redraws.
    if (line->isBSet && IsUsableLoc(line->B)) {
        const tagLOC2 p = OffsetLatLon(line->B, bearing, metres);
        tagLOC3 c;
        c.latitude = p.latitude;
        c.longitude = p.longitude;
        c.altitude = line->B.altitude;
        SetPointC(c);
    }
    Redraw();
}

// ---- Stored patterns ----

void CSwathing::LoadPattern(const SPattern* pattern)
{
    // A null pattern only drops the current one, with no reset.
    if (!pattern) {
        ReplacePattern(nullptr);
        return;
    }
    ResetPattern();
    if (View())
        View()->ShowStatusMessage("", 0);
    ReplacePattern(ClonePattern(pattern));
    if (Doc()) {
        Doc()->SetModifiedFlag();
        Doc()->m_patternActive = true;
        // A pattern loaded this way is also marked locked.
        Doc()->m_patternLocked = true;
    }
    EngageLoadedPattern();
    Redraw();
}

void CSwathing::EngageLoadedPattern()
{
    if (Doc()) {
        Doc()->m_patternActive = true;
        Doc()->m_spray.SetHeadingExtremes(CurrentHeading());
    }
    g_Lightbar.ClearIndicators();
    if (View())
        View()->m_patternChanged = true;
    StartGuidance();
    if (Doc())
        Doc()->SetModifiedFlag();
}

int CSwathing::LoadFromMark(const SMark& mark)
{
    ResetPattern();
    if (View())
        View()->ShowStatusMessage("", 0);
    auto restoreTotals = [&mark] {
        if (CVelmoraDoc* doc = Doc()) {
            doc->m_fieldArea = mark.m_fieldArea;
            doc->m_totalAreaSprayed = mark.m_totalAreaSprayed;
            doc->m_sprayTime = mark.m_sprayTime;
            doc->m_previousSprayTime = mark.m_previousSprayTime;
        }
    };
    // The job name is set first, then the job is opened by its number when the mark has one (0 or
    // above).
    if (Doc())
        Doc()->SetJobName(mark.m_jobName);
    // The job the mark names is read next: its size picks the receiver's output rate.
    theApp.g_CheckFileSizeForGpsRate = 1;
    if (mark.m_jobNumber >= 0 && Doc())
        Doc()->OpenJob(mark.m_jobNumber);
    // The mark's totals are set after the job is opened, replacing whatever the job brought in.
    restoreTotals();
    if (!mark.m_pattern) {
        ClearPendingPattern();
        ReplacePattern(nullptr);
        ResetPattern();
        // The reset asks for a new line and clears the field's totals: the mark's own come
        // back, or returning to it would lose the work it recorded.
        restoreTotals();
        return 0;
    }
    ReplacePattern(ClonePattern(mark.m_pattern.get()));
    // LastPatternError is taken right after the clone and returned, even when a pattern exists.
    const int result = LastPatternError;
    if (!m_pattern)
        return result;
    const double width = m_pattern->GetSwathWidth();
    // The pattern's width is taken only within the limit; otherwise the earlier width stays.
    if (width > 0.0 && width < kMaxSwathWidth) {
        m_swathWidth = width;
        ApplySwathWidth(width);
    }
    m_patternType = m_pattern->GetType();
    m_direction = m_pattern->GetDirection();
    // The mark's pass is kept in m_storedPass and applied.
    m_storedPass = mark.m_pass;
    SetCurrentPass(m_storedPass);
    return result;
}

void CSwathing::AddBoundaryPointOnce()
{
    // Each call records a point. The boundary display is switched on only on the first call that
    // finds a view.
    if (Doc())
        Doc()->RecordBoundaryPoint();
    CVelmoraView* view = View();
    // Until there is a view to tell, the next point tries again.
    if (m_boundaryShown || !view)
        return;
    m_boundaryShown = 1;
    view->m_showBoundaries = true;
    if (CWnd* main = AfxGetMainWnd())
        main->RedrawWindow();
    Redraw();
}

// ---- Pass counters ----

uint8_t* CSwathing::PassCounter(int direction, int pass) const
{
    // Counters are indexed by |pass|. Array 0 holds passes on the direction's own side (right with
    // pass >= 0, left with pass < 0), array 1 the other side. Example: left, pass -4 is array 0,
    // index 4; right, pass -4 is array 1, index 4.
    const int index = std::abs(pass);
    if (index >= kPassCounterSize)
        return nullptr;
    const bool first = (direction == PD_RIGHT) == (pass >= 0);
    uint8_t* counts = m_passCounts[first ? 0 : 1].get();
    return counts ? counts + index : nullptr;
}

// The data fields read the counters on the draw thread: each count is read and written whole.
int CSwathing::GetPassCount(int direction, int pass) const
{
    uint8_t* counter = PassCounter(direction, pass);
    return counter ? std::atomic_ref<uint8_t>(*counter).load(std::memory_order_relaxed) : 0;
}

int CSwathing::IncrementPassCount(int direction, int pass)
{
    uint8_t* counter = PassCounter(direction, pass);
    if (!counter)
        return 0;
    std::atomic_ref<uint8_t> count(*counter);
    const uint8_t now = count.load(std::memory_order_relaxed);
    // Counts stop at kMaxPassCount. The return value is the count after the call.
    if (now < kMaxPassCount) {
        count.store(static_cast<uint8_t>(now + 1), std::memory_order_relaxed);
        return now + 1;
    }
    return now;
}

void CSwathing::ClearPassCounters(int, int)
{
    // Both parameters are ignored: both arrays are cleared in full.
    for (auto& counts : m_passCounts) {
        if (counts) {
            for (int i = 0; i < kPassCounterSize; ++i)
                std::atomic_ref<uint8_t>(counts[static_cast<size_t>(i)]).store(0, std::memory_order_relaxed);
        }
    }
}

uint8_t* CSwathing::GetPassCounts(int side) const
{
    // Side 0 or 1 gives an array; any other side gives null.
    return (side == 0 || side == 1) ? m_passCounts[side].get() : nullptr;
}

// ---- Remote switches ----

void CSwathing::OnRemoteSwitch(int key)
{
    // The AB switch acts as the A/B key, and the step switch steps one pass down.
    if (key == REMOTE_AB_KEY)
        OnABKey();
    else if (key == REMOTE_STEP_KEY)
        StepSwath(true);
}
