/*
 * Builds and runs the edge warning setup page: a registered dialog layout, a type list, and START
 * and END trigger fields whose values and unit labels Refresh rebuilds from g_EdgeWarning. The
 * stored type decides the rest. By time, the triggers are seconds. By distance, they are metres
 * shown through DistanceText in the current distance unit. Any other type is forced to off and the
 * trigger controls are disabled. Touch input edits a trigger through a number pad in EditOnPad;
 * keypad input opens a field edit in OpenEditor, and OnKey stores the number when it receives
 * kAccepted.
 */
#include "flowsetup/DEdgeWarning.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/EdgeWarningSettings.h"

namespace {

// Menu screen number of this page; OnKey refreshes after BACK or RIGHT only while g_Menus reports
// this screen as current.
constexpr int kScreen = 38;
// Feet in one metre, used both to show distances and to turn pad and field input in feet back into
// metres.
constexpr double kFeetPerMetre = 3.280839895013123;

// Lays out the controls on the setup page frame: each trigger row is a button, a read-only
// right-aligned value field and a unit label that starts as Seconds and is rewritten by Refresh.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DEdgeWarning::kTemplate, "Edge Warning Setup", false);
    constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kValue = WS_VISIBLE | ES_READONLY | ES_RIGHT;
    t.items.push_back({DEdgeWarning::kTypeButton, "BUTTON", "Edge\nWarning Type", kShown, 10, 30, 120, 36});
    t.items.push_back({DEdgeWarning::kTypeList, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 140, 36,
                       160, 150});
    t.items.push_back({DEdgeWarning::kStartButton, "BUTTON", "START TRIGGER", kShown, 10, 84, 120, 36});
    t.items.push_back({DEdgeWarning::kStartValue, "EDIT", "", kValue, 140, 92, 80, 20});
    t.items.push_back({DEdgeWarning::kStartUnit, "STATIC", "Seconds", WS_VISIBLE | SS_LEFT, 228, 94, 110, 18});
    t.items.push_back({DEdgeWarning::kEndButton, "BUTTON", "END TRIGGER", kShown, 10, 138, 120, 36});
    t.items.push_back({DEdgeWarning::kEndValue, "EDIT", "", kValue, 140, 146, 80, 20});
    t.items.push_back({DEdgeWarning::kEndUnit, "STATIC", "Seconds", WS_VISIBLE | SS_LEFT, 228, 148, 110, 18});
    return t;
}

// Registered during static initialisation so that the page can be created from kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// Picks a factor, a decimal count and a unit message by unit system and by size, then formats the
// value. Example: under metric, 2500 m is at least 1000, so factor 0.001 with one decimal gives "
// 2.5". Under US units, 300 m is below 1609.344, so 300 × 3.2808 = 984.25 prints as "    984".
std::string DEdgeWarning::DistanceText(double metres, std::string& unit)
{
    struct Scale {
        double factor;
        int decimals;
        int unitText;
    };
    Scale scale{1.0, 0, 0};
    switch (static_cast<int>(g_Units.Distance)) {
    case UNITS_US:
        scale = metres < 1609.344 ? Scale{kFeetPerMetre, 0, 1071} : Scale{0.0006213711922373339, 1, 1074};
        break;
    case UNITS_NAUTICAL:
        scale = metres < 1851.9962 ? Scale{kFeetPerMetre, 0, 1071} : Scale{0.0005399579113607253, 1, 1075};
        break;
    case UNITS_METRIC: scale = metres < 1000.0 ? Scale{1.0, 0, 1101} : Scale{0.001, 1, 1104}; break;
    default: break;
    }
    // An unknown distance unit keeps the default scale of factor 1, no decimals and message 0, so
    // the metres print unchanged and no case here writes unit.
    switch (scale.unitText) {
    case 1071: unit = g_MsgTable.Get(MSG_MAIN, 1071); break;
    case 1074: unit = g_MsgTable.Get(MSG_MAIN, 1074); break;
    case 1075: unit = g_MsgTable.Get(MSG_MAIN, 1075); break;
    case 1101: unit = g_MsgTable.Get(MSG_MAIN, 1101); break;
    case 1104: unit = g_MsgTable.Get(MSG_MAIN, 1104); break;
    default: break;
    }
    const double shown = metres * scale.factor;
    // Both formats pad to seven characters, so the right-aligned value fields line up in every
    // unit.
    return scale.decimals ? plat::Format("%7.1f", shown) : plat::Format("%7.0f", shown);
}

// Pairs each trigger value field with its button before the window opens; kNoSetupScreen is passed
// as this page's setup target.
DEdgeWarning::DEdgeWarning(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_SETUP)
{
    SetFieldButtons({{kStartValue, kStartButton}, {kEndValue, kEndButton}});
    OpenPage(kTemplate, parent);
}

void DEdgeWarning::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The button order here (type, start, end) is the order of the focus table in OnInitDialog.
    const int ids[3] = {kTypeButton, kStartButton, kEndButton};
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kTypeList, m_typeList);
    // The unit labels are bound as text, so Refresh changes m_startUnit and m_endUnit and then
    // pushes them with UpdateData(false).
    DDX_Text(dx, kStartUnit, m_startUnit);
    DDX_Text(dx, kEndUnit, m_endUnit);
}

bool DEdgeWarning::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Focus entries are in the order type, start, end, the same order as kTypeEntry, kStartEntry
    // and kEndEntry, which OnKey compares with m_focusIndex.
    const SVLFocusEntry table[3] = {
        {&m_buttons[0], kTypeButton, SMsg::Key(MSG_BUTTONS, 18680)},
        {&m_buttons[1], kStartButton, SMsg::Key(MSG_BUTTONS, 18682)},
        {&m_buttons[2], kEndButton, SMsg::Key(MSG_BUTTONS, 18684)},
    };
    SetFocusTable(table, 3);
    SetDialogFont({kTypeList, kStartValue, kEndValue, kStartUnit, kEndUnit});
    SetListHeights(m_typeList, true);
    // The list is filled before Refresh, which selects the stored type in it and sets the trigger
    // fields.
    FillTypeList();
    Refresh();
    return true;
}

// Rebuilds the three type entries. Each entry's item data is its position 0, 1 or 2, which
// SelectType compares with g_EdgeWarning.Type and OnKey passes to SetType.
void DEdgeWarning::FillTypeList()
{
    m_typeList.ResetContent();
    const int texts[3] = {11650, 11652, 11654};
    for (int type = 0; type < 3; ++type) {
        std::string text;
        switch (texts[type]) {
        case 11650: text = g_MsgTable.Get(MSG_DISPLAY, 11650); break;
        case 11652: text = g_MsgTable.Get(MSG_DISPLAY, 11652); break;
        default: text = g_MsgTable.Get(MSG_DISPLAY, 11654); break;
        }
        m_typeList.SetItemData(m_typeList.AddString(text), static_cast<uintptr_t>(type));
    }
    // Rebuilding clears the selection, so the stored type is selected again at once.
    SelectType();
}

// A stored type that no entry carries leaves the first entry selected.
void DEdgeWarning::SelectType()
{
    int index = 0;
    for (int i = 0; i < m_typeList.GetCount(); ++i)
        if (static_cast<int>(m_typeList.GetItemData(i)) == g_EdgeWarning.Type) {
            index = i;
            break;
        }
    m_typeList.SetCurSel(index);
}

// Shows the current settings. By time, it shows the stored seconds with two decimals. By distance,
// it shows DistanceText's value and unit, for example 150 m under metric as "    150" with the
// matching unit text.
void DEdgeWarning::Refresh()
{
    SelectType();
    const int controls[6] = {kStartValue, kEndValue, kStartUnit, kEndUnit, kStartButton, kEndButton};
    bool enabled = true;
    if (g_EdgeWarning.Type == EdgeWarningSettings::kByTime) {
        SetDlgItemText(kStartValue, plat::Format("%7.2f", g_EdgeWarning.StartTime));
        SetDlgItemText(kEndValue, plat::Format("%7.2f", g_EdgeWarning.EndTime));
        m_startUnit = "Seconds";
        m_endUnit = "Seconds";
    } else if (g_EdgeWarning.Type == EdgeWarningSettings::kByDistance) {
        SetDlgItemText(kStartValue, DistanceText(g_EdgeWarning.StartDist, m_startUnit));
        SetDlgItemText(kEndValue, DistanceText(g_EdgeWarning.EndDist, m_endUnit));
    } else {
        // Any type other than time or distance is stored back as off, and the values, units and
        // trigger buttons are disabled; the labels keep their previous text.
        g_EdgeWarning.Type = EdgeWarningSettings::kOff;
        enabled = false;
    }
    for (int id : controls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enabled);
    // Pushes the unit strings into the labels; the value fields were set directly above.
    UpdateData(false);
}

// US and nautical distance units both type in feet, since only metric returns true.
bool DEdgeWarning::TypedInMetres()
{
    return g_Units.Distance == UNITS_METRIC;
}

// Example: in feet, 500 typed becomes 500 / 3.2808 = 152.4 metres.
double DEdgeWarning::TypedToMetres(double typed)
{
    return TypedInMetres() ? typed : typed / kFeetPerMetre;
}

// Touch path: a number pad with two decimals from 0 to the time or distance maximum, seeded with
// the stored trigger. For distance, the pad works in feet or metres, not the miles or kilometres
// the field may show: 2000 m under US units reads 1.2 on the page but 6561.68 on the pad.
void DEdgeWarning::EditOnPad(bool start)
{
    const bool byTime = g_EdgeWarning.Type == EdgeWarningSettings::kByTime;
    // Off has no trigger values to edit.
    if (!byTime && g_EdgeWarning.Type != EdgeWarningSettings::kByDistance)
        return;
    const std::string distanceUnit = g_MsgTable.Get(MSG_MAIN, TypedInMetres() ? 1101 : 1071);
    NumberEntry entry;
    entry.width = 5;
    entry.decimals = 2;
    entry.minimum = 0.0;
    double value = 0.0;
    if (byTime) {
        entry.title = g_MsgTable.Get(MSG_LOG, start ? 5150 : 5152);
        entry.maximum = kMaxTime;
        // By time, the pad's unit is the page's own label text, Seconds.
        entry.units = start ? m_startUnit : m_endUnit;
        value = start ? g_EdgeWarning.StartTime : g_EdgeWarning.EndTime;
    } else {
        entry.title = g_MsgTable.Get(MSG_LOG, start ? 5154 : 5156);
        entry.maximum = kMaxDistance;
        entry.units = distanceUnit;
        const double metres = start ? g_EdgeWarning.StartDist : g_EdgeWarning.EndDist;
        value = TypedInMetres() ? metres : metres * kFeetPerMetre;
    }
    double typed = 0.0;
    if (SSetupPage::EditOnPad(entry, value, false, typed)) {
        if (byTime)
            (start ? g_EdgeWarning.StartTime : g_EdgeWarning.EndTime) = typed;
        else
            (start ? g_EdgeWarning.StartDist : g_EdgeWarning.EndDist) = TypedToMetres(typed);
    }
    // Runs whether or not the pad was accepted, so the fields always show the stored values again.
    Refresh();
}

// Keypad path: opens a decimal field edit titled for the trigger with its allowed range, for
// example "   0.00 -  999.99" followed by the unit. The typed number is stored later, when OnKey
// receives kAccepted.
void DEdgeWarning::OpenEditor(bool start)
{
    const bool byTime = g_EdgeWarning.Type == EdgeWarningSettings::kByTime;
    if (!byTime && g_EdgeWarning.Type != EdgeWarningSettings::kByDistance)
        return;
    const std::string unit = byTime ? (start ? m_startUnit : m_endUnit)
                                    : g_MsgTable.Get(MSG_MAIN, TypedInMetres() ? 1101 : 1071);
    const std::string title =
        byTime ? g_MsgTable.Get(MSG_LOG, start ? 5150 : 5152) : g_MsgTable.Get(MSG_LOG, start ? 5154 : 5156);
    OpenFieldEdit(DFieldEditSup::kDecimal, title,
                  plat::Format("%7.2f - %7.2f %s", 0.0, byTime ? kMaxTime : kMaxDistance, unit.c_str()));
}

// The type button drops the list only under touch input; the trigger buttons open the pad in any
// input mode.
bool DEdgeWarning::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kTypeButton:
            if (theApp.InputMode == INPUT_TOUCH) {
                FillTypeList();
                DropList(m_typeList);
            }
            return true;
        case kStartButton: EditOnPad(true); return true;
        case kEndButton: EditOnPad(false); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE && id == kTypeList) {
        // The selection change is applied only under touch input, but it is consumed in every mode
        // so the base never sees it; under keypad input OnKey stores the type as it steps.
        if (theApp.InputMode == INPUT_TOUCH) {
            const int index = m_typeList.GetCurSel();
            if (index >= 0)
                g_EdgeWarning.SetType(static_cast<int>(m_typeList.GetItemData(index)));
            Refresh();
        }
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DEdgeWarning::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // An open list, or navigation off with no field edit open, means the key closes the list;
        // otherwise it opens the list or editor for the focused entry.
        if (m_typeList.GetDroppedState() || (m_navigationOff && !GetFieldEdit())) {
            CloseListForKeypad(m_typeList);
        } else {
            switch (m_focusIndex) {
            case kTypeEntry:
                FillTypeList();
                OpenListForKeypad(m_typeList);
                break;
            case kStartEntry: OpenEditor(true); break;
            case kEndEntry: OpenEditor(false); break;
            default: break;
            }
        }
        // Refresh is skipped while a field edit is open, and also once another screen has become
        // current.
        if (g_Menus.m_nScreen == kScreen && !GetFieldEdit())
            Refresh();
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // With navigation on, Up and Down go back to the caller unhandled.
        if (!m_navigationOff)
            return key;
        if (m_focusIndex == kTypeEntry) {
            // With navigation off on the type entry, this steps the selection with wrap and stores
            // the type at once; trigger enabling catches up at the Refresh after the list closes.
            const int index = StepIndex(m_typeList.GetCurSel(), m_typeList.GetCount(), key, kWrap);
            m_typeList.SetCurSel(index);
            if (index >= 0)
                g_EdgeWarning.SetType(static_cast<int>(m_typeList.GetItemData(index)));
            UpdateData(false);
        }
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        if (!GetFieldEdit())
            return key;
        const bool start = m_focusIndex == kStartEntry;
        // The number pad's limits: by time or by distance in the unit shown.
        const double maximum = g_EdgeWarning.Type == EdgeWarningSettings::kByTime ? kMaxTime : kMaxDistance;
        // The lambda stores only when a trigger entry has focus: a time is stored as typed, a
        // distance is turned into metres first.
        AcceptFieldEdit(0.0, maximum, [&](double x) {
            if (m_focusIndex != kStartEntry && m_focusIndex != kEndEntry)
                return;
            if (g_EdgeWarning.Type == EdgeWarningSettings::kByTime)
                (start ? g_EdgeWarning.StartTime : g_EdgeWarning.EndTime) = x;
            else if (g_EdgeWarning.Type == EdgeWarningSettings::kByDistance)
                (start ? g_EdgeWarning.StartDist : g_EdgeWarning.EndDist) = TypedToMetres(x);
        });
        return 0;
    }
    // Cancel ends the field edit with nothing stored.
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        return 0;
    }
    return StandardKey(key);
}
