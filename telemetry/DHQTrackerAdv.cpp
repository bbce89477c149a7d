/*
 * Registers this page's dialog template while the file's globals are built, then runs the page.
 * The page has five rows, each a button (ids 2006 to 2010) above a drop-down list (ids 2020 to
 * 2024). A click on a row's button, or BACK or RIGHT on the focused row, opens that row's list.
 * OpenList sets m_openRow and m_navigationOff, and OnKey reads them so the next BACK or RIGHT
 * closes the list, reports the choice and turns navigation back on. Commands and keys the page
 * does not take go to the shared menu handlers.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "telemetry/DHQTrackerAdv.h"

#include <string>

#include "foundation/SMsg.h"
#include "platform/ui/WinUser.h"
#include "telemetry/CTelemetryManager.h"
#include "ui/MenuPage.h"
#include "ui/KeypadKey.h"

namespace {

// Indexed by row; the '\n' puts each label on two lines of its button.
const char* const kButtonTexts[DHQTrackerAdv::kRowCount] = {"Ground\nSpeed", "Area\nSprayed", "Target\nFlow rate",
                                                          "Flow\nRate", "Wind Speed\nWind Direction"};
// The button the sixth focus entry names; this page has no such control.
constexpr int kAbsentButton = 2034;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = MenuPageTemplate("Tracking Advanced Setup");
    t.id = DHQTrackerAdv::kTemplate;
    // Every row, SETUP and its "More Options" hint are hidden and disabled.
    const uint32_t hidden = WS_DISABLED | WS_TABSTOP;
    for (int i = 0; i < DHQTrackerAdv::kRowCount; ++i) {
        // Rows stack 40 units apart from y = 26, so row 0 is at 26 and row 4 at 186; each list
        // sits 6 units below its button's top.
        const int y = 26 + 40 * i;
        t.items.push_back({DHQTrackerAdv::kFirstButton + i, "BUTTON", kButtonTexts[i], hidden, 10, y, 130, 34});
        t.items.push_back({DHQTrackerAdv::kFirstList + i, "COMBOBOX", "", hidden | CBS_DROPDOWNLIST | WS_VSCROLL, 148,
                           y + 6, 120, 120});
    }
    t.items.push_back({SVLDialog::kSetupButton, "BUTTON", "SETUP", WS_DISABLED | BS_BITMAP, 300, 236, 50, 36});
    t.items.push_back({SVLDialog::kSetupHint, "STATIC", "More Options", WS_DISABLED, 200, 250, 90, 14});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};


}  // namespace

// The window is made and shown here, not by the caller; if Create fails, nothing is shown.
DHQTrackerAdv::DHQTrackerAdv(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

DHQTrackerAdv::~DHQTrackerAdv() = default;

void DHQTrackerAdv::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int i = 0; i < kRowCount; ++i) {
        // Row i binds button kFirstButton + i and list kFirstList + i, so the same index picks a
        // row's button and its list.
        DDX_Control(dx, kFirstButton + i, m_buttons[i]);
        DDX_Control(dx, kFirstList + i, m_lists[i]);
    }
}

bool DHQTrackerAdv::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // One entry per row, then a sixth for kAbsentButton; the count passed below is kRowCount + 1
    // to match.
    const SVLFocusEntry table[kRowCount + 1] = {
        {&m_buttons[0], kFirstButton, SMsg::Key(MSG_BUTTONS, 18102)},
        {&m_buttons[1], kFirstButton + 1, SMsg::Key(MSG_BUTTONS, 18104)},
        {&m_buttons[2], kFirstButton + 2, SMsg::Key(MSG_BUTTONS, 18106)},
        {&m_buttons[3], kFirstButton + 3, SMsg::Key(MSG_BUTTONS, 18108)},
        {&m_buttons[4], kFirstButton + 4, SMsg::Key(MSG_BUTTONS, 18110)},
        {&m_absentButton, kAbsentButton, SMsg::Key(MSG_BUTTONS, 18101)},
    };
    SetFocusTable(table, kRowCount + 1);
    // Height 24, weight 800 (bold), Arial, used for all five lists.
    m_font.CreateFont(24, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (CComboBox& list : m_lists)
        list.SetFont(&m_font);
    m_manager = GetTelemetryManager();
    FocusItem(1);
    return true;
}

void DHQTrackerAdv::OpenList(int row)
{
    // Ignores any index outside 0 to 4, which OnKey can pass from the focus index, and any
    // disabled list.
    if (row < 0 || row >= kRowCount || !m_lists[row].IsWindowEnabled())
        return;
    m_lists[row].ShowDropDown(true);
    m_openRow = row;
    // Keeps the shared key handling from moving the focus while the list is down; OnKey clears
    // this when the list closes.
    m_navigationOff = true;
}

void DHQTrackerAdv::OnListSelected(int /*row*/)
{
    // The message types of these rows have no report behind them: a choice changes nothing.
}

bool DHQTrackerAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The shared menu commands get the first look at every command.
    if (MenuPageCommand(wParam))
        return true;
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // The row is the offset from the first id, so a click on 2008 opens row 2.
    if (code == BN_CLICKED && id >= kFirstButton && id < kFirstButton + kRowCount) {
        OpenList(id - kFirstButton);
        return true;
    }
    // A selection change in 2022 reports row 2.
    if (code == CBN_SELCHANGE && id >= kFirstList && id < kFirstList + kRowCount) {
        OnListSelected(id - kFirstList);
        return true;
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

int DHQTrackerAdv::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // With a list open, the same key closes it and reports the choice. Otherwise it opens the
        // list of row m_focusIndex - 1.
        if (m_openRow >= 0) {
            m_lists[m_openRow].ShowDropDown(false);
            OnListSelected(m_openRow);
            m_openRow = -1;
            m_navigationOff = false;
        } else {
            OpenList(m_focusIndex - 1);
        }
        return 0;
    }
    // While a list is open, UP and DOWN stop here with a redraw and never reach MenuPageKey.
    if ((IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) && m_openRow >= 0) {
        Invalidate();
        return 0;
    }
    // F1 is consumed so the shared handler gets no chance to open another page.
    if (IsKey(key, VK_F1))
        return 0;  // no further page
    return MenuPageKey(key);
}
