/*
 * Builds and runs the flow control setup page: a registered layout with type and mode lists,
 * target rate and volume fields, two reset buttons and a SETUP/BACK/EXIT strip. Every control
 * reads from or writes straight into g_FlowControl and the document g_pDoc. Refresh reapplies the
 * stored type, rebuilds the type list and rewrites every field, and most handlers end by calling
 * it. Touch input acts through button clicks and number pads. Keypad input walks a focus table,
 * steps open lists with Up and Down, and edits fields through the field-edit popup, which
 * OnFieldAccepted stores. A one-second timer watches the detected controller kind, kept in a
 * static that every instance shares.
 */
#include "flowsetup/DFlowControl.h"

#include <cmath>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/FlowPageUnits.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "ui/CKeypadSup.h"
#include "ui/ConfirmBox.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

// Controls sit left of a button strip spanning x 308 to 416; the map and channel controls are laid
// out here but hidden in OnInitDialog.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DFlowControl::kTemplate, "Flow Control Setup");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    constexpr uint32_t kField = WS_VISIBLE | WS_BORDER | ES_READONLY;
    using D = DFlowControl;
    t.items.push_back({D::kControllerText, "STATIC", "System Detecting Flow Controller...", kText, 11, 4, 291, 16});
    t.items.push_back({D::kTypeButton, "BUTTON", "Flow\nControl", kButton, 10, 24, 90, 36});
    t.items.push_back({D::kTypeList, "COMBOBOX", "", kList, 103, 24, 175, 164});
    t.items.push_back({D::kModeButton, "BUTTON", "Flow\nMode", kButton, 10, 67, 90, 36});
    t.items.push_back({D::kModeList, "COMBOBOX", "", kList, 103, 67, 175, 125});
    t.items.push_back({D::kTargetButton, "BUTTON", "Target\nRate", kButton, 10, 110, 90, 36});
    t.items.push_back({D::kTargetField, "EDIT", "", kField, 103, 116, 75, 22});
    t.items.push_back({D::kRateUnitText, "STATIC", "Gal/Acre", kText, 182, 117, 66, 22});
    t.items.push_back({D::kPmapButton, "BUTTON", "Prescription\nMap", kButton, 10, 153, 90, 36});
    t.items.push_back({D::kPmapText, "STATIC", "PMap name", kText, 103, 160, 196, 22});
    t.items.push_back({D::kVolumeButton, "BUTTON", "Volume", kButton, 10, 196, 90, 36});
    t.items.push_back({D::kVolumeField, "EDIT", "", kField, 103, 202, 56, 24});
    t.items.push_back({D::kVolumeUnitText, "STATIC", "Gallons", kText, 164, 203, 50, 22});
    t.items.push_back({D::kChannelButton, "BUTTON", "Mode", kButton, 224, 198, 75, 31});
    t.items.push_back({D::kChannelText, "STATIC", "Single", kText, 225, 238, 74, 31});
    t.items.push_back({D::kResetVolumeButton, "BUTTON", "Reset\nVolume", kButton, 10, 239, 90, 40});
    t.items.push_back({D::kResetAreaButton, "BUTTON", "Reset\nTotal Area", kButton, 117, 239, 88, 40});
    SGatePage::AddButtonStrip(t, RECT{308, 0, 416, 277},
                              {{SVLDialog::kSetupButton, "SETUP", 328, 11, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "BACK", 328, 99, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 328, 188, SVLDialog::kExitHint}});
    return t;
}

// Registered during static initialisation so that the page can be created from kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

// The type list: its entries with their control types, Monitor Only for the serial controllers only.
struct TypeEntry {
    uint16_t text;
    int type;
};
// Entries appear in list order; FillTypeList skips the Monitor Only row unless the family equals
// kSerialFamily, so other families list Constant Rate and then OFF.
constexpr TypeEntry kTypeEntries[] = {
    {11614, FCT_CONSTANT_RATE},
    {11612, FCT_MONITOR_ONLY},
    {11610, FCT_OFF},
};
// Only this family gets Monitor Only and an enabled mode list.
constexpr int kSerialFamily = 2;
// Mode texts by list index: index 1 is selected for dry product and index 0 otherwise.
constexpr uint16_t kModeTexts[] = {11642, 11644};

// Half the pad's last decimal: a value within it of the one shown was not changed.
constexpr double kUnchangedRate = 0.00005;

}  // namespace

// Starts unknown, so the first timer tick that sees a known kind refreshes the page. Being static,
// it carries across pages, and a later page does not refresh for a kind that was already shown.
int DFlowControl::s_kindShown = FCK_UNKNOWN;

BEGIN_MESSAGE_MAP(DFlowControl, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DFlowControl::DFlowControl(CWnd* parent) : SSetupPage(kTemplate, parent, kAdvancedScreen, MSG_FLOW)
{
    // The target and volume fields are tied to their buttons; kAdvancedScreen is given to the base
    // as this page's setup target.
    SetFieldButtons({{kTargetField, kTargetButton}, {kVolumeField, kVolumeButton}});
    OpenPage(kTemplate, parent);
}

void DFlowControl::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The button order matches the focus table in OnInitDialog and the Entry values from
    // kTypeEntry to kChannelEntry.
    const int ids[8] = {kTypeButton,   kModeButton,        kTargetButton,    kPmapButton,
                        kVolumeButton, kResetVolumeButton, kResetAreaButton, kChannelButton};
    for (int i = 0; i < 8; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kTypeList, m_typeList);
    DDX_Control(dx, kModeList, m_modeList);
}

bool DFlowControl::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[8] = {
        {&m_buttons[0], kTypeButton, SMsg::Key(MSG_BUTTONS, 18500)},
        {&m_buttons[1], kModeButton, SMsg::Key(MSG_BUTTONS, 18502)},
        {&m_buttons[2], kTargetButton, SMsg::Key(MSG_BUTTONS, 18504)},
        {&m_buttons[3], kPmapButton, SMsg::Key(MSG_BUTTONS, 18506)},
        {&m_buttons[4], kVolumeButton, SMsg::Key(MSG_BUTTONS, 18508)},
        {&m_buttons[5], kResetVolumeButton, SMsg::Key(MSG_BUTTONS, 18510)},
        {&m_buttons[6], kResetAreaButton, SMsg::Key(MSG_BUTTONS, 18512)},
        {&m_buttons[7], kChannelButton, SMsg::Key(MSG_BUTTONS, 18022)},
    };
    SetFocusTable(table, 8);
    SetDialogFont({kControllerText, kTypeList, kModeList, kTargetField, kRateUnitText, kPmapText, kVolumeField,
                   kVolumeUnitText, kChannelText});
    SetListHeights(m_typeList, true);
    SetListHeights(m_modeList, true);
    // Starts the once-a-second poll handled by OnTimer; OnCancel kills it.
    SetTimer(kKindTimer, kKindTimerMs);
    // The map's page and the dual channel's switch are not offered here.
    for (int id : {kPmapButton, kPmapText, kChannelButton, kChannelText})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    FocusItem(kTypeEntry);

    FillTypeList();
    // The mode list is filled once; only the type list depends on the family and is rebuilt later.
    m_modeList.ResetContent();
    for (uint16_t text : kModeTexts)
        m_modeList.AddString(g_MsgTable.Get(MSG_DISPLAY, text));
    Refresh();

    const int family = theApp.m_flowCtrlFamily.load();
    // Families other than the serial one cannot change the liquid or dry mode here.
    if (family != kSerialFamily) {
        GetDlgItem(kModeButton)->EnableWindow(false);
        m_modeList.EnableWindow(false);
    }
    // When the family is 1, the SETUP button and its hint are hidden.
    if (family == 1) {
        GetDlgItem(kSetupButton)->ShowWindow(SW_HIDE);
        GetDlgItem(kSetupHint)->ShowWindow(SW_HIDE);
    }
    return true;
}

// Reads the family again on each call, so a family detected after the page opened changes the list
// at the next fill.
void DFlowControl::FillTypeList()
{
    const int family = theApp.m_flowCtrlFamily.load();
    m_typeList.ResetContent();
    for (const TypeEntry& entry : kTypeEntries) {
        if (entry.type == FCT_MONITOR_ONLY && family != kSerialFamily)
            continue;
        const int index = m_typeList.AddString(g_MsgTable.Get(MSG_DISPLAY, entry.text));
        m_typeList.SetItemData(index, static_cast<uintptr_t>(entry.type));
    }
    SelectType(g_FlowControl.CtrlType.load());
}

void DFlowControl::SelectType(int type)
{
    // A type the list does not offer (set elsewhere) shows as the first entry and is kept.
    for (int i = 0; i < m_typeList.GetCount(); ++i)
        if (static_cast<int>(m_typeList.GetItemData(i)) == type) {
            m_typeList.SetCurSel(i);
            return;
        }
    m_typeList.SetCurSel(0);
}

// Reapplies the stored type through SetCtrlType before reading anything else. Both constant rate
// types copy the target rate into the desired rate, and zone control is set only for the poly one.
// The poly type has no list entry, so it shows as the first entry. With no document the volume
// shows as 0, and the rate controls are disabled for Monitor Only.
void DFlowControl::Refresh()
{
    CFlowControl& flow = g_FlowControl;
    const int type = flow.CtrlType.load();
    flow.SetCtrlType(type);
    FillTypeList();
    if (type == FCT_CONSTANT_RATE || type == FCT_CONSTANT_RATE_POLY) {
        flow.m_desiredRate = flow.GetTargetRate();
        flow.m_zoneControl = type == FCT_CONSTANT_RATE_POLY;
    }
    // Dry product selects index 1; any other mode selects index 0.
    m_modeList.SetCurSel(flow.CtrlMode.load() == FCM_DRY ? 1 : 0);

    SetDlgItemText(kVolumeField, FlowPageUnits::VolumeText(g_pDoc ? g_pDoc->m_sprayVolume.load() : 0.0));
    SetDlgItemText(kVolumeUnitText, FlowPageUnits::QuantityName());
    SetDlgItemText(kTargetField, FlowPageUnits::RateText(flow.GetTargetRate()));
    SetDlgItemText(kRateUnitText, FlowPageUnits::RateLabel());
    if (g_pDoc)
        SetDlgItemText(kControllerText, g_pDoc->GetControllerTypeText());

    const bool rated = type != FCT_MONITOR_ONLY;
    for (int id : {kTargetButton, kTargetField, kRateUnitText})
        GetDlgItem(id)->EnableWindow(rated);
}

// Does nothing while the detected kind equals s_kindShown; a change updates the controller text,
// records the new kind and refreshes the page.
void DFlowControl::OnTimer(uintptr_t id)
{
    if (id != kKindTimer)
        return;
    const int kind = g_FlowControl.GetControllerKind();
    if (kind == s_kindShown)
        return;
    if (g_pDoc)
        SetDlgItemText(kControllerText, g_pDoc->GetControllerTypeText());
    s_kindShown = kind;
    Refresh();
}

// Refreshes the document caption first; the timer is killed only while a window handle still
// exists.
void DFlowControl::OnCancel()
{
    if (CVelmoraDoc* doc = g_pDoc)
        doc->RefreshCaption();
    if (m_hWnd)
        KillTimer(kKindTimer);
    SSetupPage::OnCancel();
}

// Every way out (BACK, EXIT, SETUP) restores the controller mode before the base or the menu moves
// on.
void DFlowControl::OnBack()
{
    g_FlowControl.RestoreMode();
    SSetupPage::OnBack();
}

void DFlowControl::OnExit()
{
    g_FlowControl.RestoreMode();
    SSetupPage::OnExit();
}

// Goes to the advanced screen directly, without the base's back or exit handling.
void DFlowControl::OnAdvanced()
{
    g_FlowControl.RestoreMode();
    g_Menus.GoToScreen(kAdvancedScreen);
}

// Under touch input, the chosen type is stored and the page refreshed here; under keypad input,
// StepOpenList has stored it already. The older-controller step reads the stored type, so it runs
// in both modes, and any type value from FCT_CONSTANT_RATE to FCT_VARIABLE_RATE inclusive counts
// as a rate type.
void DFlowControl::OnTypeSelected()
{
    const int index = m_typeList.GetCurSel();
    if (index < 0)
        return;
    const int type = static_cast<int>(m_typeList.GetItemData(index));
    if (theApp.InputMode == INPUT_TOUCH) {
        g_FlowControl.SetCtrlType(type);
        Refresh();
    }
    // An older controller switches at once: OFF closes its valve, a rate type calibrates it.
    if (g_FlowControl.GetControllerKind() == FCK_CORVANE) {
        const int now = g_FlowControl.CtrlType.load();
        if (now == FCT_OFF)
            g_FlowControl.PulseMode(true);
        else if (now >= FCT_CONSTANT_RATE && now <= FCT_VARIABLE_RATE)
            g_FlowControl.SendCalibration();
    }
}

// Only indices 0 and 1 are stored as the mode; no selection (-1) stores nothing but still
// refreshes the page.
void DFlowControl::OnModeSelected()
{
    const int index = m_modeList.GetCurSel();
    if (index == 0 || index == 1)
        g_FlowControl.CtrlMode = index;
    Refresh();
}

void DFlowControl::OnTargetRate()
{
    CFlowControl& flow = g_FlowControl;
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, 6501);
    entry.width = 4;
    entry.decimals = 4;
    entry.minimum = 0.0;
    entry.maximum = kMaxTargetRate;
    const double shown = flow.ToDisplayRate(flow.GetTargetRate(), &entry.units);
    double typed = 0.0;
    // The value shown goes back only when the pilot changed it: a pad accepted unchanged
    // leaves the stored rate as it was, without a round trip through the display units.
    if (EditOnPad(entry, shown, false, typed)) {
        const bool unchanged = std::fabs(typed - shown) < kUnchangedRate;
        const double rate = unchanged ? flow.GetTargetRate() : flow.FromDisplayRate(typed);
        if (CVelmoraDoc* doc = g_pDoc)
            if (SPMap* map = doc->GetPrescriptionMap())
                map->SetDefaultRate(rate);
        flow.TargetRate = rate;
        Refresh();
    }
    // Whether or not the pad was accepted, a constant rate type with spraying on takes the current
    // target as its desired rate.
    const int type = flow.CtrlType.load();
    if ((type == FCT_CONSTANT_RATE || type == FCT_CONSTANT_RATE_POLY) && g_pDoc && g_pDoc->GetSprayOn())
        flow.m_desiredRate = flow.GetTargetRate();
}

// Needs a document. The pad is seeded with the previous spray volume, not the current one, and
// FlowPageUnits::Fill writes the typed value into both.
void DFlowControl::OnVolume()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, 6502);
    entry.width = 4;
    entry.decimals = 1;
    entry.minimum = 0.0;
    entry.maximum = kMaxVolume;
    entry.units = FlowPageUnits::PadUnits();
    double typed = 0.0;
    if (!EditOnPad(entry, FlowPageUnits::PadValue(doc->m_previousSprayVolume.load()), false, typed))
        return;
    FlowPageUnits::Fill(doc->m_sprayVolume, doc->m_previousSprayVolume, typed);
    Refresh();
}

// The current volume is set back to the previous spray volume; with no document, only Refresh
// runs.
void DFlowControl::OnResetVolume()
{
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_sprayVolume = doc->m_previousSprayVolume.load();
    Refresh();
}

// Asks yes or no first; on yes, it clears the sprayed area and the document's four quantity
// totals. No Refresh follows, since Refresh shows none of these totals.
void DFlowControl::OnResetArea()
{
    if (ShowConfirmBox(g_MsgTable.Get(MSG_FLOW, 6770), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES)
        return;
    if (CVelmoraDoc* doc = g_pDoc) {
        doc->m_totalAreaSprayed = 0.0;
        doc->m_quantityApplied = 0.0;
        doc->m_dualQuantityApplied = 0.0;
        doc->m_swathQuantity = 0.0;
        doc->m_dualSwathQuantity = 0.0;
    }
}

bool DFlowControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // The type, mode, target and volume buttons act only under touch input; under keypad input,
    // those entries are reached through OnKey. SETUP and both reset buttons work in any mode.
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    if (code == BN_CLICKED) {
        switch (id) {
        case kSetupButton: OnAdvanced(); return true;
        case kTypeButton:
            if (touch)
                OpenTypeList();
            return true;
        case kModeButton:
            if (touch)
                DropList(m_modeList);
            return true;
        case kTargetButton:
            if (touch)
                OnTargetRate();
            return true;
        case kVolumeButton:
            if (touch)
                OnVolume();
            return true;
        case kResetVolumeButton: OnResetVolume(); return true;
        case kResetAreaButton: OnResetArea(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE) {
        // A selection change is consumed whichever control sent it.
        if (id == kTypeList)
            OnTypeSelected();
        else if (id == kModeList)
            OnModeSelected();
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DFlowControl::OpenTypeList()
{
    FillTypeList();
    DropList(m_typeList);
}

// Syncs the mode selection with the stored mode before opening the list for keypad stepping.
void DFlowControl::OpenModeList()
{
    m_modeList.SetCurSel(g_FlowControl.CtrlMode.load() == FCM_DRY ? 1 : 0);
    OpenListForKeypad(m_modeList);
}

// Keypad stepping in an open list stores each step at once. The type list is refilled first so
// that it matches the family. The mode list just toggles: 1 goes to 0, while 0 or no selection
// (-1) goes to 1.
void DFlowControl::StepOpenList(int key)
{
    if (m_focusIndex == kTypeEntry) {
        FillTypeList();
        const int index = StepIndex(m_typeList.GetCurSel(), m_typeList.GetCount(), key, kWrap);
        m_typeList.SetCurSel(index);
        if (index >= 0)
            g_FlowControl.SetCtrlType(static_cast<int>(m_typeList.GetItemData(index)));
    } else if (m_focusIndex == kModeEntry) {
        const int index = m_modeList.GetCurSel() == 1 ? 0 : 1;
        m_modeList.SetCurSel(index);
        g_FlowControl.CtrlMode = index;
    }
}

// Keypad editor for the target: range 0 to kMaxTargetRate with four decimals, in quantity per
// area.
void DFlowControl::OpenTargetEdit()
{
    OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_FLOW, 6510),
                  RangeText(0.0, kMaxTargetRate, 4,
                            FlowPageUnits::QuantityName() + "/" + FlowPageUnits::AreaName()));
}

// Volume is typed as digits only, so its range text shows no decimals.
void DFlowControl::OpenVolumeEdit()
{
    OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_FLOW, 6512),
                  RangeText(0.0, kMaxVolume, 0, FlowPageUnits::QuantityName()));
}

// BACK or RIGHT with navigation on: lists open, fields get an editor, and resets run at once; the
// hidden map and channel entries do nothing.
void DFlowControl::PressFocused()
{
    switch (m_focusIndex) {
    case kTypeEntry:
        FillTypeList();
        OpenListForKeypad(m_typeList);
        break;
    case kModeEntry: OpenModeList(); break;
    case kTargetEntry: OpenTargetEdit(); break;
    case kVolumeEntry: OpenVolumeEdit(); break;
    case kResetVolumeEntry: OnResetVolume(); break;
    case kResetAreaEntry: OnResetArea(); break;
    default: break;
    }
}

// Stores an accepted field edit according to the focus, and does nothing when no popup is open;
// any other focus just closes the editor.
void DFlowControl::OnFieldAccepted()
{
    CFlowControl& flow = g_FlowControl;
    DFieldEditSup* popup = GetFieldEdit();
    if (!popup)
        return;
    if (m_focusIndex == kTargetEntry) {
        AcceptFieldEdit(0.0, kMaxTargetRate, [&](double typed) {
            // Unlike the pad path there is no unchanged check: the typed value is always
            // converted, and the desired rate and the map's default rate follow at once.
            const double rate = FlowPageUnits::RateFromShown(typed);
            flow.TargetRate = rate;
            flow.m_desiredRate = rate;
            if (CVelmoraDoc* doc = g_pDoc)
                if (SPMap* map = doc->GetPrescriptionMap())
                    map->SetDefaultRate(rate);
        });
    } else if (m_focusIndex == kVolumeEntry) {
        AcceptFieldEdit(0.0, kMaxVolume, [&](double typed) {
            // The typed volume sets both the current and the previous volume, so a later reset
            // refills to it.
            if (CVelmoraDoc* doc = g_pDoc) {
                doc->m_sprayVolume = flow.FromDisplayQuantity(typed);
                doc->m_previousSprayVolume = doc->m_sprayVolume.load();
            }
        });
    } else {
        EndFieldEdit();
    }
}

// BACK or RIGHT with navigation off closes an open list on the type or mode entry; with navigation
// on, it presses the focused entry. Afterwards the page refreshes only if screen 39 is still
// current and the window still exists.
int DFlowControl::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_navigationOff && (m_focusIndex == kTypeEntry || m_focusIndex == kModeEntry)) {
            CloseListForKeypad(m_focusIndex == kTypeEntry ? m_typeList : m_modeList);
        } else if (!m_navigationOff) {
            PressFocused();
        }
        if (g_Menus.m_nScreen.load() == kScreen && m_hWnd)
            Refresh();
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // With navigation on, Up and Down are returned unhandled; with it off, they step the open
        // list.
        if (!m_navigationOff)
            return key;
        StepOpenList(key);
        return 0;
    }
    // F1 goes to the advanced screen the same way as SETUP.
    if (IsKey(key, VK_F1)) {
        OnAdvanced();
        return 0;
    }
    // Keys that the field-edit popup takes end here; every other key goes to StandardKey.
    if (FieldEditKey(key))
        return 0;
    return StandardKey(key);
}
