/*
 * Lays out and runs the quick-mark page: the shared menu layout without BACK, plus nine push-like
 * checkbox buttons in a keypad grid. Each button's check shows g_Marks' flag for its mark. A
 * button click or digit key goes through Choose, which stores the document's mark position as that
 * quick mark. Every way out passes through Leave, which saves the marks' settings before returning
 * to the map.
 */
#include "guidance/DMarks.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "guidance/CMarks.h"
#include "platform/ui/WinUser.h"
#include "ui/CKeyProcess.h"
#include "ui/KeypadKey.h"
#include "ui/MenuPage.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = MenuPageTemplate("Quick Marks");
    t.id = DMarks::kTemplate;
    t.caption = "Quick Marks";
    // No BACK on this page: EXIT and its hint "To Cancel" only.
    std::erase_if(t.items, [](const plat::DialogItemTemplate& item) {
        return item.id == SVLDialog::kBackButton || item.id == SVLDialog::kBackHint || item.id == SVLDialog::kExitHint;
    });
    t.items.push_back({SVLDialog::kCancelHint, "STATIC", "To Cancel", WS_VISIBLE | SS_RIGHT, 268, 250, 90, 14});
    // Three rows of three, 1 at the top left as on the keypad's digits.
    for (int k = 1; k <= DMarks::kQuickMarks; ++k) {
        // i counts from 0: k = 5 gives i = 4, column 1 and row 1, so x = 105 + 72 = 177 and y = 34
        // + 64 = 98, the centre of the grid.
        const int i = k - 1;
        t.items.push_back({DMarks::kFirstButton + i, "BUTTON", std::to_string(k),
                           WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX | BS_PUSHLIKE, 105 + 72 * (i % 3), 34 + 64 * (i / 3), 66,
                           56});
    }
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// No result callback is given; the page is modeless and is created and shown here.
DMarks::DMarks(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

void DMarks::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int i = 0; i < kQuickMarks; ++i)
        DDX_Control(dx, kFirstButton + i, m_buttons[i]);
}

bool DMarks::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    for (int i = 0; i < kQuickMarks; ++i) {
        if (theApp.g_DialogFont.m_hObject)
            m_buttons[i].SetFont(&theApp.g_DialogFont);
        // Button i shows mark i + 1, since the marks are numbered from 1.
        m_buttons[i].SetCheck(g_Marks.GetQuickMarkFlag(i + 1) ? BST_CHECKED : BST_UNCHECKED);
    }
    if (CWnd* hint = GetDlgItem(kCancelHint))
        hint->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20002));
    return true;
}

void DMarks::Choose(int k)
{
    m_chosen = k;
    // Without a document nothing is stored, but m_chosen is still set and the page still leaves.
    if (CVelmoraDoc* doc = g_pDoc)
        StoreMarkPosition(k, doc->GetMarkPosition());
    Leave();
}

void DMarks::Leave()
{
    g_Marks.LoadSaveSettings(1);
    g_Menus.ExitToMap();
}

bool DMarks::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    if (id >= kFirstButton && id < kFirstButton + kQuickMarks && HIWORD(wParam) == BN_CLICKED) {
        // E.g. id 1110 is button k = 1110 - 1106 + 1 = 5.
        Choose(id - kFirstButton + 1);
        return true;
    }
    if (id == kExitButton) {
        Leave();
        return true;
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

int DMarks::OnKey(int key)
{
    // '0' is not a mark and is passed back to the caller.
    if (key >= '1' && key <= '9') {
        Choose(key - '0');
        return 0;
    }
    if (IsKey(key, KEY_CLEAR) || IsKey(key, KEY_EXIT)) {
        Leave();
        return 0;
    }
    return key;
}
