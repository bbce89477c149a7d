#pragma once
// The logging controller: decides what goes into the flight log and when, and owns the writer.
// The one instance is g_Logging. So far it holds the writer, the logging interval, the per-fix
// position step and the flow records with the values they last logged, which the document's
// change checks compare against.
#include <atomic>
#include <mutex>

#include "foundation/SPosGps.h"
#include "guidance/SSprayBoom.h"

#include "logging/SLogOut.h"

class CJob;
class SPMap;

class SLogging {
public:
    static constexpr double kMinInterval = 0.1;
    static constexpr double kMaxInterval = 60.0;

    SLogging() = default;
    SLogging(const SLogging&) = delete;
    SLogging& operator=(const SLogging&) = delete;
    virtual ~SLogging() = default;

    // Seconds between position records; taken only from 0.1 to 60.
    void SetInterval(double seconds);
    double GetInterval() const { return m_interval.load(); }

    // Whether flights are logged at all; returns the previous value.
    bool SetLoggingOn(bool on) { return m_LogOut.SetLoggingOn(on); }
    // Closes the current log and tells the main window; 4301 when none was open.
    int CloseLog();
    // Logging on, no writer error and the ground speed at least the document's Logging Speed.
    bool ShouldLog() const;
    // The per-fix step: a position record when one is due. -12516 when one was written.
    int OnFix(const SPosGps& fix, bool force);
    // A position record of the application's current fix.
    int LogCurrentPosition();
    void Flush(int flag);
    int GetError() const { return m_LogOut.GetStatus(); }
    void SetError(int code) { m_LogOut.SetStatus(code); }
    bool IsLoggingOn() const { return m_LogOut.IsLoggingOn(); }

    // Flow records: each writes only while ShouldLog holds, else 12511, and remembers what it
    // logged.
    int LogTargetRate(double rate, bool spraying);
    int LogActualFlow(double flow);
    int LogDualTargetRates(double rate1, double rate2, bool on1, bool on2);
    int LogDualActualFlows(double flow1, double flow2);
    int LogBoomExtent(const SSprayBoom& boom);
    int LogGateState(int position);
    // The job's record; 12511 while logging is off or the disk is full.
    int LogJob(const CJob& job);
    // The map in force; 12511 while logging is off or the disk is full.
    int LogPrescriptionMap(const SPMap& map);

    // The values last logged; the document's checks read and update the actual rates.
    std::atomic<double> m_lastActualRate1{-1.0};
    std::atomic<double> m_lastActualRate2{-1.0};
    std::atomic<double> m_lastTargetRate1{0.0};
    std::atomic<double> m_lastTargetRate2{0.0};
    std::atomic<int> m_lastGateValue{0};
    SSprayBoom GetLastBoom() const;
    // GPS time of the last due fix.
    std::atomic<double> m_lastFixTime{0.0};

    SLogOut m_LogOut;

private:
    std::atomic<double> m_interval{1.0};
    mutable std::mutex m_boomLock;
    SSprayBoom m_lastBoom;
};

extern SLogging g_Logging;
