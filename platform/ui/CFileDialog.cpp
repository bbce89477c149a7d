/*
 * Runs a file picker built from its own registered dialog template. The constructor stores the
 * caller's '|'-separated filter in m_ofn with '\0' separators. OnInitDialog parses the filter into
 * m_filters, fills the type combo, picks a start folder and lists it. OpenFolder sets m_folder and
 * Fill lists that folder's subfolders and then the files matching Patterns(); Up and the list
 * notifications navigate through OpenFolder. OnOK checks the typed name and writes m_ofn.lpstrFile
 * only for a name that passes every check.
 */
#include "platform/ui/CFileDialog.h"

#include <algorithm>

#include "platform/kernel/Files.h"
#include "platform/kernel/SplitPath.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/Resources.h"

namespace {

// Windows refuses paths of this many characters or more.
constexpr size_t kMaxPath = 260;
// Lines a finger can hit.
constexpr unsigned kLineHeight = 22;

plat::DialogTemplate FileDialogTemplate()
{
    plat::DialogTemplate t;
    t.id = CFileDialog::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 300;
    t.cy = 200;
    t.caption = "Open";
    t.fontFace = "Arial";
    t.fontPoints = 10;
    // Each item's id ties it to DoDataExchange and the message map; the Open button carries IDOK,
    // so pressing it runs OnOK.
    t.items = {
        {IDC_STATIC, "STATIC", "Look in:", WS_VISIBLE | SS_LEFT, 4, 8, 56, 12},
        {CFileDialog::kFolder, "EDIT", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 62, 4, 184, 18},
        {CFileDialog::kUp, "BUTTON", "Up", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 250, 4, 46, 18},
        {CFileDialog::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 4, 26, 292,
         124},
        {IDC_STATIC, "STATIC", "File name:", WS_VISIBLE | SS_LEFT, 4, 158, 56, 12},
        {CFileDialog::kFileName, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 62, 154, 184, 18},
        {IDOK, "BUTTON", "Open", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 250, 154, 46, 18},
        {IDC_STATIC, "STATIC", "Files of type:", WS_VISIBLE | SS_LEFT, 4, 180, 56, 12},
        {CFileDialog::kType, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 62, 176, 184,
         90},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 250, 176, 46, 18},
    };
    return t;
}

// A namespace-scope object, so the template is registered during static initialisation, before any
// CFileDialog asks for kTemplate.
const plat::DialogTemplateRegistrar s_fileDialogTemplate{FileDialogTemplate()};

// Strips only spaces and tabs from both ends; an all-blank string gives "".
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // The length runs from first to last kept character: for " ab " first is 1 and last is 2,
    // giving substr(1, 2) = "ab".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsFolder(uint32_t attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out before the bit test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WithBackslash(std::string folder)
{
    // An empty folder becomes "\".
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

bool IsAbsolute(const std::string& name)
{
    // A drive letter ("C:...") or a leading backslash counts as absolute; any other name is joined
    // to m_folder in OnOK.
    return (name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '\\');
}

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
ON_BN_CLICKED(CFileDialog::kUp, OnUp)
ON_CONTROL(LBN_SELCHANGE, CFileDialog::kList, OnListSelChange)
ON_CONTROL(LBN_DBLCLK, CFileDialog::kList, OnListDblClk)
ON_CONTROL(CBN_SELCHANGE, CFileDialog::kType, OnTypeChange)
END_MESSAGE_MAP()

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defExt, const std::string& fileName, uint32_t flags,
                         const std::string& filter, CWnd* parentWnd)
    : CDialog(kTemplate, parentWnd), m_bOpenFileDialog(openFileDialog)
{
    m_ofn.hwndOwner = parentWnd ? parentWnd->m_hWnd : nullptr;
    m_ofn.lpstrDefExt = defExt;
    m_ofn.lpstrFile = fileName;
    m_ofn.Flags = flags;
    m_ofn.lpstrFilter = filter;
    // Turns "Jobs|*.job||" into "Jobs\0*.job\0\0", the form ParseFilter reads. A '|' cannot appear
    // inside a description or a pattern.
    std::replace(m_ofn.lpstrFilter.begin(), m_ofn.lpstrFilter.end(), '|', '\0');
}

// Splits at '\0' until an empty item or the end, then pairs the items two by two: "A\0*.a\0B\0\0"
// gives items A, *.a, B and the one pair (A, *.a).
CFileDialog::FilterPairs CFileDialog::ParseFilter(const std::string& filter)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start < filter.size()) {
        size_t end = filter.find('\0', start);
        if (end == std::string::npos)
            end = filter.size();
        // Two '\0' in a row end the list.
        if (end == start)
            break;
        items.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    FilterPairs pairs;
    // i + 1 < size drops a trailing description that has no pattern.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        pairs.emplace_back(items[i], items[i + 1]);
    return pairs;
}

int CFileDialog::DoModal()
{
    // A pattern typed in an earlier run is dropped, so the list follows the chosen type again.
    m_typedPattern.clear();
    return CDialog::DoModal();
}

std::string CFileDialog::GetPathName() const
{
    return m_ofn.lpstrFile;
}

std::string CFileDialog::GetFileName() const
{
    const plat::PathParts p = plat::SplitPath(m_ofn.lpstrFile);
    return p.fname + p.ext;
}

std::string CFileDialog::GetFileExt() const
{
    const std::string ext = plat::SplitPath(m_ofn.lpstrFile).ext;
    // SplitPath's extension keeps its dot; substr(1) removes it.
    return ext.empty() ? ext : ext.substr(1);
}

void CFileDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFolder, m_folderText);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kFileName, m_name);
    DDX_Control(dx, kType, m_type);
}

bool CFileDialog::OnInitDialog()
{
    // The base call comes first, before any member control is used.
    CDialog::OnInitDialog();
    // An explicit title wins; otherwise the title follows open or save.
    SetWindowText(!m_ofn.lpstrTitle.empty() ? m_ofn.lpstrTitle : m_bOpenFileDialog ? "Open" : "Save As");
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetWindowText(m_bOpenFileDialog ? "Open" : "Save");

    m_filters = ParseFilter(m_ofn.lpstrFilter);
    m_type.ResetContent();
    for (const auto& f : m_filters)
        m_type.AddString(f.first);
    if (!m_filters.empty()) {
        // nFilterIndex counts from 1, so the clamp turns 0 into 1 and a too-large index into the
        // last pair: 5 with two pairs gives 2, which is combo row 1.
        const uint32_t index = std::clamp<uint32_t>(m_ofn.nFilterIndex, 1, static_cast<uint32_t>(m_filters.size()));
        m_type.SetCurSel(static_cast<int>(index) - 1);
    }
    // With no filters the combo is disabled and Patterns falls back to "*.*".
    m_type.EnableWindow(!m_filters.empty());
    m_list.SetItemHeight(0, kLineHeight);

    // A proposed name with a folder opens there; else the initial folder; else the current one.
    const plat::PathParts proposed = plat::SplitPath(m_ofn.lpstrFile);
    const std::string proposedFolder = proposed.drive + proposed.dir;
    std::string start = GetCurrentDirectory();
    // The proposed name's folder wins over lpstrInitialDir, and a folder is used only when it
    // exists; otherwise the current directory stays.
    if (!proposedFolder.empty() && IsFolder(GetFileAttributes(proposedFolder)))
        start = plat::FullWindowsPath(proposedFolder);
    else if (!m_ofn.lpstrInitialDir.empty() && IsFolder(GetFileAttributes(m_ofn.lpstrInitialDir)))
        start = plat::FullWindowsPath(m_ofn.lpstrInitialDir);
    // Only the name part goes into the field; its folder is shown by OpenFolder.
    m_name.SetWindowText(proposed.fname + proposed.ext);
    OpenFolder(start);
    m_name.SetFocus();
    // False because the focus was set to the name field here.
    return false;
}

std::string CFileDialog::Patterns() const
{
    // A pattern typed as a name wins over the type combo until the type changes.
    if (!m_typedPattern.empty())
        return m_typedPattern;
    const int sel = m_type.GetCurSel();
    if (sel >= 0 && static_cast<size_t>(sel) < m_filters.size())
        return m_filters[static_cast<size_t>(sel)].second;
    return "*.*";
}

void CFileDialog::OpenFolder(const std::string& folder)
{
    // m_folder always ends in '\', so Fill, OnListDblClk and OnOK can append a name directly.
    m_folder = WithBackslash(folder);
    Fill();
}

void CFileDialog::Fill()
{
    std::vector<std::string> patterns;
    const std::string all = Patterns();
    // Splits at ';' and trims each piece: "*.job; *.bak;" gives {"*.job", "*.bak"}, and the empty
    // piece after the last ';' is skipped. An empty pattern string leaves no patterns, so no files
    // are listed, only folders.
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string p = Trimmed(all.substr(start, end - start));
        if (!p.empty())
            patterns.push_back(p);
        start = end + 1;
    }

    std::vector<Entry> folders, files;
    WIN32_FIND_DATA data;
    // The search lists everything; the patterns are applied below so folders appear whatever the
    // type.
    HANDLE find = FindFirstFile(m_folder + "*", &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string& name = data.cFileName;
            // Hidden and system entries are skipped together with "." and "..".
            if (name == "." || name == ".." ||
                (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back({name, true});
            else if (std::any_of(patterns.begin(), patterns.end(),
                                 [&](const std::string& p) { return plat::WildcardMatch(p, name); }))
                files.push_back({name, false});
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    // Folders come first, then files, each in the order the search returned them. Index i of
    // m_entries must stay row i of the list box, which the selection handlers rely on.
    m_entries = std::move(folders);
    m_entries.insert(m_entries.end(), files.begin(), files.end());

    m_folderText.SetWindowText(m_folder);
    m_list.ResetContent();
    for (const Entry& e : m_entries)
        m_list.AddString(e.folder ? "[" + e.name + "]" : e.name);
}

void CFileDialog::OnUp()
{
    std::string folder = m_folder;
    // "C:\a\b\" loses its last '\' to become "C:\a\b"; rfind then finds the '\' before b, and the
    // parent is "C:\a\". A root such as "C:\" (size 3) is left as it is.
    if (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    const size_t slash = folder.rfind('\\');
    if (slash == std::string::npos || folder.size() <= 3)
        return;  // a drive root has no parent
    OpenFolder(folder.substr(0, slash + 1));
}

void CFileDialog::OnListSelChange()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0 || static_cast<size_t>(sel) >= m_entries.size())
        return;
    // Selecting a folder leaves the name field as it was.
    if (!m_entries[static_cast<size_t>(sel)].folder)
        m_name.SetWindowText(m_entries[static_cast<size_t>(sel)].name);
}

void CFileDialog::OnListDblClk()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0 || static_cast<size_t>(sel) >= m_entries.size())
        return;
    const Entry entry = m_entries[static_cast<size_t>(sel)];
    if (entry.folder) {
        OpenFolder(m_folder + entry.name);
        return;
    }
    // A double-touched file is taken as if Open were pressed.
    m_name.SetWindowText(entry.name);
    OnOK();
}

void CFileDialog::OnTypeChange()
{
    // Choosing a type discards the typed pattern so the combo's pattern applies.
    m_typedPattern.clear();
    Fill();
}

int CFileDialog::Warn(const std::string& text, uint32_t type)
{
    // The box's caption is the dialog's own title; the result matters only for the yes/no question
    // in OnOK.
    return ::MessageBox(m_hWnd, text, GetWindowText(), type);
}

void CFileDialog::OnOK()
{
    const std::string name = Trimmed(m_name.GetWindowText());
    // With an empty name, Open on a selected folder enters that folder; otherwise nothing happens.
    if (name.empty()) {
        const int sel = m_list.GetCurSel();
        if (sel >= 0 && static_cast<size_t>(sel) < m_entries.size() && m_entries[static_cast<size_t>(sel)].folder)
            OpenFolder(m_folder + m_entries[static_cast<size_t>(sel)].name);
        return;
    }
    // Relative names are resolved against m_folder; an empty result from FullWindowsPath is taken
    // as an invalid name.
    std::string path = plat::FullWindowsPath(IsAbsolute(name) ? name : m_folder + name);
    if (path.empty()) {
        Warn(name + "\nThe file name is not valid.");
        return;
    }
    // With m_folder "C:\a\b\", typing "..\*.txt" gives path "C:\a\*.txt", folder "C:\a\" and
    // pattern "*.txt".
    if (plat::HasWildcards(name)) {
        // A pattern typed as the name lists its files, in its folder when it names one.
        const size_t slash = path.rfind('\\');
        const std::string folder = path.substr(0, slash + 1);
        if (!IsFolder(GetFileAttributes(folder))) {
            Warn(folder + "\nThe folder does not exist.");
            return;
        }
        // The pattern lasts until the type changes or the dialog runs again; the field is cleared
        // so the pattern is not taken as a file name.
        m_typedPattern = path.substr(slash + 1);
        m_name.SetWindowText("");
        OpenFolder(folder);
        return;
    }
    uint32_t attributes = GetFileAttributes(path);
    // A typed folder name opens that folder.
    if (IsFolder(attributes)) {
        m_name.SetWindowText("");
        OpenFolder(path);
        return;
    }
    plat::PathParts parts = plat::SplitPath(path);
    // The default extension is added only when the name has none, and the attributes are read
    // again for the new path: "report" with "job" gives "...\report.job".
    if (parts.ext.empty() && !m_ofn.lpstrDefExt.empty()) {
        path += "." + m_ofn.lpstrDefExt;
        parts = plat::SplitPath(path);
        attributes = GetFileAttributes(path);
    }
    const std::string fileName = parts.fname + parts.ext;
    // Checked after the extension is added, so that a full path of 260 characters or more is
    // refused.
    if (path.size() >= kMaxPath) {
        Warn(fileName + "\nThe file name is too long.");
        return;
    }
    // The file's own folder must exist, for open and for save alike.
    if (!IsFolder(GetFileAttributes(parts.drive + parts.dir))) {
        Warn(parts.drive + parts.dir + "\nThe folder does not exist.");
        return;
    }
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_SYSTEM)) {
        Warn(fileName + "\nThis is not a file that can be used.");
        return;
    }
    // Open with OFN_FILEMUSTEXIST requires an existing file; save does not.
    if (m_bOpenFileDialog && !exists && (m_ofn.Flags & OFN_FILEMUSTEXIST)) {
        Warn(fileName + "\nFile not found.\nCheck the file name and try again.");
        return;
    }
    // Any answer but Yes keeps the dialog open.
    if (!m_bOpenFileDialog && exists && (m_ofn.Flags & OFN_OVERWRITEPROMPT) &&
        Warn(fileName + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // lpstrFile is written only here, after every check passed; the type goes back counted from 1.
    m_ofn.lpstrFile = path;
    if (!m_filters.empty() && m_type.GetCurSel() >= 0)
        m_ofn.nFilterIndex = static_cast<uint32_t>(m_type.GetCurSel()) + 1;
    EndDialog(IDOK);
}
