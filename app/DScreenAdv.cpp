/*
 * Runs the advanced screen setup page: six button rows built from a table, four numeric fields, a
 * latitude/longitude toggle and a factory reset. Numeric input comes from the touch pad
 * (EditOnTouch) or the keypad popup (AcceptTyped), and both pass it to TakeValue. TakeValue writes
 * the view's saved display block, with percent divided by 100, or the document's overlap; a preset
 * ratio goes through TakePreset, which also applies the map scale again. ShowValues reads
 * everything back after each change. Back and exit run ApplyOnLeave before the base closes the
 * page; cancel instead resets the view's scale.
 */
#include "app/DScreenAdv.h"

#include <cmath>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"
#include "view/ViewSettings.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
// The value boxes are read-only edits: ShowValues sets their text, and input comes only from the
// pad or the popup.
constexpr uint32_t kValue = WS_VISIBLE | ES_READONLY | ES_RIGHT;
constexpr uint32_t kUnit = WS_VISIBLE | SS_LEFT;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DScreenAdv::kTemplate, "Screen Advanced Setup", false);
    // A zero value or unit id means the row has no such control. Without a value box, the unit
    // label moves left into the value's column (x 130), as in the lat/lon row.
    struct Row {
        int button;
        const char* caption;
        int value;
        int unit;
        const char* unitText;
    };
    const Row rows[] = {
        {DScreenAdv::kZoomButton, "Zoom Level", DScreenAdv::kZoomValue, DScreenAdv::kZoomUnit, "%"},
        {DScreenAdv::kPresetButton, "Preset SCALE\nRatio", DScreenAdv::kPresetValue, DScreenAdv::kPresetUnit, "Ratio"},
        {DScreenAdv::kPanButton, "Pan Level", DScreenAdv::kPanValue, DScreenAdv::kPanUnit, "%"},
        {DScreenAdv::kLatLonButton, "Show\nLat/Lon", 0, DScreenAdv::kLatLonValue, "ON"},
        {DScreenAdv::kOverlapButton, "Visual\nOverlap", DScreenAdv::kOverlapValue, DScreenAdv::kOverlapUnit, "%"},
        {DScreenAdv::kDefaultsButton, "Factory\nDefaults", 0, 0, nullptr},
    };
    // Rows start at y 24 and step by 32, one more than the button height of 31, so the sixth row
    // (defaults) lands at y 184.
    int y = 24;
    for (const Row& row : rows) {
        t.items.push_back({row.button, "BUTTON", row.caption, kShown, 10, y, 110, 31});
        if (row.value)
            t.items.push_back({row.value, "EDIT", "", kValue, 130, y + 6, 90, 18});
        if (row.unit)
            t.items.push_back({row.unit, "STATIC", row.unitText, kUnit, row.value ? 226 : 130, y + 8, 100, 16});
        y += 32;
    }
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DScreenAdv::DScreenAdv(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_SCREEN)
{
    SetFieldButtons({{kZoomValue, kZoomButton},
                     {kPresetValue, kPresetButton},
                     {kPanValue, kPanButton},
                     {kOverlapValue, kOverlapButton}});
    OpenPage(kTemplate, parent);
}

void DScreenAdv::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order must match the focus table and the Entry enum: array index i is focus entry i + 1
    // (kZoomEntry 1, kPresetEntry 2, kPanEntry 3, and so on).
    const int ids[6] = {kZoomButton, kPresetButton, kPanButton, kLatLonButton, kOverlapButton, kDefaultsButton};
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DScreenAdv::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[6] = {
        {&m_buttons[0], kZoomButton, SMsg::Key(MSG_BUTTONS, 18920)},
        {&m_buttons[1], kPresetButton, SMsg::Key(MSG_BUTTONS, 18926)},
        {&m_buttons[2], kPanButton, SMsg::Key(MSG_BUTTONS, 18922)},
        {&m_buttons[3], kLatLonButton, SMsg::Key(MSG_BUTTONS, 18928)},
        {&m_buttons[4], kOverlapButton, SMsg::Key(MSG_BUTTONS, 18930)},
        {&m_buttons[5], kDefaultsButton, SMsg::Key(MSG_BUTTONS, 18932)},
    };
    SetFocusTable(table, 6);
    // Replaces the template's "Ratio" caption.
    SetDlgItemText(kPresetUnit, "Ratio %");
    SetDialogFont({kZoomValue, kPresetValue, kPanValue, kLatLonValue, kOverlapValue, kZoomUnit, kPresetUnit,
                   kPanUnit, kOverlapUnit});
    ShowValues();
    return true;
}

void DScreenAdv::ShowValues()
{
    if (CVelmoraView* view = g_pView) {
        // Shows the saved block (the stored settings), not the working one. A saved zoom of 1.25
        // shows as " 125".
        const CVelmoraView::DisplayBlock saved = view->GetSavedBlock();
        SetDlgItemText(kZoomValue, plat::Format("%4.0lf", saved.zoomFactor * 100.0));
        SetDlgItemText(kPanValue, plat::Format("%4.0lf", saved.panFactor * 100.0));
        SetDlgItemText(kPresetValue, plat::Format("%6.0lf", saved.scaleRatio));
    }
    // A non-zero ShowLL picks one message text and zero picks the other.
    SetDlgItemText(kLatLonValue, g_MsgTable.Get(MSG_MAIN, ShowLL ? 1001 : 1002));
    SetDlgItemText(kOverlapValue, plat::Format("%d", g_pDoc ? g_pDoc->VisualOverlap.load() : 0));
    UpdateData(false);
}

void DScreenAdv::TakePreset(double ratio)
{
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    // A ratio outside 1000 to 3000000 is not stored, but the saved scale is still applied and a
    // rescale marked. For example, 500 leaves the stored ratio as it was, and 50000 replaces it.
    if (ratio >= kMinPreset && ratio <= kMaxPreset)
        view->ChangeDisplayBlocks(
            [&](CVelmoraView::DisplayBlock& saved, CVelmoraView::DisplayBlock&) { saved.scaleRatio = ratio; });
    view->SetMapScale(view->GetSavedBlock().scaleRatio);
    view->MarkRescale();
    ShowValues();
}

// Fields in order: title, units, width, decimals, minimum, maximum. The default case serves
// kOverlapEntry and any other value.
SSetupPage::NumberEntry DScreenAdv::EntryOf(int entry)
{
    switch (entry) {
    case kZoomEntry: return {g_MsgTable.Get(MSG_SCREEN, 9001), "%", 3, 0, kMinZoom, kMaxZoom};
    case kPanEntry: return {g_MsgTable.Get(MSG_SCREEN, 9002), "%", 3, 0, kMinPan, kMaxPan};
    case kPresetEntry: return {g_MsgTable.Get(MSG_SCREEN, 9005), "", 7, 0, kMinPreset, kMaxPreset};
    default: return {g_MsgTable.Get(MSG_SCREEN, 9007), "%", 3, 0, kMinOverlap, kMaxOverlap};
    }
}

void DScreenAdv::TakeValue(int entry, double typed)
{
    CVelmoraView* view = g_pView;
    switch (entry) {
    case kZoomEntry:
    // Zoom and pan share one path: typing 150 sets a factor of 1.5 in the saved block only,
    // because the lambda leaves the working block untouched.
    case kPanEntry:
        if (view)
            view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& s, CVelmoraView::DisplayBlock&) {
                (entry == kZoomEntry ? s.zoomFactor : s.panFactor) = typed / 100.0;
            });
        break;
    case kPresetEntry: TakePreset(typed); break;
    case kOverlapEntry:
        if (g_pDoc)
            g_pDoc->VisualOverlap = static_cast<int>(std::trunc(typed));
        break;
    default: break;
    }
}

void DScreenAdv::EditOnTouch(int entry)
{
    CVelmoraView* view = g_pView;
    // Without a view, a value-initialised block supplies the starting values.
    const CVelmoraView::DisplayBlock saved = view ? view->GetSavedBlock() : CVelmoraView::DisplayBlock{};
    double value = 0.0;
    switch (entry) {
    // Floored here, while ShowValues rounds with %4.0lf. A factor of 1.259 therefore starts the
    // pad at 125 but shows on the page as 126.
    case kZoomEntry: value = std::floor(saved.zoomFactor * 100.0); break;
    case kPanEntry: value = std::floor(saved.panFactor * 100.0); break;
    case kPresetEntry: value = saved.scaleRatio; break;
    case kOverlapEntry: value = g_pDoc ? g_pDoc->VisualOverlap.load() : 0; break;
    default: return;
    }
    double typed = 0.0;
    // The range check comes from EntryOf. On cancel the preset path passes 0.0, which is below
    // kMinPreset, so TakePreset stores nothing.
    if (EditOnPad(EntryOf(entry), value, true, typed))
        TakeValue(entry, typed);
    else if (entry == kPresetEntry)
        TakePreset(0.0);  // the map's scale is applied again all the same
    ShowValues();
}

void DScreenAdv::ToggleLatLon()
{
    // Any non-zero ShowLL becomes 0, and zero becomes 1.
    ShowLL = ShowLL ? 0 : 1;
    ShowValues();
}

void DScreenAdv::FactoryDefaults()
{
    // With a view, the defaults come from ResetViewDefaults and the overlap is zeroed before the
    // rescale is marked. Without a view, only the overlap is reset.
    if (CVelmoraView* view = g_pView) {
        view->ResetViewDefaults();
        if (g_pDoc)
            g_pDoc->VisualOverlap = 0;
        view->MarkRescale();
    } else if (g_pDoc) {
        g_pDoc->VisualOverlap = 0;
    }
    ShowValues();
}

void DScreenAdv::ToggleScaleMode()
{
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    // The mode is read from the working block but written to the saved block, then pushed to the
    // view with SetScaleMode.
    const int mode = view->GetWorkingBlock().scaleMode == 0 ? 1 : 0;
    view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& s, CVelmoraView::DisplayBlock&) { s.scaleMode = mode; });
    view->SetScaleMode(mode);
    m_scaleModeText = mode == 0 ? "Auto" : "Preset";
}

void DScreenAdv::ApplyOnLeave()
{
    g_Swathing.SetSwathWidth(g_Swathing.GetSwathWidth());
    if (CVelmoraView* view = g_pView)
        view->MarkRescale();
}

void DScreenAdv::OnBack()
{
    ApplyOnLeave();
    // Set to 0, which matches no Entry value.
    m_focusIndex = 0;
    SSetupPage::OnBack();
}

void DScreenAdv::OnExit()
{
    ApplyOnLeave();
    SSetupPage::OnExit();
}

void DScreenAdv::OnCancel()
{
    // Unlike back and exit, cancel skips ApplyOnLeave.
    if (CVelmoraView* view = g_pView)
        view->ResetScale();
    SSetupPage::OnCancel();
}

bool DScreenAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // The numeric buttons open the touch pad whatever the input mode is.
    if (code == BN_CLICKED) {
        switch (id) {
        case kZoomButton: EditOnTouch(kZoomEntry); return true;
        case kPanButton: EditOnTouch(kPanEntry); return true;
        case kPresetButton: EditOnTouch(kPresetEntry); return true;
        case kOverlapButton: EditOnTouch(kOverlapEntry); return true;
        case kLatLonButton: ToggleLatLon(); return true;
        case kDefaultsButton: FactoryDefaults(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

bool DScreenAdv::AcceptTyped()
{
    // The focused entry decides which field the popup's value goes to; with focus on lat/lon or
    // defaults, the popup is just closed.
    const int entry = m_focusIndex;
    switch (entry) {
    case kZoomEntry:
    case kPanEntry:
    case kPresetEntry:
    case kOverlapEntry: return AcceptNumberEdit(EntryOf(entry), [&](double v) { TakeValue(entry, v); });
    default: EndFieldEdit(); return true;
    }
}

int DScreenAdv::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        switch (m_focusIndex) {
        case kZoomEntry:
        case kPanEntry:
        // Percent entries pass "%" to the popup, and the preset ratio passes nothing.
        case kOverlapEntry: OpenNumberEdit(EntryOf(m_focusIndex), "%"); break;
        case kPresetEntry: OpenNumberEdit(EntryOf(m_focusIndex)); break;
        case kLatLonEntry: ToggleLatLon(); break;
        case kDefaultsEntry: FactoryDefaults(); break;
        default: break;
        }
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        // An accept with no open edit is returned to the caller as unhandled.
        if (!GetFieldEdit())
            return key;
        AcceptTyped();
        ShowValues();
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        return 0;
    }
    return StandardKey(key);
}
