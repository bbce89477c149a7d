/*
 * Edits the primary flow and position PGT tuning values held in g_Rv2Settings. Each of the six
 * value buttons maps through the kRows table to a setting field, its limits and its loop. A typed
 * value is stored, shown and flagged to the flow controller as pending for that loop. Quick
 * presets set a loop's P gain from a three-step table, with fixed G gain and tolerance, chosen by
 * click through a drop-down or by keypad through the same combo. Reset restores the middle preset.
 * The combos stay hidden except while a choice is being made.
 */
#include "flowsetup/DRV2PGTPrimarySetup.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinGdi.h"
#include "ui/KeypadKey.h"

namespace {

using Field = std::atomic<uint16_t> Rv2Settings::*;

// One typed value: its button, field, pad title (section 9), range text and limits.
struct ValueRow {
    int button;
    // Static that shows the value; the constructor pairs it with the button.
    int text;
    // Message number passed to PadTitle.
    int title;
    const char* range;
    // Digits the pad accepts; it matches the maximum's length, for example 5 for 30000.
    int width;
    int minimum;
    int maximum;
    // Pointer to the atomic setting the row reads and writes.
    Field field;
    // Loop whose gains are marked pending after a change.
    DRV2PGTPrimarySetup::Loop loop;
};

// Six rows, three per loop. RowOf finds a row by button id, so each button id appears once. The P
// gains start at 1 and the position tolerance at 5; the others may be 0.
constexpr ValueRow kRows[] = {
    {DRV2PGTPrimarySetup::kFlowPGain, DRV2PGTPrimarySetup::kFlowPGainText, 6110, "Enter 1 to 30000", 5, 1, 30000,
     &Rv2Settings::PriFPGain, DRV2PGTPrimarySetup::kFlowLoop},
    {DRV2PGTPrimarySetup::kFlowGGain, DRV2PGTPrimarySetup::kFlowGGainText, 6111, "Enter 0 to 1000", 4, 0, 1000,
     &Rv2Settings::PriFGGain, DRV2PGTPrimarySetup::kFlowLoop},
    {DRV2PGTPrimarySetup::kFlowTol, DRV2PGTPrimarySetup::kFlowTolText, 6112, "Enter 0 to 100", 3, 0, 100,
     &Rv2Settings::PriFTOL, DRV2PGTPrimarySetup::kFlowLoop},
    {DRV2PGTPrimarySetup::kPosPGain, DRV2PGTPrimarySetup::kPosPGainText, 6116, "Enter 1 to 30000", 5, 1, 30000,
     &Rv2Settings::PriPPGain, DRV2PGTPrimarySetup::kPositionLoop},
    {DRV2PGTPrimarySetup::kPosGGain, DRV2PGTPrimarySetup::kPosGGainText, 6117, "Enter 0 to 1000", 4, 0, 1000,
     &Rv2Settings::PriPGGain, DRV2PGTPrimarySetup::kPositionLoop},
    {DRV2PGTPrimarySetup::kPosTol, DRV2PGTPrimarySetup::kPosTolText, 6118, "Enter 5 to 100", 3, 5, 100,
     &Rv2Settings::PriPTOL, DRV2PGTPrimarySetup::kPositionLoop},
};

// The pad titles, each a literal lookup.
std::string PadTitle(int number)
{
    switch (number) {
    case 6110: return g_MsgTable.Get(MSG_FLOW, 6110);
    case 6111: return g_MsgTable.Get(MSG_FLOW, 6111);
    case 6112: return g_MsgTable.Get(MSG_FLOW, 6112);
    case 6116: return g_MsgTable.Get(MSG_FLOW, 6116);
    case 6117: return g_MsgTable.Get(MSG_FLOW, 6117);
    // Any number not listed falls to the last title.
    default: return g_MsgTable.Get(MSG_FLOW, 6118);
    }
}

// The row of a value button; null for any other.
const ValueRow* RowOf(int buttonId)
{
    // Linear search over the six rows; the first match wins.
    for (const ValueRow& row : kRows)
        if (row.button == buttonId)
            return &row;
    return nullptr;
}

// One entry for the pad and the keypad's popup alike.
SSetupPage::NumberEntry EntryOf(const ValueRow& row)
{
    return {PadTitle(row.title), row.range, row.width, 0, static_cast<double>(row.minimum),
            static_cast<double>(row.maximum)};
}

// Button per focus entry in focus-table order. FocusedButton maps m_focusIndex 1..10 to entries
// 0..9, so this must match the table in OnInitDialog and the order of m_buttons.
constexpr int kFocusButtons[10] = {DRV2PGTPrimarySetup::kFlowPreset, DRV2PGTPrimarySetup::kFlowPGain,
                                   DRV2PGTPrimarySetup::kFlowGGain,  DRV2PGTPrimarySetup::kFlowTol,
                                   DRV2PGTPrimarySetup::kFlowReset,  DRV2PGTPrimarySetup::kPosPreset,
                                   DRV2PGTPrimarySetup::kPosPGain,   DRV2PGTPrimarySetup::kPosGGain,
                                   DRV2PGTPrimarySetup::kPosTol,     DRV2PGTPrimarySetup::kPosReset};

// Preset P gains by list index; index 1 (kNormalResponse) is the default and the fallback.
constexpr uint16_t kFlowPresetGains[3] = {4000, 5000, 6000};
constexpr uint16_t kPositionPresetGains[3] = {5000, 10000, 15000};
// Every preset sets the G gain to 100 and the tolerance to 50 in either loop.
constexpr uint16_t kPresetGGain = 100;
constexpr uint16_t kPresetTolerance = 50;
constexpr int kNormalResponse = 1;

void MarkGainsPending(DRV2PGTPrimarySetup::Loop loop)
{
    // true marks the flow loop's gains, false the position loop's.
    g_FlowControl.MarkRv2GainsPending(loop == DRV2PGTPrimarySetup::kFlowLoop);
}

// Two columns of the same controls, flow at x 6 and position at x 160. Each value button sits 40
// units below the last (y 22, 62, 102), with its value static 9 units lower and 90 to the right.
plat::DialogTemplate Template()
{
    using P = DRV2PGTPrimarySetup;
    plat::DialogTemplate t = SGatePage::PageTemplate(P::kTemplate, "RV2 Liquid PGT Setup");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kValue = WS_VISIBLE | SS_LEFT;
    constexpr uint32_t kList = CBS_DROPDOWNLIST | WS_VSCROLL;
    const struct {
        int title;
        const char* titleText;
        int buttons[3];
        int texts[3];
        int preset;
        int list;
        const char* presetText;
        int reset;
        const char* resetText;
        int x;
    } columns[2] = {
        {P::kFlowTitle, "Flow PGT Setup", {P::kFlowPGain, P::kFlowGGain, P::kFlowTol},
         {P::kFlowPGainText, P::kFlowGGainText, P::kFlowTolText}, P::kFlowPreset, P::kFlowPresetList,
         "Quick PGT Flow", P::kFlowReset, "Reset Flow Defaults", 6},
        {P::kPositionTitle, "Position PGT Setup", {P::kPosPGain, P::kPosGGain, P::kPosTol},
         {P::kPosPGainText, P::kPosGGainText, P::kPosTolText}, P::kPosPreset, P::kPosPresetList,
         "Quick PGT Position", P::kPosReset, "Reset Position Defaults", 160},
    };
    const char* names[3] = {"P Gain", "G Gain", "Tolerance"};
    for (const auto& c : columns) {
        t.items.push_back({c.title, "STATIC", c.titleText, WS_VISIBLE | SS_CENTER, c.x, 4, 148, 14});
        for (int i = 0; i < 3; ++i) {
            t.items.push_back({c.buttons[i], "BUTTON", names[i], kButton, c.x, 22 + 40 * i, 84, 34});
            t.items.push_back({c.texts[i], "STATIC", "0", kValue, c.x + 90, 31 + 40 * i, 58, 18});
        }
        t.items.push_back({c.preset, "BUTTON", c.presetText, kButton, c.x, 142, 84, 34});
        // For a drop-down list combo, the 120 height includes the dropped list.
        t.items.push_back({c.list, "COMBOBOX", "", kList, c.x + 88, 146, 62, 120});
        t.items.push_back({c.reset, "BUTTON", c.resetText, kButton, c.x, 182, 148, 34});
    }
    t.items.push_back({P::kTitle2, "STATIC", "", WS_VISIBLE | SS_LEFT, 6, 222, 148, 14});
    t.items.push_back({P::kTitle4, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 222, 148, 14});
    SGatePage::AddButtonStrip(t, RECT{314, 1, 415, 276},
                              {{SVLDialog::kSetupButton, "SETUP", 331, 11, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "BACK", 331, 99, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DRV2PGTPrimarySetup::DRV2PGTPrimarySetup(CWnd* parent) : SSetupPage(kTemplate, parent, kSetupScreen, kNoSection)
{
    // Pairs each value static with its button before OpenPage makes the window.
    SetFieldButtons({{kFlowPGainText, kFlowPGain},
                     {kFlowGGainText, kFlowGGain},
                     {kFlowTolText, kFlowTol},
                     {kPosPGainText, kPosPGain},
                     {kPosGGainText, kPosGGain},
                     {kPosTolText, kPosTol}});
    OpenPage(kTemplate, parent);
}

void DRV2PGTPrimarySetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order here fixes m_buttons' indexes, which must match the focus table and kFocusButtons.
    const int ids[10] = {kFlowPreset, kFlowPGain, kFlowGGain, kFlowTol, kFlowReset,
                         kPosPreset,  kPosPGain,  kPosGGain,  kPosTol,  kPosReset};
    for (int i = 0; i < 10; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kFlowPresetList, m_flowList);
    DDX_Control(dx, kPosPresetList, m_positionList);
}

bool DRV2PGTPrimarySetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[10] = {
        {&m_buttons[0], kFlowPreset, SMsg::Key(MSG_BUTTONS, 14280)},
        {&m_buttons[1], kFlowPGain, SMsg::Key(MSG_BUTTONS, 14281)},
        {&m_buttons[2], kFlowGGain, SMsg::Key(MSG_BUTTONS, 14282)},
        {&m_buttons[3], kFlowTol, SMsg::Key(MSG_BUTTONS, 14283)},
        {&m_buttons[4], kFlowReset, SMsg::Key(MSG_BUTTONS, 14284)},
        {&m_buttons[5], kPosPreset, SMsg::Key(MSG_BUTTONS, 14288)},
        {&m_buttons[6], kPosPGain, SMsg::Key(MSG_BUTTONS, 14289)},
        {&m_buttons[7], kPosGGain, SMsg::Key(MSG_BUTTONS, 14290)},
        {&m_buttons[8], kPosTol, SMsg::Key(MSG_BUTTONS, 14291)},
        {&m_buttons[9], kPosReset, SMsg::Key(MSG_BUTTONS, 14292)},
    };
    SetFocusTable(table, 10);
    m_titleFont.CreateFont(17, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_buttonFont.CreateFont(20, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kFlowTitle, kTitle2, kPositionTitle, kTitle4})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_titleFont);
    for (SVLButton& b : m_buttons)
        b.SetFont(&m_buttonFont);
    SetDialogFont({kFlowPresetList, kPosPresetList, kFlowPGainText, kFlowGGainText, kFlowTolText, kPosPGainText,
                   kPosGGainText, kPosTolText});
    const int family = theApp.m_flowCtrlFamily.load();
    // SETUP and its hint are hidden unless the family is dual rate (3) or the RV2 variant is 1.
    if (family != 3 && theApp.m_rv2Variant != 1)
        for (int id : {kSetupButton, kSetupHint})
            if (CWnd* c = GetDlgItem(id))
                c->ShowWindow(SW_HIDE);
    SetDlgItemText(kFlowTitle, g_MsgTable.Get(MSG_BUTTONS, 14285));
    SetDlgItemText(kPositionTitle, g_MsgTable.Get(MSG_BUTTONS, 14293));
    // Both combos start hidden and are filled with the preset names; they appear only while a
    // preset is being chosen.
    for (CComboBox* list : {&m_flowList, &m_positionList}) {
        list->ShowWindow(SW_HIDE);
        list->ResetContent();
        for (const char* name : kPresetNames)
            list->AddString(name);
        list->SetItemHeight(0, 30);
    }
    ShowValues();
    return true;
}

void DRV2PGTPrimarySetup::ShowValues()
{
    // Each row's field is shown as a decimal integer, and the combo selections follow the stored
    // quick-preset indexes.
    for (const ValueRow& row : kRows)
        SetDlgItemText(row.text, plat::Format("%d", static_cast<int>((g_Rv2Settings.*row.field).load())));
    m_flowList.SetCurSel(g_Rv2Settings.PriFQuick.load());
    m_positionList.SetCurSel(g_Rv2Settings.PriPQuick.load());
}

void DRV2PGTPrimarySetup::ApplyPreset(Loop loop, int index)
{
    // An index outside 0..2, such as -1 from GetCurSel with nothing selected, falls back to the
    // middle preset. For example, position loop index 2 sets P gain 15000, G gain 100, tolerance
    // 50 and PriPQuick 2.
    if (index < 0 || index > 2)
        index = kNormalResponse;
    if (loop == kFlowLoop) {
        g_Rv2Settings.PriFPGain = kFlowPresetGains[index];
        g_Rv2Settings.PriFGGain = kPresetGGain;
        g_Rv2Settings.PriFTOL = kPresetTolerance;
        g_Rv2Settings.PriFQuick = index;
    } else {
        g_Rv2Settings.PriPPGain = kPositionPresetGains[index];
        g_Rv2Settings.PriPGGain = kPresetGGain;
        g_Rv2Settings.PriPTOL = kPresetTolerance;
        g_Rv2Settings.PriPQuick = index;
    }
    MarkGainsPending(loop);
}

void DRV2PGTPrimarySetup::ResetDefaults(Loop loop)
{
    // The combo is set to the middle entry first so it matches the preset applied. Then the values
    // are shown and LoadSaveRv2Settings(false) is called.
    List(loop).SetCurSel(kNormalResponse);
    ApplyPreset(loop, kNormalResponse);
    ShowValues();
    theApp.LoadSaveRv2Settings(false);
}

void DRV2PGTPrimarySetup::EditValue(int buttonId)
{
    const ValueRow* row = RowOf(buttonId);
    // Ids without a row are ignored.
    if (!row)
        return;
    double typed = 0.0;
    // The pad opens with the current value, and only an accepted entry reaches TakeValue.
    if (EditOnPad(EntryOf(*row), (g_Rv2Settings.*row->field).load(), true, typed))
        TakeValue(buttonId, typed);
}

void DRV2PGTPrimarySetup::TakeValue(int buttonId, double typed)
{
    const ValueRow* row = RowOf(buttonId);
    if (!row)
        return;
    // Truncated toward zero (for example, 250.9 stores 250) and then narrowed to 16 bits. The
    // value is then shown and its loop marked pending.
    g_Rv2Settings.*row->field = static_cast<uint16_t>(static_cast<int>(typed));
    ShowValues();
    MarkGainsPending(row->loop);
}

int DRV2PGTPrimarySetup::FocusedButton() const
{
    // Returns 0 when no entry is focused, which matches no row and no command below.
    return m_focusIndex >= 1 && m_focusIndex <= 10 ? kFocusButtons[m_focusIndex - 1] : 0;
}

void DRV2PGTPrimarySetup::PressEntry(int /*entry*/)
{
    // Keypad press of the focused entry: value rows open the number popup, a preset button shows
    // its combo in keypad list mode, and the reset buttons get a synthesized click.
    const int id = FocusedButton();
    if (const ValueRow* row = RowOf(id)) {
        OpenNumberEdit(EntryOf(*row));
    } else if (id == kFlowPreset || id == kPosPreset) {
        // As every page's list by keypad: ABC and DEC step it, SAVE or ENTER takes the choice.
        CComboBox& list = List(id == kFlowPreset ? kFlowLoop : kPositionLoop);
        list.ShowWindow(SW_SHOW);
        OpenListForKeypad(list);
    } else if (id != 0) {
        OnCommand(MAKEWPARAM(id, BN_CLICKED), 0);
    }
}

void DRV2PGTPrimarySetup::OnFieldAccepted()
{
    // When the keypad field is accepted, a value row's entry goes to TakeValue; otherwise the edit
    // is just ended.
    const int id = FocusedButton();
    if (const ValueRow* row = RowOf(id))
        AcceptNumberEdit(EntryOf(*row), [&](double typed) { TakeValue(id, typed); });
    else
        EndFieldEdit();
}

void DRV2PGTPrimarySetup::OnPresetButton(Loop loop)
{
    // Shows the combo and drops its list; OnCommand hides it again on CBN_CLOSEUP.
    CComboBox& list = List(loop);
    list.ShowWindow(SW_SHOW);
    DropList(list);
}

void DRV2PGTPrimarySetup::OnPresetChosen(Loop loop)
{
    // Applies the combo's current choice and shows the new values.
    ApplyPreset(loop, List(loop).GetCurSel());
    ShowValues();
}

bool DRV2PGTPrimarySetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // Every notification from a preset combo is consumed here: a selection change applies the
    // preset at once, and close-up hides the combo.
    if (id == kFlowPresetList || id == kPosPresetList) {
        const Loop loop = id == kFlowPresetList ? kFlowLoop : kPositionLoop;
        if (code == CBN_SELCHANGE)
            OnPresetChosen(loop);
        else if (code == CBN_CLOSEUP)
            List(loop).ShowWindow(SW_HIDE);
        return true;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kFlowPreset: OnPresetButton(kFlowLoop); return true;
        case kPosPreset: OnPresetButton(kPositionLoop); return true;
        case kFlowReset: ResetDefaults(kFlowLoop); return true;
        case kPosReset: ResetDefaults(kPositionLoop); return true;
        // All six value buttons go through EditValue, which finds their row.
        case kFlowPGain:
        case kFlowGGain:
        case kFlowTol:
        case kPosPGain:
        case kPosGGain:
        case kPosTol: EditValue(id); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DRV2PGTPrimarySetup::OnKey(int key)
{
    const int id = FocusedButton();
    // Applies only while a preset combo is open for keypad (editing with no field edit) and focus
    // is on its button. Up and down step the selection through StepIndex with kWrap without
    // applying it. BACK or RIGHT closes the list, hides the combo and applies the choice. Other
    // keys go to EntryPageKey.
    if (IsEditing() && !GetFieldEdit() && (id == kFlowPreset || id == kPosPreset)) {
        const Loop loop = id == kFlowPreset ? kFlowLoop : kPositionLoop;
        CComboBox& list = List(loop);
        if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
            list.SetCurSel(StepIndex(list.GetCurSel(), list.GetCount(), key, kWrap));
            return 0;
        }
        if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
            CloseListForKeypad(list);
            list.ShowWindow(SW_HIDE);
            OnPresetChosen(loop);
            return 0;
        }
    }
    return EntryPageKey(key);
}

void DRV2PGTPrimarySetup::OnCancel()
{
    // LoadSaveRv2Settings(false) is called before the base cancel closes the page.
    theApp.LoadSaveRv2Settings(false);
    SSetupPage::OnCancel();
}
