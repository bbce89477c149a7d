/*
 * Runs the page of gate defaults and levels 1 to 3. The layout is registered while statics are
 * built. The constructor clears the document's levels-page flag, and OnInitDialog sets it again
 * only after the focus table, the fonts, the level choices, the rates and the speeds are all in
 * place. The density choice goes through OnDensityOffset, which stores the offset in the
 * document's gate settings and writes them at once. The two speed buttons edit their value through
 * the keypad field edit, whose accepted or cancelled result comes back through OnKey as a key. The
 * four level rows are handled by SGateLevelsPage through Rows().
 */
#include "flowsetup/DProfileLevels1.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flowsetup/GateLevelLabels.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

// Below this a map's first level rate counts as none: level 1 is then no opening.
constexpr double kNoFirstRate = 0.001;

// The default row (level 0, caption "D") and levels 1 to 3. The third id of each row (1716 to
// 1719) is the row's rate text: it gets the dialog font in OnInitDialog, and 1716 is
// kDefaultRateText. The static local is built on the first call and shared by the template and the
// constructor, so the rows outlive every page.
const std::vector<SGateLevelsPage::LevelRow>& Levels1Rows()
{
    static const std::vector<SGateLevelsPage::LevelRow> rows = {
        {0, 1669, 1671, 1716, 1670, 1672, "D", 131},
        {1, 1673, 1674, 1717, 1675, 1676, "1", 166},
        {2, 1677, 1678, 1718, 1679, 1680, "2", 202},
        {3, 1681, 1682, 1719, 1683, 1684, "3", 237},
    };
    return rows;
}

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DProfileLevels1::kTemplate, "Setup Gate Defaults and LEVELS 1 to 3");
    t.cx = 422;
    t.cy = 280;
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    t.items.push_back({DProfileLevels1::kBaseSpeedButton, "BUTTON", "Base\nSpeed", kButton, 7, 8, 95, 37});
    t.items.push_back({DProfileLevels1::kBaseSpeedText, "STATIC", "Num", WS_VISIBLE | SS_RIGHT, 110, 13, 57, 28});
    t.items.push_back({DProfileLevels1::kBaseSpeedUnit, "STATIC", "MPH", WS_VISIBLE | SS_LEFT, 174, 15, 33, 25});
    t.items.push_back({DProfileLevels1::kEverySpeedButton, "BUTTON", "Every\nSpeed", kButton, 7, 58, 95, 36});
    t.items.push_back({DProfileLevels1::kEverySpeedText, "STATIC", "Num", WS_VISIBLE | SS_RIGHT, 110, 62, 57, 28});
    t.items.push_back({DProfileLevels1::kEverySpeedUnit, "STATIC", "MPH", WS_VISIBLE | SS_LEFT, 173, 64, 34, 25});
    t.items.push_back({DProfileLevels1::kDensityButton, "BUTTON", "Density\nOffset", kButton, 214, 10, 96, 37});
    t.items.push_back({DProfileLevels1::kInchHeading, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_CENTER, 21, 106, 85, 19});
    t.items.push_back({DProfileLevels1::kRateHeading, "STATIC", "Lbs/Ac", WS_VISIBLE | SS_CENTER, 128, 106, 48, 19});
    t.items.push_back({DProfileLevels1::kSixteenthHeading, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_CENTER, 205, 107, 91, 17});
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 180, 112, 141, 162});
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 4, 112, 122, 162});
    // The rows' controls are added from the row table, with the given x positions for their
    // columns.
    SGateLevelsPage::AddRows(t, Levels1Rows(), {9, 62, 130, 185, 239});
    // Last: its drop-down lies over the rows.
    t.items.push_back({DProfileLevels1::kDensityChoice, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 215,
                       63, 93, 142});
    // SETUP leads on to levels 4 to 10 (the kLevels2Screen given to the base); CANCEL goes back.
    SGatePage::AddButtonStrip(t, RECT{324, 2, 419, 274},
                              {{SVLDialog::kSetupButton, "SETUP", 337, 14, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "CANCEL", 337, 99, SVLDialog::kBackHint}});
    return t;
}

// Built during static initialization, so the template is registered before any page opens it.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// The flag is cleared only when there is a document; while it is 0, the single profile page shows
// no summary.
DProfileLevels1::DProfileLevels1(CWnd* /*parent*/) : SGateLevelsPage(kTemplate, kLevels2Screen, Levels1Rows())
{
    if (g_pDoc)
        g_pDoc->SetLevelsPageFlag(0);
    SetFieldButtons({{kBaseSpeedText, kBaseSpeedButton}, {kEverySpeedText, kEverySpeedButton}});
    OpenPage(kTemplate, nullptr);
}

// The base class binds its row controls first; this page then adds its own speed buttons and
// density controls.
void DProfileLevels1::DoDataExchange(CDataExchange* dx)
{
    SGateLevelsPage::DoDataExchange(dx);
    DDX_Control(dx, kBaseSpeedButton, m_speedButtons[0]);
    DDX_Control(dx, kEverySpeedButton, m_speedButtons[1]);
    DDX_Control(dx, kDensityButton, m_densityButton);
    DDX_Control(dx, kDensityChoice, m_density);
}

bool DProfileLevels1::OnInitDialog()
{
    SGateLevelsPage::OnInitDialog();
    // The order of this table gives the focus entries of the Entry enum: 1 and 2 are the speeds, 3
    // to 10 are each row's inches and sixteenths in turn, and 11 is the density. ChoiceOfEntry
    // depends on that order.
    std::vector<SVLFocusEntry> table = {
        {&m_speedButtons[0], kBaseSpeedButton, SMsg::Key(MSG_BUTTONS, 19046)},
        {&m_speedButtons[1], kEverySpeedButton, SMsg::Key(MSG_BUTTONS, 19048)},
    };
    // One hint per row of Levels1Rows; the loop below indexes this array by row, so the row count
    // must stay at four.
    const uint32_t rowTexts[4] = {SMsg::Key(MSG_BUTTONS, 17000), SMsg::Key(MSG_BUTTONS, 17001),
                                  SMsg::Key(MSG_BUTTONS, 17002), SMsg::Key(MSG_BUTTONS, 17003)};
    for (size_t i = 0; i < Rows().size(); ++i) {
        table.push_back({&InchButton(i), Rows()[i].inchButton, rowTexts[i]});
        table.push_back({&SixteenthButton(i), Rows()[i].sixteenthButton, rowTexts[i]});
    }
    table.push_back({&m_densityButton, kDensityButton, SMsg::Key(MSG_BUTTONS, 17012)});
    SetFocusTable(table.data(), static_cast<int>(table.size()));

    SetRowChoiceFonts();
    SetBoldFont(m_choiceFont, 26, {kBaseSpeedText, kEverySpeedText, kDensityChoice});
    SetDialogFont({1716, 1717, 1718, 1719, kInchHeading, kSixteenthHeading, kRateHeading, kBaseSpeedUnit, kEverySpeedUnit});

    // The level count and the map's level table must be read before FillLevelChoices and
    // ShowLevelRates use them; without a document the table stays null.
    m_levelCount = g_FlowControl.GetGateProfile().LevelCount;
    CVelmoraDoc* doc = g_pDoc;
    m_levels = doc ? doc->GetPrescriptionMap()->GetLevelTable() : nullptr;
    SetRowChoiceHeights();
    SetListHeights(m_density, true);
    FillLevelChoices();
    ShowLevelRates();
    const int speedUnit = g_Units.Speed;
    // The unit word follows the speed units: metric, nautical, or the statute word for any other
    // setting.
    m_unitWord = g_MsgTable.Get(MSG_MAIN, speedUnit == UNITS_METRIC ? 1281 : speedUnit == UNITS_NAUTICAL ? 1271 : 1261);
    SetDlgItemText(kBaseSpeedUnit, m_unitWord);
    SetDlgItemText(kEverySpeedUnit, m_unitWord);
    SetDlgItemText(kInchHeading, g_MsgTable.Get(MSG_MAIN, 1130));
    SetDlgItemText(kSixteenthHeading, g_MsgTable.Get(MSG_MAIN, 1133));
    ShowSpeeds();
    // Set last, so the flag tells the single profile page that this page came fully up.
    if (doc)
        doc->SetLevelsPageFlag(1);
    return true;
}

// Copies the gate settings, changes them and sets them back. Level 1's gate level is zeroed only
// in the document; it is not written here.
void DProfileLevels1::FillLevelChoices()
{
    // A map whose first level has no rate gives level 1 no opening (stored with the next save).
    if (m_levels && m_levels->rates[0].load() < kNoFirstRate && g_pDoc) {
        GateSettings gate = g_pDoc->GetGateSettings();
        gate.GateLevel[0] = 0;
        g_pDoc->SetGateSettings(gate);
    }
    FillRows();
    AddInchMarkedLabels(m_density, DensityOffsetLabels);
    // The density selection is the stored index; without a document it is -1, which leaves nothing
    // selected.
    m_density.SetCurSel(g_pDoc ? g_pDoc->GetGateSettings().DensityOffset : -1);
}

void DProfileLevels1::ShowLevelRates()
{
    // Width 6 with one decimal: a rate of 85 shows as "  85.0".
    SetDlgItemText(kDefaultRateText, plat::Format("%6.1f", ShownTargetRate()));
    ShowRowRates();
}

void DProfileLevels1::ShowSpeeds()
{
    SetDlgItemText(kBaseSpeedText, plat::Format("%d", GetSpeed(kBaseSpeed)));
    SetDlgItemText(kEverySpeedText, plat::Format("%d", GetSpeed(kEverySpeed)));
}

// Nothing is selected when the index is -1; then nothing is stored, but the speeds are still shown
// again.
void DProfileLevels1::OnDensityOffset()
{
    CVelmoraDoc* doc = g_pDoc;
    const int index = m_density.GetCurSel();
    if (doc && index >= 0) {
        GateSettings gate = doc->GetGateSettings();
        gate.DensityOffset = index;
        doc->SetGateSettings(gate);
        // Written at once, unlike the level-1 change in FillLevelChoices.
        doc->LoadSaveGateSettings(1);
    }
    ShowSpeeds();
}

void DProfileLevels1::OnBaseSpeed()
{
    EditSpeedOnPad(kBaseSpeed);
    ShowSpeeds();
}

void DProfileLevels1::OnEverySpeed()
{
    EditSpeedOnPad(kEverySpeed);
    ShowSpeeds();
}

// Only the density choice is handled here; the row choices stay with the base class.
void DProfileLevels1::OnChoiceChanged(CComboBox& choice)
{
    if (&choice == &m_density)
        OnDensityOffset();
    else
        SGateLevelsPage::OnChoiceChanged(choice);
}

bool DProfileLevels1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // The density button opens the drop-down list. A later selection change comes back as
    // CBN_SELCHANGE and is stored by the branch below.
    if (code == BN_CLICKED) {
        if (id == kBaseSpeedButton) {
            OnBaseSpeed();
            return true;
        }
        if (id == kEverySpeedButton) {
            OnEverySpeed();
            return true;
        }
        if (id == kDensityButton) {
            DropList(m_density);
            return true;
        }
    } else if (code == CBN_SELCHANGE && id == kDensityChoice) {
        OnDensityOffset();
        return true;
    }
    return SGateLevelsPage::OnCommand(wParam, lParam);
}

// Entries 3 to 10 map to rows in pairs, the even offset from 3 being the inches. For example,
// entry 6 gives offset 3, so row 1 (level 1) and its sixteenths; entry 3 gives the default row's
// inches. Entries 1, 2 and anything out of range give null.
CComboBox* DProfileLevels1::ChoiceOfEntry(int entry)
{
    if (entry == kDensityEntry)
        return &m_density;
    if (entry < kFirstChoiceEntry || entry >= kDensityEntry)
        return nullptr;
    const auto row = static_cast<size_t>((entry - kFirstChoiceEntry) / 2);
    return (entry - kFirstChoiceEntry) % 2 == 0 ? &InchChoice(row) : &SixteenthChoice(row);
}

int DProfileLevels1::OnKey(int key)
{
    // Backspace or Right opens the field edit of a focused speed. The edit opens only while
    // navigation is on, and opening it turns navigation off, so a repeated key cannot open a
    // second edit.
    const bool open = IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT);
    if (open && !m_navigationOff && (m_focusIndex == kBaseSpeedEntry || m_focusIndex == kEverySpeedEntry)) {
        OpenSpeedEdit(m_focusIndex == kBaseSpeedEntry ? kBaseSpeed : kEverySpeed);
        m_navigationOff = true;
        return 0;
    }
    // On a choice entry the base class takes the key; any other entry gets null and kNotAChoiceKey
    // back.
    if (const int result = ChoiceKey(key, ChoiceOfEntry(m_focusIndex)); result != kNotAChoiceKey)
        return result;
    if (IsKey(key, VK_F1) || IsKey(key, VK_F3))
        return StandardKey(key);
    // The field edit reports its end as a key. On an accept, the value is stored for whichever
    // speed still has the focus.
    if (key == DFieldEditSup::kAccepted) {
        if (m_focusIndex == kBaseSpeedEntry)
            AcceptSpeedEdit(kBaseSpeed);
        else if (m_focusIndex == kEverySpeedEntry)
            AcceptSpeedEdit(kEverySpeed);
        return 0;
    }
    if (key == DFieldEditSup::kCancelled)
        EndFieldEdit();
    // Keys not handled here go back to the caller unchanged.
    return key;
}
