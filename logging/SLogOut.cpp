/*
 * Writes the flight log: each record becomes a frame of sync byte, total length, type, check byte
 * and data, appended to a file named from the GPS local time. A lock owned by one thread at a time
 * and re-entrant for that thread (Lock/Unlock, taken through SLogOutLock) guards the file. Every
 * Write method takes that lock, fills a FlightLogRecord at fixed offsets and hands it to
 * WriteRecord. A write or flush failure closes the file, and the next position record starts a log
 * again through StartNewLog, which writes the header text and the opening records.
 * RewritePatternRecord overwrites the first pattern frame in place, and m_nameLock separately
 * guards the log name, recent names and last fix.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "logging/SLogOut.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/NumericHelpers.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/SVersionInfo.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "guidance/SSprayBoom.h"
#include "logging/FlightLogFile.h"
#include "logging/FlightLogRecord.h"
#include "logging/SLogOutLock.h"
#include "logging/SLogging.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiMessageBox.h"
#include "platform/ui/WinUser.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// Used by GetLogFolder only when there is no document to supply the data folder.
constexpr const char* kDefaultLogFolder = "C:\\Corvane\\Data\\";
// Used by WritePrescriptionMap to show the map area in acres when area units are US.
constexpr double kHectaresToAcres = 2.471053814671653;
// RewritePatternRecord advances by this much per read but reads one frame more, so a pattern frame
// that starts near the end of one block is still seen whole.
constexpr int kRewriteScanBlock = 65536;

// Maps a controller kind to the text written into the controller-type record.
struct ControllerTypeRow {
    int kind;
    const char* text;
};

constexpr ControllerTypeRow kControllerTypes[] = {
    {FCK_CORVANE, "RAVEN CONTRL"},  {FCK_SKIMWELL, "SW CONTRL"},    {FCK_PELLAM, "PELLAM CONTRL"},
    {FCK_RIVULON, "RV CONTRL"},     {FCK_SLUICOR, "PWX CONTRL"},    {FCK_PWX2, "QM-DOSA CONTRL"},
    {FCK_TRANSLAND, "TRANSLAND CONTRL"},
};
// Indexed by controller family for the RV2 kind; the null entry at index 2 falls back to
// kUnknownController.
constexpr const char* kRv2ByFamily[] = {"RV2WET CONTRL", "RV2DRY CONTRL", nullptr, "RV2DUAL CONTRL"};
constexpr const char* kUnknownController = "UNKNOWN CONTRL";

// Flags byte of the flow-settings records by control type; -1 for a type the record does not
// list, which repeats the previous record's byte.
int FlowFlagsFor(int ctrlType, bool dual)
{
    // The dual variable-rate type is listed only for the dual record; the single record then gets
    // -1 and FlowFlags repeats the byte it last wrote.
    switch (ctrlType) {
    case FCT_OFF:
        return 0x00;
    case FCT_MONITOR_ONLY:
        return 0x02;
    case FCT_CONSTANT_RATE:
    case FCT_CONSTANT_RATE_POLY:
        return 0x01;
    case FCT_VARIABLE_RATE:
        return 0x41;
    case FCT_DUAL_VARIABLE_RATE:
        return dual ? 0x61 : -1;
    default:
        return -1;
    }
}

// The description's parts: the first word, the next two words, and the rest.
void SplitDescription(const std::string& text, std::string parts[3])
{
    // Example: "A B C D E" gives "A", "B C" and "D E"; "A B" gives "A" and "B" and leaves the
    // third part as the caller set it; no space puts the whole text in the first part.
    const size_t first = text.find(' ');
    if (first == std::string::npos) {
        parts[0] = text;
        return;
    }
    parts[0] = text.substr(0, first);
    const std::string rest = text.substr(first + 1);
    const size_t one = rest.find(' ');
    const size_t two = one == std::string::npos ? std::string::npos : rest.find(' ', one + 1);
    if (two == std::string::npos) {
        parts[1] = rest;
        return;
    }
    parts[1] = rest.substr(0, two);
    parts[2] = rest.substr(two + 1);
}

}  // namespace

SLogOut::SLogOut() = default;

SLogOut::~SLogOut()
{
    // Aborted, not closed: nothing pending is flushed when the object goes away.
    if (m_file.IsOpen())
        m_file.Abort();
}

bool SLogOut::Lock(uint32_t timeoutMs)
{
    // The owner is a thread id, so a thread that already holds the lock only deepens the count and
    // never waits on itself; StartNewLog called from within WritePosition relies on this.
    const uint32_t me = GetCurrentThreadId();
    std::unique_lock<std::mutex> guard(m_lockMutex);
    if (m_lockOwner == me) {
        ++m_lockCount;
        return true;
    }
    // Waits at most timeoutMs for the owner to become 0; on timeout the caller gets false and must
    // not touch the file.
    if (!m_lockFreed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_lockOwner == 0; }))
        return false;
    m_lockOwner = me;
    m_lockCount = 1;
    return true;
}

bool SLogOut::Unlock(bool force)
{
    const uint32_t me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(m_lockMutex);
    // Only the owning thread may release; another thread's call changes nothing and returns false.
    if (m_lockOwner != me)
        return false;
    // Each Unlock undoes one Lock; force drops every level at once. notify_all wakes all waiters,
    // and each re-checks that the owner is 0 before taking it.
    if (--m_lockCount <= 0 || force) {
        m_lockOwner = 0;
        m_lockCount = 0;
        m_lockFreed.notify_all();
    }
    return true;
}

void SLogOut::PackTime(const STime& time, uint8_t out[5])
{
    FlightLogRecord::PackTime(time, out);
}

int SLogOut::WriteRecord(const FlightLogRecord& record)
{
    return WriteRecord(record.GetType(), record.GetData(), record.GetDataSize());
}

int SLogOut::WriteRecord(uint8_t type, const uint8_t* data, int length)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE;
    if (!m_open)
        return FLR_NOT_OPEN;
    // A null data pointer writes a record with no data; a length over kMaxDataSize is cut to it,
    // so the frame always fits the local buffer.
    length = data ? std::clamp(length, 0, FlightLogRecord::kMaxDataSize) : 0;
    uint8_t frame[FlightLogRecord::kMaxFrameSize];
    frame[0] = FlightLogRecord::kSync;
    frame[1] = static_cast<uint8_t>(FlightLogRecord::kFrameHeaderSize + length);
    frame[2] = type;
    // The check byte covers length, type and data; the reader drops any frame whose check fails.
    frame[3] = FlightLogRecord::CheckByte(frame[1], type, data, length);
    if (length > 0)
        std::memcpy(frame + FlightLogRecord::kFrameHeaderSize, data, static_cast<size_t>(length));
    int result = 0;
    // With m_open set but no file open, nothing is written and 0 is returned.
    if (m_file.IsOpen())
        result = WriteBytes(frame, static_cast<uint32_t>(frame[1]));
    // When the flush period has run out the disk flush is done after this write and the timer is
    // re-armed; the flush result then replaces the write result.
    if (m_file.IsOpen() && m_flushTimer.IsExpired()) {
        result = FlushLocked();
        m_flushTimer.Set(kFlushPeriodMs);
    }
    return result;
}

int SLogOut::WriteBytes(const void* bytes, uint32_t count)
{
    // Each record goes to the operating system as it is written, so a crash of the program
    // loses none; the periodic flush puts them on the disk against a power cut.
    try {
        m_file.Write(bytes, count);
        m_file.Flush();
    } catch (const CFileException& e) {
        // OnFileError closes the file, so every later record fails with FLR_NOT_OPEN until a log
        // is started again.
        return OnFileError(e.m_cause);
    }
    return 0;
}

int SLogOut::FlushLocked()
{
    // Called with the record lock held (FlushFile and WriteRecord take it); no open file is not an
    // error.
    if (!m_file.IsOpen())
        return 0;
    try {
        m_file.FlushToDisk();
    } catch (const CFileException& e) {
        return OnFileError(e.m_cause);
    }
    return 0;
}

int SLogOut::OnFileError(int cause)
{
    // A full disk shows at a write or at the disk flush: both block logging the same way.
    int result = FLR_WRITE_FAILED;
    if (cause == CFileException::diskFull) {
        // m_status keeps the blocked state for callers; the returned code tells this call's caller
        // the same.
        m_status = FLR_BLOCKED;
        result = FLR_BLOCKED;
    }
    // CloseFile clears m_open, so the next WritePosition tries StartNewLog again.
    CloseFile();
    return result;
}

int SLogOut::StartNewLog()
{
    // s_opening is set by exchange, so only one start runs at a time; a second caller, or one
    // during a flush, returns 0 without doing anything.
    if (s_flushing || s_opening.exchange(true))
        return 0;
    SLogOutLock lock(*this, kStartWaitMs);
    if (!lock.IsHeld()) {
        // Cleared on this early return as on the normal end, else no later start could run.
        s_opening = false;
        return FLR_LOCK_NOT_FREE;
    }
    if (CloseFile() != 0)
        plat::MessageBoxOnUiThread("Semaphore lockup!", "Velmora", MB_OK | MB_ICONEXCLAMATION);

    int result = 0;
    // The disk check comes first: with no path the status stays DISK_SPACE_NO_PATH, any other
    // problem also shows a five-second message and blocks logging.
    const int disk = CheckDisk();
    STime local;
    if (disk != 0) {
        if (disk == DISK_SPACE_NO_PATH) {
            m_status = DISK_SPACE_NO_PATH;
        } else {
            if (g_pView)
                g_pView->ShowStatusMessage(GetDiskMessage(disk), 5000);
            m_status = FLR_BLOCKED;
        }
        SetLogName(GetStatusText(disk, GetLogName()));
        result = m_status;
    } else if (!g_pDoc || !g_pDoc->GetLocalTime(local)) {
        result = FLR_NO_GPS_TIME;
        SetLogName(GetStatusText(FLR_NO_GPS_TIME, GetLogName()));
    } else {
        // Kept so WriteJobHeader can still stamp a time if the receiver later loses its time.
        m_openedAt = local.GetGpsSeconds();
        const std::string name = FlightLogFile::BaseNameFor(local);
        if (name != GetLogName()) {
            SetLogName(name);
            RememberLogName(name);
            result = OpenFile(name, false);
            if (result == 0) {
                const std::string header = FlightLogFile::HeaderText(theApp.InputMode == INPUT_TOUCH,
                                                                     SVersionInfo().FormatProductVersion(4));
                // The header is written with its terminating zero byte (size + 1).
                result = WriteBytes(header.c_str(), static_cast<uint32_t>(header.size() + 1));
            }
            if (result == 0) {
                // Tells the main window that a log is open (wParam 1).
                if (const HWND main = plat::MainWindowHandle())
                    ::PostMessage(main, ID_LOG, 1, 0);
            }
        }
        if (result == 0) {
            // A write failure closes the file; the start then reports it.
            auto keep = [&result](int r) {
                if (result == 0 && (r == FLR_BLOCKED || r == FLR_WRITE_FAILED))
                    result = r;
            };
            keep(WritePattern());
            keep(WriteJobHeader());
            keep(WriteSettings(g_pView ? g_pView->FwdPrediction.load() : 0.0, g_FlowControl.VrateLeadTime,
                               g_FlowControl.EdgeLeadTimeOn, g_FlowControl.EdgeLeadTimeOff));
            if (const SPMap* map = g_pDoc->GetPrescriptionMap())
                keep(WritePrescriptionMap(*map));
            const int job = g_pDoc->m_currentJob;
            // A job is written only when the current job number is 0 to 999 and the document has
            // the job.
            if (job >= 0 && job <= 999 && g_pDoc->GetJob())
                keep(WriteJob(*g_pDoc->GetJob()));
            m_flushTimer.Set(kFlushPeriodMs);
            if (g_pView)
                g_pView->m_noLogYet = false;
            // m_starts counts only starts whose opening records all went out.
            if (result == 0)
                ++m_starts;
        }
    }
    s_opening = false;
    return result;
}

int SLogOut::OpenFile(const std::string& name, bool append)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE;
    // Cleared first, so any failure below leaves the log closed.
    m_open = false;
    // A log still open is closed whole before another is opened.
    if (m_file.IsOpen()) {
        try {
            m_file.Flush();
            m_file.Close();
        } catch (const CFileException&) {
            m_file.Abort();
        }
    }
    const std::string fileName = name + FlightLogFile::kExtension;
    const std::string path = JoinPath(GetLogFolder(), fileName);
    // An existing file is never truncated: it is opened for append and written from its end, so a
    // restart within the same name adds a session after the old one.
    if (!append && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        append = true;
    uint32_t flags = CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary;
    if (append)
        flags |= CFile::modeNoTruncate;
    CFileException error;
    if (!m_file.Open(path, flags, &error))
        return FLR_NOT_OPEN;
    if (append) {
        try {
            m_file.SeekToEnd();
        } catch (const CFileException&) {
            m_file.Abort();
            return FLR_NOT_OPEN;
        }
    }
    m_open = true;
    // Only the file name, without folder, goes to the document.
    if (g_pDoc)
        g_pDoc->SetCurrentLogFileName(fileName);
    if (g_pView)
        g_pView->m_noLogYet = false;
    return 0;
}

int SLogOut::CloseFile()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE;
    if (m_file.IsOpen()) {
        // When storage is not ready the file is aborted without flushing, as flushing then cannot
        // reach it.
        if (theApp.m_storageReady) {
            try {
                m_file.Flush();
                m_file.Close();
            } catch (const CFileException&) {
                m_file.Abort();
            }
        } else {
            m_file.Abort();
        }
    }
    // The name becomes kNoLog and the job-report flags are cleared, whatever state the file was
    // in.
    SetLogName(kNoLog);
    m_open = false;
    if (g_pDoc) {
        g_pDoc->m_jobReportSent = false;
        g_pDoc->m_ipJobReportSent = false;
    }
    return 0;
}

void SLogOut::FlushFile()
{
    // Skipped entirely when storage is not ready; if the lock is not free in time the flush is
    // also skipped, without error.
    if (!theApp.m_storageReady)
        return;
    SLogOutLock lock(*this, kStartWaitMs);
    if (lock.IsHeld())
        FlushLocked();
}

int SLogOut::RewritePatternRecord()
{
    bool open = false;
    {
        // The first lock only reads whether a file is open; it is let go before the notice below.
        SLogOutLock probe(*this, kRewriteWaitMs);
        if (!probe.IsHeld())
            return FLR_LOCK_NOT_FREE;
        open = m_file.IsOpen();
    }
    if (!open) {
        // Shown with the lock let go: the notice stalls this thread for its four seconds.
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31330), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kNoLogNoticeMs, true);
        return FLR_LOCK_NOT_FREE_RECORD;
    }
    // The lock comes before the open flag is cleared: a thread still holding it would take the
    // log for closed, and its next position record would start another log in the middle of
    // the flight. Held from here on, the lock keeps every other record out of the search.
    SLogOutLock lock(*this, kRewriteWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE;
    if (!m_file.IsOpen())
        return FLR_LOCK_NOT_FREE_RECORD;
    m_open = false;
    // Stays -1 when no pattern frame is found or a file operation throws.
    int result = -1;
    try {
        // The first good pattern frame. A sync byte and the pattern type may also meet inside
        // another record's data; only a whole 21-byte pattern frame is written over.
        const int frameSize = FlightLogRecord::kFrameHeaderSize + 17;
        std::vector<uint8_t> block;
        int64_t found = -1;
        // Each pass reads kRewriteScanBlock plus one frame at offset start; positions from 0 up to
        // got minus the frame size are checked, then start moves on by kRewriteScanBlock, so the
        // next read re-reads the overlap. A short read means the end of the file.
        for (uint64_t start = 0; found < 0;) {
            m_file.Seek(static_cast<int64_t>(start), CFile::begin);
            block.resize(kRewriteScanBlock + frameSize);
            const uint32_t got = m_file.Read(block.data(), static_cast<uint32_t>(block.size()));
            if (got == 0)
                break;
            for (uint32_t k = 0; k < got && found < 0; ++k) {
                if (k + frameSize > got)
                    break;
                const uint8_t* f = block.data() + k;
                if (f[0] == FlightLogRecord::kSync && f[1] == frameSize && f[2] == FLRT_PATTERN &&
                    FlightLogRecord::IsGoodFrame(f))
                    found = static_cast<int64_t>(start + k);
            }
            if (got < block.size())
                break;
            start += kRewriteScanBlock;
        }
        if (found >= 0) {
            m_file.Seek(found, CFile::begin);
            // WriteRecord refuses to write while m_open is false, so it is set for this one write
            // at the found offset; the new pattern frame has the same 21 bytes as the old one.
            m_open = true;
            result = WritePattern();
        }
    } catch (const CFileException&) {
        result = -1;
    }
    // A write failure inside closes the file, so the open flag follows the file; when still open
    // the position returns to the end so later records append.
    m_open = m_file.IsOpen();
    if (m_open) {
        try {
            m_file.SeekToEnd();
        } catch (const CFileException&) {
        }
    }
    return result;
}

void SLogOut::RememberLogName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_nameLock);
    // Once every slot has been used the index wraps to 0 and the next name overwrites the oldest.
    if (m_recentIndex >= kRecentNames)
        m_recentIndex = 0;
    m_recentNames[m_recentIndex++] = name;
}

bool SLogOut::IsRecentLogName(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(m_nameLock);
    // Searches only the slots below the current index.
    for (int i = 0; i < m_recentIndex; ++i)
        if (m_recentNames[i] == name)
            return true;
    return false;
}

int SLogOut::GetRecentNameCount() const
{
    std::lock_guard<std::mutex> guard(m_nameLock);
    return m_recentIndex;
}

std::string SLogOut::GetLogName() const
{
    // m_nameLock is separate from the record lock, so name and fix readers never wait on file
    // writes.
    std::lock_guard<std::mutex> guard(m_nameLock);
    return m_logName;
}

void SLogOut::SetLogName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_nameLock);
    m_logName = name;
}

SPosGps SLogOut::GetLastLoggedFix() const
{
    std::lock_guard<std::mutex> guard(m_nameLock);
    return m_lastFix;
}

std::string SLogOut::GetLogFolder() const
{
    return g_pDoc ? g_pDoc->GetDataFolder() : kDefaultLogFolder;
}

int SLogOut::CheckDisk() const
{
    return CheckDiskSpace(GetLogFolder(), kDiskWarningSize, kDiskMinimumSize);
}

int SLogOut::GetMinutesLeft() const
{
    uint64_t freeBytes = 0;
    if (!GetDiskFreeSpaceEx(GetLogFolder(), &freeBytes, nullptr, nullptr))
        return -1;
    // Only the space above kDiskMinimumSize counts; at or below it the usable space is 0.
    const double usable = freeBytes > static_cast<uint64_t>(kDiskMinimumSize)
                              ? static_cast<double>(freeBytes - static_cast<uint64_t>(kDiskMinimumSize))
                              : 0.0;
    double interval = g_Logging.GetInterval();
    // An interval of 0.05 s or less, or NaN, is taken as 2 s; with 2 s that is 30 records a
    // minute, so minutes = usable / (kBytesPerRecord * 30). Returns -1 if the free space cannot be
    // read.
    if (!(interval > 0.05))
        interval = 2.0;
    return Clamped<int>(std::floor(usable / (kBytesPerRecord * 60.0 / interval)));
}

std::string SLogOut::GetStatusText(int code, const std::string& name) const
{
    const std::string folder = GetLogFolder();
    switch (code) {
    case 0:
        // Code 0 means a log is open: the text is its full path.
        return JoinPath(folder, name);
    case 3:
    case 5:
    case 9:
        return folder + g_MsgTable.Get(MSG_LOG, 5607);
    case 11:
        return folder + g_MsgTable.Get(MSG_LOG, 5608);
    case 13:
    case DISK_SPACE_WARNING:
    case DISK_SPACE_TOO_LOW:
        return folder + g_MsgTable.Get(MSG_LOG, 5603);
    case DISK_SPACE_NO_PATH:
        return folder + g_MsgTable.Get(MSG_LOG, 5605);
    case FLR_NO_GPS_TIME:
        return g_MsgTable.Get(MSG_LOG, 5601);
    default:
        // Any other code is shown as a number within a general message.
        return plat::Format(g_MsgTable.Get(MSG_LOG, 5609), code);
    }
}

std::string SLogOut::GetDiskMessage(int code) const
{
    switch (code) {
    case 1112:
    case DISK_SPACE_NO_PATH:
        return g_MsgTable.Get(MSG_LOG, 5861);
    case DISK_SPACE_WARNING:
        return IsLoggingOn() ? g_MsgTable.Get(MSG_LOG, 5851) : g_MsgTable.Get(MSG_LOG, 5853);
    case DISK_SPACE_TOO_LOW:
        return IsLoggingOn() ? g_MsgTable.Get(MSG_LOG, 5855) : g_MsgTable.Get(MSG_LOG, 5857);
    default:
        return plat::Format(g_MsgTable.Get(MSG_LOG, 5868), code);
    }
}

std::string SLogOut::ControllerTypeText(int kind, int family)
{
    if (kind == FCK_RV2) {
        // RV2 texts are chosen by family; a family out of range or on the null slot gives the
        // unknown text.
        if (family >= 0 && family < static_cast<int>(std::size(kRv2ByFamily)) && kRv2ByFamily[family])
            return kRv2ByFamily[family];
        return kUnknownController;
    }
    for (const ControllerTypeRow& row : kControllerTypes)
        if (row.kind == kind)
            return row.text;
    return kUnknownController;
}

uint8_t SLogOut::FlowFlags(bool dual)
{
    const int listed = FlowFlagsFor(g_FlowControl.CtrlType, dual);
    // Starts from the byte last written, which is kept when the control type is not listed.
    uint8_t flags = m_flowFlags;
    if (listed >= 0) {
        flags = static_cast<uint8_t>(listed);
        // Dry mode sets the top bit on the single record only; e.g. variable rate in dry mode
        // gives 0x41 | 0x80 = 0xC1.
        if (!dual && g_FlowControl.CtrlMode == FCM_DRY)
            flags |= 0x80;
    }
    m_flowFlags = flags;
    return flags;
}

int SLogOut::WritePosition(const STime& localTime, const SPosGps& fix, double crossTrack, double differentialAge,
                           bool spraying)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    // A position record is what starts logging: with no open log it first runs StartNewLog, which
    // can take the re-entrant lock again on this thread.
    if (!m_open) {
        const int started = StartNewLog();
        if (started != 0)
            return started;
    }
    FlightLogRecord r(FLRT_POSITION, 39);
    r.PutTime(0, localTime);
    // Latitude, longitude and heading go out as given; the reader multiplies them by the
    // degrees-to-radians factor.
    r.PutDouble(5, fix.latitude);
    r.PutDouble(13, fix.longitude);
    r.PutFloat(21, fix.altitude);
    r.PutFloat(25, fix.speed);
    r.PutFloat(29, fix.heading);
    r.PutFloat(33, static_cast<float>(crossTrack));
    // Floored and clamped to a byte: 3.7 s gives 3, anything over 255 gives 255.
    r.PutU8(37, Clamped<uint8_t>(std::floor(differentialAge)));
    // The reader keeps the byte & 3, so spraying reads back as state 2.
    r.PutU8(38, spraying ? 2 : 0);
    const int result = WriteRecord(r);
    if (result == 0) {
        std::lock_guard<std::mutex> guard(m_nameLock);
        // The last fix changes only when the record was written.
        m_lastFix = fix;
    }
    return result;
}

int SLogOut::WriteTotalArea()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld() || !g_pDoc)
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_TOTAL_AREA, 44);
    // Only the first of the eleven floats the reader takes is set here.
    r.PutFloat(0, static_cast<float>(g_pDoc->m_totalAreaSprayed.load()));
    return WriteRecord(r);
}

int SLogOut::WriteGpsStatus(double dop, int satellites1, int satellites2, int reserved)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_GPS_STATUS, 7);
    r.PutFloat(0, static_cast<float>(dop));
    // One count in each half of the byte; a count of 16 or more does not fit and spills over.
    r.PutU8(4, static_cast<uint8_t>((static_cast<unsigned>(satellites1) << 4) + static_cast<unsigned>(satellites2)));
    r.PutI16(5, static_cast<int16_t>(reserved));
    return WriteRecord(r);
}

int SLogOut::WriteSwath(int swathNumber)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    // The pilot counts swaths from 1 on either side of the line; swath 0 is never shown.
    const int shown = swathNumber >= 0 ? swathNumber + 1 : swathNumber - 1;
    FlightLogRecord r(FLRT_SWATH, 2);
    r.PutI16(0, static_cast<int16_t>(shown));
    return WriteRecord(r);
}

int SLogOut::WriteActualFlow(double flow)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_ACTUAL_FLOW, 6);
    r.PutFloat(0, static_cast<float>(flow));
    // The controller status goes after the flow; the reader takes only the flow float.
    r.PutI16(4, static_cast<int16_t>(g_FlowControl.m_statusValue.load()));
    return WriteRecord(r);
}

int SLogOut::WriteDualActualFlows(double flow1, double flow2)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_DUAL_ACTUAL_FLOWS, 12);
    r.PutFloat(0, static_cast<float>(flow1));
    r.PutFloat(4, static_cast<float>(flow2));
    r.PutI16(8, static_cast<int16_t>(g_FlowControl.m_statusValue.load()));
    r.PutI16(10, static_cast<int16_t>(g_FlowControl.m_dualStatusValue.load()));
    return WriteRecord(r);
}

int SLogOut::WriteTargetRate(double rate, bool spraying)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_TARGET_RATE, 5);
    r.PutFloat(0, static_cast<float>(rate));
    r.PutU8(4, spraying ? 1 : 0);
    return WriteRecord(r);
}

int SLogOut::WriteDualTargetRates(double rate1, double rate2, bool on1, bool on2)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_DUAL_TARGET_RATES, 10);
    r.PutFloat(0, static_cast<float>(rate1));
    r.PutFloat(4, static_cast<float>(rate2));
    r.PutU8(8, on1 ? 1 : 0);
    r.PutU8(9, on2 ? 1 : 0);
    return WriteRecord(r);
}

int SLogOut::WriteBoomExtent(const SSprayBoom& boom)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    double left = 0.0;
    double right = 0.0;
    boom.GetActiveExtent(left, right);
    FlightLogRecord r(FLRT_BOOM_EXTENT, 5);
    // Count byte 1: one left/right pair follows.
    r.PutU8(0, 1);
    // Metres to centimetres, truncated and clamped to int16: 12.345 m gives 1234.
    r.PutI16(1, Clamped<int16_t>(std::trunc(left * 100.0)));
    r.PutI16(3, Clamped<int16_t>(std::trunc(right * 100.0)));
    return WriteRecord(r);
}

int SLogOut::WriteGateState()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    GateStatus g = g_FlowControl.GetGateStatus();
    // Until the gate reports its configuration its unit letter is unknown: R tells it.
    if (!(g.flags & GateStatus::kConfigured)) {
        // The derived unit letter is stored back, so the gate status keeps it until the gate
        // reports its configuration.
        g.U = g.R == 1 ? 'M' : 'E';
        g_FlowControl.SetGateStatus(g);
    }
    FlightLogRecord r(FLRT_GATE_STATE, 26);
    r.PutU8(0, g.M);
    r.PutU8(1, static_cast<uint8_t>(g.U));
    r.PutU8(2, g.R);
    r.PutU8(3, g.Ls);
    r.PutFloat(4, g.TKgMin);
    r.PutFloat(8, g.AKgHa);
    r.PutFloat(12, g.AKgMin);
    r.PutI16(16, g.GL);
    r.PutI16(18, g.EPos);
    r.PutI16(20, g.TEPos);
    r.PutI16(22, g.GT);
    r.PutI16(24, g.MT);
    const int result = WriteRecord(r);
    // When m_cmdFLCM is set the logged fields are also written to the flow-control command log.
    if (theApp.m_cmdFLCM)
        g_FlowControl.LogCommand(plat::Format("<<Logged: M:%d, U:%c, R:%d, Ls:%d, TKgMin:%7.2f, AKgHa:%7.2f, "
                                              "AKgMin:%7.2f, GL:%d, EPos:%d, TEPos:%d, GT:%d, MT:%d\r\n",
                                              g.M, g.U, g.R, g.Ls, g.TKgMin, g.AKgHa, g.AKgMin, g.GL, g.EPos,
                                              g.TEPos, g.GT, g.MT));
    return result;
}

int SLogOut::WriteLaserHeight(double height)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_LASER_HEIGHT, 4);
    r.PutFloat(0, static_cast<float>(height));
    return WriteRecord(r);
}

int SLogOut::WriteControllerType()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_CONTROLLER_TYPE, 21);
    r.PutText(0, 21, ControllerTypeText(g_FlowControl.GetControllerKind(), theApp.m_flowCtrlFamily));
    return WriteRecord(r);
}

int SLogOut::WriteWind(double direction, double speed)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_WIND, 6);
    // Rounded to the nearest degree, half up: 359.5 gives 360.
    r.PutI16(0, Clamped<int16_t>(std::floor(direction + 0.5)));
    r.PutFloat(2, static_cast<float>(speed));
    const int result = WriteRecord(r);
    if (result == 0)
        s_windLogged = true;
    return result;
}

int SLogOut::WritePoint(int kind, const tagLOC3& position, const char* name)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    const std::string text = name ? name : "";
    // The length is counted in CP1252 bytes, the encoding PutText stores, and capped at
    // kMaxPointName.
    const int n = std::min(static_cast<int>(plat::Utf8ToCp1252(text).size()), kMaxPointName);
    // 22 fixed bytes, the length byte's n + 1 text bytes: "Tank" gives n = 4, 27 data bytes and a
    // length byte of 5.
    FlightLogRecord r(FLRT_POINT, 23 + n);
    r.PutU8(0, static_cast<uint8_t>(kind));
    r.PutDouble(1, position.latitude);
    r.PutDouble(9, position.longitude);
    r.PutFloat(17, position.altitude);
    r.PutU8(21, static_cast<uint8_t>(n + 1));
    r.PutText(22, n + 1, text);
    return WriteRecord(r);
}

int SLogOut::WriteJobHeader()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld() || !g_pDoc)
        return FLR_LOCK_NOT_FREE_RECORD;
    // No job header without an open log: the header belongs at the start of a file.
    if (!m_open)
        return FLR_NO_JOB_HEADER;
    STime now;
    if (!g_pDoc->GetLocalTime(now))
        now.SetGpsSeconds(m_openedAt);  // the receiver lost its time: the log's own start
    FlightLogRecord r(FLRT_JOB_HEADER, 39);
    r.PutTime(0, now);
    r.PutText(5, 11, g_pDoc->GetPilotName());
    r.PutText(16, 11, g_pDoc->GetAircraftName());
    // In tenths of a second: 0.5 s is stored as 5, and the reader divides by 10.
    r.PutU8(27, Clamped<uint8_t>(std::floor(g_pDoc->m_loggingInterval * 10.0)));
    r.PutFloat(28, static_cast<float>(g_pDoc->m_loggingSpeed.load()));
    r.PutU8(32, Clamped<uint8_t>(std::trunc(g_pDoc->m_GpsMaskAngle)));
    // Signed minutes; the reader keeps the sign and whole hours, so -330 reads back as negative
    // and 5 hours.
    r.PutI16(33, Clamped<int16_t>(g_pDoc->m_gmtOffsetMinutes.load()));
    r.PutFloat(35, 0.0f);
    return WriteRecord(r);
}

int SLogOut::WriteSettings(double fwdPrediction, double vrateLeadTime, double edgeLeadTimeOn, double edgeLeadTimeOff)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_SETTINGS, 16);
    // The record order differs from the arguments: the rate lead time comes first, and it is the
    // only value the reader keeps.
    r.PutFloat(0, static_cast<float>(vrateLeadTime));
    r.PutFloat(4, static_cast<float>(fwdPrediction));
    r.PutFloat(8, static_cast<float>(edgeLeadTimeOn));
    r.PutFloat(12, static_cast<float>(edgeLeadTimeOff));
    return WriteRecord(r);
}

int SLogOut::WriteWeather(double temperature, double pressure, double humidity)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_WEATHER, 13);
    // The reader turns this into Fahrenheit as a Celsius value (times 1.8 plus 32).
    r.PutFloat(0, static_cast<float>(temperature));
    // Rounded to the nearest whole percent; zero, negative or NaN humidity is written as 0.
    r.PutU8(4, humidity > 0.0 ? Clamped<uint8_t>(std::floor(humidity + 0.5)) : 0);
    r.PutFloat(5, static_cast<float>(pressure));
    const int result = WriteRecord(r);
    if (result == 0)
        s_weatherLogged = true;
    return result;
}

int SLogOut::WritePattern()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    const int type = g_Swathing.GetPatternType();
    FlightLogRecord r(FLRT_PATTERN, 17);
    r.PutText(0, 11, g_pDoc ? g_pDoc->GetJobName() : std::string());
    // The QuickTrack X type is stored as its pattern code; every other type as its own number.
    r.PutU8(11, static_cast<uint8_t>(type == PT_QUICKTRACK_X ? PatternCodeFromIndex(type) : type));
    r.PutU8(12, g_Swathing.GetDirection() == PD_RIGHT ? 'R' : 'L');
    // 17 data bytes: the 21-byte frame RewritePatternRecord searches for and overwrites in place.
    r.PutFloat(13, static_cast<float>(g_Swathing.GetSwathWidth()));
    return WriteRecord(r);
}

int SLogOut::WriteFlowSettings()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_FLOW_SETTINGS, 19);
    // Shares m_flowFlags with the dual record, so a type listed for neither repeats whichever
    // record wrote last.
    r.PutU8(0, FlowFlags(false));
    r.PutFloat(1, static_cast<float>(g_pDoc ? g_pDoc->m_previousSprayVolume.load() : 0.0));
    r.PutI16(5, Clamped<int16_t>(g_FlowControl.ValveCal.load()));
    r.PutFloat(7, static_cast<float>(g_FlowControl.MeterCal.load()));
    r.PutFloat(11, static_cast<float>(g_FlowControl.GetDesiredRate()));
    r.PutFloat(15, 0.0f);
    return WriteRecord(r);
}

int SLogOut::WritePrescriptionMap(const SPMap& map)
{
    if (!map.IsLoaded())
        return 0;
    std::string parts[3];
    // With no description the text is name, an empty middle part and the area in the user's units;
    // otherwise the description is split as SplitDescription does, e.g. "Field North East corner"
    // gives "Field", "North East", "corner".
    if (map.GetDescription().empty()) {
        parts[0] = map.GetName();
        const bool acres = g_Units.Area == UNITS_US;
        parts[2] = acres ? plat::Format("%.4lf %s", map.GetArea() * kHectaresToAcres, g_MsgTable.Get(MSG_MAIN, 1111))
                         : plat::Format("%.4lf %s", map.GetArea(), g_MsgTable.Get(MSG_MAIN, 1114));
    } else {
        SplitDescription(map.GetDescription(), parts);
    }
    return WriteText(plat::Format("%s, %s, %s", parts[0], parts[1], parts[2]));
}

int SLogOut::WriteText(const std::string& text)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    // Counted in CP1252 bytes and capped at kMaxText; the record is a length byte (n + 1) followed
    // by n + 1 text bytes.
    const int n = std::min(static_cast<int>(plat::Utf8ToCp1252(text).size()), kMaxText);
    FlightLogRecord r(FLRT_TEXT, n + 2);
    r.PutU8(0, static_cast<uint8_t>(n + 1));
    r.PutText(1, n + 1, text);
    return WriteRecord(r);
}

int SLogOut::WriteDualFlowSettings()
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_DUAL_FLOW_SETTINGS, 33);
    // The dual record passes true, so the dual variable-rate type is listed here as 0x61 and no
    // dry bit is added.
    r.PutU8(0, FlowFlags(true));
    r.PutFloat(1, static_cast<float>(g_pDoc ? g_pDoc->m_previousSprayVolume.load() : 0.0));
    r.PutFloat(5, static_cast<float>(g_FlowControl.MeterCal.load()));
    r.PutFloat(9, static_cast<float>(g_FlowControl.TargetRate.load()));
    r.PutFloat(13, 0.0f);
    r.PutFloat(17, static_cast<float>(g_pDoc ? g_pDoc->m_dualPreviousSprayVolume.load() : 0.0));
    r.PutFloat(21, static_cast<float>(g_FlowControl.DualMeterCal.load()));
    r.PutFloat(25, static_cast<float>(g_FlowControl.GetDesiredRate()));
    r.PutFloat(29, 0.0f);
    return WriteRecord(r);
}

int SLogOut::WriteJob(const CJob& job)
{
    SLogOutLock lock(*this, kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    FlightLogRecord r(FLRT_JOB, 40);
    r.PutI32(0, job.GetNumber());
    r.PutText(4, 30, job.GetName());
    // Counts beyond the int16 range are clamped rather than wrapped.
    r.PutI16(34, Clamped<int16_t>(job.GetPolygonCount()));
    r.PutI16(36, Clamped<int16_t>(job.GetPatternCount()));
    return WriteRecord(r);
}
