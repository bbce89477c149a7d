/*
 * Routes each hardware key through a fixed chain and turns what is left into keypad commands: the
 * open field-edit popup, then the confirm box, then the A/B-from-polygon dialog, then the About
 * page or the current menu page, and last ExecuteKey. ExecuteKey maps each key code to a
 * g_KeyProcess action with a null pad, or opens a popup for SWATH. A popup opened here sets
 * FieldEditKind, which ApplyAcceptedValue later reads to decide what an accepted value means. The
 * router shares state with the keypad state machine, the swathing engine and the current job, and
 * resets the keypad mode once a popup's value is applied.
 */
#include "ui/CKeypadSup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/SPattern.h"
#include "platform/kernel/Format.h"
#include "ui/CKeyProcess.h"
#include "ui/DConfirm.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"

IMPLEMENT_DYNAMIC(CKeypadSup, CObject)

int FieldEditKind = FEK_SWATH_WIDTH;
int FieldEditAccepted = 0;

namespace {

// Converts feet to metres for swath widths when the cross-track unit is not metric.
constexpr double kMetresPerFoot = 0.3048;
// Dividing a rate by this turns 10 into about 24.71.
constexpr double kHectaresPerAcre = 0.40468564224;
const char* CrossTrackUnitName()
{
    return UnitName(UQ_DISTANCE, g_Units.XTrack);
}

}  // namespace

// A sign or a point alone, such as "-" or ".", counts as nothing typed.
bool CKeypadSup::NothingTyped(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<double> CKeypadSup::ReadPopupValue(const std::string& text)
{
    if (NothingTyped(text))
        return std::nullopt;
    // strtod reads the leading number and stops at the first character that cannot continue it, so
    // "12.5x" gives 12.5.
    const double value = std::strtod(text.c_str(), nullptr);
    // Digits can still overflow: "1e999" passes NothingTyped, but strtod returns infinity, which
    // is refused here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

CKeypadSup::~CKeypadSup()
{
    ClosePopup();
}

CKeypadSup* CKeypadSup::Create()
{
    return new CKeypadSup;
}

DFieldEditSup* CKeypadSup::GetPopup() const
{
    // The popup goes with its owner's window too; then it is no longer ours to touch.
    if (m_pFieldEdit && (!::IsWindow(m_popupWindow) || CWnd::FromHandlePermanent(m_popupWindow) != m_pFieldEdit))
        return nullptr;
    return m_pFieldEdit;
}

// The popup and the confirm box each stop a key by returning 0; only a key that reaches the map
// screen's key table is handed back to the view.
int CKeypadSup::OnKeyDown(int key, CWnd* /*view*/)
{
    if (DFieldEditSup* popup = GetPopup()) {
        // The popup returns the key it leaves to the rest of the chain, which need not be the key
        // it was given.
        key = popup->HandleKey(key);
        if (key == 0)
            return 0;
    }
    if (DConfirm* box = g_Menus.m_pConfirm) {
        if (box->DispatchKey(key) == 0)
            return 0;
    }
    // The screen is read before the dispatch; the check after the dispatch reads it again, because
    // a key can change screens.
    const int screen = g_Menus.m_nScreen;
    CVelmoraView* view = g_pView;
    // On the map, outside zoom mode and while the A/B-from-polygon popup is up, EXIT and ENTER
    // reach that popup and then go on to the keypad, while ABC and DEC stop here.
    if (view && view->m_abFromPolygon && screen == MENU_NONE && !g_KeyProcess.IsZoomMode() &&
        (key == KEY_EXIT || key == KEY_ENTER || key == KEY_ABC || key == KEY_DEC)) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (frame && frame->IsPolyRotateABOpen()) {
            if (DPolyRotateAB* popup = frame->GetPolyRotateAB())
                popup->DispatchKey(key);
        }
        if (key == KEY_ABC || key == KEY_DEC)
            return 0;
    }
    int result = 0;
    if (screen == MENU_NONE) {
        ExecuteKey(key);
        result = key;
    } else if (screen == kAboutScreen)
        OnAboutScreenKey(key);
    else if (const int left = g_Menus.RouteKey(key); left != 0)
        ExecuteKey(left);
    // A page pointer still set after the screen has returned to the map is dropped.
    if (g_Menus.m_nScreen == MENU_NONE && g_Menus.m_pPage)
        g_Menus.m_pPage = nullptr;
    return result;
}

void CKeypadSup::OnAboutScreenKey(int key)
{
    if (key != KEY_ENTER && key != KEY_EXIT)
        return;
    // The page is taken and the pointer cleared in one step before its OnOK runs.
    if (SVLDialog* page = g_Menus.m_pPage.exchange(nullptr))
        page->OnOK();
    g_Menus.GoToScreen(MENU_NONE);
}

void CKeypadSup::ExecuteKey(int key)
{
    CKeyProcess& keys = g_KeyProcess;
    switch (key) {
    case KEY_SAVE:
        keys.OnSaveKey(nullptr);
        break;
    case KEY_LOG:
        keys.OnLogKey(nullptr);
        break;
    case KEY_SET:
        keys.OnSetKey(nullptr);
        break;
    case KEY_ABC:
        keys.OnAbcKey(nullptr);
        break;
    case KEY_ENTER:
        keys.OnEnterKey(nullptr);
        break;
    case KEY_DEC:
        keys.OnDecKey(nullptr);
        break;
    case KEY_INFO:
        keys.OnInfoKey(nullptr);
        break;
    case KEY_PATTERN:
        keys.OnPatternKey(nullptr);
        break;
    // SWATH picks a display mode in zoom mode, opens the width popup in mode 0 or SWATH, opens the
    // swath-number popup after SET, and otherwise goes to the state machine.
    case KEY_SWATH: {
        const int mode = keys.GetMode();
        if (mode == KM_NONE || mode == KM_SWATH) {
            if (keys.IsZoomMode())
                keys.OnSwathKey(nullptr);
            else {
                EditSwathWidth();
                FieldEditKind = FEK_SWATH_WIDTH;
                // The mode returns to 0 while the width popup waits for its value.
                keys.ResetMode();
            }
        } else if (mode == KM_SET) {
            const int state = g_Swathing.GetCaptureState();
            // With a capture state of 3 to 18, SET SWATH opens the manual point C page instead of
            // the swath-number popup, and the SET mode is left.
            if (state >= 3 && state <= 18) {
                // SET is spent on the page: the map's keys do not go on under it.
                keys.ResetMode();
                g_Menus.GoToScreen(kManualCScreen);
            } else {
                EditSwathNumber();
                FieldEditKind = FEK_SWATH_NUMBER;
            }
        } else
            keys.OnSwathKey(nullptr);
        break;
    }
    case KEY_LEFT_RIGHT:
        keys.OnLeftRightKey(nullptr);
        break;
    case KEY_MARK:
        keys.OnMarkKey(nullptr);
        break;
    case KEY_WPT:
        keys.OnWptKey(nullptr);
        break;
    case KEY_POLY:
        // Set before OnPolyKey runs, so a popup opened by that action has its value read as a
        // buffer rate.
        if (g_pDoc && g_pDoc->IsPolygonBufferEnabled())
            FieldEditKind = FEK_BUFFER_RATE;
        keys.OnPolyKey(nullptr);
        break;
    case KEY_RETURN:
        keys.OnReturnKey(nullptr);
        break;
    case KEY_ROUTE:
        keys.OnRouteKey(nullptr);
        break;
    case KEY_JOB:
        keys.OnJobKey(nullptr);
        break;
    case KEY_SETUP:
        keys.OnSetupKey(nullptr);
        break;
    case KEY_ZOOM_PAN:
        keys.OnZoomPanKey(nullptr);
        break;
    case KEY_CLEAR:
        keys.OnClearKey(nullptr);
        break;
    case KEY_EXIT:
        keys.OnExitKey(nullptr);
        break;
    // An accepted code is applied only while a popup still belongs to this router; a cancelled
    // code just closes it.
    case KEY_FIELD_ACCEPTED:
        if (GetPopup())
            ApplyAcceptedValue();
        break;
    case KEY_FIELD_CANCELLED:
        ClosePopup();
        break;
    default:
        break;
    }
}

DFieldEditSup* CKeypadSup::OpenPopup(int inputMode, const std::string& prompt1, const std::string& prompt2,
                                     int editorKind)
{
    // One popup at a time: a new one takes the place of one still open.
    ClosePopup();
    CVelmoraView* view = g_pView;
    auto* popup = new DFieldEditSup(editorKind, view);
    // On failure nothing is stored, and the previous popup is already closed.
    if (!popup->m_hWnd)
        return nullptr;  // a window that failed to come has taken its object with it
    m_pFieldEdit = popup;
    m_popupWindow = popup->m_hWnd;
    // Disabled, the popup never takes the focus: keys stay with the view and reach the popup
    // through OnKeyDown.
    popup->EnableWindow(false);
    if (view && view->m_hWnd)
        view->SetFocus();
    popup->SetInputMode(inputMode);
    popup->SetPrompt(1, prompt1);
    popup->SetPrompt(2, prompt2);
    return popup;
}

SSetupPage::NumberEntry CKeypadSup::SwathWidthEntry()
{
    const bool metric = g_Units.XTrack == UNITS_METRIC;
    const double metresPerUnit = metric ? 1.0 : kMetresPerFoot;
    // Takes the lower of the two limits, so a width is accepted only if both the guidance and the
    // controller can apply it.
    const double widest = std::min(CSwathing::kMaxAppliedSwathWidth, CFlowControl::kMaxSwathWidth);
    // In tenths of the unit: the first at or above the narrowest width, the last below the
    // widest (1 - 327.6 m, 3.3 - 1075.0 ft). The nudge keeps a limit that is a whole number of
    // tenths from rounding past itself.
    constexpr double kTenths = 10.0;
    constexpr double kNudge = 1e-9;
    SSetupPage::NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_PROMPT, 30201);
    entry.units = g_MsgTable.Get(MSG_MAIN, metric ? 1101 : 1071);
    entry.decimals = 1;
    // With a 1 m minimum in metres, 1.0 * 10 - 1e-9 ceils to 10, giving 1.0; without the nudge a
    // product a hair above 10 would ceil to 11.
    entry.minimum = std::ceil(kMinLineSwathWidth / metresPerUnit * kTenths - kNudge) / kTenths;
    // One tenth below the widest: a widest of 50 m gives ceil(500) - 1 = 499 tenths, so 49.9 m.
    entry.maximum = (std::ceil(widest / metresPerUnit * kTenths - kNudge) - 1.0) / kTenths;
    return entry;
}

bool CKeypadSup::TakesSwathWidth(double typed)
{
    const SSetupPage::NumberEntry entry = SwathWidthEntry();
    // Both limits are inclusive and in the displayed unit, not in metres.
    return typed >= entry.minimum && typed <= entry.maximum;
}

void CKeypadSup::EditSwathWidth()
{
    const SSetupPage::NumberEntry entry = SwathWidthEntry();
    OpenPopup(DFieldEditSup::kDecimal, entry.title,
              SSetupPage::RangeText(entry.minimum, entry.maximum, entry.decimals, CrossTrackUnitName()));
}

void CKeypadSup::EditSwathNumber()
{
    // The range shown matches ApplyAcceptedValue's test, which accepts 0 < value < 1001 and floors
    // it, so 1000.9 flies swath 1000.
    OpenPopup(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_PROMPT, 30202), "1 - 1000");
}

void CKeypadSup::EditTotalFields()
{
    OpenPopup(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_PROMPT, 30204), "1 - 1000");
}

void CKeypadSup::ClosePopup()
{
    // Both fields are cleared before Close runs, so GetPopup finds no popup while it closes.
    DFieldEditSup* popup = GetPopup();
    m_pFieldEdit = nullptr;
    m_popupWindow = nullptr;
    if (popup && popup->IsOpen())
        popup->Close();
}

void CKeypadSup::ApplyAcceptedValue()
{
    DFieldEditSup* popup = GetPopup();
    const std::string text = popup->m_resultText;
    const std::optional<double> typed = ReadPopupValue(text);
    // No value typed changes nothing; an empty swath number alone has a meaning of its own.
    if (!typed && !(FieldEditKind == FEK_SWATH_NUMBER && text.empty())) {
        FieldEditAccepted = 1;
        ClosePopup();
        g_KeyProcess.ResetMode();
        return;
    }
    // 0 only reaches the empty swath-number case, which does not read it.
    const double value = typed.value_or(0.0);
    FieldEditAccepted = 1;
    switch (FieldEditKind) {
    case FEK_SWATH_WIDTH:
        // A width out of range leaves FieldEditAccepted at 0, so the popup stays open for another
        // value.
        FieldEditAccepted = TakesSwathWidth(value) ? 1 : 0;
        if (FieldEditAccepted)
            g_Swathing.SetSwathWidth(g_Units.XTrack == UNITS_METRIC ? value : value * kMetresPerFoot);
        break;
    case FEK_SWATH_NUMBER:
        if (text.empty()) {
            SPosGps fix;
            if (theApp.GetCurrentFix(fix)) {
                int swath = -1;
                {
                    // The model lock covers only the nearest-swath lookup; GoToSwath runs after it
                    // is released.
                    ModelLockGuard lock(GetModelLock());
                    if (const SPattern* pattern = g_Swathing.GetCurrentPattern())
                        swath = pattern->GetNearestSwath(g_pView ? g_pView->m_currentABLine.load() : 0,
                                                         static_cast<const tagLOC3&>(fix));
                }
                if (swath >= 0)
                    g_Swathing.GoToSwath(swath + 1);
            }
        } else {
            FieldEditAccepted = value > 0.0 && value < 1001.0 ? 1 : 0;
            if (FieldEditAccepted)
                g_Swathing.GoToSwath(static_cast<int>(std::floor(value)));
        }
        break;
    case FEK_BUFFER_RATE: {
        CVelmoraDoc* doc = g_pDoc;
        CJob* job = doc ? doc->GetJob() : nullptr;
        const int id = doc ? doc->GetPolygonNumberId() : 0;
        // The buffer kind is reset first, so a refused rate leaves the job with no buffer.
        if (job)
            job->SetBoundaryBufferKind(PBK_NONE);
        // Only the upper limit 999.99 is tested.
        FieldEditAccepted = value <= kMaxBufferRate ? 1 : 0;
        if (FieldEditAccepted) {
            double rate = g_FlowControl.FromDisplayQuantity(value);
            if (g_Units.Volume == UNITS_US)
                rate /= kHectaresPerAcre;
            if (job) {
                job->SetBoundaryBufferFlag(true);
                job->SetBoundaryBufferKind(PBK_OTF);
                job->SetBoundaryBufferWidth(rate);
            }
            // The boundary is closed into the polygon only for an accepted rate.
            g_KeyProcess.CloseBoundary(id);
        } else
            popup->SetText("");
        break;
    }
    default:
        break;
    }
    // The keypad mode is reset whether or not the value was taken.
    if (FieldEditAccepted == 1)
        ClosePopup();
    g_KeyProcess.ResetMode();
}
