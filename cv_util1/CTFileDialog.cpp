/*
 * A touch-screen file chooser. bSetDefaults picks the wildcard and folder from the caller or from
 * the host profile section, OnInitDialog fills the list, and the buttons move the selection,
 * change folder or open the keyboard. OK goes through OnOK to VerifyFileName, which relists for a
 * pattern or a folder, asks before overwriting in save mode, and ends the dialog once a file is
 * chosen, with SetDirectory storing m_strFullPath. The list lines and m_Entries are filled
 * together, files first and then folders, so a selection index finds its entry.
 */
#include "cv_util1/CTFileDialog.h"

#include <algorithm>

#include "cv_util1/CNewDirDlg.h"
#include "cv_util1/CTKeyBoard.h"
#include "cv_util1/DialogSupport.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SplitPath.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/Resources.h"

namespace {

// BS_NOTIFY makes the image buttons send double-click notifications too; the message map routes
// those to the same handlers, so quick repeated taps each count.
constexpr uint32_t kImageButton = WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP | BS_NOTIFY;

plat::DialogTemplate FileDialogTemplate()
{
    plat::DialogTemplate t;
    t.id = CTFileDialog::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 400;
    t.cy = 262;
    t.caption = "Touch File Dialog";
    // The list comes first: the focus starts there, where a finger works.
    t.items = {
        {CTFileDialog::kList, "LISTBOX", "",
         WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 4, 48,
         260, 210},
        {IDC_STATIC, "STATIC", "File Name:", WS_VISIBLE | SS_LEFT, 4, 8, 44, 12},
        {CTFileDialog::kFileName, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 4, 306, 18},
        {CTFileDialog::kNameKeyboard, "BUTTON", "<", WS_VISIBLE | BS_PUSHBUTTON, 360, 4, 36, 18},
        {IDC_STATIC, "STATIC", "Directory:", WS_VISIBLE | SS_LEFT, 4, 30, 44, 12},
        {CTFileDialog::kDirectory, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 26, 306, 18},
        {CTFileDialog::kDirectoryKeyboard, "BUTTON", "<", WS_VISIBLE | BS_PUSHBUTTON, 360, 26, 36, 18},
        {CTFileDialog::kTwelveUp, "BUTTON", "Up 12", kImageButton, 268, 48, 62, 48},
        {CTFileDialog::kOneUp, "BUTTON", "Up 1", kImageButton, 268, 102, 62, 48},
        {CTFileDialog::kOneDown, "BUTTON", "Down 1", kImageButton, 268, 156, 62, 48},
        {CTFileDialog::kTwelveDown, "BUTTON", "Down 12", kImageButton, 268, 210, 62, 48},
        {CTFileDialog::kUpFolder, "BUTTON", "Up Folder", kImageButton, 334, 48, 62, 48},
        {CTFileDialog::kNewFolder, "BUTTON", "New Folder", kImageButton, 334, 102, 62, 48},
        {IDOK, "BUTTON", "Open", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 334, 156, 62, 48},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 334, 210, 62, 48},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_fileDialogTemplate{FileDialogTemplate()};

// Lines for a finger rather than a mouse pointer.
constexpr unsigned kLineHeight = 24;

// "0.48KB" below 1 KB, "  2KB" below 1000 KB, "1.00MB" from there on.
std::string SizeText(uint64_t size)
{
    // Hundredths of a KB, since 0.09765625 is 100/1024: 1000 bytes gives 97 and prints 0.97KB.
    if (size < 1024)
        return plat::Format("0.%02dKB", static_cast<int>(static_cast<double>(size) * 0.09765625));
    // From 1024000 bytes (1000 KB) the size shows in units of 1048576 bytes, so 1024000 prints
    // 0.98MB.
    if (size >= 1024000)
        return plat::Format("%3.2fMB", static_cast<double>(size) / 1048576.0);
    // Integer division truncates, so 1536 bytes prints as 1KB.
    return plat::Format("%3dKB", static_cast<int>(size / 1024));
}

std::string LineOf(const WIN32_FIND_DATA& data)
{
    FILETIME local{};
    SYSTEMTIME t{};
    // The stored write time is UTC; it is shown in local time.
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &t);
    // The size is joined from its two 32-bit halves before it is formatted.
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Tabs separate the columns so that the list's tab stops line up the name, date, time and
    // size.
    return plat::Format("%s\t%02d/%02d/%02d\t%02d:%02d:%02d\t%s", data.cFileName, t.wMonth, t.wDay, t.wYear, t.wHour,
                        t.wMinute, t.wSecond, SizeText(size));
}

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

BEGIN_MESSAGE_MAP(CTFileDialog, CDialog)
ON_BN_CLICKED(CTFileDialog::kTwelveUp, OnTwelveUp)
ON_BN_DOUBLECLICKED(CTFileDialog::kTwelveUp, OnTwelveUp)
ON_BN_CLICKED(CTFileDialog::kOneUp, OnOneUp)
ON_BN_DOUBLECLICKED(CTFileDialog::kOneUp, OnOneUp)
ON_BN_CLICKED(CTFileDialog::kOneDown, OnOneDown)
ON_BN_DOUBLECLICKED(CTFileDialog::kOneDown, OnOneDown)
ON_BN_CLICKED(CTFileDialog::kTwelveDown, OnTwelveDown)
ON_BN_DOUBLECLICKED(CTFileDialog::kTwelveDown, OnTwelveDown)
ON_BN_CLICKED(CTFileDialog::kUpFolder, OnUpFolder)
ON_BN_DOUBLECLICKED(CTFileDialog::kUpFolder, OnUpFolder)
ON_BN_CLICKED(CTFileDialog::kNewFolder, OnNewFolder)
ON_BN_DOUBLECLICKED(CTFileDialog::kNewFolder, OnNewFolder)
ON_BN_CLICKED(CTFileDialog::kNameKeyboard, OnNameKeyboard)
ON_BN_CLICKED(CTFileDialog::kDirectoryKeyboard, OnDirectoryKeyboard)
ON_CONTROL(EN_SETFOCUS, CTFileDialog::kFileName, OnNameSetFocus)
ON_CONTROL(EN_KILLFOCUS, CTFileDialog::kFileName, OnNameKillFocus)
ON_CONTROL(EN_SETFOCUS, CTFileDialog::kDirectory, OnDirectorySetFocus)
ON_CONTROL(EN_KILLFOCUS, CTFileDialog::kDirectory, OnDirectoryKillFocus)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTFileDialog::CTFileDialog(CWnd* parent) : CDialog(kTemplate, parent) {}

CTFileDialog::~CTFileDialog()
{
    DeleteFileList();
}

// Chooses the wildcard and the folder. A flag for each says to use the given value; otherwise a
// stored profile value wins, and without one the given value is stored for next time. Always
// returns 1.
int CTFileDialog::bSetDefaults(int flags, const std::string& section, const std::string& directory,
                               const std::string& wildcard)
{
    m_iFlags = flags;
    if (!section.empty())
        m_strSection = section;
    std::string chosenWildcard = wildcard;
    if (!(flags & kGivenWildcard)) {
        const std::string stored = cvutil::GetHostProfileString(m_strSection, "Wildcard");
        // Without a stored pattern, only the extension part of the given text is kept, behind a
        // star.
        chosenWildcard = !stored.empty() ? stored : SetWildcard(wildcard);
    }
    std::string chosenDirectory = directory;
    if (!(flags & kGivenDirectory)) {
        const std::string stored = cvutil::GetHostProfileString(m_strSection, "Directory");
        if (!stored.empty())
            chosenDirectory = stored;
        else
            SetDirectory(directory);
    }
    m_strWildcard = chosenWildcard;
    // The file name edit starts out showing the pattern, which is what PopulateFileNameListBox
    // searches with.
    m_strFileName = chosenWildcard;
    m_strDirectory = chosenDirectory;
    // Gives the folder a drive and a trailing backslash before the first listing.
    VerifyDirectory();
    return 1;
}

std::string CTFileDialog::SetWildcard(const std::string& text)
{
    // An over-long text falls back to matching every file and stores nothing.
    if (text.size() >= cvutil::kMaxPathChars)
        return "*.*";
    const std::string wildcard = "*" + plat::SplitPath(text).ext;
    if (!(m_iFlags & kGivenWildcard))
        cvutil::WriteHostProfileString(m_strSection, "Wildcard", wildcard);
    return wildcard;
}

void CTFileDialog::SetDirectory(const std::string& directory)
{
    // A dialog told to use its given folder leaves the remembered one alone, also when a
    // file is chosen.
    if (!(m_iFlags & kGivenDirectory))
        cvutil::WriteHostProfileString(m_strSection, "Directory", directory);
    // Joins the folder with the file name held at the time of the call.
    m_strFullPath = directory + m_strFileName;
}

void CTFileDialog::SetDialogTitle(const std::string& title)
{
    m_strTitle = title;
}

void CTFileDialog::SetFileNameHint(const std::string& hint)
{
    m_strFileNameHint = hint;
}

void CTFileDialog::AddFileNameToList(const std::string& name, int directory, int index)
{
    // index is the entry's position, which matches its list line because both are appended
    // together.
    m_Entries.push_back({name, directory, index});
    m_iEntryCount = static_cast<int>(m_Entries.size());
}

void CTFileDialog::DeleteFileList()
{
    m_Entries.clear();
    m_iEntryCount = 0;
}

void CTFileDialog::PopulateFileNameListBox()
{
    DeleteFileList();
    // Every list call is guarded by the window handle, so the entry list can be rebuilt while no
    // list box exists.
    if (m_FileList.m_hWnd) {
        m_FileList.ResetContent();
        // Tab stops for the date, time and size columns.
        const int stops[] = {90, 125, 153};
        m_FileList.SetTabStops(3, stops);
    }
    auto addLine = [this](const std::string& line) {
        if (m_FileList.m_hWnd)
            m_FileList.AddString(line);
    };
    // Without a folder the search runs in the current one, which then becomes the folder.
    bool haveDirectory = !m_strDirectory.empty();
    auto takeDirectory = [&](const std::string& pattern) {
        if (haveDirectory)
            return;
        // The pattern is resolved against the current folder, and everything up to the last
        // backslash becomes the folder.
        const std::string full = plat::FullWindowsPath(pattern);
        const size_t slash = full.rfind('\\');
        if (slash != std::string::npos)
            m_strDirectory = full.substr(0, slash + 1);
        haveDirectory = true;
    };

    WIN32_FIND_DATA data;
    const std::string files = m_strDirectory + m_strFileName;
    HANDLE find = FindFirstFile(files, &data);
    if (find != INVALID_HANDLE_VALUE) {
        takeDirectory(files);
        do {
            // Hidden, system and folder entries are left out of the file pass; folders come in the
            // second pass.
            if (data.cFileName == "." || data.cFileName == ".." ||
                (data.dwFileAttributes &
                 (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)))
                continue;
            AddFileNameToList(data.cFileName, 0, m_iEntryCount);
            addLine(LineOf(data));
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    // Folders are listed from an all-files search, so the name pattern never hides them.
    const std::string folders = m_strDirectory + "*.*";
    find = FindFirstFile(folders, &data);
    if (find != INVALID_HANDLE_VALUE) {
        takeDirectory(folders);
        do {
            if (data.cFileName == "." || data.cFileName == ".." || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            // Folders are appended after the files, so every file line precedes every folder line.
            AddFileNameToList(data.cFileName, 1, m_iEntryCount);
            addLine(data.cFileName + " [dir]");
        } while (FindNextFile(find, &data));
        FindClose(find);
    }

    // The hint replaces the shown name, and the last line is selected, only on the first fill.
    if (m_bFirstFill) {
        if (!m_strFileNameHint.empty())
            m_strFileName = m_strFileNameHint;
        // kSelectLast selects the last line: the last folder when there is any folder, otherwise
        // the last file.
        if ((m_iFlags & kSelectLast) && m_FileList.m_hWnd)
            m_FileList.SetCurSel(m_FileList.GetCount() - 1);
        m_bFirstFill = 0;
    }
    // The fields are pushed into the edits only once the dialog window exists.
    if (m_hWnd)
        UpdateData(false);
}

void CTFileDialog::VerifyDirectory()
{
    // An over-long folder is left as it is.
    if (m_strDirectory.size() >= cvutil::kMaxPathChars)
        return;
    const plat::PathParts parts = plat::SplitPath(m_strDirectory);
    std::string folder = parts.dir.empty() ? "\\" : parts.dir;
    if (!EndsWithSeparator(folder))
        folder += '\\';
    // An empty folder becomes C:\, and a folder without a drive gets C:.
    m_strDirectory = (parts.drive.empty() ? "C:" : parts.drive) + folder;
}

int CTFileDialog::m_bFileNameIsWildcard()
{
    const plat::PathParts parts = plat::SplitPath(m_strFileName);
    // Strips any drive and folder from the typed name, keeps only name and extension, and stores
    // that back.
    m_strFileName = parts.fname + parts.ext;
    return m_strFileName.find_first_of("*?") != std::string::npos ? 1 : 0;
}

void CTFileDialog::Tell(const std::string& text)
{
    ::MessageBox(m_hWnd, text, m_strTitle, MB_OK);
}

void CTFileDialog::VerifyFileName()
{
    if (m_strFileName.size() >= cvutil::kMaxPathChars) {
        Tell("File Name is Too Long");
        m_strFileName = m_strWildcard;
        if (m_hWnd)
            UpdateData(false);
        return;
    }
    // Split before m_bFileNameIsWildcard rewrites m_strFileName.
    const plat::PathParts parts = plat::SplitPath(m_strFileName);
    if (m_bFileNameIsWildcard()) {
        // A typed pattern becomes the dialog's pattern for later resets.
        m_strWildcard = m_strFileName;
        PopulateFileNameListBox();
        return;
    }
    // A name with neither name nor extension, or with only a dot, just refreshes the list.
    if (parts.fname.empty() && (parts.ext.empty() || parts.ext == ".")) {
        PopulateFileNameListBox();
        return;
    }

    WIN32_FIND_DATA data;
    // The search on the exact name tells whether it exists and whether it is a folder; the handle
    // is closed at once.
    HANDLE find = FindFirstFile(m_strDirectory + m_strFileName, &data);
    const bool exists = find != INVALID_HANDLE_VALUE;
    if (exists)
        FindClose(find);
    // Typing a folder's name enters that folder and shows the pattern again.
    if (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        m_strDirectory += m_strFileName + "\\";
        m_strFileName = m_strWildcard;
        VerifyDirectory();
        PopulateFileNameListBox();
        return;
    }

    if (m_iFlags & kSaveMode) {
        // Save mode asks before overwriting only when kAskOverwrite is set and the name differs
        // from the hint; Cancel goes back to the list.
        if (m_strFileName != m_strFileNameHint && (m_iFlags & kAskOverwrite) && exists &&
            ::MessageBox(m_hWnd, "File Already Exists\nOK to Overwrite File", m_strTitle, MB_OKCANCEL) != IDOK) {
            // Back to the dialog's own pattern (whatever kind of file it chooses).
            m_strFileName = m_strWildcard;
            PopulateFileNameListBox();
            return;
        }
        // SetDirectory stores the folder and joins it with the chosen name into m_strFullPath
        // before the dialog ends.
        SetDirectory(m_strDirectory);
        EndDialog(IDOK);
        return;
    }
    // Open mode accepts only an existing file.
    if (exists) {
        SetDirectory(m_strDirectory);
        EndDialog(IDOK);
        return;
    }
    Tell("File Does Not Exist");
    m_strFileName = m_strWildcard;
    PopulateFileNameListBox();
}

void CTFileDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_FileList);
    DDX_Text(dx, kFileName, m_strFileName);
    DDX_Text(dx, kDirectory, m_strDirectory);
}

bool CTFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Save mode relabels the Open button.
    SetWindowText(m_strTitle);
    if (m_iFlags & kSaveMode)
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->SetWindowText("Save");
    // Each image button gets its bitmap resource; the CBitmap members hold the bitmaps until
    // OnDestroy deletes them.
    cvutil::SetButtonPicture(*this, kTwelveUp, m_bmpTwelveUp, 549);
    cvutil::SetButtonPicture(*this, kOneUp, m_bmpOneUp, 547);
    cvutil::SetButtonPicture(*this, kOneDown, m_bmpOneDown, 546);
    cvutil::SetButtonPicture(*this, kTwelveDown, m_bmpTwelveDown, 548);
    cvutil::SetButtonPicture(*this, kUpFolder, m_bmpUpFolder, 542);
    cvutil::SetButtonPicture(*this, kNewFolder, m_bmpNewFolder, 543);
    // Tall lines for fingers, set before the first fill.
    m_FileList.SetItemHeight(0, kLineHeight);
    PopulateFileNameListBox();
    return true;
}

void CTFileDialog::OnOK()
{
    // Reads the edits into the members first; a failed exchange keeps the dialog open.
    if (!UpdateData(true))
        return;
    // OK pressed while an edit has focus acts on that edit rather than on the list.
    if (m_bNameEditActive) {
        VerifyFileName();
        return;
    }
    if (m_bDirEditActive) {
        VerifyDirectory();
        PopulateFileNameListBox();
        return;
    }
    const int sel = m_FileList.GetCurSel();
    // Without a valid selection the typed name decides: a pattern relists, and anything else is
    // checked as a file.
    if (sel < 0 || static_cast<size_t>(sel) >= m_Entries.size()) {
        if (m_bFileNameIsWildcard())
            PopulateFileNameListBox();
        else
            VerifyFileName();
        return;
    }
    // The entry behind the line says what it is: a file may have a name that looks like a
    // folder's line.
    const Entry entry = m_Entries[static_cast<size_t>(sel)];
    if (entry.directory) {
        // Entering a folder appends its name and a backslash, then relists.
        m_strDirectory += entry.name + "\\";
        PopulateFileNameListBox();
        return;
    }
    m_strFileName = entry.name;
    VerifyFileName();
}

void CTFileDialog::MoveSelection(int lines)
{
    const int count = m_FileList.GetCount();
    if (count <= 0)
        return;
    const int sel = m_FileList.GetCurSel();
    int target;
    if (lines < 0)
        target = sel < 0 ? 0 : std::max(0, sel + lines);
    else
        target = std::min(count - 1, (sel < 0 ? m_FileList.GetTopIndex() : sel) + lines);
    m_FileList.SetCurSel(target);
}

void CTFileDialog::OnTwelveUp()
{
    MoveSelection(-12);
}

void CTFileDialog::OnOneUp()
{
    MoveSelection(-1);
}

void CTFileDialog::OnOneDown()
{
    MoveSelection(1);
}

void CTFileDialog::OnTwelveDown()
{
    MoveSelection(12);
}

void CTFileDialog::OnUpFolder()
{
    std::string& d = m_strDirectory;
    if (d.size() > 1 && d.find('\\') != std::string::npos) {
        const size_t end = d.back() == '\\' ? d.size() - 1 : d.size();
        const size_t cut = end > 0 ? d.rfind('\\', end - 1) : std::string::npos;
        if (cut != std::string::npos)
            d.erase(cut + 1);
    }
    PopulateFileNameListBox();
}

void CTFileDialog::OnNewFolder()
{
    CNewDirDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = m_strDirectory + dialog.m_strName + "\\";
    // The new folder becomes the current one only when it is created; an over-long path is not
    // tried.
    if (path.size() < cvutil::kMaxPathChars && CreateDirectory(path)) {
        m_strDirectory = path;
        PopulateFileNameListBox();
        return;
    }
    Tell("New Directory Could\nNot Be Created");
}

void CTFileDialog::OnNameKeyboard()
{
    // Clearing the selection makes a later OK use the typed name rather than a list line.
    m_FileList.SetCurSel(-1);
    UpdateData(true);
    CTKeyBoard keyboard(this);
    keyboard.m_strTitle = "Enter File Name";
    keyboard.m_strText = m_strFileName;
    if (keyboard.DoModal() != IDOK)
        return;
    m_strFileName = keyboard.m_strText;
    // The folder is normalised before the name is checked against it.
    VerifyDirectory();
    VerifyFileName();
}

void CTFileDialog::OnDirectoryKeyboard()
{
    m_FileList.SetCurSel(-1);
    UpdateData(true);
    CTKeyBoard keyboard(this);
    keyboard.m_strTitle = "Enter Directory";
    keyboard.m_strText = m_strDirectory;
    if (keyboard.DoModal() != IDOK)
        return;
    const std::string& text = keyboard.m_strText;
    if (text.size() >= cvutil::kMaxPathChars)
        return;
    const plat::PathParts typed = plat::SplitPath(text);
    const plat::PathParts current = plat::SplitPath(m_strDirectory);
    // A folder equal to the current one, or one that cannot be searched, changes nothing; any
    // typed file part is dropped.
    if (typed.drive == current.drive && typed.dir == current.dir)
        return;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(typed.drive + typed.dir + "*.*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    FindClose(find);
    m_strDirectory = typed.drive + typed.dir;
    VerifyDirectory();
    PopulateFileNameListBox();
}

void CTFileDialog::OnNameSetFocus()
{
    m_FileList.SetCurSel(-1);
    // These flags route OK to the focused edit; losing focus clears them.
    m_bNameEditActive = 1;
}

void CTFileDialog::OnNameKillFocus()
{
    m_bNameEditActive = 0;
}

void CTFileDialog::OnDirectorySetFocus()
{
    m_FileList.SetCurSel(-1);
    m_bDirEditActive = 1;
}

void CTFileDialog::OnDirectoryKillFocus()
{
    m_bDirEditActive = 0;
}

void CTFileDialog::OnDestroy()
{
    // On close, the shown name's pattern and the folder are stored for next time unless the caller
    // fixed them.
    if (!(m_iFlags & kGivenWildcard))
        SetWildcard(m_strFileName);
    if (!(m_iFlags & kGivenDirectory))
        SetDirectory(m_strDirectory);
    // Each button bitmap is deleted before the base class finishes destroying the window.
    for (CBitmap* b : {&m_bmpTwelveUp, &m_bmpOneUp, &m_bmpOneDown, &m_bmpTwelveDown, &m_bmpUpFolder, &m_bmpNewFolder})
        b->DeleteObject();
    CDialog::OnDestroy();
}
