/*
 * Lays out and runs the prescription-map picker. OnInitDialog fixes the data folder from the
 * document and fills the list. m_line follows the list's selection, whether it moves by arrow keys
 * or by touch. OnSelect either asks to clear the loaded map or loads the chosen header file and
 * updates the info panel's status fields. Either way it then switches the flow controller to
 * variable rate and goes back to the previous menu.
 */
#include "guidance/DPmapSelect.h"

#include <algorithm>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "flowsetup/SGatePage.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

plat::DialogTemplate Template()
{
    using D = DPmapSelect;
    plat::DialogTemplate t = SGatePage::PageTemplate(D::kTemplate, "Prescription Map");
    t.items.push_back({D::kInstructions, "STATIC", "", WS_VISIBLE | SS_LEFT, 8, 4, 290, 30});
    t.items.push_back({D::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL, 8, 38, 290, 236});
    SGatePage::AddButtonStrip(t, RECT{308, 0, 416, 277},
                              {{D::kSelectButton, "SELECT", 328, 40, D::kSelectLabel},
                               {D::kCancelButton, "CANCEL", 328, 160, D::kCancelLabel}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

const DayNight<const char*> kSelectPictures[] = {{"ENTERU", "ENTERNU"}};
const DayNight<const char*> kCancelPictures[] = {{"EXITU", "EXITNU"}};

constexpr unsigned kLineHeight = 40;
// Hidden, system and directory entries that match the pattern are left out of the list.
constexpr uint32_t kSkipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// A file's name up to its first "."; a name beginning with "." whole.
std::string ShownName(const std::string& file)
{
    const size_t dot = file.find('.');
    // E.g. "NORTH.PMH" shows as "NORTH" and "A.B.PMH" as "A"; ".PMH" stays whole rather than
    // showing as empty.
    return dot == 0 || dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

DPmapSelect::DPmapSelect(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_PMAP)
{
    // Loaded before OpenPage, whose OnInitDialog reads its texts from this section.
    g_MsgTable.GetSection(MSG_PMAP);
    OpenPage(kTemplate, parent);
}

void DPmapSelect::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
}

bool DPmapSelect::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SetDialogFont({kList, kSelectButton, kCancelButton, kSelectLabel, kCancelLabel});
    // Index 0 sets the height of every line, since this list box has no variable-height lines.
    m_list.SetItemHeight(0, kLineHeight);
    m_instructionFont.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* instructions = GetDlgItem(kInstructions)) {
        instructions->SetFont(&m_instructionFont);
        instructions->SetWindowText(g_MsgTable.Get(MSG_PMAP, theApp.InputMode == INPUT_TOUCH ? 7101 : 7102));
    }
    m_selectPicture.LoadBitmap(PickDayNightEntry(kSelectPictures, 0));
    m_cancelPicture.LoadBitmap(PickDayNightEntry(kCancelPictures, 0));
    if (CWnd* select = GetDlgItem(kSelectButton))
        select->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_selectPicture.m_hObject));
    if (CWnd* cancel = GetDlgItem(kCancelButton))
        cancel->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_cancelPicture.m_hObject));
    SetDlgItemText(kSelectLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20301));
    SetDlgItemText(kCancelLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20152));
    // With no document the folder is empty, and the search runs on the bare pattern.
    m_folder = g_pDoc ? g_pDoc->GetDataFolder() : std::string();
    FillList();
    return true;
}

void DPmapSelect::FillList()
{
    m_list.ResetContent();
    const SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
    if (map && map->IsLoaded())
        m_list.AddString(plat::Format("< %s >", g_MsgTable.Get(MSG_PMAP, 7201).c_str()));
    // In name order, so the pilot finds a map where expected whatever order the folder keeps.
    std::vector<std::string> names;
    WIN32_FIND_DATA found;
    const HANDLE find = FindFirstFile(JoinPath(m_folder, "*.PMH"), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & kSkipped))
                names.push_back(ShownName(found.cFileName));
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    // Sorted by byte order, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        m_list.AddString(name);
    // The first line is selected even when it is the clear entry.
    SelectLine(0);
}

void DPmapSelect::SelectLine(int line)
{
    m_line = line;
    m_list.SetCurSel(line);
}

void DPmapSelect::PreviousLine()
{
    if (m_line > 0)
        SelectLine(m_line - 1);
}

void DPmapSelect::NextLine()
{
    if (m_line + 1 < m_list.GetCount())
        SelectLine(m_line + 1);
}

void DPmapSelect::ConfirmClearMap()
{
    if (ShowConfirmBox(g_MsgTable.Get(MSG_PMAP, 7350), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES)
        return;
    if (CVelmoraDoc* doc = g_pDoc)
        if (SPMap* map = doc->GetPrescriptionMap())
            map->ClearPMap();
}

void DPmapSelect::OnSelect()
{
    CVelmoraDoc* doc = g_pDoc;
    CInfoView* panel = FindInfoView();
    // Without the view, the panel or the document, nothing happens and the page stays open.
    if (!g_pView || !panel || !doc)
        return;
    const int line = m_list.GetCurSel();
    if (line < 0 || line >= m_list.GetCount())
        return;
    const std::string text = m_list.GetText(line);
    // A line starting with '<' is taken as the clear entry.
    if (!text.empty() && text[0] == '<') {
        ConfirmClearMap();
    } else {
        std::string path = JoinPath(m_folder, text);
        // The list holds names without their extension, so it is set back to PMH: "NORTH" becomes
        // NORTH.PMH in the data folder.
        ChangeExtension(path, "PMH");
        doc->LoadPrescriptionMap(path.c_str());
        // The panel names the map only when it is the one now in use.
        const SPMap* map = doc->GetPrescriptionMap();
        if (map && map->IsLoaded()) {
            // At most 12 characters, then cut at a dot: "NORTHWESTFIELDS" shows as "PMap:
            // NORTHWESTFIE".
            std::string name = text.substr(0, kShownNameLength);
            name = name.substr(0, name.find('.'));
            panel->SetStatusField(0, "PMap: " + name);
        } else {
            panel->SetStatusField(0, "");
        }
        // Status fields 1 to 6 are emptied after every load, whether or not it succeeded.
        for (int slot = 1; slot <= 6; ++slot)
            panel->SetStatusField(slot, "");
    }
    // Reached after a clear or a load, including a failed load or a NO to clearing.
    g_FlowControl.SetCtrlType(g_FlowControl.GetControllerKind() == FCK_DUAL_RIVULON ? FCT_DUAL_VARIABLE_RATE
                                                                                     : FCT_VARIABLE_RATE);
    g_Menus.GoBack();
}

bool DPmapSelect::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kSelectButton) {
        OnSelect();
        return true;
    }
    if (code == BN_CLICKED && id == kCancelButton) {
        OnBack();
        return true;
    }
    if (code == LBN_SELCHANGE && id == kList) {
        // A touch moves m_line too, so the arrow keys go on from the touched line.
        m_line = m_list.GetCurSel();
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DPmapSelect::OnKey(int key)
{
    if (IsKey(key, VK_UP)) {
        PreviousLine();
        return 0;
    }
    if (IsKey(key, VK_DOWN)) {
        NextLine();
        return 0;
    }
    if (IsKey(key, VK_RIGHT)) {
        OnSelect();
        return 0;
    }
    // F3 and F4 both go back, as CANCEL does.
    if (IsKey(key, VK_F3) || IsKey(key, VK_F4)) {
        OnBack();
        return 0;
    }
    return key;
}
