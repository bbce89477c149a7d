/*
 * Builds the clear-data menu page from one table of six rows. The dialog template places one
 * button per row, the focus table pairs each button with its message key, and pressing an entry
 * calls that row's document member function. A click on a row button and the VK_BACK or VK_RIGHT
 * key on the focused entry both end in PressEntry, which takes a 1-based entry number. Menu-page
 * commands are tried before the buttons, and any key not handled here goes on to MenuPageKey.
 */
#include "ui/DClearData.h"

#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/ui/WinUser.h"
#include "ui/MenuPage.h"

namespace {

// One row of the focus table: the button, its texts and the document's operation.
struct Row {
    int id;
    const char* text;
    uint32_t textKey;
    int (CVelmoraDoc::*clear)();
};

const Row kRows[DClearData::kButtonCount] = {
    {DClearData::kClearLogs, "Clear\nLogs", SMsg::Key(MSG_BUTTONS, 19800), &CVelmoraDoc::ClearLogs},
    {DClearData::kClearMarks, "Clear\nMarks", SMsg::Key(MSG_BUTTONS, 19802), &CVelmoraDoc::ClearMarks},
    {DClearData::kClearWaypoints, "Clear\nWaypoints", SMsg::Key(MSG_BUTTONS, 19804), &CVelmoraDoc::ClearWaypoints},
    {DClearData::kClearJobs, "Clear\nJobs", SMsg::Key(MSG_BUTTONS, 19806), &CVelmoraDoc::ClearJobs},
    {DClearData::kClearMissions, "Clear\nMissions", SMsg::Key(MSG_BUTTONS, 19808), &CVelmoraDoc::ClearMissions},
    {DClearData::kClearAll, "Clear\nAll Data", SMsg::Key(MSG_BUTTONS, 19810), &CVelmoraDoc::ClearAllData},
};

plat::DialogTemplate Template()
{
    // Buttons are 140 by 52, placed in column i / 3 and row i % 3; row 4 (missions) lands at x 60
    // + 160 = 220, y 34 + 64 = 98.
    plat::DialogTemplate t = MenuPageTemplate("Clear Data");
    t.id = DClearData::kTemplate;
    t.caption = "Clear Data";
    // Two columns of three.
    for (int i = 0; i < DClearData::kButtonCount; ++i)
        t.items.push_back({kRows[i].id, "BUTTON", kRows[i].text, WS_VISIBLE | WS_TABSTOP, 60 + 160 * (i / 3),
                           34 + 64 * (i % 3), 140, 52});
    return t;
}

// Registered during static initialisation, so Create(kTemplate) in the constructor can find the
// template.
const plat::DialogTemplateRegistrar s_template{Template()};

bool IsKey(int key, uint32_t vk)
{
    return key == static_cast<int>(vk);
}

}  // namespace

// With a null result callback nothing hears the outcome; the window is shown only if Create
// succeeds.
DClearData::DClearData(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

void DClearData::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int i = 0; i < kButtonCount; ++i)
        DDX_Control(dx, kRows[i].id, m_buttons[i]);
}

bool DClearData::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    SVLFocusEntry table[kButtonCount];
    // Entry i of the focus table is row i of kRows, so focus entry i + 1 corresponds to kRows[i]
    // in PressEntry.
    for (int i = 0; i < kButtonCount; ++i)
        table[i] = {&m_buttons[i], kRows[i].id, kRows[i].textKey};
    SetFocusTable(table, kButtonCount);
    return true;
}

void DClearData::PressEntry(int entry)
{
    // Entries are 1-based; 0, negative or too-large numbers do nothing, and so does a null g_pDoc
    // below.
    if (entry < 1 || entry > kButtonCount)
        return;
    // The document asks the pilot before it clears anything.
    if (CVelmoraDoc* doc = g_pDoc)
        (doc->*kRows[entry - 1].clear)();
}

bool DClearData::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Shared menu-page commands win over the row buttons.
    if (MenuPageCommand(wParam))
        return true;
    const int id = static_cast<int>(LOWORD(wParam));
    // Only a click notification from one of the six row ids presses an entry; anything else goes
    // to the base class.
    if (HIWORD(wParam) == BN_CLICKED)
        for (int i = 0; i < kButtonCount; ++i)
            if (kRows[i].id == id) {
                PressEntry(i + 1);
                return true;
            }
    return SVLDialog::OnCommand(wParam, lParam);
}

int DClearData::OnKey(int key)
{
    // Both keys press whichever entry has the focus and report the key as used by returning 0.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        PressEntry(m_focusIndex);
        return 0;
    }
    return MenuPageKey(key);
}
