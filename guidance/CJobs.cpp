/*
 * Lists the job files of the data folder, reads each one's header line and block counts into
 * g_JobScan, shows them in a list picker and opens the picked job through the document; jobs can
 * also be deleted by number. ShowJobList scans the folder and then fills the rows. OnJobSelected
 * reads the job number back from the first four characters of the chosen row. The picker pointer
 * is used only while it is the navigator's open page, because the page deletes itself when it
 * closes.
 */
#include "guidance/CJobs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/AppMessages.h"
#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/HFile.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "guidance/BlockText.h"
#include "guidance/CJob.h"
#include "guidance/DPolyRotateAB.h"
#include "logging/SLogging.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "ui/DList.h"
#include "ui/SMsgBox.h"
#include "view/CVelmoraView.h"

CJobs g_Jobs;
// Filled by ScanJobs, one entry per readable job, in ascending number order.
std::vector<JOBSCAN> g_JobScan;

namespace {

// How long the outcome of a pick stays on the map (ms).
constexpr int kPickNoticeMs = 5000;

// The list picker the last ShowJobList made; the page deletes itself when it closes, so it is
// used only while it is the navigator's open page.
DList* s_jobList = nullptr;

std::string JobsFolder()
{
    // Without a document, the current folder is used.
    return g_pDoc ? g_pDoc->GetDataFolder() : std::string(".");
}

bool KeywordIs(const std::string& line, const char* keyword)
{
    // Compares the three characters after the dot case-insensitively; the keyword must be given in
    // uppercase, and the line must have at least four characters, which callers check first.
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(line[1 + i])) != keyword[i])
            return false;
    return true;
}

}  // namespace

int ScanJobHeader(const std::string& path, JOBSCAN& scan)
{
    HFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText, nullptr, 0, 1))
        return JOB_FILE_ERROR;
    // The number is not cleared here: it comes from the ".JOB" line, or stays as the caller left
    // it.
    scan.name.clear();
    scan.patternCount = 0;
    scan.polygonCount = 0;
    const size_t slash = path.find_last_of("\\/");
    // The box shows only the file name after the last slash or backslash.
    std::unique_ptr<SMsgBox> box = ShowJobLoadBox(slash == std::string::npos ? path : path.substr(slash + 1));
    std::string line;
    while (file.ReadLine(line)) {
        if (!line.empty())
            box->SetProgress(static_cast<int>(file.GetReadFraction() * 100.0 + 0.5));
        if (line.size() < 4 || line[0] != '.')
            continue;
        if (KeywordIs(line, "JOB")) {
            // Within the line even when it ends at the keyword: the name is found from where the number ends.
            const char* text = line.c_str() + std::min(line.size(), size_t{5});
            char* end = nullptr;
            scan.number = std::strtol(text, &end, 10);
            size_t i = static_cast<size_t>(end - line.c_str());
            while (i < line.size() && IsBlockBlank(line[i]))
                ++i;
            // The name is trimmed and cut to kMaxJobScanName characters.
            scan.name = TrimBlockText(line.substr(i)).substr(0, kMaxJobScanName);
        } else if (KeywordIs(line, "POL")) {
            // Blocks are only counted by their keyword lines, not read.
            ++scan.polygonCount;
        } else if (KeywordIs(line, "PAT")) {
            ++scan.patternCount;
        }
    }
    file.Close();
    return 0;
}

int CJobs::ListJobNumbers(const std::string& folder, int* numbers, int max)
{
    int count = 0;
    WIN32_FIND_DATA found;
    const HANDLE find = FindFirstFile(JoinPath(folder, "*.job"), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // Leading digits only: a name beginning with a letter gives 0, which is not listed.
        const std::string& name = found.cFileName;
        long number = 0;
        // Digits stop adding once the number reaches 1000000, so at most seven are read: "12.job"
        // gives 12, "12345678.job" gives 1234567, and "abc.job" gives 0.
        for (size_t i = 0; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && number < 1000000; ++i)
            number = number * 10 + (name[i] - '0');
        // The array must hold max entries; the loop stops when count reaches max.
        numbers[count++] = static_cast<int>(number);
    } while (count < max && FindNextFile(find, &found));
    FindClose(find);
    // Sorted ascending, so the rows appear in number order.
    std::sort(numbers, numbers + count);
    return count;
}

void CJobs::ScanJobs(const std::string& folder)
{
    g_JobScan.clear();
    int numbers[kMaxListedJobs];
    const int count = ListJobNumbers(folder, numbers, kMaxListedJobs);
    for (int i = 0; i < count; ++i) {
        // Zero comes from names without leading digits.
        if (numbers[i] <= 0)
            continue;
        JOBSCAN scan;
        // The file is reopened by its number: "0012.job" is looked for as "12.job", and if that
        // file is missing it is skipped.
        if (ScanJobHeader(JoinPath(folder, plat::Format("%ld.job", static_cast<long>(numbers[i]))), scan) != 0)
            continue;
        // A pick opens the job by its file, whatever number its first line carries.
        scan.number = numbers[i];
        g_JobScan.push_back(scan);
    }
}

void CJobs::ShowJobList()
{
    auto* list = new DList(nullptr);
    if (!list->m_hWnd)
        return;  // the page went with its window
    list->SetTitle(g_MsgTable.Get(MSG_SVLDIALOG, 20441));
    list->SetMessage(g_MsgTable.Get(MSG_SVLDIALOG, 20442));
    list->SetSelectable(true);
    list->SetSelectCallback(&CJobs::OnJobSelected);
    ScanJobs(JobsFolder());
    for (const JOBSCAN& scan : g_JobScan)
        list->InsertItem(-1, plat::Format("%4ld  %-10s  %3d   %3d", scan.number, scan.name, scan.patternCount,
                                          scan.polygonCount));
    // Set before the screen is shown and cleared again when ShowAsScreen returns nonzero.
    s_jobList = list;
    if (g_Menus.ShowAsScreen(list) != 0)
        s_jobList = nullptr;
}

DList* CJobs::GetJobList()
{
    // The picker deletes itself when it closes: only the open list screen is still there.
    if (!s_jobList || g_Menus.m_pPage.load() != static_cast<SVLDialog*>(s_jobList))
        return nullptr;
    return s_jobList;
}

void CJobs::OnJobSelected(int /*selection*/)
{
    std::string text;
    if (DList* list = GetJobList())
        list->GetSelectedText(text);
    // No selection or no document does nothing.
    if (text.empty() || !g_pDoc)
        return;
    // The row "  12  North..." gives 12.
    const long number = std::strtol(text.substr(0, 4).c_str(), nullptr, 10);

    // The per-job log is restarted before the job opens.
    StartJobLog();
    theApp.g_CheckFileSizeForGpsRate = 1;
    const int result = g_pDoc->OpenJob(number);
    CJob* job = g_pDoc->GetJob();
    const std::string message = OpenResultText(result, static_cast<int>(number));
    if (result == 0) {
        // The list's number is the job's, whatever its file's first line says.
        job->SetNumber(static_cast<int>(number));
        g_pDoc->RefreshCaption();
        if (g_pView) {
            g_pView->RequestRedraw();
            g_pView->ShowStatusMessage(message, kPickNoticeMs);
            auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
            // The rotate dialog gets a posted message only when the A/B line comes from a polygon
            // and the dialog is open.
            if (g_pView->m_abFromPolygon && frame && frame->IsPolyRotateABOpen())
                if (DPolyRotateAB* popup = frame->GetPolyRotateAB(); popup && popup->m_hWnd)
                    popup->PostMessage(ID_RP_SWATH_DLG, 0, 0);
        }
    } else if (g_pView) {
        g_pView->ShowStatusMessage(message, kPickNoticeMs);
    }
}

void CJobs::StartJobLog()
{
    // Only when the settings keep one log per job.
    if (!g_Logging.GetLogPerJob())
        return;
    // Logging goes off before the log is closed and back on once the error is cleared.
    g_Logging.SetLoggingOn(false);
    g_Logging.CloseLog();
    g_Logging.SetError(0);
    if (g_pDoc)
        g_pDoc->m_loggingOn = true;
    g_Logging.SetLoggingOn(true);
}

std::string CJobs::OpenResultText(int result, int n)
{
    // Reading a pattern block met an unknown pattern type.
    constexpr int kUnknownPatternType = 3603;
    if (result == 0)
        return plat::Format(g_MsgTable.Get(MSG_PROMPT, 30448).c_str(), n);
    // Codes not listed, such as JOB_BAD_NUMBER, get this general reason.
    int reason = 30420;
    if (result == kUnknownPatternType)
        reason = 30426;
    else if (result == JOB_FILE_ERROR)
        reason = 30422;
    else if (result == JOB_NO_MEMORY)
        reason = 30428;
    return plat::Format(g_MsgTable.Get(MSG_PROMPT, 30434).c_str(), g_MsgTable.Get(MSG_PROMPT, reason).c_str(), n);
}

int CJobs::DeleteJob(int n)
{
    if (n < 0 || n > 999)
        return JOB_BAD_NUMBER;
    // When the open job is the one deleted, it is emptied in memory so the map no longer shows it.
    if (g_pDoc && g_pDoc->GetJob() && g_pDoc->GetJob()->GetNumber() == n) {
        g_pDoc->GetJob()->Reset();
        if (g_pView)
            g_pView->RequestRedraw();
    }
    // -1 when the file cannot be deleted, for instance when it does not exist.
    return ::DeleteFile(JoinPath(JobsFolder(), plat::Format("%d.job", n))) ? 0 : -1;
}

int CJobs::DeleteAllJobs()
{
    // The open job is left as it is, unlike in DeleteJob.
    RemoveMatchingFiles(JobsFolder(), "*.job", "");
    return 0;
}
