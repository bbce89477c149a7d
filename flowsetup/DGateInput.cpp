/*
 * Gate level page: the pilot sets a polygon id, a gate level from two drop-down lists (whole
 * inches and sixteenths) and two gate speeds, and sees a summary line. Every change goes through
 * Refresh, which rebuilds the level in sixteenths and the texts from the members. Touch commands
 * arrive through OnCommand. Keypad keys arrive through OnKey, where the keys checked as VK_BACK or
 * VK_RIGHT open an editor or list and set m_navigationOff; the up and down keys then step the open
 * list until it is closed. EXIT or F4 ends in CloseAndExit, which writes the level into the job
 * before closing the boundary.
 */
#include "flowsetup/DGateInput.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flowsetup/GateLevelLabels.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "platform/kernel/Format.h"
#include "ui/CKeyProcess.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DGateInput::kTemplate, "Gate LEVEL Setup Measurements");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kValue = WS_VISIBLE | SS_LEFT;
    constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    // The combo boxes' 150-unit heights include their drop-down part; only EXIT goes in the
    // right-hand strip, so there is no BACK on this page.
    t.items.push_back({DGateInput::kPolygonButton, "BUTTON", "Polygon\nNumber ID", kButton, 8, 6, 96, 36});
    t.items.push_back({DGateInput::kPolygonText, "STATIC", "Num", kValue, 112, 13, 80, 22});
    t.items.push_back({DGateInput::kInchButton, "BUTTON", "Level\nInches", kButton, 8, 48, 96, 36});
    t.items.push_back({DGateInput::kInchList, "COMBOBOX", "", kList, 112, 53, 80, 150});
    t.items.push_back({DGateInput::kSixteenthButton, "BUTTON", "Level\nInch Fractions", kButton, 8, 90, 96, 36});
    t.items.push_back({DGateInput::kSixteenthList, "COMBOBOX", "", kList, 112, 95, 100, 150});
    t.items.push_back({DGateInput::kBaseSpeedButton, "BUTTON", "Base\nSpeed", kButton, 8, 132, 96, 36});
    t.items.push_back({DGateInput::kBaseSpeedText, "STATIC", "Num", kValue, 112, 139, 80, 22});
    t.items.push_back({DGateInput::kEverySpeedButton, "BUTTON", "Every\nSpeed", kButton, 8, 174, 96, 36});
    t.items.push_back({DGateInput::kEverySpeedText, "STATIC", "Num", kValue, 112, 181, 80, 22});
    t.items.push_back({DGateInput::kSummaryText, "STATIC", "", WS_VISIBLE | SS_LEFT, 8, 218, 300, 58});
    SGatePage::AddButtonStrip(t, RECT{314, 1, 415, 276}, {{SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

// Built once at static initialisation from Template(), before any page is constructed.
const plat::DialogTemplateRegistrar s_template{Template()};

constexpr int kInchCount = 12;
constexpr int kSixteenthCount = 16;

}  // namespace

// The parent is ignored; SetFieldButtons pairs each value static with the button that edits it, so
// the only value fields are the id and the two speeds.
DGateInput::DGateInput(CWnd* /*parent*/) : SGatePage(kTemplate, nullptr, kNoSetupScreen, MSG_SETUP)
{
    SetFieldButtons({{kPolygonText, kPolygonButton},
                     {kBaseSpeedText, kBaseSpeedButton},
                     {kEverySpeedText, kEverySpeedButton}});
    OpenPage(kTemplate, nullptr);
}

void DGateInput::DoDataExchange(CDataExchange* dx)
{
    SGatePage::DoDataExchange(dx);
    // The same order as the focus table and the Entry enum, so m_buttons[i] is the control for
    // focus entry i + 1.
    const int ids[5] = {kPolygonButton, kInchButton, kSixteenthButton, kBaseSpeedButton, kEverySpeedButton};
    for (int i = 0; i < 5; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kInchList, m_inchList);
    DDX_Control(dx, kSixteenthList, m_sixteenthList);
}

bool DGateInput::OnInitDialog()
{
    SGatePage::OnInitDialog();
    const SVLFocusEntry table[5] = {
        {&m_buttons[0], kPolygonButton, SMsg::Key(MSG_BUTTONS, 18784)},
        {&m_buttons[1], kInchButton, SMsg::Key(MSG_BUTTONS, 18786)},
        {&m_buttons[2], kSixteenthButton, SMsg::Key(MSG_BUTTONS, 18788)},
        {&m_buttons[3], kBaseSpeedButton, SMsg::Key(MSG_BUTTONS, 18790)},
        {&m_buttons[4], kEverySpeedButton, SMsg::Key(MSG_BUTTONS, 18792)},
    };
    SetFocusTable(table, 5);
    SetBoldFont(m_font, 29, {kSummaryText, kPolygonText, kInchList, kSixteenthList, kBaseSpeedText, kEverySpeedText});
    SetListHeights(m_inchList, true);
    SetListHeights(m_sixteenthList, true);

    // Without a document the id starts at the lowest allowed value.
    m_polygonId = g_pDoc ? g_pDoc->GetPolygonNumberId() : kMinPolygonId;
    AddInchMarkedLabels(m_inchList, InchLabels);
    AddInchMarkedLabels(m_sixteenthList, SixteenthLabels);
    // One inch and one sixteenth, whatever was used before.
    m_inches = 16;
    m_sixteenths = 1;
    // List index 1 matches m_inches = 16, because OnInchChange turns an index into sixteenths as
    // index x 16.
    m_inchList.SetCurSel(1);
    m_sixteenthList.SetCurSel(1);
    m_active = 1;
    Refresh();
    return true;
}

void DGateInput::Refresh()
{
    // An id out of range is asked about until a good one is entered; the answer changes nothing.
    if (m_polygonId < kMinPolygonId || m_polygonId > kMaxPolygonId)
        g_KeyProcess.ConfirmOutOfRange(m_polygonId, kMinPolygonId, kMaxPolygonId, g_MsgTable.Get(MSG_PROMPT, 30476));
    const std::string id = plat::Format("%d", m_polygonId);
    const std::string base = plat::Format("%d", GetSpeed(kBaseSpeed));
    const std::string every = plat::Format("%d", GetSpeed(kEverySpeed));
    // Both parts are in sixteenths. With the defaults, 16 + 1 = 17 gives whole 1 and rest 1, so
    // the text is one inch, a space, then the sixteenths text. A level of 8 gives whole 0 and only
    // the fraction is shown.
    m_level = m_inches + m_sixteenths;
    const unsigned whole = static_cast<unsigned>(m_level) / static_cast<unsigned>(m_divisor);
    const unsigned rest = static_cast<unsigned>(m_level) % static_cast<unsigned>(m_divisor);
    const std::string fraction = SixteenthText(rest);
    if (whole > 0 && rest > 0)
        m_levelText = plat::Format("%d%c %s%c", whole, kInchMark, fraction.c_str(), kInchMark);
    else if (whole > 0)
        m_levelText = plat::Format("%d%c", whole, kInchMark);
    else
        m_levelText = plat::Format("%s%c", fraction.c_str(), kInchMark);
    const std::string summary = plat::Format(g_MsgTable.Get(MSG_PROMPT, 31012), m_polygonId, m_levelText.c_str(),
                                             base.c_str(), every.c_str());
    SetDlgItemText(kPolygonText, id);
    SetDlgItemText(kBaseSpeedText, base);
    SetDlgItemText(kEverySpeedText, every);
    SetDlgItemText(kSummaryText, plat::Format("%s", summary.c_str()));
}

void DGateInput::CloseAndExit()
{
    if (CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr) {
        // These are set before CloseBoundary so that the polygon it closes takes the OTF buffer
        // with this width.
        job->SetBoundaryBufferFlag(true);
        job->SetBoundaryBufferKind(kOtfBuffer);
        // The width is the level in sixteenths, not inches: 17 for 1 1/16 inch.
        job->SetBoundaryBufferWidth(static_cast<double>(m_level));
    }
    // Still active here: the job saved as the boundary closes carries the gate profile.
    g_KeyProcess.CloseBoundary(m_polygonId);
    if (CVelmoraView* view = g_pView)
        view->EndBoundaryRecording();
    m_active = 0;
    g_Menus.ExitToMap();
}

void DGateInput::OnPolygonId()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_POLY, 7502);
    entry.width = 2;
    entry.decimals = 0;
    entry.minimum = kMinPolygonId;
    entry.maximum = kMaxPolygonId;
    double typed = 0.0;
    // Left without a number, the id stays as it was.
    if (EditOnPad(entry, m_polygonId, true, typed)) {
        m_polygonId = static_cast<int>(typed);
        if (g_pDoc)
            g_pDoc->SetCurrentPolygonId(m_polygonId);
    }
    Refresh();
}

void DGateInput::OnSpeed(GateSpeed which)
{
    // The speed is stored by the edit helper; Refresh then shows the value read back through
    // GetSpeed.
    EditSpeedOnPad(which);
    Refresh();
}

void DGateInput::OnInchChange()
{
    const int index = m_inchList.GetCurSel();
    // A selection of -1 means nothing is selected, so the inch part stays as it was. Index 11
    // gives 176, and with 15 sixteenths that is the 191 maximum.
    if (index >= 0)
        m_inches = index * 16;
    Refresh();
}

void DGateInput::OnSixteenthChange()
{
    const int index = m_sixteenthList.GetCurSel();
    if (index >= 0)
        m_sixteenths = index;
    Refresh();
}

bool DGateInput::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kPolygonButton: OnPolygonId(); return true;
        case kInchButton: DropList(m_inchList); return true;
        case kSixteenthButton: DropList(m_sixteenthList); return true;
        case kBaseSpeedButton: OnSpeed(kBaseSpeed); return true;
        case kEverySpeedButton: OnSpeed(kEverySpeed); return true;
        case kExitButton: CloseAndExit(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE) {
        if (id == kInchList)
            OnInchChange();
        else if (id == kSixteenthList)
            OnSixteenthChange();
        return true;
    }
    return SGatePage::OnCommand(wParam, lParam);
}

void DGateInput::EndListEdit()
{
    // Navigation comes back even when the focused entry has no list, so SAVE or ENTER always ends
    // an edit mode.
    m_navigationOff = false;
    CComboBox* list = m_focusIndex == kInchEntry ? &m_inchList : m_focusIndex == kSixteenthEntry ? &m_sixteenthList : nullptr;
    if (!list)
        return;
    list->ShowDropDown(false);
    // Closed without a step, the list keeps its selection.
    if (m_listIndex >= 0)
        list->SetCurSel(m_listIndex);
    // The change handlers read the restored selection back into m_inches or m_sixteenths and
    // refresh.
    if (list == &m_inchList)
        OnInchChange();
    else
        OnSixteenthChange();
}

void DGateInput::StepList(int key)
{
    CComboBox* list = m_focusIndex == kInchEntry ? &m_inchList : m_focusIndex == kSixteenthEntry ? &m_sixteenthList : nullptr;
    if (list) {
        const int count = list == &m_inchList ? kInchCount : kSixteenthCount;
        // Stepping past either end goes to the first entry: 12 entries for the inch list, 16 for
        // the sixteenths.
        m_listIndex = StepIndex(list->GetCurSel(), count, key, kPastEndToFirst);
        list->SetCurSel(m_listIndex);
    }
    // The summary follows each step, before the list is closed.
    Refresh();
}

bool DGateInput::AcceptTyped()
{
    switch (m_focusIndex) {
    case kPolygonEntry:
        // AcceptFieldEdit checks the typed value against the 1 to 99 range before the callback
        // stores it.
        return AcceptFieldEdit(kMinPolygonId, kMaxPolygonId, [this](double value) {
            m_polygonId = static_cast<int>(value);
            if (g_pDoc)
                g_pDoc->SetCurrentPolygonId(m_polygonId);
        });
    case kBaseSpeedEntry: return AcceptSpeedEdit(kBaseSpeed);
    case kEverySpeedEntry: return AcceptSpeedEdit(kEverySpeed);
    // The lists have no typed edit; for them the editor is just closed.
    default: EndFieldEdit(); return true;
    }
}

int DGateInput::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // A second press ends whatever the first press opened.
        if (m_navigationOff) {
            EndListEdit();
            return 0;
        }
        switch (m_focusIndex) {
        case kPolygonEntry:
            // The hint matches kMinPolygonId and kMaxPolygonId.
            OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_POLY, 7502), "1 - 99");
            break;
        case kInchEntry:
            // The selection at opening is remembered, so a list closed without stepping keeps it.
            m_listIndex = m_inchList.GetCurSel();
            OpenListForKeypad(m_inchList);
            break;
        case kSixteenthEntry:
            m_listIndex = m_sixteenthList.GetCurSel();
            OpenListForKeypad(m_sixteenthList);
            break;
        case kBaseSpeedEntry: OpenSpeedEdit(kBaseSpeed); break;
        case kEverySpeedEntry: OpenSpeedEdit(kEverySpeed); break;
        default: break;
        }
        // Set for every entry, so up and down keys are kept from focus movement until the next
        // SAVE or ENTER.
        m_navigationOff = true;
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // With navigation on, up and down go back to the caller to move the focus.
        if (!m_navigationOff)
            return key;
        StepList(key);
        return 0;
    }
    // F4 does the same as the EXIT button.
    if (IsKey(key, VK_F4)) {
        CloseAndExit();
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        // An accept with no open editor is swallowed.
        if (GetFieldEdit())
            AcceptTyped();
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        // After closing the editor the key is passed on, so the caller also sees the cancel.
        return key;
    }
    return key;
}
