#include "guidance/DQtxSettings.h"

#include <cmath>

#include "app/CVLMenus.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/DayNight.h"

namespace {

constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMetresPerFoot = 0.3048;
constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
const DayNight<const char*> kSelectPictures[] = {{"EXITU", "EXITNU"}};
const DayNight<const char*> kCancelPictures[] = {{"CLEARU", "CLEARNU"}};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DQtxSettings::kTemplate, "Dizerorove D Settings", false);
    // CANCEL where BACK is (the CLEAR key), Select where EXIT is (the EXIT key).
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kBackButton) {
            item.id = DQtxSettings::kCancelButton;
            item.text = "CANCEL";
        } else if (item.id == SVLDialog::kExitButton) {
            item.id = DQtxSettings::kSelectButton;
            item.text = "Select";
        } else if (item.id == SVLDialog::kBackHint) {
            item.text = "Cancel";
        } else if (item.id == SVLDialog::kExitHint) {
            item.text = "Select";
        }
    t.items.push_back({DQtxSettings::kCountButton, "BUTTON", "Number Of Swaths\r\nin Pattern", kShown, 20, 30, 120, 36});
    t.items.push_back({DQtxSettings::kCountText, "STATIC", "", WS_VISIBLE | SS_LEFT, 146, 40, 60, 16});
    t.items.push_back({DQtxSettings::kWidthButton, "BUTTON", "Pattern Width", kShown, 20, 78, 120, 36});
    t.items.push_back({DQtxSettings::kWidthText, "STATIC", "", WS_VISIBLE | SS_LEFT, 146, 88, 90, 16});
    t.items.push_back({DQtxSettings::kExplanation, "EDIT", "", WS_VISIBLE | ES_MULTILINE | ES_READONLY, 244, 28, 168, 180});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DQtxSettings::DQtxSettings(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

bool DQtxSettings::Metric()
{
    return g_Units.Distance == UNITS_METRIC;
}

void DQtxSettings::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kCountButton, m_buttons[0]);
    DDX_Control(dx, kWidthButton, m_buttons[1]);
    DDX_Control(dx, kExplanation, m_explanation);
    DDX_Control(dx, kSelectButton, m_select);
    DDX_Control(dx, kCancelButton, m_cancel);
}

bool DQtxSettings::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[2] = {
        {&m_buttons[0], kCountButton, SMsg::Key(MSG_BUTTONS, 18422)},
        {&m_buttons[1], kWidthButton, SMsg::Key(MSG_BUTTONS, 18424)},
    };
    SetFocusTable(table, 2);
    SetDialogFont({kCountText, kWidthText});
    m_font.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_explanation.SetFont(&m_font);
    m_explanation.SetMargins(10, 10);
    m_explanation.SetWindowText(g_MsgTable.Get(MSG_QTXSET, 21400));
    if (m_selectPicture.LoadBitmap(PickDayNightEntry(kSelectPictures, 0)))
        m_select.SetBitmap(m_selectPicture);
    if (m_cancelPicture.LoadBitmap(PickDayNightEntry(kCancelPictures, 0)))
        m_cancel.SetBitmap(m_cancelPicture);
    m_count = g_Swathing.GetQtxNumberOfSwaths();
    m_width = m_count * g_Swathing.GetSwathWidth();
    ShowValues();
    return true;
}

void DQtxSettings::ShowValues()
{
    SetDlgItemText(kCountText, plat::Format(" %d", m_count));
    SetDlgItemText(kWidthText, plat::Format("%6.1f %s", Metric() ? m_width : m_width * kFeetPerMetre,
                                            g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071).c_str()));
}

void DQtxSettings::SetCount(double count)
{
    m_count = static_cast<int>(std::floor(count));
    m_width = m_count * g_Swathing.GetSwathWidth();
    ShowValues();
}

void DQtxSettings::SetWidth(double metres)
{
    m_width = std::fabs(metres);
    const double swath = g_Swathing.GetSwathWidth();
    m_count = swath > 0.0 ? static_cast<int>(std::floor(m_width / swath + 0.5)) : 0;
    ShowValues();
}

void DQtxSettings::OnCount()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_MANUALC, 21101);
    entry.width = 4;
    entry.decimals = 0;
    entry.minimum = 0.0;
    entry.maximum = kMaxCount;
    double typed = 0.0;
    if (EditOnPad(entry, m_count, true, typed))
        SetCount(typed);
}

void DQtxSettings::OnWidth()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_MANUALC, 21102);
    entry.units = g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071);
    entry.width = 5;
    entry.decimals = 0;
    entry.maximum = kMaxWidth;
    double typed = 0.0;
    if (EditOnPad(entry, Metric() ? m_width : m_width * kFeetPerMetre, false, typed))
        SetWidth(Metric() ? typed : typed * kMetresPerFoot);
}

void DQtxSettings::Leave(bool keep)
{
    if (keep)
        g_Swathing.SetQtxNumberOfSwaths(m_count);
    if (g_Menus.GoBack() != 0)
        g_Menus.ExitToMap();
}

void DQtxSettings::OnFieldAccepted()
{
    if (m_focusIndex == kCountEntry)
        AcceptFieldEdit(0.0, kMaxCount, [this](double typed) { SetCount(typed); });
    else if (m_focusIndex == kWidthEntry)
        AcceptFieldEdit(0.0, kMaxWidth, [this](double typed) { SetWidth(Metric() ? typed : typed * kMetresPerFoot); });
    else
        EndFieldEdit();
}

bool DQtxSettings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kCountButton: OnCount(); return true;
        case kWidthButton: OnWidth(); return true;
        case kSelectButton: Leave(true); return true;
        case kCancelButton: Leave(false); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DQtxSettings::OnKey(int key)
{
    if (FieldEditKey(key))
        return 0;
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == kCountEntry)
            OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_MANUALC, 21101), "0 - 9999");
        else if (m_focusIndex == kWidthEntry)
            OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_MANUALC, 21102),
                          plat::Format("0 - 99999.9 %s", g_MsgTable.Get(MSG_MAIN, Metric() ? 1101 : 1071).c_str()));
        return 0;
    }
    if (key == static_cast<int>(VK_F3)) {
        Leave(false);
        return 0;
    }
    if (key == static_cast<int>(VK_F4)) {
        Leave(true);
        return 0;
    }
    return key;
}
