/*
 * Lays out and runs the pattern-options page. m_offset holds the offset in metres, always as a
 * magnitude; the unit setting only changes how it is shown and typed, converting by the two
 * factors below. The offset can be typed on the number pad (OnOffset) or in the keypad field
 * editor (OnFieldAccepted). The L/R button flips the swathing direction at once, and Reset hands
 * m_offset to the swathing's current pattern and returns to the map.
 */
#include "guidance/DPatterns.h"

#include <algorithm>
#include <cmath>

#include "app/CVLMenus.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

constexpr double kFeetPerMetre = 3.280839895013123;
// 9999.9 ft times 0.3048 is 3047.97 m, so the feet limit sits just under the 3048 m limit.
constexpr double kMetresPerFoot = 0.3048;
constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DPatterns::kTemplate, "Pattern Options", false);
    t.items.push_back({DPatterns::kOffsetButton, "BUTTON", "Offset", kShown, 30, 40, 110, 36});
    t.items.push_back({DPatterns::kOffsetText, "STATIC", "", WS_VISIBLE | SS_LEFT, 150, 50, 100, 16});
    t.items.push_back({DPatterns::kUnitText, "STATIC", "", WS_VISIBLE | SS_LEFT, 254, 50, 80, 16});
    t.items.push_back({DPatterns::kSideButton, "BUTTON", "L/R", kShown, 30, 90, 110, 36});
    t.items.push_back({DPatterns::kResetButton, "BUTTON", "Reset", kShown, 30, 140, 110, 36});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DPatterns::DPatterns(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    SetFieldButtons({{kOffsetText, kOffsetButton}});
    OpenPage(kTemplate, parent);
}

bool DPatterns::Metric()
{
    return g_Units.Distance == UNITS_METRIC;
}

double DPatterns::MaxShown()
{
    return Metric() ? kMaxOffsetMetres : kMaxOffsetFeet;
}

void DPatterns::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kOffsetButton, m_buttons[0]);
    DDX_Control(dx, kSideButton, m_buttons[1]);
    DDX_Control(dx, kResetButton, m_buttons[2]);
}

bool DPatterns::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[3] = {
        {&m_buttons[0], kOffsetButton, SMsg::Key(MSG_BUTTONS, 18200)},
        {&m_buttons[1], kSideButton, SMsg::Key(MSG_BUTTONS, 18202)},
        {&m_buttons[2], kResetButton, SMsg::Key(MSG_BUTTONS, 18204)},
    };
    SetFocusTable(table, 3);
    SetDialogFont({kOffsetText, kUnitText});
    m_offset = g_Swathing.GetUserOffset();
    ShowValues();
    return true;
}

void DPatterns::ShowValues()
{
    // The shown value is first clamped to 0..3048 m; e.g. 100 m shows as 328.1 when the units are
    // feet.
    const double metres = std::clamp(m_offset, 0.0, kMaxOffsetMetres);
    const double shown = Metric() ? metres : metres * kFeetPerMetre;
    // The side is read from the swathing rather than from the page, so OnSide's change shows here
    // at once.
    const bool right = g_Swathing.GetDirection() == PD_RIGHT;
    SetDlgItemText(kOffsetText, plat::Format("%s %6.1f", g_MsgTable.Get(MSG_MAIN, right ? 1511 : 1512).c_str(), shown));
    SetDlgItemText(kUnitText, g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071));
    if (CWnd* reset = GetDlgItem(kResetButton))
        reset->EnableWindow(g_Swathing.GetCurrentPattern() != nullptr);
}

void DPatterns::OnOffset()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_SETUP, 3601);
    entry.units = g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071);
    entry.width = 4;
    entry.decimals = 1;
    entry.minimum = -MaxShown();
    entry.maximum = MaxShown();
    // The pad starts from the magnitude. A signed value is accepted within plus or minus MaxShown,
    // but only its size is kept, e.g. -500 ft becomes 152.4 m.
    const double shown = std::fabs(m_offset) * (Metric() ? 1.0 : kFeetPerMetre);
    double typed = 0.0;
    // A value past MaxShown is dropped and the old offset is shown again.
    if (EditOnPad(entry, shown, false, typed) && std::fabs(typed) <= MaxShown()) {
        m_offset = std::fabs(typed) * (Metric() ? 1.0 : kMetresPerFoot);
        // An offset typed on the pad goes to the swathing straight away, with its user offset and
        // flag set; the field-editor path below only changes m_offset.
        g_Swathing.SetOffsetDistance(m_offset);
        g_Swathing.SetUserOffset(m_offset);
        g_Swathing.SetUserOffsetFlag(1);
    }
    ShowValues();
}

void DPatterns::OnSide()
{
    g_Swathing.SetDirection(g_Swathing.GetDirection() == PD_RIGHT ? PD_LEFT : PD_RIGHT);
    ShowValues();
}

void DPatterns::OnReset()
{
    if (!g_Swathing.GetCurrentPattern())
        return;
    g_Swathing.SetOffsetAndApply(m_offset);
    g_Menus.ExitToMap();
}

void DPatterns::OnFieldAccepted()
{
    // The field editor's range is 0..MaxShown in the unit shown; its value is converted to metres
    // but is not handed to the swathing until Reset.
    AcceptFieldEdit(0.0, MaxShown(),
                    [this](double typed) { m_offset = std::fabs(typed) * (Metric() ? 1.0 : kMetresPerFoot); });
}

bool DPatterns::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kOffsetButton: OnOffset(); return true;
        case kSideButton: OnSide(); return true;
        case kResetButton: OnReset(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DPatterns::OnKey(int key)
{
    // While the field editor is open, it takes the keys first.
    if (FieldEditKey(key))
        return 0;
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // The Entry values follow the focus table's order: offset, side, reset.
        switch (m_focusIndex) {
        case kOffsetEntry:
            // The hint's ranges repeat kMaxOffsetMetres and kMaxOffsetFeet.
            OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_SETUP, 3601),
                          Metric() ? plat::Format("0 - 3048.0 %s", g_MsgTable.Get(MSG_MAIN, 1081).c_str())
                                   : plat::Format("0 - 9999.9 %s", g_MsgTable.Get(MSG_MAIN, 1051).c_str()));
            break;
        case kSideEntry: OnSide(); break;
        case kResetEntry: OnReset(); break;
        default: break;
        }
        return 0;
    }
    return StandardKey(key);
}
