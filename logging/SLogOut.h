#pragma once
// The flight-log writer: creates, appends and closes the log of each flight and turns every
// record into a checked frame. The per-fix update on the user-interface thread and the flow
// cycle on the timer thread both write records, so every operation runs under the writer's own
// lock, which is recursive and owned by the thread that took it. It also keeps the writer's
// status code, the current log's name, a ring of the names of logs started in this run (the
// return to a mark searches it) and the estimate of logging time left on the disk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/LocTypes.h"
#include "foundation/SFile.h"
#include "foundation/SPosGps.h"
#include "foundation/STime.h"
#include "foundation/STimer.h"

class CJob;
class FlightLogRecord;
class SPMap;
class SSprayBoom;

// Results of the writer; 0 is success.
enum FlightLogResultCodes : int {
    FLR_LOCK_NOT_FREE_RECORD = -1,  // a record writer did not get the lock; no pattern record to rewrite
    FLR_NOT_OPEN = 12501,           // no log file is open, or the file did not open
    FLR_WRITE_FAILED = 12503,
    FLR_NO_GPS_TIME = 12504,
    FLR_POINT_NOT_USABLE = 12505,
    FLR_LOGGING_OFF = 12511,
    FLR_BLOCKED = 12512,  // the disk is full or short of space, or the folder has an error
    FLR_NO_JOB_HEADER = 12513,
    FLR_LOCK_NOT_FREE = 12514,
    FLR_POSITION_STEP = -12516,
};

class SLogOut {
public:
    static constexpr int32_t kDiskWarningSize = 512000;
    static constexpr int32_t kDiskMinimumSize = 51200;
    static constexpr double kBytesPerRecord = 50 * 1.15;
    static constexpr int kFlushPeriodMs = 30000;
    static constexpr uint32_t kRecordWaitMs = 60;
    static constexpr uint32_t kStartWaitMs = 1000;
    static constexpr uint32_t kRewriteWaitMs = 30000;
    static constexpr int kNoLogNoticeMs = 4000;
    static constexpr int kRecentNames = 100;
    static constexpr int kMaxPointName = 228;
    static constexpr int kMaxText = 249;
    static constexpr const char* kNoLog = "<No Log>";

    // Process-wide: set while StartNewLog runs; set while the controller flushes; set by the
    // weather and wind records for the map's one-time " E" and " W" marks.
    static inline std::atomic<bool> s_opening{false};
    static inline std::atomic<bool> s_flushing{false};
    static inline std::atomic<bool> s_weatherLogged{false};
    static inline std::atomic<bool> s_windLogged{false};

    SLogOut();
    SLogOut(const SLogOut&) = delete;
    SLogOut& operator=(const SLogOut&) = delete;
    virtual ~SLogOut();

    // The writer lock. Lock waits up to timeoutMs for another thread's hold to end; the holding
    // thread may take it again. Unlock is true when the caller held it; a caller that does not
    // hold it frees nothing. Force releases every hold of the caller at once.
    bool Lock(uint32_t timeoutMs);
    bool Unlock(bool force = false);

    // One record as a frame into the open log: 0, FLR_LOCK_NOT_FREE, FLR_NOT_OPEN, FLR_BLOCKED
    // (disk full) or FLR_WRITE_FAILED, the last two with the file closed. Flushes when the
    // flush timer has run out.
    int WriteRecord(uint8_t type, const uint8_t* data, int length);
    int WriteRecord(const FlightLogRecord& record);
    static void PackTime(const STime& time, uint8_t out[5]);

    // Closes any open log, checks the disk, names the new log by the local time and opens it
    // (appending within the same minute), writes the header and the opening records.
    int StartNewLog();
    // Opens name + ".log" in the log folder, appending when the file exists.
    int OpenFile(const std::string& name, bool append);
    int CloseFile();
    void FlushFile();
    // Writes the current pattern record over the first pattern record of the open log.
    int RewritePatternRecord();
    bool IsOpen() const { return m_open.load(); }
    // How many logs were started, counting a same-minute append: the controller tells by it a
    // log that a position record started on its own.
    int GetStartCount() const { return m_starts.load(); }

    void RememberLogName(const std::string& name);
    // Whether a name was stored since the ring last wrapped.
    bool IsRecentLogName(const std::string& name) const;
    int GetRecentNameCount() const;

    // CheckDiskSpace on the log folder with 512000 and 51200 bytes.
    int CheckDisk() const;
    // Logging minutes left on the log folder's disk; -1 when the free space cannot be read.
    int GetMinutesLeft() const;
    // The current log name after a failed start, and the disk notice for the map.
    std::string GetStatusText(int code, const std::string& name) const;
    std::string GetDiskMessage(int code) const;
    std::string GetLogFolder() const;

    // Record writers: each takes the lock for 60 ms (-1 when it is not free), fills the record
    // and writes it.
    int WritePosition(const STime& localTime, const SPosGps& fix, double crossTrack, double differentialAge,
                      bool spraying);
    int WriteTotalArea();
    int WriteGpsStatus(double dop, int satellites1, int satellites2, int reserved);
    int WriteSwath(int swathNumber);
    int WriteActualFlow(double flow);
    int WriteDualActualFlows(double flow1, double flow2);
    int WriteTargetRate(double rate, bool spraying);
    int WriteDualTargetRates(double rate1, double rate2, bool on1, bool on2);
    int WriteBoomExtent(const SSprayBoom& boom);
    int WriteGateState();
    int WriteLaserHeight(double height);
    int WriteControllerType();
    int WriteWind(double direction, double speed);
    // A null name is logged as an empty one.
    int WritePoint(int kind, const tagLOC3& position, const char* name);
    int WriteJobHeader();
    int WriteSettings(double fwdPrediction, double vrateLeadTime, double edgeLeadTimeOn, double edgeLeadTimeOff);
    int WriteWeather(double temperature, double pressure, double humidity);
    int WritePattern();
    int WriteFlowSettings();
    int WritePrescriptionMap(const SPMap& map);
    int WriteText(const std::string& text);
    int WriteDualFlowSettings();
    int WriteJob(const CJob& job);

    // The controller kind's text of the ControllerType record.
    static std::string ControllerTypeText(int kind, int family);

    bool IsLoggingOn() const { return m_loggingOn.load(); }
    bool SetLoggingOn(bool on) { return m_loggingOn.exchange(on); }
    int GetStatus() const { return m_status.load(); }
    void SetStatus(int code) { m_status = code; }
    std::string GetLogName() const;
    void SetLogName(const std::string& name);
    // Local time (GPS seconds plus the GMT offset) at which the current log was started.
    double GetOpenedAt() const { return m_openedAt.load(); }
    SPosGps GetLastLoggedFix() const;

private:
    // Writes bytes to the open file; on failure records the cause, closes the file and
    // returns the result code.
    int WriteBytes(const void* bytes, uint32_t count);
    int OnFileError(int cause);
    int FlushLocked();
    // The flags byte of the flow-settings records for the controller's control type.
    uint8_t FlowFlags(bool dual);

    std::atomic<bool> m_loggingOn{true};
    mutable std::mutex m_nameLock;  // the log name, the ring and the last fix are read by the pages too
    std::string m_logName = kNoLog;
    std::string m_recentNames[kRecentNames];
    int m_recentIndex = 0;
    std::atomic<double> m_openedAt{0.0};
    uint8_t m_flowFlags = 0;
    std::atomic<int> m_status{0};
    SPosGps m_lastFix;

    // The lock: owner thread (0 when free) and how often it holds it.
    mutable std::mutex m_lockMutex;
    std::condition_variable m_lockFreed;
    uint32_t m_lockOwner = 0;
    int m_lockCount = 0;

    SFile m_file;
    std::atomic<bool> m_open{false};
    std::atomic<int> m_starts{0};
    STimer m_flushTimer;
};
