#include "guidance/CJobs.h"

#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"

CJobs g_Jobs;

int CJobs::DeleteAllJobs()
{
    // The jobs lie in the data folder.
    if (g_pDoc)
        RemoveMatchingFiles(g_pDoc->GetDataFolder(), "*.job", "");
    return 0;
}
