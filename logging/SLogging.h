#pragma once
// The logging controller: decides what goes into the flight log and when, and owns the writer.
// The one instance is g_Logging. The document hands it every fix: on each due fix it checks the
// disk, opens a log when none is open, writes a record for every logged value that changed since
// its last record, has the document check the flow values, writes the position and the laser
// height and flushes the file every 30 s. The flow cycles call the flow-record and position
// operations directly.
//
// Threads: OnFix, the change check, opening and closing run on the user-interface thread, and
// the change-check values they remember belong to it. The position and flow-record operations
// also run on the flow timer's thread: the values they remember are atomics (the boom sits
// behind its own lock), stored while the writer's lock is held, so what each remembers is the
// value of the last record of its kind in the file.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LocTypes.h"
#include "foundation/SPosGps.h"
#include "foundation/STimer.h"
#include "guidance/SSprayBoom.h"

#include "logging/SLogOut.h"

class CJob;
class SPMap;

// Point kinds of the Point record.
enum LogPointKind : int {
    LPK_MARK = 1,
    LPK_POINT_A = 5,
    LPK_POINT_B = 6,
    LPK_POINT_C = 7,
};

class SLogging {
public:
    static constexpr double kMinInterval = 0.1;
    static constexpr double kMaxInterval = 60.0;
    // How early a due position may come, seconds.
    static constexpr double kDueSlack = 0.08;
    static constexpr int kDiskCheckMs = 10000;
    static constexpr int kFlushMs = 30000;
    // OpenNewLog's answer while logging is off or blocked.
    static constexpr int kNoNewLog = 4302;

    SLogging();
    SLogging(const SLogging&) = delete;
    SLogging& operator=(const SLogging&) = delete;
    virtual ~SLogging() = default;

    // ---- Per fix and log control (user-interface thread) ----
    // The per-fix step: 12511 while logging cannot run, 0 when no position is due, a disk-check
    // code or an open result when those stop logging, 1241 on a short disk while nothing was
    // logged, -12516 after a due position step.
    int OnFix(const SPosGps& fix);
    // Writes a record for every logged value that changed since its last record.
    void CheckChanges();
    // Closes the log; 4301 when none was open. The name becomes "<No Log>" either way.
    int CloseLog();
    // Starts a new log and sends the reports a new log owes the tracking service; 4302 while
    // logging is off or blocked, else the start's result.
    int OpenNewLog();
    // A new log when none is open, and the controller's command log follows it. -1 while logging
    // is off or blocked.
    int EnsureLogOpen();
    // Opens, or with append continues, the log of that name and makes it the current log.
    int OpenLogNamed(const std::string& name, bool append);
    void Flush();
    // Writes the current pattern over the open log's first pattern record; 12511 while logging
    // is off or blocked.
    int RewritePatternRecord();
    // Forgets what was logged, so the next check writes each change record again; the target
    // rates, edge lead times, GPS status, weather and wind stay.
    void ResetRemembered();

    // ---- Switches and accessors ----
    // Returns the previous value.
    bool SetLoggingOn(bool on) { return m_LogOut.SetLoggingOn(on); }
    bool IsLoggingOn() const { return m_LogOut.IsLoggingOn(); }
    // Seconds between position records; taken only from 0.1 to 60.
    void SetInterval(double seconds);
    double GetInterval() const { return m_interval.load(); }
    int GetError() const { return m_LogOut.GetStatus(); }
    void SetError(int code) { m_LogOut.SetStatus(code); }
    std::string GetLogName() const { return m_LogOut.GetLogName(); }
    // The document's Log Per Job; false without a document.
    bool GetLogPerJob() const;
    void SetLogPerJob(bool on);
    // Logging on, no writer error and the map view's ground speed at least the Logging Speed.
    bool ShouldLog() const;
    // Any thread: the next change check writes the weather record even when nothing changed.
    void SetWeatherChanged(int changed) { m_weatherChanged = changed != 0; }
    bool IsWeatherChanged() const { return m_weatherChanged.load(); }
    // Logging minutes left on the disk at the last disk check; the data fields show it.
    int GetMinutesLeft() const { return m_minutesLeft.load(); }

    // ---- Record operations: 12511 while logging is off or blocked (12512) ----
    // The application's current fix; without one the GPS status code.
    int LogCurrentPosition();
    // Any thread: a position record unless the fix is where and when the last one logged was.
    int LogPosition(const SPosGps& fix, double crossTrack, double differentialAge, bool spraying);
    int LogJobHeader();
    int LogSettings();
    int LogPattern();
    int LogFlowSettings();
    int LogDualFlowSettings();
    int LogControllerType();
    // -1 without a document.
    int LogGpsStatus();
    int LogSwath(int swathNumber);
    // 12505 when the position is not usable.
    int LogPoint(int kind, const tagLOC3& position, const std::string& name);
    int LogTotalArea();
    int LogWeather(double temperature, double pressure, double humidity);
    int LogWind(double direction, double speed);
    int LogJob(const CJob& job);
    int LogPrescriptionMap(const SPMap& map);

    // ---- Flow records, any thread: each writes only while ShouldLog holds, else 12511 ----
    int LogTargetRate(double rate, bool spraying);
    int LogActualFlow(double flow);
    int LogDualTargetRates(double rate1, double rate2, bool on1, bool on2);
    int LogDualActualFlows(double flow1, double flow2);
    int LogBoomExtent(const SSprayBoom& boom);
    int LogGateState(int position);
    int LogLaserHeight(double height);

    // The values last logged; the document's checks read them and update the actual rates.
    std::atomic<double> m_lastActualRate1{-1.0};
    std::atomic<double> m_lastActualRate2{-1.0};
    std::atomic<double> m_lastTargetRate1{0.0};
    std::atomic<double> m_lastTargetRate2{0.0};
    std::atomic<int> m_lastGateValue{0};
    SSprayBoom GetLastBoom() const;
    // GPS time of the last due fix; the flow cycles read it too.
    std::atomic<double> m_lastFixTime{0.0};

    SLogOut m_LogOut;

private:
    // Logging on and the writer not blocked by the disk.
    bool MayWrite() const;
    void RememberJobHeader();
    void RememberSettings();
    void RememberPattern();
    // What a log needs once it is started: the reports it owes the tracking service, every change
    // record again and the caption.
    void TakeOverLog();
    void CheckWeather();
    void CheckPoints();
    bool CheckMarks();
    // Sends ID_LOG with wParam 2 and refreshes the caption, on the user-interface thread.
    void AnnounceClosed(bool wasOpen);
    static void RefreshCaption();

    std::atomic<double> m_interval{1.0};
    std::atomic<int> m_minutesLeft{0};
    std::atomic<bool> m_weatherChanged{false};
    // The writer's start count when this controller last took a log over.
    int m_startsTakenOver = 0;
    mutable std::mutex m_boomLock;
    SSprayBoom m_lastBoom;

    // Remembered by the change check, user-interface thread.
    bool m_spraying = true;
    int m_gmtOffset = -1;
    std::string m_jobName;
    std::string m_aircraftName;
    std::string m_pilotName;
    double m_swathWidth = -1.0;
    int m_swathNumber = -100;
    int m_patternType = -1;
    int m_directionClass = -1;  // -1 LEFT, 1 any other
    // Points A and B of each A/B line logged, in the pattern's order.
    std::vector<std::pair<tagLOC2, tagLOC2>> m_abLinesLogged;
    bool m_pointCPending = false;
    int m_marksLogged = 0;
    double m_jobInterval = -1.0;
    double m_speedThreshold = -1.0;
    double m_fwdPrediction = -1.0;
    double m_vrateLeadTime = -1.0;
    double m_edgeLeadTimeOn = -1.0;
    double m_edgeLeadTimeOff = -1.0;
    int m_ctrlType = 0;
    int m_ctrlMode = 0;
    int m_ctrlKind = 0;
    double m_previousSprayVolume = -1.0;
    int m_valveCal = -1;
    float m_meterCal = -1.0f;
    double m_targetRate = -1.0;
    double m_dualPreviousSprayVolume = -1.0;
    float m_dualMeterCal = -1.0f;
    double m_desiredRate = -1.0;
    double m_dop = -1.0;
    int m_satellites[2] = {-1, -1};  // used, and as the data fields show them
    bool m_weatherValid = false;
    float m_temperature = -1000.0f;
    float m_pressure = -1.0f;
    float m_humidity = -1.0f;
    bool m_windValid = false;
    float m_windDirection = -1.0f;
    float m_windSpeed = -1.0f;
    STimer m_diskCheckTimer;
    STimer m_flushTimer;
};

extern SLogging g_Logging;
