#include "guidance/DManualC.h"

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
#include "ui/MenuPage.h"

namespace {

constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMetresPerFoot = 0.3048;
constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DManualC::kTemplate, "Manual C Input", false);
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kBackHint)
            item.text = "Cancel";
        else if (item.id == SVLDialog::kExitHint)
            item.text = "Accept";
    t.items.push_back({DManualC::kSideButton, "BUTTON", "Direction From\r\nA/B Line", kShown, 30, 36, 120, 36});
    t.items.push_back({DManualC::kSideText, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 46, 100, 16});
    t.items.push_back({DManualC::kCountButton, "BUTTON", "Number Of\r\nSwaths To C", kShown, 30, 84, 120, 36});
    t.items.push_back({DManualC::kCountText, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 94, 100, 16});
    t.items.push_back({DManualC::kDistanceButton, "BUTTON", "Distance\r\nTo C", kShown, 30, 132, 120, 36});
    t.items.push_back({DManualC::kDistanceText, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 142, 120, 16});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DManualC::DManualC(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

bool DManualC::Metric()
{
    return g_Units.Distance == UNITS_METRIC;
}

void DManualC::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kSideButton, m_buttons[0]);
    DDX_Control(dx, kCountButton, m_buttons[1]);
    DDX_Control(dx, kDistanceButton, m_buttons[2]);
}

bool DManualC::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[3] = {
        {&m_buttons[0], kSideButton, SMsg::Key(MSG_BUTTONS, 18400)},
        {&m_buttons[1], kCountButton, SMsg::Key(MSG_BUTTONS, 18402)},
        {&m_buttons[2], kDistanceButton, SMsg::Key(MSG_BUTTONS, 18404)},
    };
    SetFocusTable(table, 3);
    SetDialogFont({kSideText, kCountText, kDistanceText});
    CWnd* enter = GetDlgItem(kEnterButton);
    CWnd* cancel = GetDlgItem(kCancelButton);
    if (enter && cancel)
        SetSelectCancelPictures(*enter, m_enterPicture, *cancel, m_cancelPicture);
    m_side = g_Swathing.GetDirection();
    m_count = kInitialCount;
    m_distance = kInitialCount * g_Swathing.GetSwathWidth();
    ShowValues();
    return true;
}

void DManualC::ShowValues()
{
    SetDlgItemText(kSideText, g_MsgTable.Get(MSG_MAIN, m_side == PD_RIGHT ? 1518 : 1517));
    SetDlgItemText(kCountText, plat::Format("%d", m_count));
    SetDlgItemText(kDistanceText,
                   plat::Format("%6.1f %s", Metric() ? m_distance : m_distance * kFeetPerMetre,
                                g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071).c_str()));
}

void DManualC::SetCount(double count)
{
    m_count = static_cast<int>(std::floor(count));
    m_distance = m_count * g_Swathing.GetSwathWidth();
    ShowValues();
}

void DManualC::SetDistance(double metres)
{
    m_distance = std::fabs(metres);
    const double width = g_Swathing.GetSwathWidth();
    // Without a width there is no count to go with the distance.
    m_count = width > 0.0 ? static_cast<int>(std::floor(m_distance / width + 0.5)) : 0;
    ShowValues();
}

void DManualC::OnSide()
{
    m_side = m_side == PD_RIGHT ? PD_LEFT : PD_RIGHT;
    ShowValues();
}

void DManualC::OnCount()
{
    NumberEntry entry;
    // The main page's swath-width title would name the wrong thing here.
    entry.title = g_MsgTable.Get(MSG_MANUALC, 21101);
    entry.width = 4;
    entry.decimals = 0;
    entry.minimum = 0.0;
    entry.maximum = kMaxCount;
    double typed = 0.0;
    if (EditOnPad(entry, m_count, true, typed))
        SetCount(typed);
}

void DManualC::OnDistance()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_MANUALC, 21102);
    entry.units = g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071);
    entry.width = 5;
    entry.decimals = 0;
    entry.maximum = kMaxDistance;
    double typed = 0.0;
    if (EditOnPad(entry, Metric() ? m_distance : m_distance * kFeetPerMetre, false, typed))
        SetDistance(Metric() ? typed : typed * kMetresPerFoot);
}

void DManualC::OnEnter()
{
    g_Swathing.SetManualPointC(m_side == PD_LEFT ? -m_distance : m_distance);
    g_Menus.ExitToMap();
}

void DManualC::OnBack()
{
    g_Menus.ExitToMap();
}

void DManualC::OnExit()
{
    OnEnter();
}

void DManualC::OnFieldAccepted()
{
    if (m_focusIndex == kCountEntry)
        AcceptFieldEdit(0.0, kMaxCount, [this](double typed) { SetCount(typed); });
    else if (m_focusIndex == kDistanceEntry)
        AcceptFieldEdit(0.0, kMaxDistance,
                        [this](double typed) { SetDistance(Metric() ? typed : typed * kMetresPerFoot); });
    else
        EndFieldEdit();
}

bool DManualC::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kSideButton: OnSide(); return true;
        case kCountButton: OnCount(); return true;
        case kDistanceButton: OnDistance(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DManualC::OnKey(int key)
{
    if (FieldEditKey(key))
        return 0;
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        switch (m_focusIndex) {
        case kSideEntry: OnSide(); break;
        case kCountEntry:
            OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_MANUALC, 21101), "0 - 9999");
            break;
        case kDistanceEntry:
            OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_MANUALC, 21102),
                          plat::Format("0 - 99999.9 %s", g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071).c_str()));
            break;
        default: break;
        }
        return 0;
    }
    return StandardKey(key);
}
