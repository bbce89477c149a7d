#pragma once
// The logging controller: decides what goes into the flight log and when, and owns the writer.
// The one instance is g_Logging. So far it holds the writer, the logging switch and interval.
#include <atomic>

#include "logging/SLogOut.h"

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

    SLogOut m_LogOut;

private:
    std::atomic<double> m_interval{1.0};
};

extern SLogging g_Logging;
