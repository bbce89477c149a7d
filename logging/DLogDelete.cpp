/*
 * Deletes the logs the pilot picked from the data folder one at a time and refuses to delete the
 * file being written. The first failure stops the loop and reports the OS error in a timed
 * message. It then drops the names already handled from the picked list, refreshes the file list
 * and leaves the page open. When every delete succeeds, the menus return to the map.
 */
#include "logging/DLogDelete.h"

#include <strings.h>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"
#include "logging/SLogging.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/WinError.h"
#include "ui/TimedMessage.h"
#include "view/DayNight.h"

namespace {

// The shared log-pick layout, registered before any page opens it.
const plat::DialogTemplateRegistrar s_template{SLogPickPage::Layout(DLogDelete::kTemplate, "Select Logs to Delete")};

constexpr int kNoticeMs = 3000;

}  // namespace

DLogDelete::DLogDelete(CWnd* parent) : SLogPickPage(kTemplate, parent)
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

bool DLogDelete::IsLogBeingWritten(const std::string& name)
{
    CVelmoraDoc* doc = g_pDoc;
    // True only while a log is open for writing and the name matches the document's current log
    // file, compared without regard to case; with no document it is false.
    return doc && g_Logging.m_LogOut.IsOpen() && strcasecmp(name.c_str(), doc->GetCurrentLogFileName().c_str()) == 0;
}

bool DLogDelete::DeleteSelectedLogs()
{
    // Without a document the fixed default folder is used.
    const std::string folder = g_pDoc ? g_pDoc->GetDataFolder() : "C:\\Corvane\\Data\\";
    const std::vector<std::string> names = GetChosen();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = JoinPath(folder, names[i]);
        // Unlinked under the writer, the flight being logged would be lost: refused, as the
        // file system of the original platform refuses it.
        uint32_t error = ERROR_SHARING_VIOLATION;
        const bool deleted = !IsLogBeingWritten(names[i]) && DeleteFile(path);
        if (!deleted) {
            // A refused current log reports the sharing violation set above; any other failure
            // reports the system's last error.
            if (!IsLogBeingWritten(names[i]))
                error = GetLastError();
            ShowTimedMessage(
                plat::Format("%s\r\n%s", FileErrorText(CFileException::OsErrorToException(error)), path),
                PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3), kNoticeMs, false);
            // The names handled leave the picked list, and the file list shows what is left.
            for (size_t j = 0; j < i; ++j)
                m_chosen.DeleteString(0);
            FillFileList();
            return false;
        }
        if (g_Logging.GetError() == FLR_BLOCKED)
            g_Logging.SetError(0);
    }
    g_Menus.ExitToMap();
    return true;
}
