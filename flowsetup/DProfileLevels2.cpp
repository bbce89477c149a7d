/*
 * Runs the page of gate levels 4 to 10. The seven rows are generated from the control-id pattern
 * of the first one and registered in the layout while statics are built. OnInitDialog builds a
 * focus table of two entries per row (inches, then sixteenths) and fills the rows from the
 * controller's level count and the map's level table, which it must read first. OnKey passes keys
 * to the focused row's choice and swallows SETUP, because this page has no next screen.
 */
#include "flowsetup/DProfileLevels2.h"

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "ui/KeypadKey.h"

namespace {

const std::vector<SGateLevelsPage::LevelRow>& Levels2Rows()
{
    // Built once, on the first call. Row k is level 4+k, and each row's ids step by 4 (its rate
    // text by 1). For example, k = 2 gives level 6 with ids 1693, 1694, 1722, 1695 and 1696, at y
    // 98.
    static const std::vector<SGateLevelsPage::LevelRow> rows = [] {
        const int ys[7] = {27, 62, 98, 134, 169, 206, 242};
        static const char* const captions[7] = {"4", "5", "6", "7", "8", "9", "10"};
        std::vector<SGateLevelsPage::LevelRow> r;
        for (int k = 0; k < 7; ++k)
            r.push_back({DProfileLevels2::kFirstLevel + k, 1685 + 4 * k, 1686 + 4 * k, 1720 + k, 1687 + 4 * k,
                         1688 + 4 * k, captions[k], ys[k]});
        return r;
    }();
    return rows;
}

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DProfileLevels2::kTemplate, "Setup Gate LEVELS 4 to 10");
    t.cx = 422;
    t.cy = 280;
    t.items.push_back({DProfileLevels2::kInchHeading, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_CENTER, 24, 7, 79, 14});
    t.items.push_back({DProfileLevels2::kRateHeading, "STATIC", "Lbs/Ac", WS_VISIBLE | SS_CENTER, 131, 4, 44, 20});
    t.items.push_back({DProfileLevels2::kSixteenthHeading, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_CENTER, 208, 6, 85, 16});
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 179, 10, 143, 265});
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 2, 10, 125, 265});
    SGateLevelsPage::AddRows(t, Levels2Rows(), {7, 61, 131, 185, 239});
    // Only BACK is offered; kNoSetupScreen was given to the base as the SETUP target.
    SGatePage::AddButtonStrip(t, RECT{327, 9, 417, 275}, {{SVLDialog::kBackButton, "BACK", 336, 95, SVLDialog::kBackHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DProfileLevels2::DProfileLevels2(CWnd* /*parent*/) : SGateLevelsPage(kTemplate, kNoSetupScreen, Levels2Rows())
{
    OpenPage(kTemplate, nullptr);
}

bool DProfileLevels2::OnInitDialog()
{
    SGateLevelsPage::OnInitDialog();
    // One hint per row; there are seven rows, so the loop's index stays within this array.
    const uint32_t texts[7] = {SMsg::Key(MSG_BUTTONS, 17004), SMsg::Key(MSG_BUTTONS, 17005),
                               SMsg::Key(MSG_BUTTONS, 17006), SMsg::Key(MSG_BUTTONS, 17007),
                               SMsg::Key(MSG_BUTTONS, 17008), SMsg::Key(MSG_BUTTONS, 17009),
                               SMsg::Key(MSG_BUTTONS, 17010)};
    std::vector<SVLFocusEntry> table;
    for (size_t i = 0; i < Rows().size(); ++i) {
        table.push_back({&InchButton(i), Rows()[i].inchButton, texts[i]});
        table.push_back({&SixteenthButton(i), Rows()[i].sixteenthButton, texts[i]});
    }
    SetFocusTable(table.data(), static_cast<int>(table.size()));
    SetRowChoiceFonts();
    SetDialogFont({1720, 1721, 1722, 1723, 1724, 1725, 1726, kInchHeading, kSixteenthHeading, kRateHeading});
    SetRowChoiceHeights();
    // Read before FillRows and ShowLevelRates, which use both; the table is null without a
    // document.
    m_levelCount = g_FlowControl.GetGateProfile().LevelCount;
    m_levels = g_pDoc ? g_pDoc->GetPrescriptionMap()->GetLevelTable() : nullptr;
    FillRows();
    ShowLevelRates();
    SetDlgItemText(kInchHeading, g_MsgTable.Get(MSG_MAIN, 1130));
    SetDlgItemText(kSixteenthHeading, g_MsgTable.Get(MSG_MAIN, 1133));
    return true;
}

// Entry e belongs to row (e-1)/2, with odd entries the inches. For example, entry 6 gives row 2
// (level 6) and its sixteenths; entry 1 gives level 4's inches. Entry 0 and entries past 14 give
// null.
CComboBox* DProfileLevels2::ChoiceOfEntry(int entry)
{
    if (entry < 1 || entry > static_cast<int>(2 * Rows().size()))
        return nullptr;
    const auto row = static_cast<size_t>((entry - 1) / 2);
    return entry % 2 == 1 ? &InchChoice(row) : &SixteenthChoice(row);
}

int DProfileLevels2::OnKey(int key)
{
    if (const int result = ChoiceKey(key, ChoiceOfEntry(m_focusIndex)); result != kNotAChoiceKey)
        return result;
    // No next page: SETUP is spent here.
    if (IsKey(key, VK_F1))
        return 0;
    if (IsKey(key, VK_F3))
        return StandardKey(key);
    return key;
}
