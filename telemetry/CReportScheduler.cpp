/*
 * Keeps a list of report entries, each a data object with its timer and interval, found by the
 * object's type. SetInterval creates or re-arms an entry, the by-name methods translate a message
 * name through TypeOfName and admit only types 1 to 3, and SendDue walks the list, framing each
 * due report and handing it to the channel.
 */
#include "telemetry/CReportScheduler.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "telemetry/CBasePrototype.h"
#include "telemetry/CCommChannel.h"

namespace {

struct ReportName {
    const char* name;
    int type;
};

constexpr std::array<ReportName, 5> ReportNameMap = {{
    {"PosMsg", DATAOBJ_POSITION},
    {"JobMsg", DATAOBJ_JOB},
    {"AerialMsg", DATAOBJ_AERIAL_POSITION},
    {"IPJobMsg", DATAOBJ_IP_JOB},
    {"LastMsg", 5},
}};

}  // namespace

int CReportScheduler::TypeOfName(const std::string& name)
{
    for (const ReportName& entry : ReportNameMap)
        if (name == entry.name)
            return entry.type;
    return -1;
}

void CReportScheduler::SetInterval(int type, double seconds)
{
    for (ReportEntry& entry : m_entries) {
        if (entry.object->GetType() == type) {
            entry.timer.SetSeconds(seconds);
            entry.interval = seconds;
            return;
        }
    }
    // A type that CreateDataObject cannot make adds no entry.
    std::unique_ptr<CDataObj> object = CreateDataObject(type);
    if (!object)
        return;
    // New entries go at the end, so SendDue serves types in the order they were first scheduled.
    ReportEntry& entry = m_entries.emplace_back();
    entry.object = std::move(object);
    entry.timer.SetSeconds(seconds);
    entry.interval = seconds;
}

void CReportScheduler::SetIntervalByName(const std::string& name, double seconds)
{
    const int type = TypeOfName(name);
    // PosMsg (0) and LastMsg (5) are known to TypeOfName but ignored here.
    if (IsNamedType(type))
        SetInterval(type, seconds);
}

double CReportScheduler::GetInterval(int type) const
{
    for (const ReportEntry& entry : m_entries)
        if (entry.object->GetType() == type)
            return entry.interval;
    return -1.0;
}

int CReportScheduler::GetIntervalByName(const std::string& name) const
{
    const int type = TypeOfName(name);
    if (!IsNamedType(type))
        return -1;
    // Truncated toward zero: 2.9 s reads as 2, and a missing entry's -1.0 reads as -1.
    return static_cast<int>(std::trunc(GetInterval(type)));
}

bool CReportScheduler::Remove(int type)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->object->GetType() == type) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool CReportScheduler::RemoveByName(const std::string& name)
{
    const int type = TypeOfName(name);
    // Names outside 1 to 3 report true without removing anything.
    return IsNamedType(type) ? Remove(type) : true;
}

void CReportScheduler::SendDue(CCommChannel& channel, const CBasePrototype& framing)
{
    for (ReportEntry& entry : m_entries) {
        if (!entry.timer.IsExpired())
            continue;
        // The object is refreshed only when due, just before framing.
        entry.object->Update();
        std::vector<uint8_t> message;
        framing.Build(*entry.object, message);
        // A refused message is simply dropped: the report goes again one interval later.
        channel.Send(message);
        entry.timer.SetSeconds(entry.interval);
    }
}
