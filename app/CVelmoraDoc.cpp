#include "app/CVelmoraDoc.h"

#include "app/CVelmoraApp.h"
#include "devices/SGps.h"
#include "foundation/STime.h"
#include "guidance/CJob.h"
#include "guidance/SPMap.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"

CVelmoraDoc* g_pDoc = nullptr;

// There is one document; it is the frame's active one while the main window lives.
CVelmoraDoc* GetActiveDoc()
{
    return AfxGetMainWnd() ? g_pDoc : nullptr;
}

namespace {

constexpr int kLocalTimeTries = 10;
constexpr uint32_t kLocalTimeRetryMs = 10;

}  // namespace

CVelmoraDoc::CVelmoraDoc() : m_job(std::make_unique<CJob>()), m_prescriptionMap(std::make_unique<SPMap>()) {}

CVelmoraDoc::~CVelmoraDoc() = default;

std::string CVelmoraDoc::GetPilotName() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_pilotName;
}

void CVelmoraDoc::SetPilotName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_pilotName = name;
}

std::string CVelmoraDoc::GetAircraftName() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_aircraftName;
}

void CVelmoraDoc::SetAircraftName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_aircraftName = name;
}

std::string CVelmoraDoc::GetJobName() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_jobName;
}

void CVelmoraDoc::SetJobName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_jobName = name;
}

std::string CVelmoraDoc::GetDataFolder() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_dataFolder;
}

void CVelmoraDoc::SetDataFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_dataFolder = folder;
}

std::string CVelmoraDoc::GetCurrentLogFileName() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_currentLogFileName;
}

void CVelmoraDoc::SetCurrentLogFileName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_currentLogFileName = name;
}

bool CVelmoraDoc::GetLocalTime(STime& out) const
{
    SGps* gps = theApp.g_pGps.load();
    if (!gps || !gps->IsFixValid())
        return false;
    for (int attempt = 0; attempt < kLocalTimeTries; ++attempt) {
        if (attempt > 0)
            Sleep(kLocalTimeRetryMs);
        STime time;
        time.SetGpsSeconds(gps->GetLocalFixTime());
        if (time.IsValid()) {
            out = time;
            return true;
        }
    }
    return false;
}
