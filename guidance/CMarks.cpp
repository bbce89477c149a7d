/*
 * Stores, restores, deletes and lists the pilot's marks through g_Marks. AddMark fills an SMark
 * from the live document and swathing state through FillMarkRecord, clones the pattern under the
 * model lock and writes the record. LoadMark reads a mark back and rebuilds the pattern, pass and
 * pass counts according to the return mode. ReturnToMark wraps LoadMark with the log handling: it
 * closes the current log, replays the mark's log so its coverage shows again, then picks which log
 * goes on. m_returnFlag is raised only inside LoadMark, and both storing and loading write the
 * in-run list of entries.
 */
#include "guidance/CMarks.h"

#include <vector>

#include "app/AppMessages.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/PathHelpers.h"
#include "foundation/SIniFile.h"
#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"
#include "guidance/SMark.h"
#include "logging/CLogIn.h"
#include "logging/FlightLogFile.h"
#include "logging/SLogging.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"
#include "ui/DList.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

CMarks g_Marks;

namespace {

// Holds a bare file name until Init gives the full path. GetPath is static, so it reads this value
// rather than a member.
std::string s_marksPath = "MARKS.DAT";

// Display times in milliseconds: the status line, the replay result and the missing-log notice.
constexpr int kStatusMs = 5000;
constexpr int kReplayMessageMs = 5000;
constexpr int kMissingLogMs = 3000;

// The results of a replay the pilot is told apart: the coverage store could not grow, or the
// replay's final paint found it full (4/5401); the log could not be read (4/5403); anything
// else (4/5402).
constexpr int kReplayCoverageStore = CVelmoraDoc::kCoverageFull;
constexpr int kReplayCoverageFull = CLogIn::kPaintFailed;
constexpr int kReplayCoverageNoRoom = 15332;

// Gives the log's name without its folder and extension, as the list rows and the missing-log
// message show it.
std::string LogTitle(const std::string& path)
{
    std::string title;
    return FileTitleFromPath(title, path);
}

// True only for an existing file. A folder, or a failed attribute read, gives false.
bool IsFile(const std::string& path)
{
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "%02d%02d%02d%02d" of month, day, hour and minute: of the GPS's local time, else of the
// computer's clock.
std::string TimeLogName(const CVelmoraDoc* doc)
{
    STime local;
    std::string name;
    if (doc && doc->GetLocalTime(local))
        name = FlightLogFile::BaseNameFor(local);
    if (name.empty() || name == "00000000") {
        SYSTEMTIME now;
        GetLocalTime(&now);
        local.SetFromSystemTime(now);
        name = FlightLogFile::BaseNameFor(local);
    }
    return name;
}

// Stands for every return to a mark's pass-count arrays: two zeroed arrays attached to the
// record, released on every path out of the load.
class AttachedCounts {
public:
    // The vectors own the storage and the record only borrows raw pointers into them. The
    // destructor nulls those pointers before the vectors are freed, so no pointer in the record
    // outlives its array. Whatever the read stores through them lands in these scratch arrays, not
    // in the controller's live counters.
    explicit AttachedCounts(SMark& record)
        : m_record(record), m_right(SMark::kPassCountLength, 0), m_left(SMark::kPassCountLength, 0)
    {
        m_record.m_rightCounts = m_right.data();
        m_record.m_leftCounts = m_left.data();
        m_record.m_countLength = SMark::kPassCountLength;
    }
    ~AttachedCounts()
    {
        m_record.m_rightCounts = nullptr;
        m_record.m_leftCounts = nullptr;
        m_record.m_countLength = 0;
    }
    AttachedCounts(const AttachedCounts&) = delete;
    AttachedCounts& operator=(const AttachedCounts&) = delete;

    const std::vector<uint8_t>& Right() const { return m_right; }
    const std::vector<uint8_t>& Left() const { return m_left; }

private:
    SMark& m_record;
    std::vector<uint8_t> m_right;
    std::vector<uint8_t> m_left;
};

}  // namespace

void CMarks::Init(const std::string& path)
{
    s_marksPath = path;
    // The settings are read before the list is rebuilt from the file.
    LoadSaveSettings(0);
    m_entries.reserve(kListSize);
    ClearList();
    const std::vector<int> numbers = ListMarkNumbers(kListSize);
    // The flags are touched only when the file lists at least one mark. All ten are then cleared,
    // and each mark from 1 to 9 that is found sets its own flag. Flag 0 always ends up cleared.
    // Example: marks 3, 12 and 7 set flags 3 and 7.
    if (numbers.empty())
        return;
    for (int n = 0; n < kQuickMarks; ++n)
        m_quickMarks[n] = 0;
    for (int n : numbers)
        if (n >= 1 && n <= 9)
            m_quickMarks[n] = 1;
}

std::string CMarks::GetPath()
{
    return s_marksPath;
}

void CMarks::LoadSaveSettings(int mode)
{
    // The table only opens and closes [Marks]. With no keys in it, the mode only decides whether
    // the section is written or read.
    const INIITEM table[] = {
        {"Marks", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
}

int CMarks::AddMark(int number, const SPosGps& fix)
{
    if (number != 0 && plat::MainWindowHandle()) {
        // Flashed: made, and taken down again as it goes out of scope.
        SMsgBox flash(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30312), number), PickDayNightEntry(MessageColours, 0),
                      PickDayNightEntry(MessageColours, 6), nullptr, nullptr);
    }
    // The list entry is stored first. When it exists, its position and wrapped heading go to the
    // file instead of the raw fix. A full list (-1) leaves the record with the fix itself.
    const int index = StoreListEntry(number, fix);

    SMark record;
    record.m_number = number;
    record.m_position = fix;
    record.m_heading = WrapDegrees360(fix.heading);
    if (const Entry* entry = GetEntry(index)) {
        record.m_position = entry->position;
        record.m_heading = entry->heading;
    }
    // FillMarkRecord overwrites m_heading with the return position's heading, so the mark's own
    // heading is kept here and put back after the call.
    const double heading = record.m_heading;
    FillMarkRecord(record);
    record.m_heading = heading;
    {
        // The clone is taken under the model lock so that the pattern cannot change while it is
        // copied.
        ModelLockGuard lock(GetModelLock());
        record.m_pattern = ClonePattern(g_Swathing.GetCurrentPattern());
    }
    record.Write(false);

    // The document's running total is written to the settings together with each mark.
    if (CVelmoraDoc* doc = g_pDoc) {
        const double total = doc->m_totalAreaSprayed.load();
        SIniFile().WriteValue("SwathDoc", "Total Area Sprayed", INI_DOUBLE, &total, 0, 5);
    }
    // Mode 1 writes the [Marks] section.
    LoadSaveSettings(1);
    return index;
}

void CMarks::FillMarkRecord(SMark& record)
{
    if (CVelmoraDoc* doc = g_pDoc) {
        // The job name is cut to SMark::kMaxJobName characters.
        record.m_jobName = doc->GetJobName().substr(0, SMark::kMaxJobName);
        record.m_jobNumber = doc->m_currentJob.load();
        // No log yet in this run: no log path, rather than the bare data folder.
        const std::string logName = doc->GetCurrentLogFileName();
        record.m_logFile = logName.empty() ? std::string() : JoinPath(doc->GetDataFolder(), logName);
        record.m_sprayTime = doc->m_sprayTime.load();
        record.m_previousSprayTime = record.m_sprayTime;
        record.m_totalAreaSprayed = doc->m_totalAreaSprayed.load();
        record.m_fieldArea = doc->m_fieldArea.load();
    }
    // This heading is the last return point's. AddMark replaces it afterwards with the mark's own
    // heading.
    record.m_heading = m_returnPosition.heading;
    record.m_manualSwath = static_cast<int16_t>(g_Swathing.GetManualSwathNumber());
    record.m_pass = static_cast<int16_t>(g_Swathing.GetPatternSwathNumber());
    record.m_maxSwath = static_cast<int16_t>(g_Swathing.GetMaxSwaths());
    // These are pointers to the controller's live arrays, not copies. LoadMark repoints them at
    // scratch arrays right after calling this.
    record.m_rightCounts = g_Swathing.GetPassCounts(0);
    record.m_leftCounts = g_Swathing.GetPassCounts(1);
    record.m_countLength = SMark::kPassCountLength;
    SPosGps fix;
    // Without a current fix, the record's altitude keeps whatever it held.
    if (theApp.GetCurrentFix(fix))
        record.m_altitude = fix.altitude;
    record.SetSwathWidth(g_Swathing.GetSwathWidth());
}

bool CMarks::LoadMark(int number, SMark& record)
{
    CVelmoraDoc* const doc = g_pDoc;
    // The flag goes up before anything else, so any code that checks GetReturnFlag during the
    // restore sees a load in progress.
    m_returnFlag = 1;
    // Filling first gives the record the live state as defaults for whatever the read does not
    // set.
    FillMarkRecord(record);
    AttachedCounts counts(record);

    const int read = record.Read(number);
    if (read != 0) {
        if (CVelmoraView* view = g_pView)
            view->ShowStatusMessage(read == MARK_NOT_FOUND ? plat::Format(g_MsgTable.Get(MSG_PROMPT, 30608), number)
                                                           : g_MsgTable.Get(MSG_PROMPT, 30610),
                                    kStatusMs);
        // The flag goes down on this path too: while it stands, a job closing keeps the spray
        // time and patterns keep their lines.
        m_returnFlag = 0;
        return false;
    }

    // The fix is built from the record's tagLOC3 part plus its heading. Its other fields keep
    // their defaults.
    SPosGps at;
    static_cast<tagLOC3&>(at) = record.m_position;
    at.heading = static_cast<float>(record.m_heading);
    StoreListEntry(number, at);
    // A mark numbered 0 or below also becomes the return point.
    if (number < 1)
        SetReturnPoint(number, at);

    // Without a document, the mode falls back to RM_NEW_LOG_ALL.
    const int mode = doc ? doc->m_markReturnMode.load() : RM_NEW_LOG_ALL;
    // The two guidance-only modes keep the pattern in use. Every other mode rebuilds the pattern
    // from the mark.
    if (mode != RM_NEW_LOG_GUIDANCE && mode != RM_CURRENT_LOG_GUIDANCE) {
        g_Swathing.ResetPattern();
        g_Swathing.LoadFromMark(record);
        bool loaded = false;
        {
            ModelLockGuard lock(GetModelLock());
            if (SPattern* pattern = g_Swathing.GetCurrentPattern()) {
                loaded = true;
                // Except for the multi-field type, the last captured line takes the mark's swath
                // width before the lines are recomputed.
                if (pattern->GetType() != PT_MULTI_BACK_TO_BACK && pattern->GetABLinesUsed() > 0)
                    pattern->GetABLine(pattern->GetABLinesUsed() - 1)->swathWidth = record.GetSwathWidth();
                pattern->RecomputeLines();
            }
        }
        if (loaded) {
            // The pass is set first. The counts read with the mark then replace the live counts on
            // each side, SMark::kPassCountLength bytes per side.
            g_Swathing.SetCurrentPass(record.m_pass);
            for (int side = 0; side < 2; ++side)
                if (uint8_t* live = g_Swathing.GetPassCounts(side)) {
                    const std::vector<uint8_t>& from = side == 0 ? counts.Right() : counts.Left();
                    std::copy(from.begin(), from.end(), live);
                }
            g_Swathing.EngageLoadedPattern();
            if (CVelmoraView* view = g_pView)
                view->UpdateSwathButtonTexts();
        }
    }
    // The flag is lowered only after EngageLoadedPattern, so the whole restore runs with it up.
    m_returnFlag = 0;
    if (doc)
        doc->SetModifiedFlag();
    return true;
}

bool CMarks::ReturnToMark(int number, tagLOC2& position)
{
    CVelmoraDoc* const doc = g_pDoc;
    // The name is taken before anything is loaded, because the reopen branches below need the log
    // that was in use before the return.
    const std::string previousLog = g_Logging.GetLogName();
    {
        // A mark at no usable place is not loaded at all: restoring its job would close the log
        // being written (a log per job), and its pattern would replace the one being flown.
        SMark probe;
        // A mark that cannot be read passes this test; LoadMark then reports the reason on the
        // status line.
        if (probe.Read(number) == 0 && !IsUsableLoc(probe.m_position))
            return false;
    }
    SMark record;
    if (!LoadMark(number, record) || !IsUsableLoc(record.m_position))
        return false;

    // wasOn keeps what this call returns; restorePrevious hands it back to SetLoggingOn.
    const bool wasOn = g_Logging.SetLoggingOn(false);
    // The log is closed and its error cleared before any replay. Each mode below then opens or
    // reopens a log itself.
    g_Logging.CloseLog();
    g_Logging.SetError(0);
    const int mode = doc ? doc->m_markReturnMode.load() : RM_NEW_LOG_ALL;

    const std::string markLog = record.m_logFile;
    bool markLogExists = false;
    {
        // The replay paints the mark's work as sprayed.
        const bool sprayOn = doc && doc->GetSprayOn();
        if (doc)
            doc->SetSprayOnFlag(true);
        // An empty path counts as no log.
        markLogExists = !markLog.empty() && IsFile(markLog);
        // Only the two "all" modes replay the log. The guidance-only modes just warn when the log
        // is missing, and the job modes do neither.
        if (markLogExists && (mode == RM_NEW_LOG_ALL || mode == RM_MARK_LOG_ALL)) {
            CLogIn replay;
            replay.m_playbackMode = 2;
            const int result = replay.Play(markLog);
            if (result != 0) {
                const std::string message =
                    result == kReplayCoverageStore || result == kReplayCoverageFull ? g_MsgTable.Get(MSG_LOG, 5401)
                    : result == kReplayCoverageNoRoom                            ? g_MsgTable.Get(MSG_LOG, 5403)
                                                                                 : g_MsgTable.Get(MSG_LOG, 5402);
                ShowTimedMessage(message, PickDayNightEntry(MessageColours, 4), PickDayNightEntry(MessageColours, 5),
                                 kReplayMessageMs, false);
            }
        } else if (!markLogExists && (mode == RM_NEW_LOG_GUIDANCE || mode == RM_CURRENT_LOG_GUIDANCE)) {
            ShowTimedMessage(plat::Format(g_MsgTable.Get(MSG_LOG, 5412), LogTitle(markLog), number),
                             PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3), kMissingLogMs,
                             false);
        }
        if (doc)
            doc->SetSprayOnFlag(sprayOn);
    }
    if (doc)
        doc->m_aircraftHidden = false;

    auto switchOn = [doc] {
        if (doc)
            doc->m_loggingOn = true;
        g_Logging.SetLoggingOn(true);
    };
    auto reopenPrevious = [&] {
        // With no log before the return, logging simply goes on. An earlier 8-character name (the
        // time-based form) is reopened. Any other name leaves logging off after the close above.
        if (previousLog == SLogOut::kNoLog) {
            switchOn();
        } else if (previousLog.size() == 8) {
            g_Logging.OpenLogNamed(previousLog, true);
            g_Logging.SetLoggingOn(true);
        }
    };
    auto restorePrevious = [wasOn] { g_Logging.SetLoggingOn(wasOn); };

    // RM_CURRENT_LOG_JOB and RM_CURRENT_LOG_GUIDANCE both take the default branch and reopen the
    // previous log.
    switch (mode) {
    case RM_NEW_LOG_ALL:
        if (markLogExists) {
            // Example: a GPS local time of 7 March, 14:05 gives 03071405. The mark's log is copied
            // under that name into the data folder and continued there.
            const std::string name = TimeLogName(doc);
            const std::string folder = doc ? doc->GetDataFolder() : g_Logging.m_LogOut.GetLogFolder();
            // Never over another log: the one just closed when it began this minute, or another
            // year's. A taken name is a failed copy.
            if (::CopyFile(markLog, JoinPath(folder, name + FlightLogFile::kExtension), true)) {
                g_Logging.OpenLogNamed(name, true);
                g_Logging.SetLoggingOn(true);
                g_Logging.m_LogOut.RememberLogName(name);
            } else {
                // The copy failed, so logging goes back to the on/off state it had before the
                // return.
                restorePrevious();
            }
        } else {
            reopenPrevious();
        }
        break;
    case RM_NEW_LOG_JOB:
    case RM_NEW_LOG_GUIDANCE:
        switchOn();
        break;
    case RM_MARK_LOG_ALL:
        if (markLogExists) {
            // When the document's entry flag is up, the flag is used up here and logging returns
            // to its earlier state instead of taking over the mark's log.
            if (doc && doc->GetEntryFlag()) {
                restorePrevious();
                doc->SetEntryFlag(false);
            } else {
                // The mark's own log is reopened by its title, and ID_LOG with wParam 3 is posted
                // to the main window.
                g_Logging.OpenLogNamed(LogTitle(markLog), true);
                g_Logging.SetLoggingOn(true);
                if (const HWND main = plat::MainWindowHandle())
                    ::PostMessage(main, ID_LOG, 3, 0);
            }
        } else {
            reopenPrevious();
        }
        break;
    default:
        reopenPrevious();
        break;
    }

    position = record.m_position;
    return true;
}

int CMarks::DeleteMark(int number)
{
    // The flag is cleared before the save, so it is cleared even when the save fails.
    SetQuickMarkFlag(number, false);
    SMark record;
    // A record that carries only its number is saved in the mark's place; the code Save returns is
    // passed on.
    record.m_number = number;
    return record.Save();
}

void CMarks::DeleteAllMarks()
{
    // Marks 0 to 99 are deleted one by one, each also clearing its quick-mark flag. The result of
    // each deletion is dropped.
    for (int n = 0; n < kListSize; ++n)
        DeleteMark(n);
}

bool CMarks::GetQuickMarkFlag(int number) const
{
    // Numbers outside 0..9 always read as unset.
    return number >= 0 && number < kQuickMarks && m_quickMarks[number] != 0;
}

void CMarks::SetQuickMarkFlag(int number, bool set)
{
    if (number >= 0 && number < kQuickMarks)
        m_quickMarks[number] = set ? 1 : 0;
}

void CMarks::SetReturnPoint(int number, const SPosGps& position)
{
    m_returnNumber = number;
    m_returnPosition = position;
}

int CMarks::StoreListEntry(int number, const SPosGps& fix)
{
    // A linear search by number. An existing entry is always reused, so a number never appears
    // twice. Example: with 100 entries, number 5 present is updated in place, while number 200 not
    // present returns -1 and nothing is stored.
    int index = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_entries[i].number == number) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (GetCount() >= kListSize)
            return -1;
        m_entries.emplace_back();
        index = GetCount() - 1;
    }
    Entry& entry = m_entries[index];
    entry.number = number;
    // Every negative number gets the name M0.
    entry.name = plat::Format("M%d", number < 0 ? 0 : number);
    entry.position = fix;
    entry.heading = WrapDegrees360(fix.heading);
    return index;
}

const CMarks::Entry* CMarks::GetEntry(int i) const
{
    return i >= 0 && i < GetCount() ? &m_entries[i] : nullptr;
}

bool CMarks::ReadListRow(int number, MARKLISTENT& row) const
{
    SMark record;
    if (record.Read(number) != 0)
        return false;
    row.number = number;
    row.jobNumber = record.m_jobNumber;
    row.jobName = record.m_jobName;
    // An empty log path gives an empty log name, which ShowMarkList prints as dashes.
    row.logName = record.m_logFile.empty() ? std::string() : LogTitle(record.m_logFile);
    return true;
}

void CMarks::BuildMarkList()
{
    // Mark 0 and marks below 0 are left out of the list. The reserve of 20 is only a starting
    // size.
    m_listRows.clear();
    m_listRows.reserve(20);
    for (int number : ListMarkNumbers(kListSize)) {
        MARKLISTENT row;
        if (number > 0 && ReadListRow(number, row))
            m_listRows.push_back(std::move(row));
    }
}

void CMarks::ShowMarkList()
{
    auto* list = new DList(nullptr);
    if (!list->m_hWnd)
        return;  // the page went with its window
    list->SetTitle(g_MsgTable.Get(MSG_SVLDIALOG, 20401));
    list->SetMessage(g_MsgTable.Get(MSG_SVLDIALOG, 20410));
    BuildMarkList();
    // Empty text prints as eight dashes and longer text is cut to 10 characters, so the columns
    // line up. Example: mark 12, job 7, "North field east" and log 03071405 give "  12  007 North
    // fiel  03071405".
    auto cut = [](const std::string& text) { return text.empty() ? std::string("--------") : text.substr(0, 10); };
    for (const MARKLISTENT& row : m_listRows) {
        // A job number below 0 shows as three dashes, any other as three digits.
        const std::string job = row.jobNumber < 0 ? std::string("---") : plat::Format("%03d", row.jobNumber);
        list->InsertItem(-1, plat::Format("%4d  %-3s %-10s  %-10s", row.number, job, cut(row.jobName), cut(row.logName)));
    }
    g_Menus.ShowAsScreen(list);
}
