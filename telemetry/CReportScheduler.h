#pragma once
// The scheduled reports: one data object per report type, each sent again once its interval
// has run out. The telemetry manager owns it and calls it only under its scheduler lock.
#include <list>
#include <memory>
#include <string>

#include "foundation/STimer.h"
#include "telemetry/CDataObj.h"

class CBasePrototype;
class CCommChannel;

class CReportScheduler {
public:
    CReportScheduler() = default;
    CReportScheduler(const CReportScheduler&) = delete;
    CReportScheduler& operator=(const CReportScheduler&) = delete;

    // The report type of a message name ("PosMsg" 0, "JobMsg" 1, "AerialMsg" 2, "IPJobMsg" 3,
    // "LastMsg" 5); -1 for any other name.
    static int TypeOfName(const std::string& name);

    // Types 0 to 3: re-arms the type's entry with the new interval, or appends a new entry armed
    // for one interval. Other types are ignored.
    void SetInterval(int type, double seconds);
    // Only the job, aerial and IP job reports are scheduled by name.
    void SetIntervalByName(const std::string& name, double seconds);
    // -1 when the type has no entry.
    double GetInterval(int type) const;
    // Whole seconds; -1 for no entry or a name outside the job, aerial and IP job reports.
    int GetIntervalByName(const std::string& name) const;
    bool Remove(int type);
    // True for a name outside the job, aerial and IP job reports.
    bool RemoveByName(const std::string& name);
    int Count() const { return static_cast<int>(m_entries.size()); }

    // Every entry whose timer ran out, in list order: refreshed, framed and handed to the
    // channel, then re-armed for one interval whether or not the channel took it.
    void SendDue(CCommChannel& channel, const CBasePrototype& framing);

private:
    struct ReportEntry {
        std::unique_ptr<CDataObj> object;
        STimer timer;
        double interval = 0.0;
    };
    static bool IsNamedType(int type) { return type >= 1 && type <= 3; }

    std::list<ReportEntry> m_entries;
};
