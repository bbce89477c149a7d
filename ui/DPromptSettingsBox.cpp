/*
 * Runs the start-up options box: six buttons, four of them with a drop-down list, that set the
 * auxiliary port, the differential source, the input device, GPS simulation and the lightbar
 * dimmer override directly in the application's settings. kRows drives the template, the focus
 * table and the list contents, and focus entry n is row n - 1. Changes take effect as they are
 * chosen, and Refresh keeps the dependent controls and the lightbar in step. OnCancel settles the
 * port and the HQ connection before the section is loaded or saved and the box closes. Keypad
 * users open, step and close a list with ENTER and the arrows in OnKey.
 */
#include "ui/DPromptSettingsBox.h"

#include <vector>

#include "app/CVelmoraApp.h"
#include "app/HqSettings.h"
#include "foundation/SMsg.h"
#include "platform/ui/WinUser.h"
#include "view/CLightbar.h"

namespace {

// One row per focus entry: the button, its text and, for the first four, the list it drops
// with the list's items.
struct Row {
    int button;
    uint32_t textKey;
    // The list's control ID, or 0 for the two rows without one.
    int list;
    std::vector<const char*> items;
};

// The order fixes the focus entries, and the four list rows must come first to match m_lists.
const Row kRows[6] = {
    {DPromptSettingsBox::kPortButton, SMsg::Key(MSG_BUTTONS, 18061), DPromptSettingsBox::kPortList,
     {"OFF", "Iridium SATMODEM", "NMEA Output", "CEL Serial MODEM", "Altivex"}},
    {DPromptSettingsBox::kDiffButton, SMsg::Key(MSG_BUTTONS, 17025), DPromptSettingsBox::kDiffList,
     {"q-Fix", "WAAS"}},
    {DPromptSettingsBox::kInputButton, SMsg::Key(MSG_BUTTONS, 17029), DPromptSettingsBox::kInputList,
     {"Keypad", "Touch"}},
    {DPromptSettingsBox::kSimulateButton, SMsg::Key(MSG_BUTTONS, 18063), DPromptSettingsBox::kSimulateList,
     {"None", "Internal Simulator", "External Simulator COM4"}},
    {DPromptSettingsBox::kDimmerButton, SMsg::Key(MSG_BUTTONS, 18067), 0, {}},
    {DPromptSettingsBox::kCloseButton, SMsg::Key(MSG_BUTTONS, 17044), 0, {}},
};

// The first four rows have lists, and m_lists holds them in row order.
constexpr int kListCount = 4;
// Pixels of the lists' fields and items, big enough for a finger.
constexpr unsigned kListItemHeight = 35;
// A list stepped with nothing selected starts from here.
constexpr int kStepFromNone = 2;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DPromptSettingsBox::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 384;
    t.cy = 262;
    t.caption = "Select Additional Options";
    const char* texts[6] = {"Select I/O Port\nServices", "Select\nDifferential Source", "Select\nUser Input Device",
                            "Simulate\nGPS", "Override\nLightbar Dimmer", "EXIT"};
    for (int i = 0; i < 6; ++i) {
        // Rows are 42 units apart: row i's button top is 6 + 42 i and its list sits 6 units lower,
        // so the dimmer row is at 174 and its Y/N text at 186. The combo height of 140 is the
        // extent of the dropped list.
        const int y = 6 + 42 * i;
        t.items.push_back({kRows[i].button, "BUTTON", texts[i], WS_VISIBLE | WS_TABSTOP, 8, y, 160, 38});
        if (kRows[i].list)
            t.items.push_back({kRows[i].list, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 176, y + 6,
                               200, 140});
    }
    t.items.push_back({DPromptSettingsBox::kDimmerText, "STATIC", "Y/N", WS_VISIBLE | SS_LEFT, 176, 6 + 42 * 4 + 12,
                       80, 16});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

BEGIN_MESSAGE_MAP(DPromptSettingsBox, SVLDialog)
ON_COMMAND(SVLDialog::kAbcCommand, OnKeypadAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnKeypadDec)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_BN_CLICKED(DPromptSettingsBox::kPortButton, OnPortButton)
ON_BN_CLICKED(DPromptSettingsBox::kDiffButton, OnDiffButton)
ON_BN_CLICKED(DPromptSettingsBox::kInputButton, OnInputButton)
ON_BN_CLICKED(DPromptSettingsBox::kSimulateButton, OnSimulateButton)
ON_BN_CLICKED(DPromptSettingsBox::kDimmerButton, OnDimmerButton)
ON_BN_CLICKED(DPromptSettingsBox::kCloseButton, OnCloseButton)
ON_CONTROL(CBN_SELCHANGE, DPromptSettingsBox::kPortList, OnPortChosen)
ON_CONTROL(CBN_SELCHANGE, DPromptSettingsBox::kDiffList, OnDiffChosen)
ON_CONTROL(CBN_SELCHANGE, DPromptSettingsBox::kInputList, OnInputChosen)
ON_CONTROL(CBN_SELCHANGE, DPromptSettingsBox::kSimulateList, OnSimulateChosen)
END_MESSAGE_MAP()

DPromptSettingsBox::DPromptSettingsBox(CWnd* parent) : SVLDialog(kTemplate, parent, true) {}

DPromptSettingsBox::~DPromptSettingsBox() = default;

void DPromptSettingsBox::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, kRows[i].button, m_buttons[i]);
    for (int i = 0; i < kListCount; ++i)
        DDX_Control(dx, kRows[i].list, m_lists[i]);
    DDX_Text(dx, kDimmerText, m_yesNo);
}

void DPromptSettingsBox::InstallFocusTable()
{
    SVLFocusEntry table[6];
    for (int i = 0; i < 6; ++i)
        table[i] = {&m_buttons[i], kRows[i].button, kRows[i].textKey};
    SetFocusTable(table, 6);
}

bool DPromptSettingsBox::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    InstallFocusTable();
    if (theApp.g_DialogFont.m_hObject) {
        for (CComboBox& list : m_lists)
            list.SetFont(&theApp.g_DialogFont);
        if (CWnd* yesNo = GetDlgItem(kDimmerText))
            yesNo->SetFont(&theApp.g_DialogFont);
    }
    FocusItem(m_focusIndex);
    FocusItem(1);
    LoadKeypadAccelerators();
    for (CComboBox& list : m_lists) {
        // Item height -1 sets the selection field and 0 the dropped items; both are made 35
        // pixels, big enough for a finger.
        list.SetItemHeight(-1, kListItemHeight);
        list.SetItemHeight(0, kListItemHeight);
    }
    SetWindowText(" " + theApp.g_MessageBoxCaption);

    for (int i = 0; i < kListCount; ++i)
        for (const char* item : kRows[i].items)
            m_lists[i].AddString(item);
    // Any input mode other than keypad becomes touch, so the mode matches one of the input list's
    // two items.
    theApp.InputMode = theApp.InputMode != INPUT_KEYPAD ? INPUT_TOUCH : INPUT_KEYPAD;
    m_lists[0].SetCurSel(theApp.m_auxPortDevice);
    m_lists[1].SetCurSel(theApp.m_differentialSource != 0 ? 1 : 0);
    m_lists[2].SetCurSel(theApp.InputMode);
    // Internal simulation wins when both flags are set; with neither set, the list shows "None".
    m_lists[3].SetCurSel(theApp.m_gpsSimulation ? 1 : theApp.m_externalSimulatorInput ? 2 : 0);
    Refresh();
    return true;
}

void DPromptSettingsBox::Refresh()
{
    // The override is offered only for a dimmed Z3 lightbar, and is off wherever it is not.
    const bool overridable = theApp.LB_DIM != 0 && theApp.LB_Type == 1;
    // The dimmer button is entry 5, at index 4.
    m_buttons[kDimmerEntry - 1].EnableWindow(overridable);
    // Clearing the override whenever it is not offered keeps it off, even if it was set earlier.
    if (!overridable)
        theApp.LB_DIM_OVR = 0;
    if (theApp.LB_DIM_OVR)
        m_yesNo = g_MsgTable.Get(MSG_MAIN, 1021);
    else
        m_yesNo = g_MsgTable.Get(MSG_MAIN, 1022);
    // The override is copied to m_dimmerOverride and sent to the lightbar on every Refresh, also
    // when it has not changed.
    theApp.m_dimmerOverride = theApp.LB_DIM_OVR;
    if (theApp.LB_DIM_OVR) {
        g_Lightbar.Control(1, 21);
        g_Lightbar.Control(1, 20);
    } else {
        g_Lightbar.Control(5, 20);
    }

    // The external simulator takes the auxiliary port.
    CWnd& portButton = m_buttons[kPortEntry - 1];
    CComboBox& portList = m_lists[kPortEntry - 1];
    if (theApp.m_externalSimulatorInput) {
        portList.EnableWindow(false);
        portButton.EnableWindow(false);
        // While the port is locked, the port list shows item 0, "OFF"; m_auxPortDevice itself is
        // set to off only in OnCancel.
        portList.SetCurSel(0);
    } else {
        portList.EnableWindow(true);
        portButton.EnableWindow(true);
        // Each Refresh without the external simulator restores the port from the saved value,
        // which is why Apply writes both.
        theApp.m_auxPortDevice = theApp.m_savedAuxPortDevice;
        portList.SetCurSel(theApp.m_auxPortDevice);
    }
    UpdateData(false);
}

void DPromptSettingsBox::PressEntry(int entry)
{
    if (entry >= kPortEntry && entry <= kSimulateEntry) {
        // List entries drop their list; a choice made by touch arrives through CBN_SELCHANGE at
        // the Chosen handlers.
        m_lists[entry - 1].ShowDropDown(true);
    } else if (entry == kDimmerEntry) {
        theApp.LB_DIM_OVR = theApp.LB_DIM_OVR ? 0 : 1;
        Refresh();
    } else if (entry == kCloseEntry) {
        OnCancel();
    }
}

void DPromptSettingsBox::Apply(int entry, int index)
{
    if (index < 0)
        return;  // nothing chosen
    switch (entry) {
    case kPortEntry:
        // An index past AUXPORT_ALTIVEX falls back to AUXPORT_OFF.
        if (index > AUXPORT_ALTIVEX)
            index = AUXPORT_OFF;
        theApp.m_auxPortDevice = index;
        theApp.m_savedAuxPortDevice = index;
        Refresh();
        break;
    case kDiffEntry:
        theApp.m_differentialSource = index != 0 ? DIFF_WAAS : DIFF_QFIX;
        break;
    case kInputEntry:
        theApp.InputMode = index != 0 ? INPUT_TOUCH : INPUT_KEYPAD;
        // The focus table is rebuilt so that a new input mode takes effect on the button texts
        // while the box is still open.
        InstallFocusTable();
        Refresh();
        break;
    case kSimulateEntry:
        // Index 1 is the internal simulator, 2 the external one, and 0 neither; Refresh then locks
        // or frees the port.
        theApp.m_gpsSimulation = index == 1;
        theApp.m_externalSimulatorInput = index == 2;
        Refresh();
        break;
    default:
        break;
    }
}

int DPromptSettingsBox::OnKey(int key)
{
    const int entry = m_focusIndex;
    const bool hasList = entry >= kPortEntry && entry <= kSimulateEntry;
    // On a list entry, ENTER works in two presses. The first drops the list, notes the current
    // choice in m_pending and turns navigation off so that the arrows step the list. The second
    // closes the list, selects m_pending and applies it. Other entries act on the first press.
    if (key == static_cast<int>(VK_BACK) || key == static_cast<int>(VK_RIGHT)) {
        if (!m_navigationOff) {
            if (hasList) {
                // A list closed again untouched keeps its choice.
                m_pending = m_lists[entry - 1].GetCurSel();
                m_lists[entry - 1].ShowDropDown(true);
                m_navigationOff = true;
            } else {
                PressEntry(entry);
            }
            return 0;
        }
        m_navigationOff = false;
        if (hasList) {
            CComboBox& list = m_lists[entry - 1];
            list.ShowDropDown(false);
            list.SetCurSel(m_pending);
            Apply(entry, m_pending);
        }
        return 0;
    }
    if ((key == static_cast<int>(VK_UP) || key == static_cast<int>(VK_DOWN)) && m_navigationOff && hasList) {
        CComboBox& list = m_lists[entry - 1];
        const int count = list.GetCount();
        int index = list.GetCurSel();
        if (index < 0)
            index = kStepFromNone;
        index += key == static_cast<int>(VK_UP) ? -1 : 1;
        // The selection wraps at both ends: UP on item 0 of the two-item input list selects item
        // 1.
        if (index >= count)
            index = 0;
        else if (index < 0)
            index = count - 1;
        list.SetCurSel(index);
        m_pending = index;
        return 0;
    }
    return key;
}

void DPromptSettingsBox::OnCancel()
{
    // External simulation turns the auxiliary port off, and an Iridium port selects the satellite
    // HQ connection. Both are settled before LoadSaveApplicationSection(0) runs, so it sees their
    // final values.
    if (theApp.m_externalSimulatorInput)
        theApp.m_auxPortDevice = AUXPORT_OFF;
    else if (theApp.m_auxPortDevice == AUXPORT_IRIDIUM_SATMODEM)
        g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
    theApp.LoadSaveApplicationSection(0);
    EndDialog(IDCANCEL);
}
