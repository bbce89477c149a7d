/*
 * Builds a screen of seven rows from kRows, each tying a button and a drop-down list to the list's
 * unit choices and to one atomic unit setting in g_Units, reached through a pointer to member.
 * OnInitDialog fills each list from its row, and ShowValues selects the line whose unit matches
 * the current setting. A touch on a button drops its list. A selection change stores that line's
 * unit through ApplySelection. With the keypad, BACK or RIGHT opens the focused row's list, UP and
 * DOWN step through it, and a second BACK or RIGHT closes the list and applies the line. Leaving
 * by BACK saves the units before going back.
 */
#include "app/DUnitsAdv.h"

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"

// The speed list offers knots last, after the two the other lists have.
const DUnitsAdv::Row DUnitsAdv::kRows[kRowCount] = {
    {1205, 1171, SMsg::Key(MSG_BUTTONS, 19020), "Distance", {{"Feet", UNITS_US}, {"Meters", UNITS_METRIC}}, 2, 0, &UnitSettings::Distance},
    {1137, 1005, SMsg::Key(MSG_BUTTONS, 19022), "Speed", {{"MPH", UNITS_US}, {"KM/H", UNITS_METRIC}, {"KNOTS", UNITS_NAUTICAL}}, 3, 1,
     &UnitSettings::Speed},
    {1226, 1229, SMsg::Key(MSG_BUTTONS, 19024), "Volume", {{"Gallon / Pound", UNITS_US}, {"Liter / Kilogram", UNITS_METRIC}}, 2, 1,
     &UnitSettings::Volume},
    {1140, 1008, SMsg::Key(MSG_BUTTONS, 19026), "Area", {{"Acres", UNITS_US}, {"Hectares", UNITS_METRIC}}, 2, 1, &UnitSettings::Area},
    {1206, 1174, SMsg::Key(MSG_BUTTONS, 19028), "Altitude", {{"Feet", UNITS_US}, {"Meters", UNITS_METRIC}}, 2, 1, &UnitSettings::Altitude},
    {1195, 1230, SMsg::Key(MSG_BUTTONS, 19030), "Cross Track", {{"Feet", UNITS_US}, {"Meters", UNITS_METRIC}}, 2, 1, &UnitSettings::XTrack},
    {1141, 1176, SMsg::Key(MSG_BUTTONS, 19032), "Temperature", {{"Fahrenheit", UNITS_US}, {"Celsius", UNITS_METRIC}}, 2, 1,
     &UnitSettings::Temperature},
};

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DUnitsAdv::kTemplate, "Units Advanced Setup", false);
    const uint32_t shown = WS_VISIBLE | WS_TABSTOP;
    const uint32_t list = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    // One button a row with its list beside it.
    for (int i = 0; i < DUnitsAdv::kRowCount; ++i) {
        const DUnitsAdv::Row& row = DUnitsAdv::kRows[i];
        // Rows are 29 apart from y 24, so row 0 sits at 24 and the seventh row (i 6) at 198; the
        // 26-high buttons leave a 3-unit gap.
        const int y = 24 + i * 29;
        t.items.push_back({row.button, "BUTTON", row.caption, shown, 10, y, 110, 26});
        // In a Win32 dialog template, a drop-down combo box's height (90 here) includes the opened
        // list.
        t.items.push_back({row.list, "COMBOBOX", "", list, 130, y, 170, 90});
    }
    return t;
}

// Being a namespace-scope object, the template is built and registered once, during static
// initialisation.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DUnitsAdv::DUnitsAdv(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DUnitsAdv::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    for (int i = 0; i < kRowCount; ++i) {
        DDX_Control(dx, kRows[i].button, m_buttons[i]);
        DDX_Control(dx, kRows[i].list, m_lists[i]);
    }
}

bool DUnitsAdv::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SVLFocusEntry table[kRowCount];
    for (int i = 0; i < kRowCount; ++i)
        table[i] = {&m_buttons[i], kRows[i].button, kRows[i].textKey};
    // Focus entry i is row i's button; FocusedRow turns a focus index into a row by subtracting 1,
    // so the table must stay in kRows order.
    SetFocusTable(table, kRowCount);
    for (int i = 0; i < kRowCount; ++i) {
        SetDialogFont({kRows[i].list});
        SetListHeights(m_lists[i], true);
        // Lines are added in table order, so list line c stands for choices[c]; ShowValues and
        // ApplySelection both depend on this.
        for (int c = 0; c < kRows[i].count; ++c)
            m_lists[i].AddString(kRows[i].choices[c].name);
    }
    ShowValues();
    return true;
}

void DUnitsAdv::ShowValues()
{
    for (int i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        const int unit = (g_Units.*row.unit).load();
        int line = row.otherLine;
        for (int c = 0; c < row.count; ++c)
            if (row.choices[c].unit == unit)
                line = c;
        m_lists[i].SetCurSel(line);
    }
}

void DUnitsAdv::ApplySelection(int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    // GetCurSel returns -1 (CB_ERR) when nothing is selected; the range check then writes nothing,
    // but the lists are still shown again.
    const int line = m_lists[row].GetCurSel();
    if (line >= 0 && line < kRows[row].count)
        g_Units.*kRows[row].unit = kRows[row].choices[line].unit;
    ShowValues();
}

int DUnitsAdv::FocusedRow() const
{
    // Focus indexes 1 to 7 map to rows 0 to 6; any other index, such as 0, gives -1, and the key
    // handlers then ignore list keys.
    return m_focusIndex >= 1 && m_focusIndex <= kRowCount ? m_focusIndex - 1 : -1;
}

void DUnitsAdv::OnBack()
{
    // Without a document nothing is written, but the page still goes back.
    if (g_pDoc)
        g_pDoc->LoadSaveUnits(1);
    SSetupPage::OnBack();
}

bool DUnitsAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    for (int i = 0; i < kRowCount; ++i) {
        if (code == BN_CLICKED && id == kRows[i].button) {
            DropList(m_lists[i]);
            return true;
        }
        if (code == CBN_SELCHANGE && id == kRows[i].list) {
            ApplySelection(i);
            return true;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DUnitsAdv::OnKey(int key)
{
    const int row = FocusedRow();
    // The first press opens the list and remembers its selected line; the press made while
    // m_navigationOff is set closes the list and applies the stepped line.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (row < 0)
            return 0;
        CComboBox& list = m_lists[row];
        if (!m_navigationOff) {
            OpenListForKeypad(list);
            m_steppedIndex = list.GetCurSel();
        } else {
            CloseListForKeypad(list);
            // The stepped line is selected again after the list closes, so that ApplySelection
            // reads that line.
            list.SetCurSel(m_steppedIndex);
            ApplySelection(row);
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // With navigation on, or with no row focused, UP and DOWN are passed on unhandled.
        if (!m_navigationOff || row < 0)
            return key;
        CComboBox& list = m_lists[row];
        m_steppedIndex = StepIndex(list.GetCurSel(), kRows[row].count, key, kPastEndToFirst);
        list.SetCurSel(m_steppedIndex);
        return 0;
    }
    // F1 is swallowed on this page.
    if (IsKey(key, VK_F1))
        return 0;
    return StandardKey(key);
}
