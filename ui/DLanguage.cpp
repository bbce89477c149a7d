/*
 * Runs the language selection page. The dialog layout is registered when the program starts, and
 * the constructor creates and shows the window. OnInitDialog sets the fonts, pictures and
 * instructions, then fills the list with the message folder's .msg files. OnSelect loads the
 * chosen file; only when that succeeds does it store the language name in the settings file and
 * the app, reload the map's button captions and leave the page. OnKey turns keypad keys into list
 * steps, SELECT and CANCEL, and both buttons leave through GoBackOrLeave.
 */
#include "ui/DLanguage.h"

#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/WinUser.h"
#include "ui/MenuPage.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// The settings file the language is kept in.
constexpr const char* kSettingsFile = "C:\\Corvane\\Data\\Ornwell.ini";
// Pixels of the list's lines, big enough for a finger.
constexpr unsigned kItemHeight = 40;

// The page's layout in dialog units; s_template registers it under kTemplate when the program
// starts, before any page is created.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DLanguage::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 420;
    t.cy = 281;
    t.caption = "Language Selection";
    t.items = {
        {-1, "STATIC", "Language Selection", WS_VISIBLE | SS_CENTER, 60, 6, 300, 14},
        {DLanguage::kInstructions, "STATIC", "", WS_VISIBLE | SS_LEFT, 10, 22, 400, 30},
        {DLanguage::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 56, 290, 216},
        {DLanguage::kSelectButton, "BUTTON", "SELECT", WS_VISIBLE | WS_TABSTOP | BS_BITMAP, 328, 56, 62, 50},
        {DLanguage::kSelectLabel, "STATIC", "Select\nLanguage", WS_VISIBLE | SS_CENTER, 310, 108, 100, 30},
        {DLanguage::kCancelButton, "BUTTON", "CANCEL", WS_VISIBLE | WS_TABSTOP | BS_BITMAP, 328, 180, 62, 50},
        {DLanguage::kCancelLabel, "STATIC", "Cancel\nSelection", WS_VISIBLE | SS_CENTER, 310, 232, 100, 30},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// OnKey's key is an int and the virtual-key codes are unsigned; the cast keeps the comparison
// between ints.
bool IsKey(int key, uint32_t vk)
{
    return key == static_cast<int>(vk);
}

// Back a screen; a page opened straight from the map has none to go back to, and then leaves
// the menus rather than staying up with no way out.
void GoBackOrLeave()
{
    if (g_Menus.GoBack() == MENUS_BACK_EMPTY)
        g_Menus.ExitToMap();
}

}  // namespace

BEGIN_MESSAGE_MAP(DLanguage, SVLDialog)
ON_BN_CLICKED(DLanguage::kSelectButton, OnSelect)
ON_BN_CLICKED(DLanguage::kCancelButton, OnCancelSelection)
END_MESSAGE_MAP()

DLanguage::DLanguage(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    // A failed Create leaves the page without a window, and nothing is shown.
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

DLanguage::~DLanguage()
{
    m_instructionsFont.DeleteObject();
    m_selectPicture.DeleteObject();
    m_cancelPicture.DeleteObject();
}

void DLanguage::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kSelectButton, m_select);
    DDX_Control(dx, kCancelButton, m_cancel);
    DDX_Text(dx, kInstructions, m_instructions);
}

bool DLanguage::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // The shared dialog font is applied only once it exists, and not to the instructions, which
    // get their own bold font below.
    if (theApp.g_DialogFont.m_hObject)
        for (int id : {kList, kCancelButton, kSelectButton, kSelectLabel, kCancelLabel})
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(&theApp.g_DialogFont);
    // Released first so CreateFont always starts from an empty font object; the new font is 16
    // pixels high at weight 800.
    m_instructionsFont.DeleteObject();
    m_instructionsFont.CreateFont(16, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* instructions = GetDlgItem(kInstructions))
        instructions->SetFont(&m_instructionsFont);
    // Keypad users and touch users get different instructions, both taken from the language
    // message table.
    m_instructions = theApp.InputMode == INPUT_KEYPAD ? g_MsgTable.Get(MSG_LANGUAGE, 22012)
                                                      : g_MsgTable.Get(MSG_LANGUAGE, 22010);

    SetSelectCancelPictures(m_select, m_selectPicture, m_cancel, m_cancelPicture);
    SetDlgItemText(kSelectLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20151));
    SetDlgItemText(kCancelLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20152));

    // Index 0 sets the height of every line, since the list has no variable-height style.
    m_list.SetItemHeight(0, kItemHeight);
    FillList();
    // Pushes m_instructions into its control, so it must come after the text is chosen above.
    UpdateData(false);
    return true;
}

void DLanguage::FillList()
{
    m_list.ResetContent();
    std::vector<std::string> names;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(JoinPath(theApp.m_messageFolder, "*.msg"), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Files only: a folder or a hidden or system file is no language.
            if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
                continue;
            // Names are gathered first and then added in the order the search returned them, since
            // the list has no sort style.
            names.push_back(found.cFileName);
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    for (const std::string& name : names)
        m_list.AddString(name);
    // The current language is preselected only where a line is its name exactly (the list's own
    // search ignores case).
    int selection = 0;
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (m_list.GetText(i) == theApp.m_language) {
            selection = i;
            break;
        }
    m_list.SetCurSel(m_list.GetCount() > 0 ? selection : -1);
}

void DLanguage::OnSelect()
{
    const int selection = m_list.GetCurSel();
    // With no line selected, a timed notice appears in the scheme's colours and the page stays
    // open.
    if (selection < 0) {
        ShowTimedMessage(g_MsgTable.Get(MSG_LANGUAGE, 1501), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kNoticeMs, false);
        return;
    }
    const std::string file = m_list.GetText(selection);
    // A non-zero result is a failure: the notice names the file, and neither the setting nor the
    // app's language changes.
    if (theApp.LoadLanguage(file) != 0) {
        ShowTimedMessage(plat::Format(g_MsgTable.Get(MSG_LANGUAGE, 22002), file), PickDayNightEntry(MessageColours, 4),
                         PickDayNightEntry(MessageColours, 5), kNoticeMs, false);
        return;
    }
    // Everything before the first dot names the language, so "en.us.msg" is stored as "en".
    const size_t dot = file.find('.');
    const std::string language = dot == std::string::npos ? std::string() : file.substr(0, dot);
    // The setting, the app's language name and its file path are all updated before the map's
    // captions are reloaded.
    WritePrivateProfileString("Application", "Language", language.c_str(), kSettingsFile);
    theApp.m_language = language;
    theApp.m_languageFile = theApp.GetLanguageFilePath(language);
    if (CVelmoraView* view = g_pView)
        view->ReloadButtonTexts();
    // Leaving comes last, once all the language state is updated.
    GoBackOrLeave();
}

void DLanguage::OnCancelSelection()
{
    GoBackOrLeave();
}

int DLanguage::OnKey(int key)
{
    if (IsKey(key, VK_UP)) {
        // m_keypadIndex stops at 0, so ABC on the first line just reselects it.
        if (m_keypadIndex > 0)
            --m_keypadIndex;
        m_list.SetCurSel(m_keypadIndex);
        return 0;
    }
    if (IsKey(key, VK_DOWN)) {
        // Past the last line the list shows no selection; one step past is enough, so the
        // next ABC comes back to the last line.
        if (m_keypadIndex < m_list.GetCount())
            ++m_keypadIndex;
        m_list.SetCurSel(m_keypadIndex);
        return 0;
    }
    if (IsKey(key, VK_RIGHT)) {
        OnSelect();
        return 0;
    }
    if (IsKey(key, VK_F3) || IsKey(key, VK_F4)) {
        OnCancelSelection();
        return 0;
    }
    // Any other key goes back unhandled to the caller.
    return key;
}
