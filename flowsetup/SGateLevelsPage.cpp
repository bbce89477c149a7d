/*
 * Implements the row machinery the gate levels pages share. AddRows lays each row's five controls
 * into a template, and DoDataExchange binds them to per-row vectors. FillRows loads the labels and
 * selects stored values, and ShowRowRates shows rates and disables unused rows. A row change, by
 * touch through CBN_SELCHANGE or by the keypad through ChoiceKey and CloseChoice, ends in
 * ApplyRow. ApplyRow stores inch × 16 + sixteenth and refreshes the page. Stored values go through
 * a copy of the document's GateSettings that is changed and set back whole.
 */
#include "flowsetup/SGateLevelsPage.h"

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/GateLevelLabels.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "ui/KeypadKey.h"

namespace {

constexpr int kPerInch = 16;
constexpr int kChoiceFontHeight = 26;
constexpr unsigned kChoiceItemHeight = 35;

}  // namespace

// Members are built in declaration order, and m_rows comes first, so its size is ready to size the
// four control vectors. Every row index is therefore valid in all of them.
SGateLevelsPage::SGateLevelsPage(unsigned templateId, int setupScreen, std::vector<LevelRow> rows)
    : SGatePage(templateId, nullptr, setupScreen, MSG_SETUP),
      m_rows(std::move(rows)),
      m_inch(m_rows.size()),
      m_sixteenth(m_rows.size()),
      m_inchButtons(m_rows.size()),
      m_sixteenthButtons(m_rows.size())
{
}

void SGateLevelsPage::AddRows(plat::DialogTemplate& t, const std::vector<LevelRow>& rows, const RowColumns& x)
{
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kChoice = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    for (const LevelRow& r : rows) {
        t.items.push_back({r.inchButton, "BUTTON", r.caption, kButton, x.inchButton, r.y, 49, 30});
        // A template combo box's height includes its dropped list, hence 142 against the buttons'
        // 30. The +2 and +9 offsets line the choice and the rate text up with the button's y.
        t.items.push_back({r.inchChoice, "COMBOBOX", "", kChoice, x.inchChoice, r.y + 2, 59, 142});
        t.items.push_back({r.rateText, "STATIC", "", WS_VISIBLE | SS_RIGHT, x.rateText, r.y + 9, 44, 14});
        t.items.push_back({r.sixteenthButton, "BUTTON", r.caption, kButton, x.sixteenthButton, r.y, 51, 30});
        t.items.push_back({r.sixteenthChoice, "COMBOBOX", "", kChoice, x.sixteenthChoice, r.y + 2, 78, 142});
    }
}

int SGateLevelsPage::GetStoredLevel(int level)
{
    // With no document, every level reads 0.
    if (!g_pDoc)
        return 0;
    const GateSettings gate = g_pDoc->GetGateSettings();
    if (level == 0)
        return gate.DefaultLevel;
    // Levels 1 to 10 map to GateLevel[0] to GateLevel[9]; any other level reads 0.
    return level >= 1 && level <= 10 ? gate.GateLevel[level - 1] : 0;
}

void SGateLevelsPage::StoreLevel(int level, int value)
{
    CVelmoraDoc* doc = g_pDoc;
    // With no document or an out-of-range level, nothing is stored or written.
    if (!doc || level < 0 || level > 10)
        return;
    GateSettings gate = doc->GetGateSettings();
    (level == 0 ? gate.DefaultLevel : gate.GateLevel[level - 1]) = value;
    doc->SetGateSettings(gate);
    doc->LoadSaveSettings(false);
}

void SGateLevelsPage::DoDataExchange(CDataExchange* dx)
{
    SGatePage::DoDataExchange(dx);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        DDX_Control(dx, m_rows[i].inchButton, m_inchButtons[i]);
        DDX_Control(dx, m_rows[i].inchChoice, m_inch[i]);
        DDX_Control(dx, m_rows[i].sixteenthButton, m_sixteenthButtons[i]);
        DDX_Control(dx, m_rows[i].sixteenthChoice, m_sixteenth[i]);
    }
}

void SGateLevelsPage::SetRowChoiceFonts()
{
    SetBoldFont(m_choiceFont, kChoiceFontHeight, {});
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_inch[i].SetFont(&m_choiceFont);
        m_sixteenth[i].SetFont(&m_choiceFont);
    }
}

void SGateLevelsPage::SetRowChoiceHeights()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        for (CComboBox* choice : {&m_inch[i], &m_sixteenth[i]}) {
            // Index -1 sets the height of the selection field and index 0 the height of the list
            // items.
            choice->SetItemHeight(-1, kChoiceItemHeight);
            choice->SetItemHeight(0, kChoiceItemHeight);
        }
}

void SGateLevelsPage::FillRows()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        AddInchMarkedLabels(m_inch[i], InchLabels);
        AddInchMarkedLabels(m_sixteenth[i], SixteenthLabels);
        SelectRow(i, GetStoredLevel(m_rows[i].level));
    }
}

void SGateLevelsPage::SelectRow(size_t row, int value)
{
    // A value of 37 selects inch 2 and sixteenth 5, since 37 = 2 × 16 + 5.
    m_inch[row].SetCurSel(value / kPerInch);
    m_sixteenth[row].SetCurSel(value % kPerInch);
}

int SGateLevelsPage::RowValue(size_t row) const
{
    const int stored = GetStoredLevel(m_rows[row].level);
    const int inch = m_inch[row].GetCurSel();
    const int sixteenth = m_sixteenth[row].GetCurSel();
    // A part with no selection (-1) keeps the stored part. For example, stored 37 with the inch
    // unset and sixteenth 8 gives 2 × 16 + 8 = 40.
    return (inch >= 0 ? inch : stored / kPerInch) * kPerInch + (sixteenth >= 0 ? sixteenth : stored % kPerInch);
}

void SGateLevelsPage::ShowRowRates()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const LevelRow& r = m_rows[i];
        // The default level's row (level 0) is skipped, so its rate text and enabled state are
        // left as they are.
        if (r.level < 1)
            continue;
        // Level 3 counts as used when the profile has 3 or more levels. With no level table, a
        // used row shows the message text but stays enabled.
        const bool used = m_levelCount >= r.level;
        if (used && m_levels)
            SetDlgItemText(r.rateText, plat::Format("%6.1f", static_cast<double>(m_levels->rates[static_cast<size_t>(r.level - 1)].load())));
        else
            SetDlgItemText(r.rateText, g_MsgTable.Get(MSG_MAIN, 1600));
        for (int id : {r.rateText, r.inchButton, r.inchChoice, r.sixteenthButton, r.sixteenthChoice})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(used);
    }
}

void SGateLevelsPage::ApplyRow(size_t row)
{
    StoreLevel(m_rows[row].level, RowValue(row));
    ShowValues();
}

bool SGateLevelsPage::FindChoice(int choiceId, size_t& row, bool& inch) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].inchChoice == choiceId || m_rows[i].sixteenthChoice == choiceId) {
            row = i;
            // The first row with either id wins, and inch tells which of its two choices matched.
            inch = m_rows[i].inchChoice == choiceId;
            return true;
        }
    }
    return false;
}

bool SGateLevelsPage::DropRowChoice(int buttonId)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].inchButton == buttonId) {
            DropList(m_inch[i]);
            return true;
        }
        if (m_rows[i].sixteenthButton == buttonId) {
            DropList(m_sixteenth[i]);
            return true;
        }
    }
    return false;
}

void SGateLevelsPage::OpenChoice(CComboBox& choice)
{
    // The stepped index starts at the selection, so closing without a step reselects it. When
    // nothing is selected it is -1, and CloseChoice then leaves the selection alone.
    m_steppedIndex = choice.GetCurSel();
    OpenListForKeypad(choice);
}

void SGateLevelsPage::StepChoice(CComboBox& choice, int key)
{
    // StepChoice itself stores nothing; the level is stored when CloseChoice calls
    // OnChoiceChanged.
    m_steppedIndex = StepIndex(choice.GetCurSel(), choice.GetCount(), key, kPastEndToFirst);
    choice.SetCurSel(m_steppedIndex);
    ShowValues();
}

void SGateLevelsPage::CloseChoice(CComboBox& choice)
{
    CloseListForKeypad(choice);
    // The stepped entry is selected again after the list closes, so it is the one kept and stored.
    if (m_steppedIndex >= 0)
        choice.SetCurSel(m_steppedIndex);
    OnChoiceChanged(choice);
}

void SGateLevelsPage::OnChoiceChanged(CComboBox& choice)
{
    size_t row = 0;
    bool inch = false;
    if (FindChoice(choice.GetDlgCtrlID(), row, inch))
        ApplyRow(row);
}

int SGateLevelsPage::ChoiceKey(int key, CComboBox* choice)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // m_navigationOff is true while a choice is open for the keypad. The first SAVE or ENTER
        // opens the choice and the second closes and stores it, and the flag flips even when no
        // choice is focused.
        if (m_navigationOff) {
            if (choice)
                CloseChoice(*choice);
            m_navigationOff = false;
            return 0;
        }
        if (choice)
            OpenChoice(*choice);
        m_navigationOff = true;
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // While no choice is open, ABC and DEC are returned unhandled for the caller's own use.
        if (!m_navigationOff)
            return key;
        if (choice)
            StepChoice(*choice, key);
        return 0;
    }
    return kNotAChoiceKey;
}

bool SGateLevelsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // A row's button drops its choice, and a CBN_SELCHANGE from a row's choice stores that row.
    // Any other command, including a choice FindChoice doesn't know, goes to SGatePage.
    if (code == BN_CLICKED && DropRowChoice(id))
        return true;
    if (code == CBN_SELCHANGE) {
        size_t row = 0;
        bool inch = false;
        if (FindChoice(id, row, inch)) {
            ApplyRow(row);
            return true;
        }
    }
    return SGatePage::OnCommand(wParam, lParam);
}
