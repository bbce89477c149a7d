/*
 * Builds and runs a log picking page. Layout gives the title, a sorted file list, the picked-names
 * list and six stacked buttons. DoDataExchange and OnInitDialog bind these controls, set their
 * font and row height, and fill the file list from the data folder's *.log files. Clicks reach
 * OnCommand, which sends them to the list handlers or to the derived page's OnOk. OnKey turns
 * keypad keys into the same clicks, so both paths share one dispatch.
 */
#include "logging/SLogPickPage.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "ui/KeypadKey.h"

namespace {

// Button ids in the order of the layout, the focus table and the Entry values. Entry value n picks
// element n-1, so kUpEntry (1) maps to kUpButton.
constexpr int kButtonIds[6] = {SLogPickPage::kUpButton,       SLogPickPage::kDownButton,
                               SLogPickPage::kSelectButton,   SLogPickPage::kUnselectButton,
                               SLogPickPage::kOkButton,       SLogPickPage::kCancelButton};

}  // namespace

plat::DialogTemplate SLogPickPage::Layout(unsigned templateId, const std::string& title)
{
    plat::DialogTemplate t;
    t.id = templateId;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 420;
    t.cy = 281;
    t.items.push_back({-1, "STATIC", title, WS_VISIBLE | SS_CENTER, 60, 6, 300, 14});
    t.items.push_back({kFileList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOINTEGRALHEIGHT,
                       8, 24, 150, 246});
    t.items.push_back(
        {kChosenList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 164, 24, 150, 246});
    // Each button is 36 high on a 42 step from y 24. The sixth (i = 5) starts at 234 and ends at
    // 270, where both lists (24 plus 246) also end, inside the 281 height.
    const char* captions[6] = {"UP", "DOWN", "SELECT", "UNSELECT", "OK", "CANCEL"};
    for (int i = 0; i < 6; ++i)
        t.items.push_back({kButtonIds[i], "BUTTON", captions[i], WS_VISIBLE | WS_TABSTOP, 322, 24 + i * 42, 90, 36});
    return t;
}

SLogPickPage::SLogPickPage(unsigned templateId, CWnd* parent)
    : SVLDialog(templateId, parent, static_cast<SVLResultCallback>(nullptr))
{
}

void SLogPickPage::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kFileList, m_files);
    DDX_Control(dx, kChosenList, m_chosen);
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, kButtonIds[i], m_buttons[i]);
}

bool SLogPickPage::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    const SVLFocusEntry table[6] = {
        {&m_buttons[0], kUpButton, SMsg::Key(MSG_BUTTONS, 18720)},
        {&m_buttons[1], kDownButton, SMsg::Key(MSG_BUTTONS, 18722)},
        {&m_buttons[2], kSelectButton, SMsg::Key(MSG_BUTTONS, 18724)},
        {&m_buttons[3], kUnselectButton, SMsg::Key(MSG_BUTTONS, 18726)},
        {&m_buttons[4], kOkButton, SMsg::Key(MSG_BUTTONS, 18728)},
        {&m_buttons[5], kCancelButton, SMsg::Key(MSG_BUTTONS, 18730)},
    };
    SetFocusTable(table, 6);
    m_files.SetFont(&theApp.g_DialogFont);
    m_chosen.SetFont(&theApp.g_DialogFont);
    m_files.SetItemHeight(0, kRowHeight);
    m_chosen.SetItemHeight(0, kRowHeight);
    if (g_pDoc && g_pDoc->DisplayMode == 1)
        SetWindowText("");
    FillFileList();
    return true;
}

void SLogPickPage::FillFileList()
{
    m_files.ResetContent();
    const std::string folder = g_pDoc ? g_pDoc->GetDataFolder() : "C:\\Corvane\\Data\\";
    for (const std::string& name : ListMatchingFiles(JoinPath(folder, "*.log")))
        m_files.AddString(name);
    m_cursor = 0;
    m_files.SetCurSel(m_files.GetCount() > 0 ? 0 : -1);
}

void SLogPickPage::OnUp()
{
    if (m_cursor > 0)
        --m_cursor;
    m_files.SetCurSel(m_cursor);
}

void SLogPickPage::OnDown()
{
    // On an empty list GetCount() - 1 is -1, so the cursor stays at 0. At the last row it also
    // stays put, so DOWN never runs past the end.
    if (m_cursor < m_files.GetCount() - 1)
        ++m_cursor;
    m_files.SetCurSel(m_cursor);
}

void SLogPickPage::OnSelect()
{
    // The highlighted file-list row is taken, not m_cursor, and nothing is added when no row is
    // selected. The picked list has no sort style, so names keep picking order and duplicates
    // stay.
    const int row = m_files.GetCurSel();
    if (row >= 0)
        m_chosen.AddString(m_files.GetText(row));
    // The list box holds one selection: the newest pick is marked and in sight.
    if (m_chosen.GetCount() > 0)
        m_chosen.SetCurSel(m_chosen.GetCount() - 1);
}

void SLogPickPage::OnUnselect()
{
    m_chosen.ResetContent();
}

std::vector<std::string> SLogPickPage::GetChosen() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_chosen.GetCount(); ++i)
        names.push_back(m_chosen.GetText(i));
    return names;
}

bool SLogPickPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && !m_busy) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kUpButton: OnUp(); return true;
        case kDownButton: OnDown(); return true;
        case kSelectButton: OnSelect(); return true;
        case kUnselectButton: OnUnselect(); return true;
        case kOkButton:
            m_busy = true;
            // m_busy is cleared only when OnOk reports the page still open. After false the page
            // is gone, and its members must not be touched.
            if (OnOk())
                m_busy = false;
            return true;
        case kCancelButton: g_Menus.ExitToMap(); return true;
        default: break;
        }
    }
    // OK and CANCEL are the page's own, never the dialog's end.
    const int id = static_cast<int>(LOWORD(wParam));
    if (id == kOkButton || id == kCancelButton)
        return true;
    return SVLDialog::OnCommand(wParam, lParam);
}

int SLogPickPage::OnKey(int key)
{
    // Keys are swallowed while OK is running, so a second press cannot reenter OnOk.
    if (m_busy)
        return 0;
    // CLEAR and EXIT are the page's CANCEL: passed on, they would act on the map beneath it.
    if (IsKey(key, VK_F3) || IsKey(key, VK_F4)) {
        SendMessage(WM_COMMAND, MAKEWPARAM(kCancelButton, BN_CLICKED), 0);
        return 0;
    }
    if (!IsKey(key, VK_BACK) && !IsKey(key, VK_RIGHT))
        return key;
    // The focus index follows Entry and is shifted down by one into kButtonIds: with the focus on
    // kSelectEntry (3), kButtonIds[2], SELECT, is clicked. A focus outside the six entries presses
    // nothing but still consumes the key.
    if (m_focusIndex >= kUpEntry && m_focusIndex <= kCancelEntry)
        SendMessage(WM_COMMAND, MAKEWPARAM(kButtonIds[m_focusIndex - 1], BN_CLICKED), 0);
    return 0;
}
