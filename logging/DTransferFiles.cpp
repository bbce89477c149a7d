/*
 * Runs the file transfer page: seven buttons, one per file type, each copying that type between
 * the data folder and drive D:. A press goes through OnKey or OnCommand to TransferFileType. That
 * method asks the direction in a modal DTransferMscl prompt, checks the drive and hands over to
 * CopyFileSet, which sizes the progress bar and calls CopyMatchingFiles. CopyMatchingFiles asks
 * before overwriting through ConfirmOverwrite and copies through CopyOne. These steps pass state
 * through members, not arguments: type and kind, folders, current paths, m_answer, m_yesToAll, the
 * m_count of copies and the m_failedPath that decides the closing status line.
 */
#include "logging/DTransferFiles.h"

#include <memory>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "logging/DLogging.h"
#include "logging/DTransferMscl.h"
#include "logging/TransferPause.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CommCtrl.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// One file type: its button and caption, focus text, name under the source folder, and how that
// name is copied (a pattern, one file, or one file in a subfolder). Row order is also the button
// order, the focus order and the type index.
struct TypeRow {
    int button;
    const char* caption;
    uint32_t focusText;
    const char* name;  // pattern or file name, from the source folder
    int kind;
};
const TypeRow kTypes[DTransferFiles::kTypeCount] = {
    {DTransferFiles::kLogsButton, "LOGS", SMsg::Key(MSG_BUTTONS, 17020), "*.log", DTransferFiles::kPattern},
    {DTransferFiles::kJobsButton, "JOBS", SMsg::Key(MSG_BUTTONS, 17022), "*.job", DTransferFiles::kPattern},
    {DTransferFiles::kMapsButton, "PMAPS", SMsg::Key(MSG_BUTTONS, 17024), "*.pmd", DTransferFiles::kPattern},
    {DTransferFiles::kMarksButton, "MARKS", SMsg::Key(MSG_BUTTONS, 17026), "Marks.dat", DTransferFiles::kSingleFile},
    {DTransferFiles::kWaypointsButton, "WAYPOINTS", SMsg::Key(MSG_BUTTONS, 17028), "WayPts.dat",
     DTransferFiles::kSingleFile},
    {DTransferFiles::kSettingsButton, "Pilot Settings", SMsg::Key(MSG_BUTTONS, 17030), "Ornwell.ini",
     DTransferFiles::kSingleFile},
    {DTransferFiles::kProfilesButton, "PROFILES", SMsg::Key(MSG_BUTTONS, 17032), "BlendProfiles\\BlendProfiles.dbf",
     DTransferFiles::kFileInSubfolder},
};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DTransferFiles::kTemplate, "Transfer Logs/Files Setup", false);
    t.items.push_back({DTransferFiles::kGroup, "BUTTON", " Select File Types for Transfer ", WS_VISIBLE | BS_GROUPBOX,
                       8, 22, 330, 150});
    // Three buttons to a row, 106 apart across and 42 down. The fifth type (i = 4) sits at column
    // 1, row 1: x = 122, y = 82.
    for (int i = 0; i < DTransferFiles::kTypeCount; ++i) {
        const int column = i % 3;
        const int row = i / 3;
        t.items.push_back({kTypes[i].button, "BUTTON", kTypes[i].caption, WS_VISIBLE | WS_TABSTOP, 16 + column * 106,
                           40 + row * 42, 98, 34});
    }
    t.items.push_back({DTransferFiles::kProgress, "msctls_progress32", "Progress1", WS_VISIBLE | WS_BORDER | PBS_VERTICAL,
                       360, 26, 24, 146});
    t.items.push_back({DTransferFiles::kStatus, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8, 180, 400, 34});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

constexpr uint32_t kCopyPauseMs = 300;
constexpr uint32_t kSingleFilePauseMs = 1000;
constexpr uint32_t kSettingsPauseMs = 10;
constexpr int kNoticeMs = 3000;
constexpr uint16_t kNoFilesMessage = 31152;
constexpr uint16_t kNoDriveMessage = 31157;

// True only for a path that exists and is not a folder.
bool IsFile(const std::string& path)
{
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path's text up to and with its last '\'.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

DTransferFiles::DTransferFiles(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

// Releases the font made in OnInitDialog.
DTransferFiles::~DTransferFiles()
{
    m_font.DeleteObject();
}

void DTransferFiles::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    for (int i = 0; i < kTypeCount; ++i)
        DDX_Control(dx, kTypes[i].button, m_buttons[i]);
    DDX_Control(dx, kProgress, m_progress);
}

bool DTransferFiles::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SVLFocusEntry table[kTypeCount];
    for (int i = 0; i < kTypeCount; ++i)
        table[i] = {&m_buttons[i], kTypes[i].button, kTypes[i].focusText};
    SetFocusTable(table, kTypeCount);
    // Bold 18-high Arial, set on the group box and the status line only.
    m_font.CreateFont(18, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kGroup, kStatus})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_font);
    return true;
}

// Repainted at once, so the line shows the file being copied while the loop runs.
void DTransferFiles::SetStatus(const std::string& text)
{
    SetDlgItemText(kStatus, text);
    if (CWnd* status = GetDlgItem(kStatus))
        status->UpdateWindow();
}

void DTransferFiles::SetProgress(int position)
{
    m_progress.SetPos(position);
    m_progress.UpdateWindow();
}

// Shows the direction or overwrite prompt modally. m_answer is reset first, so a prompt closed
// without a choice leaves kNoAnswer. The prompt is destroyed before focus returns to the map view
// and the page is redrawn.
void DTransferFiles::AskPilot(int mode)
{
    m_answer = kNoAnswer;
    {
        auto prompt = std::make_unique<DTransferMscl>(this, this, mode);
        prompt->DoModal();
    }
    if (CVelmoraView* view = g_pView)
        view->SetFocus();
    Invalidate();
    UpdateWindow();
}

// A type index outside the table does nothing. All per-transfer state is cleared before the
// direction prompt, and an answer other than to or from the drive ends the transfer here.
void DTransferFiles::TransferFileType(int type)
{
    if (type < 0 || type >= kTypeCount)
        return;
    m_fileType = type;
    m_kind = kTypes[type].kind;
    m_sourceFolder.clear();
    m_destinationFolder.clear();
    m_sourcePath.clear();
    m_destinationPath.clear();
    m_failedPath.clear();
    m_count = 0;
    AskPilot(DTransferMscl::kDirection);
    // The overwrite questions reuse the answer.
    const bool fromDrive = m_answer == kFromDrive;
    if (m_answer == kToDrive) {
        m_sourceFolder = kDataFolder;
        m_destinationFolder = kDriveFolder;
    } else if (m_answer == kFromDrive) {
        m_sourceFolder = kDriveFolder;
        m_destinationFolder = kDataFolder;
    } else {
        return;  // the prompt closed without a direction: nothing is copied
    }
    // Without the stick or card every copy would fail alike: said once, nothing tried.
    if (!CVelmoraApp::IsDrivePresent(DLogging::kDriveD)) {
        ShowNotice(kNoDriveMessage);
        SetStatus(g_MsgTable.Get(MSG_PROMPT, kNoDriveMessage));
        return;
    }
    // Yes-to-all lasts for one transfer only.
    m_yesToAll = false;
    // Pilot settings are bracketed by ReloadAllSettings: called with false before the copy, and
    // with true after it only when the file came from the drive, nothing failed and it was copied
    // rather than skipped.
    if (type == kPilotSettings) {
        CVelmoraDoc* doc = g_pDoc;
        if (doc)
            doc->ReloadAllSettings(false);
        TransferPause(kSettingsPauseMs);
        CopyFileSet();
        TransferPause(kSettingsPauseMs);
        if (doc && fromDrive && m_failedPath.empty() && m_count > 0) {
            doc->ReloadAllSettings(true);
            TransferPause(kSettingsPauseMs);
        }
    } else {
        CopyFileSet();
    }
    SetProgress(0);
    // The status line closes the transfer: the done message when nothing failed, otherwise the
    // failed source path.
    SetStatus(m_failedPath.empty() ? g_MsgTable.Get(MSG_PROMPT, 31156)
                                   : plat::Format(g_MsgTable.Get(MSG_PROMPT, 31160), m_failedPath));
}

// Builds the source path from the type's name. A pattern with no matches shows the no-files
// notice; otherwise the bar spans the number of matches. A single file must exist and not be a
// folder. The bar then spans 0 to 1, and a profile's subfolder is made on the destination side, if
// missing, before copying.
void DTransferFiles::CopyFileSet()
{
    const TypeRow& type = kTypes[m_fileType];
    m_sourcePath = plat::Format("%s%s", m_sourceFolder, type.name);
    if (m_kind == kPattern) {
        const std::vector<std::string> names = ListMatchingFiles(m_sourcePath);
        if (names.empty()) {
            ShowNoFiles();
            return;
        }
        m_progress.SetRange32(0, static_cast<int>(names.size()));
        m_progress.SetStep(1);
        m_count = 0;
        CopyMatchingFiles();
        return;
    }
    if (!IsFile(m_sourcePath)) {
        ShowNoFiles();
        return;
    }
    m_progress.SetRange32(0, 1);
    m_progress.SetStep(1);
    if (m_kind == kFileInSubfolder) {
        const std::string name = type.name;
        const std::string subfolder = m_destinationFolder + name.substr(0, name.find('\\'));
        if (GetFileAttributes(subfolder) == INVALID_FILE_ATTRIBUTES)
            CreateDirectory(subfolder);
    }
    CopyMatchingFiles();
    TransferPause(kSingleFilePauseMs);
}

void DTransferFiles::ShowNoFiles()
{
    ShowNotice(kNoFilesMessage);
}

void DTransferFiles::ShowNotice(uint16_t number)
{
    ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, number), PickDayNightEntry(MessageColours, 2),
                     PickDayNightEntry(MessageColours, 3), kNoticeMs, false);
}

// Shows the destination on the status line before copying. A failure records the source in
// m_failedPath for the final status.
bool DTransferFiles::CopyOne(const std::string& source, const std::string& destination)
{
    SetStatus(plat::Format("Copying to: %s", destination));
    if (CopyFile(source, destination, false))
        return true;
    m_failedPath = source;
    return false;
}

void DTransferFiles::CopyMatchingFiles()
{
    // The source folder is taken before the loop overwrites m_sourcePath with each file's path.
    // The list itself is read once, from the pattern, when the loop starts.
    const std::string sourceFolder = FolderOf(m_sourcePath);
    std::string destinationFolder = m_destinationFolder;
    // For a profile, the destination gains the subfolder with its backslash, "BlendProfiles\".
    if (m_kind == kFileInSubfolder) {
        const std::string name = kTypes[m_fileType].name;
        destinationFolder += name.substr(0, name.find('\\') + 1);
    }
    int handled = 0;
    for (const std::string& name : ListMatchingFiles(m_sourcePath)) {
        m_sourcePath = sourceFolder + name;
        m_destinationPath = plat::Format("%s%s", destinationFolder, name);
        // handled counts kept files too, so a pattern's bar reaches the number of matches even
        // when some files are not overwritten. A single file shows 1 either way.
        ++handled;
        if (!ConfirmOverwrite()) {
            SetProgress(m_kind == kPattern ? handled : 1);
            continue;
        }
        // The first failed copy ends the whole set; files after it are not tried.
        if (!CopyOne(m_sourcePath, m_destinationPath))
            return;
        if (m_fileType == kMaps) {
            TransferPause(kCopyPauseMs);
            // The map's header goes with it: the same name, extension "pmh".
            std::string source = m_sourcePath;
            std::string destination = m_destinationPath;
            // The last three characters are swapped, so North.pmd and its header North.pmh are
            // copied as one item, and m_count grows by one for the pair.
            source.replace(source.size() - 3, 3, "pmh");
            destination.replace(destination.size() - 3, 3, "pmh");
            if (!CopyOne(source, destination))
                return;
        }
        ++m_count;
        SetProgress(m_kind == kPattern ? handled : 1);
        TransferPause(kCopyPauseMs);
    }
}

// Asks only when the destination exists and yes-to-all has not been given.
bool DTransferFiles::ConfirmOverwrite()
{
    if (m_yesToAll || GetFileAttributes(m_destinationPath) == INVALID_FILE_ATTRIBUTES)
        return true;
    AskPilot(DTransferMscl::kOverwrite);
    if (m_answer == kYesToAll)
        m_yesToAll = true;
    // A prompt closed without an answer keeps the file, as NO does.
    return m_answer == kYes || m_answer == kYesToAll;
}

// BACK and RIGHT start the focused type's transfer: focus 1 to kTypeCount maps to a type index one
// less. m_busy swallows keys until the transfer ends.
int DTransferFiles::OnKey(int key)
{
    if (m_busy)
        return 0;
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex >= 1 && m_focusIndex <= kTypeCount) {
            m_busy = true;
            TransferFileType(m_focusIndex - 1);
            m_busy = false;
        }
        return 0;
    }
    return StandardKey(key);
}

bool DTransferFiles::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A click on a type button is consumed even while busy, but starts nothing then.
    if (HIWORD(wParam) == BN_CLICKED) {
        for (int i = 0; i < kTypeCount; ++i)
            if (static_cast<int>(LOWORD(wParam)) == kTypes[i].button) {
                if (!m_busy) {
                    m_busy = true;
                    TransferFileType(i);
                    m_busy = false;
                }
                return true;
            }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}
