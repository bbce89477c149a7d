// The document's services: opening and saving jobs, data clearing after the pilot's YES, the
// polygon look-ups of the flow cycle, the telemetry report rates, the modem byte counts, the controller warnings and the texts.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "devices/CSatModemDev.h"
#include "flow/CFlowControl.h"
#include "foundation/ModelLock.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CJobs.h"
#include "guidance/CMarks.h"
#include "guidance/CWaypoints.h"
#include "guidance/SPMap.h"
#include "logging/SLogOut.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "telemetry/CIPJobObj.h"
#include "telemetry/CIridiumCommChannel.h"
#include "telemetry/CJobDataObj.h"
#include "telemetry/CTcpCommChannel.h"
#include "telemetry/CTelemetryManager.h"
#include "ui/ConfirmBox.h"
#include "foundation/WaitMs.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

constexpr const char* kHqFile = "C:\\Corvane\\Data\\OrnwellHQ.ini";
constexpr uint32_t kHqSectionChars = 2048;

constexpr const char* kSixteenths[] = {"0",   "1/16", "1/8",   "3/16", "1/4",   "5/16", "3/8",   "7/16",
                                       "1/2", "9/16", "5/8",   "11/16", "3/4",  "13/16", "7/8",  "15/16"};
// Gate levels reach this in sixteenths only when the reading is bad.
constexpr unsigned kInchLimit = 480;
constexpr char kInchMark = '"';

// How long a job problem stays on the map (ms).
constexpr int kJobNoticeMs = 5000;

void ShowJobNotice(int number, bool fitToText)
{
    ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, number), PickDayNightEntry(MessageColours, 2),
                     PickDayNightEntry(MessageColours, 3), kJobNoticeMs, fitToText);
}

}  // namespace

int CVelmoraDoc::OpenJob(long n)
{
    // A pilot who declined to run gets no job while the program starts up to close.
    if (theApp.m_pStartSky && theApp.g_MessageBoxAnswer == 0)
        return 0;
    CloseJob();
    const std::string folder = GetDataFolder();
    int result = m_job->LoadJob(folder.c_str(), n);
    if (result == POLY_TOO_MANY_CORNERS) {
        // The job is there, with the cut polygons: the pilot is told and flies it.
        ShowJobNotice(30724, true);
        result = 0;
    }
    const JobFileDamage& damage = m_job->GetLoadDamage();
    if (damage.Any()) {
        // A file that is there but not a whole job: which file, and what of it is flown.
        const std::string file = plat::Format("%ld.job", n);
        const std::string text =
            damage.empty ? plat::Format(g_MsgTable.Get(MSG_PROMPT, 30726), file.c_str())
                         : plat::Format(g_MsgTable.Get(MSG_PROMPT, 30727), file.c_str(), m_job->GetPolygonCount(),
                                        m_job->GetPatternCount());
        ShowTimedMessage(text, PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3),
                         kJobNoticeMs, true);
    }
    if (result == 0) {
        m_currentJob = static_cast<int>(n);
        if (!m_job->GetName().empty())
            SetJobName(m_job->GetName());
        if (n >= 0 && n <= 999)
            g_Logging.LogJob(*m_job);
    }
    RefreshCaption();
    return result;
}

int CVelmoraDoc::CloseJob()
{
    if (m_logPerJob)
        g_Logging.CloseLog();
    m_job->Reset();
    if (g_Marks.GetReturnFlag() == 0) {
        m_sprayTime = 0.0f;
        m_previousSprayTime = 0.0f;
    }
    if (g_pView)
        g_pView->ResetSwathButtons();
    return 0;
}

int CVelmoraDoc::SaveJobAs(long n)
{
    if (n < 0 || n > 999)
        return JOB_BAD_NUMBER;
    m_currentJob = static_cast<int>(n);
    // The file carries the number it is saved under, or opening it would find no job.
    m_job->SetNumber(static_cast<int>(n));
    const std::string folder = GetDataFolder();
    const int result = m_job->SaveJob(folder.c_str(), plat::Format("%ld.job", n).c_str());
    if (result != 0)
        ShowJobNotice(30721, false);
    RefreshCaption();
    return result;
}

void CVelmoraDoc::LoadPrescriptionMap(const char* headerPath)
{
    const std::string path = headerPath ? headerPath : "";
    std::string name;
    FileNameFromPath(path, name);
    SMsgBox box(plat::Format(g_MsgTable.Get(MSG_PMAP, 7301).c_str(), name.c_str()), PickDayNightEntry(MapPalette, 10),
                PickDayNightEntry(MapPalette, 11), nullptr, nullptr);
    box.ShowProgress(true);
    box.SetProgress(0);
    box.FitToText();

    m_prescriptionMap->SetProgressCallback([&box](int percent) { box.SetProgress(percent); });
    m_prescriptionMap->Reset();
    if (m_prescriptionMap->LoadPMap(path) == POLY_TOO_MANY_CORNERS)
        ShowJobNotice(30724, true);
    m_prescriptionMap->SetProgressCallback(nullptr);

    // Liquid rates for a liquid controller, dry ones for a dry one; other modes take any map.
    const int product = m_prescriptionMap->GetProductCode();
    bool suits = true;
    if (g_FlowControl.CtrlMode == FCM_LIQUID)
        suits = product == 1 || product == 3;
    else if (g_FlowControl.CtrlMode == FCM_DRY)
        suits = product == 2 || product == 4;
    if (suits) {
        g_Logging.LogPrescriptionMap(*m_prescriptionMap);
    } else {
        // Rates of the other product must not drive the controller.
        m_prescriptionMap->Reset();
        box.SetText(g_MsgTable.Get(MSG_PMAP, 7320));
        box.FitToText();
        WaitMs(kJobNoticeMs, true);
    }
}

int CVelmoraDoc::FindJobPolygonAt(const tagLOC2& position) const
{
    // The flow cycle asks from the timer thread while a job may be opened or closed.
    ModelLockGuard lock(GetModelLock());
    return m_job->FindPolygonAtLoc(position.latitude, position.longitude);
}

int CVelmoraDoc::FindMapPolygonAt(const tagLOC2& position) const
{
    // The flow cycle asks from the timer thread: a load or clear holds the map meanwhile, and
    // its zones then count as none.
    if (m_prescriptionMap->Lock(m_prescriptionMap->GetLockWaits().lookupMs, "CVelmoraDoc::FindMapPolygonAt") != 0)
        return -1;
    const int id = m_prescriptionMap->FindPolygonAtLoc(position);
    m_prescriptionMap->Unlock("CVelmoraDoc::FindMapPolygonAt");
    return id;
}

int CVelmoraDoc::AskClear(const std::string& what)
{
    const std::string text = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30800).c_str(), what.c_str());
    return ShowConfirmBox(text, CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES ? 0 : -1;
}

int CVelmoraDoc::ClearLogs()
{
    if (AskClear(g_MsgTable.Get(MSG_PROMPT, 30810)) != 0)
        return -1;
    const bool wasOn = g_Logging.SetLoggingOn(false);
    g_Logging.CloseLog();
    DeleteLogFiles();
    g_Logging.SetLoggingOn(wasOn);
    return 0;
}

int CVelmoraDoc::ClearMarks()
{
    if (AskClear(g_MsgTable.Get(MSG_PROMPT, 30812)) != 0)
        return -1;
    g_Marks.ClearList();
    g_Marks.DeleteAllMarks();
    return 0;
}

int CVelmoraDoc::ClearWaypoints()
{
    if (AskClear(g_MsgTable.Get(MSG_PROMPT, 30814)) != 0)
        return -1;
    g_Waypoints.FreeAllRoutes();
    g_Waypoints.DeleteFile();
    return 0;
}

int CVelmoraDoc::ClearJobs()
{
    if (AskClear(g_MsgTable.Get(MSG_PROMPT, 30816)) != 0)
        return -1;
    m_job->Reset();
    g_Jobs.DeleteAllJobs();
    return 0;
}

int CVelmoraDoc::ClearMissions()
{
    return AskClear(g_MsgTable.Get(MSG_PROMPT, 30820));
}

int CVelmoraDoc::ClearAllData()
{
    if (AskClear(g_MsgTable.Get(MSG_PROMPT, 30824)) != 0)
        return -1;
    // The log being written, MARKS.DAT, WAYPTS.DAT and the current job stay.
    DeleteLogFiles();
    g_Marks.ClearList();
    g_Waypoints.FreeAllRoutes();
    g_Jobs.DeleteAllJobs();
    return 0;
}

int CVelmoraDoc::DeleteLogFiles()
{
    const bool wasOn = g_Logging.SetLoggingOn(false);
    // Freed space lets a log that stopped on a full disk go on.
    RemoveMatchingFiles(g_Logging.m_LogOut.GetLogFolder(), "*.log", GetCurrentLogFileName(), [] {
        if (g_Logging.GetError() == FLR_BLOCKED)
            g_Logging.SetError(0);
    });
    g_Logging.SetLoggingOn(wasOn);
    return 0;
}

void CVelmoraDoc::CreateTelemetryChannel(CSatModemDev* modemDevice)
{
    // The device-attach thread calls in; the manager's lock guards its channel, and the view's
    // marks are atomics.
    CTelemetryManager* manager = GetTelemetryManager();
    if (!manager)
        return;
    CVelmoraView* view = g_pView;
    // Each kind is made once: a set mark means its channel exists.
    auto attach = [&](auto makeChannel, const char* linkName, std::atomic<bool> CVelmoraView::*mark) {
        if (view && (view->*mark))
            return;
        // A manager without framing (crew names missing) can send nothing: a channel kept there
        // would only make switching tracking on later skip the configuration it needs.
        if (!manager->IsReady())
            return;
        manager->AttachChannel(makeChannel());
        if (manager->HasChannel() && manager->IsReady()) {
            manager->SetLinkName(linkName);
            if (view)
                view->*mark = true;
        }
    };
    switch (g_HqSettings.HQConnection.load()) {
    case HQ_CONNECTION_CEL:
        attach([] { return std::make_unique<CTcpCommChannel>(); }, "CEL", &CVelmoraView::m_tcpChannelCreated);
        break;
    case HQ_CONNECTION_SAT:
        // The external simulator holds the auxiliary port the modem would be on.
        if (modemDevice && !theApp.m_externalSimulatorInput)
            attach([&] { return std::make_unique<CIridiumCommChannel>(modemDevice->GetModem()); }, "SAT",
                   &CVelmoraView::m_satChannelCreated);
        break;
    default:
        break;
    }
    if (manager->HasChannel())
        LoadReportRates();
}

void CVelmoraDoc::LoadReportRates()
{
    CTelemetryManager* manager = GetTelemetryManager();
    for (const std::string& entry : GetPrivateProfileSection("HQ Data", kHqFile, kHqSectionChars)) {
        if (entry.find("Rate") == std::string::npos)
            continue;
        const size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string value = entry.substr(eq + 1);
        if (value.empty() || value == "OFF")
            continue;
        const std::string key = entry.substr(0, eq);
        const std::string name = key.size() > 4 ? key.substr(0, key.size() - 4) : std::string();
        // An interval of 0 or less would send the report on every tick: the report is off.
        const double seconds = std::strtod(value.c_str(), nullptr);
        if (seconds > 0.0)
            manager->SetReportIntervalByName(name, seconds);
    }
}

uint8_t CVelmoraDoc::SendDueTelemetry()
{
    if (!g_Logging.m_LogOut.IsOpen())
        return 0;
    GetTelemetryManager()->SendDueReports();
    return 0;
}

bool CVelmoraDoc::SendReport(CDataObj& object)
{
    return GetTelemetryManager()->SendNow(object);
}

void CVelmoraDoc::SendJobReport()
{
    if (m_jobReportSent)
        return;
    CJobDataObj report;
    report.Update();
    if (SendReport(report))
        m_jobReportSent = true;
}

void CVelmoraDoc::SendIPJobReport()
{
    if (m_ipJobReportSent)
        return;
    CIPJobObj report;
    report.Update();
    if (SendReport(report))
        m_ipJobReportSent = true;
}

void CVelmoraDoc::SendPendingJobReports(bool enabled)
{
    if (!enabled || !g_Logging.m_LogOut.IsOpen())
        return;
    SendJobReport();
    if (g_pView && !m_ipJobReportSent && g_pView->ReadLocalAddresses() == 0)
        SendIPJobReport();
}

void CVelmoraDoc::AddModemBytes(double bytes)
{
    // The modem's thread and the TCP channel's both count: the totals are atomics.
    const int n = static_cast<int>(bytes);
    theApp.m_modemByteTotal += n;
    m_modemBytes += n;
}

int CVelmoraDoc::GetTotalModemBytes()
{
    return theApp.m_modemByteTotal.load();
}

bool CVelmoraDoc::IsCrewMissing() const
{
    auto missing = [](const std::string& name) { return name.empty() || name == " "; };
    return missing(GetAircraftName()) || missing(GetPilotName());
}

void CVelmoraDoc::AddRV2Warning(int code)
{
    std::lock_guard<std::mutex> lock(m_rv2WarningLock);
    auto held = std::find_if(m_rv2Warnings.begin(), m_rv2Warnings.end(),
                             [code](const RV2Warning& w) { return w.code == code; });
    if (held == m_rv2Warnings.end())
        held = m_rv2Warnings.insert(held, RV2Warning{code, RV2WarningBand(code)});
    m_latestRV2Warning = static_cast<int>(held - m_rv2Warnings.begin());
}

void CVelmoraDoc::ClearRV2Warnings()
{
    std::lock_guard<std::mutex> lock(m_rv2WarningLock);
    m_rv2Warnings.clear();
    m_latestRV2Warning = -1;
}

void CVelmoraDoc::AddBlendProfile(std::unique_ptr<HProfBlendsObject> profile)
{
    m_currentBlendProfile = profile.get();
    m_blendProfiles.push_back(std::move(profile));
}

void CVelmoraDoc::SetCurrentBlendProfile(HProfBlendsObject* profile)
{
    for (const auto& entry : m_blendProfiles)
        if (entry.get() == profile)
            m_currentBlendProfile = profile;
}

void CVelmoraDoc::ClearBlendProfiles()
{
    m_blendProfiles.clear();
    m_currentBlendProfile = nullptr;
}

std::vector<CVelmoraDoc::RV2Warning> CVelmoraDoc::GetRV2Warnings() const
{
    std::lock_guard<std::mutex> lock(m_rv2WarningLock);
    return m_rv2Warnings;
}

std::optional<CVelmoraDoc::RV2Warning> CVelmoraDoc::GetLatestRV2Warning() const
{
    std::lock_guard<std::mutex> lock(m_rv2WarningLock);
    if (m_latestRV2Warning < 0)
        return std::nullopt;
    return m_rv2Warnings[static_cast<size_t>(m_latestRV2Warning)];
}

int CVelmoraDoc::GetInchDivisor(int unitType)
{
    switch (unitType) {
    case 1:
        return 1000;
    case 2:
        return 32;
    default:
        return 16;
    }
}

std::string CVelmoraDoc::GetControllerTypeText() const
{
    // The texts of the serial controllers by kind; the second-generation unit names its family.
    struct KindText {
        int kind;
        uint32_t text;
    };
    static constexpr KindText kKindTexts[] = {
        {FCK_CORVANE, SMsg::Key(MSG_FLOW, 6301)},
        {FCK_SKIMWELL, SMsg::Key(MSG_FLOW, 6302)},
        {FCK_PELLAM, SMsg::Key(MSG_FLOW, 6310)},
        {FCK_RIVULON, SMsg::Key(MSG_FLOW, 6311)},
        {FCK_DUAL_RIVULON, SMsg::Key(MSG_FLOW, 6394)},
        {FCK_SLUICOR, SMsg::Key(MSG_FLOW, 6312)},
        {FCK_SPRAY_OFF, SMsg::Key(MSG_FLOW, 6314)},
        {FCK_PWX2, SMsg::Key(MSG_FLOW, 6303)},
        {FCK_TRANSLAND, SMsg::Key(MSG_FLOW, 6304)},
    };
    struct FamilyText {
        int family;
        uint32_t text;
    };
    static constexpr FamilyText kFamilyTexts[] = {
        {0, SMsg::Key(MSG_FLOW, 6305)},
        {1, SMsg::Key(MSG_FLOW, 6307)},
        {3, SMsg::Key(MSG_FLOW, 6306)},
    };

    const int family = theApp.m_flowCtrlFamily.load();
    const int kind = family == 0 || family == 1 || family == 3 ? FCK_RV2 : g_FlowControl.GetControllerKind();
    for (const KindText& row : kKindTexts) {
        if (row.kind == kind)
            return g_MsgTable.GetPacked(row.text);
    }
    if (kind == FCK_RV2) {
        if (!g_FlowControl.m_rv2Detected.load())
            return g_MsgTable.Get(MSG_FLOW, 6308);
        for (const FamilyText& row : kFamilyTexts) {
            if (row.family == family)
                return g_MsgTable.GetPacked(row.text);
        }
        return g_MsgTable.Get(MSG_FLOW, 6399);
    }
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return g_MsgTable.Get(MSG_LOG, 5601);
    return kind == FCK_NODATA ? g_MsgTable.Get(MSG_FLOW, 6390) : g_MsgTable.Get(MSG_FLOW, 6399);
}

int RV2WarningBand(int code)
{
    if (code >= 1 && code <= 300)
        return 0;
    if (code >= 301 && code <= 600)
        return 1;
    if (code >= 601 && code <= 900)
        return 2;
    return 3;
}

std::string SixteenthText(unsigned n)
{
    return n < std::size(kSixteenths) ? kSixteenths[n] : "";
}

std::string FormatInchFraction(unsigned value, unsigned divisor)
{
    if (value >= kInchLimit)
        return "Error";
    // A divisor of 0 would divide by zero: no such unit exists, so the reading is shown as bad.
    if (divisor == 0)
        return "Error";
    const unsigned whole = value / divisor;
    const unsigned rest = value % divisor;
    const std::string fraction = SixteenthText(rest);
    if (whole == 0)
        return plat::Format("%s%c", fraction.c_str(), kInchMark);
    if (rest == 0)
        return plat::Format("%d%c", whole, kInchMark);
    return plat::Format("%d%c %s%c", whole, kInchMark, fraction.c_str(), kInchMark);
}

const char* FileErrorText(int cause)
{
    switch (cause) {
    case 2:
        return "File not found";
    case 5:
        return "Access denied";
    case 11:
        return "File in use";
    case 14:
        return "End of file";
    default:
        return "Drive error";
    }
}
