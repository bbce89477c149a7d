#include "guidance/CJobs.h"

#include <cstdlib>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "ui/DList.h"
#include "view/CVelmoraView.h"

CJobs g_Jobs;

int CJobs::DeleteJob(int n)
{
    if (n < 0 || n > 999)
        return JOB_BAD_NUMBER;
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return -1;
    if (n == doc->m_currentJob) {
        if (CJob* job = doc->GetJob())
            job->Reset();
        if (g_pView)
            g_pView->RequestRedraw();
    }
    CJob named;
    named.SetNumber(n);
    return ::DeleteFile(named.MakePath(doc->GetDataFolder().c_str(), nullptr)) ? 0 : -1;
}

int CJobs::DeleteAllJobs()
{
    // The jobs lie in the data folder.
    if (g_pDoc)
        RemoveMatchingFiles(g_pDoc->GetDataFolder(), "*.job", "");
    return 0;
}

void CJobs::ShowJobList()
{
    auto* list = new DList(nullptr);
    if (!list->m_hWnd)
        return;  // the page went with its window
    list->SetTitle(g_MsgTable.Get(MSG_SVLDIALOG, 20441));
    list->SetMessage(g_MsgTable.Get(MSG_SVLDIALOG, 20442));
    const std::string folder = g_pDoc ? g_pDoc->GetDataFolder() : std::string();
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(JoinPath(folder, "*.job"), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Only files named by a job number are jobs.
            char* end = nullptr;
            const long number = std::strtol(found.cFileName.c_str(), &end, 10);
            if (end == found.cFileName.c_str() || number < 0 || number > 999)
                continue;
            CJob job;
            if (job.LoadJob(folder.c_str(), number) != 0)
                continue;
            list->InsertItem(-1, plat::Format("%4ld  %-10s  %3d   %3d", number, job.GetName().substr(0, 10),
                                              job.GetPatternCount(), job.GetPolygonCount()));
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    g_Menus.ShowAsScreen(list);
}
