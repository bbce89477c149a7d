/*
 * The flight document: it holds the job's spray totals, field area, names, targets and display and
 * logging settings, reads and writes them in the profile's [SwathDoc], [Units] and [PWX] sections,
 * keeps the flown pattern in [Last Pattern], and steers navigation to single targets, route
 * waypoints and pattern starts. Text, target and mark values sit under m_textLock, and each getter
 * returns a copy. Table-driven settings go through plain copies and are swapped in only after a
 * whole section is read. OnNewDocument must run first: it sets g_pDoc, reads the settings and
 * marks them loaded, and only then does the destructor write them back. Most work goes through the
 * shared guidance, logging, flow and view objects, so the order of calls in each method matters.
 */
#include "app/CVelmoraDoc.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/HqSettings.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/PathHelpers.h"
#include "foundation/SIniFile.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "foundation/STime.h"
#include "guidance/BlockText.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "view/SMap.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternMultiB2B.h"
#include "logging/CLogViewTracker.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWnd.h"
#include "telemetry/CTelemetryManager.h"
#include "ui/CKeyProcess.h"
#include "ui/SVLButton.h"
#include "ui/TimedMessage.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/EdgeWarningSettings.h"

CVelmoraDoc* g_pDoc = nullptr;
CKorMath g_KorMath;
int32_t DocIniVersion = 0;

IMPLEMENT_DYNCREATE(CVelmoraDoc, CDocument)

int IndexOfText(const std::string& text, const char* const* list, int count, int fallback)
{
    // A negative index from FindNameIndex counts as not found and gives the fallback, so a text
    // that is not in the list never becomes an index.
    const int index = SIniFile::FindNameIndex(text.c_str(), list, count);
    return index < 0 ? fallback : index;
}

// The main frame's active document. A main window that is no frame (a lone dialog's owner)
// shows the one document there is.
CVelmoraDoc* GetActiveDoc()
{
    CWnd* main = AfxGetMainWnd();
    // Without a main window there is no document to give, and callers get null.
    if (!main)
        return nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(main))
        return dynamic_cast<CVelmoraDoc*>(frame->GetActiveDocument());
    return g_pDoc;
}

void RefreshActiveDoc()
{
    // A null active document clears g_pDoc as well, so code that reads g_pDoc afterwards must
    // allow for null.
    if (CVelmoraDoc* doc = GetActiveDoc(); doc != g_pDoc)
        g_pDoc = doc;
}

namespace {

// GetLocalTime sleeps only between tries, so ten tries at 10 ms wait at most 9 × 10 = 90 ms before
// they give up.
constexpr int kLocalTimeTries = 10;
constexpr uint32_t kLocalTimeRetryMs = 10;

constexpr const char* kSwathDoc = "SwathDoc";
constexpr const char* kLastPattern = "Last Pattern";
constexpr const char* kNoLogFileName = "00000000.log";
// The version written; files before 3 kept the offset in hours under "Local Time Offset".
constexpr int32_t kDocIniVersion = 4;
constexpr int32_t kMinutesKeyVersion = 3;
// The flight log writes no faster than this (seconds).
constexpr double kMinLoggingInterval = 0.1;
// How long the coverage clear waits for the draw thread to leave the stores (ms).
constexpr int kDrawStateWaitMs = 2000;

const char* const kDisplayModeNames[] = {"Day", "Night", nullptr};
const char* const kReturnModeNames[] = {"RMMode1", "RMMode2", "RMMode3", "RMMode4", "RMMode5", "RMMode6", nullptr};
const char* const kSprayUnitNames[] = {"Gallons", "Gallons", "Liters", nullptr};
// Indexed by the pattern direction.
const char* const kDirectionNames[] = {"INIT", "LEFT", "RIGHT"};
// How long a navigation notice stays on the map (ms).
constexpr int kNoticeMs = 5000;
// How long the pilot is asked for point C (ms).
constexpr int kPointCNoticeMs = 3000;
// The highest waypoint number of a route.
constexpr int kLastWaypoint = 99;

void Notice(uint16_t number)
{
    // Before the view exists, a notice is dropped rather than queued.
    if (g_pView)
        g_pView->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, number), kNoticeMs);
}

void AddLastPattern(std::vector<plat::ProfileKey>& keys, const char* key, std::string value)
{
    keys.push_back({kLastPattern, key, std::move(value)});
}

std::string ReadLastPattern(const char* key, const char* def)
{
    return GetPrivateProfileString(kLastPattern, key, def, plat::ProfileFile());
}

int ReadLastPatternInt(const char* key, int def)
{
    return GetPrivateProfileInt(kLastPattern, key, def, plat::ProfileFile());
}

std::string PointKey(int index)
{
    return plat::Format("Pat%c", static_cast<char>('A' + index));
}

// "Pat%c" as written: a point not captured is all zeros.
void AddPoint(std::vector<plat::ProfileKey>& keys, int index, const tagLOC3& point, bool set)
{
    // Latitude and longitude keep seven decimals and altitude three, so a point read back keeps
    // all the precision this format writes.
    const tagLOC3 p = set ? point : tagLOC3{};
    AddLastPattern(keys, PointKey(index).c_str(),
                   plat::Format("%.7lf %.7lf %.3f", p.latitude, p.longitude, static_cast<double>(p.altitude)));
}

// The numbers a stored value begins with, read the same in every locale; how many were read.
int ReadNumbers(const std::string& text, double* values, int count)
{
    const char* p = text.data();
    const char* end = text.data() + text.size();
    int read = 0;
    // Reading stops at the first text that is not a number or once count values are read. For
    // example "45.1 -93.2" read with a count of 3 gives 2.
    while (read < count && p) {
        p = ParseBlockDouble(p, end, values[read]);
        if (p)
            ++read;
    }
    return read;
}

// A stored point: latitude and longitude at least. False when the key holds no such pair.
bool ReadPoint(int index, tagLOC3& point)
{
    double v[3] = {0.0, 0.0, 0.0};
    // Fewer than two numbers leaves point untouched. An entry such as "45.5 -93.25" with no third
    // number reads with altitude 0.
    if (ReadNumbers(ReadLastPattern(PointKey(index).c_str(), ""), v, 3) < 2)
        return false;
    point = tagLOC3{};
    point.latitude = v[0];
    point.longitude = v[1];
    point.altitude = static_cast<float>(v[2]);
    return true;
}

}  // namespace

// The map and the marks store are set up for each new document. The marks file is taken from
// whatever data folder the document holds at construction.
CVelmoraDoc::CVelmoraDoc() : m_job(std::make_unique<CJob>()), m_prescriptionMap(std::make_unique<SPMap>())
{
    g_KeyProcess.SetZoomMode(false);
    g_KeyProcess.ResetMode();
    ResetState();
    g_Map.Init();
    g_Marks.Init(JoinPath(GetDataFolder(), "MARKS.DAT"));
}

// Settings are written before logging and telemetry are shut down, while every object they are
// read from still exists.
CVelmoraDoc::~CVelmoraDoc()
{
    // A document whose settings were never read holds only its start values: writing them
    // would wipe the pilot's settings.
    if (m_settingsLoaded)
        LoadSaveSettings(false);
    g_Logging.SetLoggingOn(false);
    g_Logging.CloseLog();
    if (g_pDoc == this)
        g_pDoc = nullptr;
    DeleteLogViewTracker();
    if (!m_blendProfiles.empty())
        ClearBlendProfiles();
    m_currentBlendProfile = nullptr;
    if (m_pTelemetry) {
        // The pointer is cleared before the manager is deleted, so nothing reached through this
        // document can use it during the deletion.
        m_pTelemetry = nullptr;
        DeleteTelemetryManager();
    }
}

// ---- Life cycle ----

void CVelmoraDoc::ResetState()
{
    // Puts the job back to its start: no area, spray time or spray state, no AB lines, no coverage
    // and no flow totals. m_totalAreaSprayed and m_fieldArea are cleared here, unlike in
    // DeleteContents.
    m_autoSave = false;
    m_totalAreaSprayed = 0.0;
    m_fieldArea = 0.0;
    g_Swathing.ClearABLines();
    m_sprayTime = 0.0f;
    m_previousSprayTime = 0.0f;
    m_sprayOn = 0;
    m_prevSprayOn = 0;
    m_sprayChanged = 0;
    {
        // m_prevSpraying is the one field here changed under m_sprayLock, so any code that takes
        // that lock never sees a half-done reset of it.
        std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
        m_prevSpraying = 0;
    }
    ResetCoverage();
    g_FlowControl.ResetTotals();
}

bool CVelmoraDoc::OnNewDocument()
{
    // g_pDoc is set before the settings load so that code called during the load finds this
    // document.
    g_pDoc = this;
    ResetState();
    LoadSaveSettings(true);
    if (SGps* gps = theApp.g_pGps.load())
        gps->SetLocalOffset(m_gmtOffsetMinutes * 60.0);

    std::string fileName = GetPrivateProfileString(kSwathDoc, "FileName", "", plat::ProfileFile());
    // With no log name stored, "00000000.log" is written back, so the key exists from then on.
    if (fileName.empty()) {
        fileName = kNoLogFileName;
        WritePrivateProfileString(kSwathDoc, "FileName", fileName.c_str(), plat::ProfileFile());
    }
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_fileName = fileName;
    }
    // The crew and job just read: the caption shows them before any job is opened.
    RefreshCaption();
    // The path name is the log name up to its first dot: "00000000.log" gives "00000000". A name
    // without a dot is used whole, since find returns npos.
    SetPathName(fileName.substr(0, fileName.find('.')));

    // If the base class fails, the job, waypoints and telemetry are never opened, but the settings
    // have already been read and marked loaded.
    if (!CDocument::OnNewDocument())
        return false;

    m_pTelemetry = GetTelemetryManager();
    // The swath width that g_Swathing.LoadSaveSettings just read goes back through its setter.
    g_Swathing.SetSwathWidth(g_Swathing.GetSwathWidth());
    g_Logging.SetInterval(m_loggingInterval);
    // A pilot who chose not to run gets nothing opened: the program is closing.
    if (theApp.g_MessageBoxAnswer != 0) {
        OpenJob(m_currentJob);
        g_Waypoints.Load(GetDataFolder() + "WAYPTS.DAT");
    }

    RefreshMapView();
    if (g_pView) {
        // Each new document starts on the right-hand side with a fresh pattern and buttons that
        // match the stored day or night mode.
        g_Swathing.SetDirection(PD_RIGHT);
        SVLButton::SetNightMode(DisplayMode != 0);
        g_Swathing.ResetPattern();
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            frame->RecalcLayout();
    }
    return true;
}

void CVelmoraDoc::DeleteContents()
{
    // The draw thread must not read the stores while they are rebuilt; the next paint frees it.
    if (g_pView)
        g_pView->AcquireDrawState(true, kDrawStateWaitMs);
    // m_keepABLines keeps the lines, spray times and field area through a rebuild. Spray state,
    // coverage and flow totals are cleared either way.
    if (!m_keepABLines) {
        g_Swathing.ResetABLineCount();
        m_sprayTime = 0.0f;
        m_previousSprayTime = 0.0f;
        m_fieldArea = 0.0;
    }
    m_sprayOn = 0;
    m_prevSprayOn = 0;
    ResetCoverage();
    g_FlowControl.ResetTotals();
}

// ---- Settings ----

std::string CVelmoraDoc::GetFileName() const
{
    // A copy is returned under the lock, so the caller never holds a reference to text another
    // thread may replace.
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_fileName;
}

GateSettings CVelmoraDoc::GetGateSettings() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_gateSettings;
}

void CVelmoraDoc::SetGateSettings(const GateSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_gateSettings = settings;
}

int CVelmoraDoc::GetLevelsPageFlag() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_gateSettings.LevelsPage;
}

void CVelmoraDoc::SetLevelsPageFlag(int flag)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_gateSettings.LevelsPage = flag;
}

void CVelmoraDoc::LoadSaveSettings(bool load)
{
    // This class uses 0 for read and 1 for write. Every LoadSave call made below with mode takes
    // the same meaning.
    const int mode = load ? 0 : 1;
    // The table reads into and writes from plain copies: the flow timer and the GPS reader
    // read these while a page reloads them.
    struct {
        // These fields must stay in the same order as the initializer list after them: aggregate
        // initialization fills them by position, and a field added in one place only would shift
        // every value after it.
        int32_t gmtOffsetMinutes, displayMode, warningMode, visualOverlap, currentJob, currentRoute, currentWpt;
        int32_t markReturnMode, previousSprayUnit, gpsRate, waasPrn;
        unsigned char mark0, displayTurns, centerAircraft, autoSave, logPerJob, dualLbDisplay, jobPMap;
        double gpsMaskAngle, loggingInterval, loggingSpeed, wptRadius, markRadius, sprayVolume;
        double previousSprayVolume, dualSprayVolume, dualPreviousSprayVolume, laserOffset, smileyCD;
        std::string jobName, aircraftName, pilotName;
    } v{m_gmtOffsetMinutes, DisplayMode, m_spray.GetWarningMode(), VisualOverlap, m_currentJob, m_currentRoute,
        m_currentWpt, m_markReturnMode, m_previousSprayUnit, m_gpsRate, m_WaasPrn, m_mark0 != 0,
        m_displayTurns != 0, m_centerAircraft != 0, m_autoSave, m_logPerJob, m_dualLbDisplay, m_jobPMap, m_GpsMaskAngle,
        m_loggingInterval, m_loggingSpeed, m_wptRadius, m_markRadius, m_sprayVolume, m_previousSprayVolume,
        m_dualSprayVolume, m_dualPreviousSprayVolume, m_laserOffset, m_smileyCD, GetJobName(),
        GetAircraftName(), GetPilotName()};
    // A write always stamps the newest version, so the next read takes GMT Offset Minutes rather
    // than the hours key. The laser's own offset takes the place of the stored one when a laser is
    // present.
    if (!load) {
        DocIniVersion = kDocIniVersion;
        if (CAltivexDev* laser = CAltivexDev::Instance())
            v.laserOffset = laser->GetOffset();
    }

    // Each key text is what existing files hold: a renamed key reads as missing and takes its
    // default. The enum rows store names, so reordering a name list changes which value old files
    // map to.
    const INIITEM table[] = {
        {kSwathDoc, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"DocIniVersion", INI_INT, &DocIniVersion, "0", 0, 0, nullptr, nullptr},
        {"GMT Offset Minutes", INI_INT, &v.gmtOffsetMinutes, "-420", 0, 0, nullptr, nullptr},
        {"GPS_Mask_Angle", INI_DOUBLE, &v.gpsMaskAngle, "5.0", 0, 1, nullptr, nullptr},
        {"AutoSave", INI_BOOL, &v.autoSave, "N", 0, 0, nullptr, nullptr},
        {"DisplayMode", INI_ENUM, &v.displayMode, "Day", kDisplayModeNames, 2, nullptr, nullptr},
        {"Double Spray Warning", INI_ENUM, &v.warningMode, "ON - Both", CSpray::kWarningNames, 4, nullptr, nullptr},
        {"VisualOverlap", INI_INT, &v.visualOverlap, "0", 0, 0, nullptr, nullptr},
        {"Job Name", INI_CSTRING, &v.jobName, "", 0, 0, nullptr, nullptr},
        {"Aircraft Name", INI_CSTRING, &v.aircraftName, "", 0, 0, nullptr, nullptr},
        {"Pilot Name", INI_CSTRING, &v.pilotName, "", 0, 0, nullptr, nullptr},
        {"Logging Interval", INI_DOUBLE, &v.loggingInterval, "1.0", 0, 4, nullptr, nullptr},
        {"Logging Speed", INI_DOUBLE, &v.loggingSpeed, "20", 0, 5, nullptr, nullptr},
        {"Log Per Job", INI_BOOL, &v.logPerJob, "Y", 0, 0, nullptr, nullptr},
        {"Current Job", INI_LONG, &v.currentJob, "-1", 0, 0, nullptr, nullptr},
        {"Current Route", INI_INT, &v.currentRoute, "1", 0, 0, nullptr, nullptr},
        {"Current Wpt", INI_INT, &v.currentWpt, "1", 0, 0, nullptr, nullptr},
        {"Wpt Radius", INI_DOUBLE, &v.wptRadius, "402.336", 0, 5, nullptr, nullptr},
        {"Mark Radius", INI_DOUBLE, &v.markRadius, "804.672", 0, 5, nullptr, nullptr},
        {"Mark0", INI_BOOL, &v.mark0, "Y", 0, 0, nullptr, nullptr},
        {"Display Turns", INI_BOOL, &v.displayTurns, "Y", 0, 0, nullptr, nullptr},
        {"Center Aircrfat", INI_BOOL, &v.centerAircraft, "Y", 0, 0, nullptr, nullptr},
        {"MarkReturnMode", INI_ENUM, &v.markReturnMode, "RMMode1", kReturnModeNames, 6, nullptr, nullptr},
        {"Spray Volume", INI_DOUBLE, &v.sprayVolume, "1892.70591", 0, 5, nullptr, nullptr},
        {"Previous Spray Volume", INI_DOUBLE, &v.previousSprayVolume, "1892.70591", 0, 5, nullptr, nullptr},
        {"Dual Spray Vol", INI_DOUBLE, &v.dualSprayVolume, "1892.70591", 0, 5, nullptr, nullptr},
        {"Dual Previous Spray Vol", INI_DOUBLE, &v.dualPreviousSprayVolume, "1892.70591", 0, 5, nullptr, nullptr},
        {"Previous Spray Unit", INI_ENUM, &v.previousSprayUnit, "Gallons", kSprayUnitNames, 3, nullptr, nullptr},
        {"Dual LB Display", INI_BOOL, &v.dualLbDisplay, "N", 0, 0, nullptr, nullptr},
        {"LaserOffSet", INI_DOUBLE, &v.laserOffset, "0.0", 0, 2, "0.0", "1500.0"},
        {"Job PMap", INI_BOOL, &v.jobPMap, "N", 0, 0, nullptr, nullptr},
        {"GPS Rate", INI_INT, &v.gpsRate, "2", 0, 0, nullptr, nullptr},
        {"WAAS PRN", INI_INT, &v.waasPrn, "3", 0, 0, nullptr, nullptr},
        {"Smiley CD", INI_DOUBLE, &v.smileyCD, "150.0", 0, 1, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
    // The sub-sections and the other objects' settings follow in the same mode. The
    // prescription-map rate applied after the read depends on the flow control having read its
    // settings here first.
    LoadSaveUnits(mode);
    LoadSaveGateSettings(mode);
    // The pending job reports are handled on read and write alike, going by the HQ status now in
    // force.
    SendPendingJobReports(g_HqSettings.HQStatus != 0);
    g_Marks.LoadSaveSettings(mode);
    g_FlowControl.LoadSaveSettings(mode);
    g_Swathing.LoadSaveSettings(mode);
    g_EdgeWarning.Serialize(mode);
    // A write ends here. Everything below applies values just read.
    if (!load) {
        m_laserOffset = v.laserOffset;
        return;
    }

    // Files older than version 3 kept hours. For example -7.0 hours gives floor(-420.0) = -420
    // minutes, and 5.5 gives 330.
    if (DocIniVersion < kMinutesKeyVersion) {
        double hours = -7.0;
        ReadNumbers(GetPrivateProfileString(kSwathDoc, "Local Time Offset", "-7.0", plat::ProfileFile()), &hours, 1);
        v.gmtOffsetMinutes = static_cast<int32_t>(std::floor(hours * 60.0));
    }
    // An interval under 0.1 s goes back to 1.0 s, not to the minimum: 0.05 becomes 1.0.
    if (v.loggingInterval < kMinLoggingInterval)
        v.loggingInterval = 1.0;
    // Route numbers below 0 become 0, and waypoint numbers below 1 become 1, since a route search
    // begins after the current waypoint.
    v.currentRoute = std::max(v.currentRoute, 0);
    v.currentWpt = std::max(v.currentWpt, 1);

    m_gmtOffsetMinutes = v.gmtOffsetMinutes;
    DisplayMode = v.displayMode;
    m_spray.SetWarningMode(v.warningMode);
    VisualOverlap = v.visualOverlap;
    m_currentJob = v.currentJob;
    m_currentRoute = v.currentRoute;
    m_currentWpt = v.currentWpt;
    m_mark0 = v.mark0;
    m_displayTurns = v.displayTurns;
    m_centerAircraft = v.centerAircraft;
    m_markReturnMode = v.markReturnMode;
    m_previousSprayUnit = v.previousSprayUnit;
    m_gpsRate = v.gpsRate;
    m_WaasPrn = v.waasPrn;
    m_autoSave = v.autoSave != 0;
    m_logPerJob = v.logPerJob != 0;
    m_dualLbDisplay = v.dualLbDisplay != 0;
    m_jobPMap = v.jobPMap != 0;
    m_GpsMaskAngle = v.gpsMaskAngle;
    m_loggingInterval = v.loggingInterval;
    m_loggingSpeed = v.loggingSpeed;
    m_wptRadius = v.wptRadius;
    m_markRadius = v.markRadius;
    m_sprayVolume = v.sprayVolume;
    m_previousSprayVolume = v.previousSprayVolume;
    m_dualSprayVolume = v.dualSprayVolume;
    m_dualPreviousSprayVolume = v.dualPreviousSprayVolume;
    m_laserOffset = v.laserOffset;
    m_smileyCD = v.smileyCD;
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_jobName = v.jobName;
        m_aircraftName = v.aircraftName;
        m_pilotName = v.pilotName;
    }
    // Set only once every value above is in place, so an exit before a full read never writes
    // start values over the pilot's settings.
    m_settingsLoaded = true;

    SVLButton::SetNightMode(DisplayMode != 0);
    g_Logging.SetInterval(m_loggingInterval);
    // Logging is switched by m_loggingOn, which this table does not read: it keeps the value the
    // document already had.
    g_Logging.SetLoggingOn(m_loggingOn);
    m_prescriptionMap->SetDefaultRate(g_FlowControl.TargetRate);
    // The unit system just read becomes the one in force, matching the values on screen to the
    // file.
    g_Units.UnitsInEffect = g_Units.UnitSystem.load();
    if (CAltivexDev* laser = CAltivexDev::Instance())
        laser->SetOffset(m_laserOffset);
}

void CVelmoraDoc::LoadSaveUnits(int mode)
{
    // The eight unit atomics are copied into plain ints for the table. Positions 0 to 7 in v match
    // the rows below.
    std::atomic<int>* const units[] = {&g_Units.UnitSystem, &g_Units.Distance, &g_Units.Speed,
                                       &g_Units.Volume,     &g_Units.Area,     &g_Units.Altitude,
                                       &g_Units.XTrack,     &g_Units.Temperature};
    int32_t v[std::size(units)];
    for (size_t i = 0; i < std::size(units); ++i)
        v[i] = units[i]->load();
    const char* const* names = UnitSettings::kSystemNames;
    const INIITEM table[] = {
        {"Units", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Global Units", INI_ENUM, &v[0], "US", names, 3, nullptr, nullptr},
        {"Distance Unit", INI_ENUM, &v[1], "US", names, 3, nullptr, nullptr},
        {"Speed Unit", INI_ENUM, &v[2], "US", names, 3, nullptr, nullptr},
        {"Volume Unit", INI_ENUM, &v[3], "US", names, 3, nullptr, nullptr},
        {"Area Unit", INI_ENUM, &v[4], "US", names, 3, nullptr, nullptr},
        {"Altitude Unit", INI_ENUM, &v[5], "US", names, 3, nullptr, nullptr},
        {"XTrack Unit", INI_ENUM, &v[6], "US", names, 3, nullptr, nullptr},
        {"Temperature Unit", INI_ENUM, &v[7], "US", names, 3, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
    // A write leaves the atomics as they were. Only a read stores the values back.
    if (mode == 1)
        return;
    for (size_t i = 0; i < std::size(units); ++i)
        *units[i] = v[i];
}

void CVelmoraDoc::LoadSaveGateSettings(int mode)
{
    // Read into a copy and swapped in whole: the gate controller reads the record on the flow
    // timer's thread.
    GateSettings g = GetGateSettings();
    const INIITEM table[] = {
        {"PWX", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Base Speed", INI_INT, &g.BaseSpeed, "150", 0, 0, nullptr, nullptr},
        {"Every Speed", INI_INT, &g.EverySpeed, "5", 0, 0, nullptr, nullptr},
        {"Density Offset", INI_INT, &g.DensityOffset, "8", 0, 0, "0", "17"},
        {"Default Level", INI_INT, &g.DefaultLevel, "8", 0, 0, "0", "192"},
        {"Gate Level_1", INI_INT, &g.GateLevel[0], "0", 0, 0, "0", "192"},
        {"Gate Level_2", INI_INT, &g.GateLevel[1], "6", 0, 0, "0", "192"},
        {"Gate Level_3", INI_INT, &g.GateLevel[2], "7", 0, 0, "0", "192"},
        {"Gate Level_4", INI_INT, &g.GateLevel[3], "8", 0, 0, "0", "192"},
        {"Gate Level_5", INI_INT, &g.GateLevel[4], "10", 0, 0, "0", "192"},
        {"Gate Level_6", INI_INT, &g.GateLevel[5], "11", 0, 0, "0", "192"},
        {"Gate Level_7", INI_INT, &g.GateLevel[6], "12", 0, 0, "0", "192"},
        {"Gate Level_8", INI_INT, &g.GateLevel[7], "14", 0, 0, "0", "192"},
        {"Gate Level_9", INI_INT, &g.GateLevel[8], "15", 0, 0, "0", "192"},
        {"Gate Level_10", INI_INT, &g.GateLevel[9], "17", 0, 0, "0", "192"},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
    if (mode != 1)
        SetGateSettings(g);
}

void CVelmoraDoc::ReloadAllSettings(bool load)
{
    // Document settings come first, then the last pattern, whose width and area rest on them. The
    // application section and the view's settings follow.
    LoadSaveSettings(load);
    if (load)
        LoadLastPattern();
    else
        SaveLastPattern();
    theApp.LoadSaveApplicationSection(load ? 1 : 0);  // its mode 1 reads
    if (g_pView) {
        // [SwathView], and [Lightbar] with it in the same direction.
        g_pView->SerializeViewSettings(load);
        // The display values just read are the ones in force, as at start-up.
        if (load)
            g_pView->ResetScale();
    }
}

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

std::string CVelmoraDoc::GetJobNameCopy() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_jobNameCopy;
}

void CVelmoraDoc::SetJobNameCopy(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_jobNameCopy = name;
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
    // Without a valid fix there is no local time. With one, a fix time that is not yet valid is
    // asked for again.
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

void CVelmoraDoc::ClearFieldTotals()
{
    // Clears the field's totals and spray times. m_totalAreaSprayed is left as it was.
    m_fieldArea = 0.0;
    m_quantityApplied = 0.0;
    m_dualQuantityApplied = 0.0;
    m_swathQuantity = 0.0;
    m_dualSwathQuantity = 0.0;
    m_sprayTime = 0.0f;
    m_previousSprayTime = 0.0f;
}

void CVelmoraDoc::RecordBoundaryPoint()
{
    // Points are taken only while the swathing object records a boundary and a current fix can be
    // read.
    if (!g_Swathing.IsBoundaryRecording())
        return;
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return;
    // The boundary list is changed under the model lock. The first point starts the first
    // boundary, and later points go onto the last one.
    ModelLockGuard lock(GetModelLock());
    if (m_boundaries.empty())
        m_boundaries.emplace_back();
    RecordedBoundary& boundary = m_boundaries.back();
    boundary.points.push_back(tagLOC2{fix.latitude, fix.longitude});
    // The area is worked out again over every point at each new point, so it always matches the
    // whole outline.
    boundary.areaHa = PolygonAreaHa(boundary.points.data(), static_cast<int>(boundary.points.size()));
}

void CVelmoraDoc::SetNavMode(int mode)
{
    m_navMode = mode;
    if (g_pView) {
        // Flying to a target or a pattern's start: the map fits the way there, and the skip
        // button takes the place of the swath steps.
        const bool toTarget = mode == NAV_SINGLE_TARGET || mode == NAV_PATTERN_TARGET || mode == NAV_PATTERN_START;
        if (toTarget)
            g_pView->SetAutoScale();
        g_pView->EnableSwathButtons(!toTarget);
        g_pView->ShowNavModeButton(!toTarget);
    }
    // The swath width is applied again after each change of mode.
    g_Swathing.ApplySwathWidth(g_Swathing.GetSwathWidth());
}

void CVelmoraDoc::SetTarget(int mode, const tagLOC2& position)
{
    {
        // The target is stored before the mode changes, so code that reacts to the new mode reads
        // the new position.
        std::lock_guard<std::mutex> lock(m_textLock);
        m_target = position;
    }
    SetNavMode(mode);
    // Only a single target sets capture back to idle. The lightbar's pattern state goes idle for
    // every target.
    if (mode == NAV_SINGLE_TARGET)
        g_Swathing.SetCaptureState(CAPTURE_IDLE);
    g_Lightbar.SetPatternStateIdle();
}

tagLOC2 CVelmoraDoc::GetTarget() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_target;
}

SPosGps CVelmoraDoc::GetMarkPosition() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_markPosition;
}

void CVelmoraDoc::SetMarkPosition(const SPosGps& fix)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_markPosition = fix;
}

std::string CVelmoraDoc::GetTargetName() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_targetName;
}

void CVelmoraDoc::SetTargetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_targetName = name;
}

// Acts on reaching the current target. It returns true when a pattern was finished, loaded or
// started, and false otherwise, including when the route moves on to another waypoint.
bool CVelmoraDoc::AdvanceTarget()
{
    bool result = false;
    auto cancel = [] {
        if (g_pView)
            g_pView->CancelTargetNavigation();
    };
    switch (m_navMode) {
    case NAV_SINGLE_TARGET:
        Notice(30900);
        cancel();
        // A pending start finishes the AB capture. Otherwise the pattern is reset, except in
        // return modes 2 and 5 (RMMode3 and RMMode6).
        if (g_Swathing.IsGuidanceStartPending())
            result = g_Swathing.FinishABCapture();
        else if (m_markReturnMode != 2 && m_markReturnMode != 5)
            g_Swathing.ResetPattern();
        break;
    case NAV_ROUTE: {
        const int route = m_currentRoute;
        // The search runs from the next waypoint to 99 and skips missing or unusable ones. From
        // waypoint 3, with 4 missing and 5 usable, the target becomes waypoint 5.
        for (int n = m_currentWpt + 1; n <= kLastWaypoint; ++n) {
            const SWaypoint* wpt = g_Waypoints.GetWaypoint(route, n);
            if (!wpt || !IsUsableLatLon(wpt->latitude, wpt->longitude))
                continue;
            m_currentWpt = n;
            m_targetNumber = n;
            SetTargetName(wpt->name);
            m_returnToMark = false;
            SetTarget(NAV_ROUTE, tagLOC2{wpt->latitude, wpt->longitude});
            Notice(30930);
            g_Swathing.SetGuidanceStartPending(false);
            // The route goes on, so the early return skips the cancel below. The pending-start
            // flag is cleared just above.
            return false;
        }
        // No waypoint is left: navigation ends and the route starts again from waypoint 1.
        Notice(30934);
        cancel();
        m_currentWpt = 1;
        break;
    }
    case NAV_ENTRY_TARGET:
        Notice(30910);
        cancel();
        break;
    case NAV_PATTERN_TARGET:
        Notice(30912);
        cancel();
        // A pending pattern is loaded only if there is one. Without it nothing changes and false
        // is returned.
        if (SPattern* pending = g_Swathing.GetPendingPattern()) {
            g_Swathing.LoadPattern(pending);
            g_Swathing.ClearPendingPattern();
            result = true;
        }
        break;
    case NAV_PATTERN_START:
        Notice(30912);
        cancel();
        // The stored pattern is read back and guidance starts on it at once.
        LoadLastPattern();
        g_Swathing.StartGuidance();
        g_Swathing.ClearPendingPattern();
        result = true;
        break;
    default:
        break;
    }
    // Every case, apart from the route's early return, clears the pending start.
    g_Swathing.SetGuidanceStartPending(false);
    return result;
}

void CVelmoraDoc::SaveLastPattern()
{
    SPattern* pattern = g_Swathing.GetCurrentPattern();
    // Without a current pattern nothing is written, and the stored one stays.
    if (!pattern)
        return;
    // The pattern's keys in one rewrite: a kill never leaves one pattern's line with another's
    // type or swath.
    std::vector<plat::ProfileKey> keys;
    AddLastPattern(keys, "Pattern Direction", g_Swathing.GetDirection() == PD_LEFT ? "LEFT" : "RIGHT");
    AddLastPattern(keys, "Manual Swath Number", plat::Format("%d", g_Swathing.GetManualSwathNumber()));
    AddLastPattern(keys, "Max Swaths", plat::Format("%d", g_Swathing.GetMaxSwaths()));
    AddLastPattern(keys, "Pattern Swath Number", plat::Format("%d", g_Swathing.GetPatternSwathNumber()));
    AddLastPattern(keys, "Pattern Type", PatternShortName(g_Swathing.GetPatternType()));
    // The trailing space in the width and area does not matter when read back: ReadNumbers stops
    // after the number.
    AddLastPattern(keys, "Swath Width", plat::Format("%.6lf ", g_Swathing.GetSwathWidth()));
    AddLastPattern(keys, "Field Area", plat::Format("%.1f ", m_fieldArea.load()));
    AddLastPattern(keys, "Total Field Number", plat::Format("%d", TotalFields.load()));
    if (pattern->GetType() == PT_MULTI_BACK_TO_BACK) {
        for (int i = 0; i < pattern->GetABLinesUsed(); ++i) {
            if (const ABLINE* line = pattern->GetABLine(i)) {
                AddPoint(keys, 2 * i, line->A, line->isASet);
                AddPoint(keys, 2 * i + 1, line->B, line->isBSet);
            }
        }
    } else if (const ABLINE* line = pattern->GetABLine(0)) {
        AddPoint(keys, 0, line->A, line->isASet);
        AddPoint(keys, 1, line->B, line->isBSet);
        if (pattern->HasPointC()) {
            AddLastPattern(keys, "Closed", "Y");
            AddPoint(keys, 2, line->C, line->isCSet);
        } else {
            AddLastPattern(keys, "Closed", "N");
        }
    }
    plat::WriteProfileKeys(plat::ProfileFile(), keys);
}

void CVelmoraDoc::LoadLastPattern()
{
    g_Swathing.ResetPattern();
    // The stored pass is read before the pattern reset below rebuilds anything.
    const int pass = ReadLastPatternInt("Pattern Swath Number", 0);

    // The reset freed the pattern: it is built again, of the stored type or of the one the
    // pilot just chose, so the stored line has a pattern to go into.
    const int storedType = PatternIndexFromShortName(ReadLastPattern("Pattern Type", "BK-BK"));
    const int currentType = g_Swathing.GetPatternType();
    const bool typeChanged = storedType != currentType;
    // m_keepPatternRequest keeps the type, and later the width, that the pilot just chose. It is
    // cleared on every way out of this method.
    g_Swathing.SetPatternType(m_keepPatternRequest ? currentType : storedType);
    // The stored pass goes to the pattern just built, to agree with the stored swath.
    g_Swathing.SetPatternSwathNumber(pass);
    // Only LEFT and RIGHT are sides to fly; INIT and anything else read as RIGHT.
    const int direction = IndexOfText(ReadLastPattern("Pattern Direction", "RIGHT"), kDirectionNames,
                                      static_cast<int>(std::size(kDirectionNames)), PD_RIGHT);
    g_Swathing.SetDirection(direction == PD_LEFT ? PD_LEFT : PD_RIGHT);

    g_Swathing.SetMaxSwaths(ReadLastPatternInt("Max Swaths", 0));
    if (m_keepPatternRequest) {
        g_Swathing.SetSwathWidth(g_Swathing.GetSwathWidth());
    } else {
        double width = 0.0;
        if (ReadNumbers(ReadLastPattern("Swath Width", ""), &width, 1) == 1)
            g_Swathing.SetSwathWidth(width);
    }
    double area = 0.0;
    if (ReadNumbers(ReadLastPattern("Field Area", ""), &area, 1) == 1)
        m_fieldArea = area;
    // A field count outside 1 to 9 leaves TotalFields as it was. When the key is missing, the
    // fallback 3 is used.
    const int fields = ReadLastPatternInt("Total Field Number", 3);
    if (fields >= 1 && fields <= 9)
        TotalFields = fields;
    g_Swathing.SetManualSwathNumber(ReadLastPatternInt("Manual Swath Number", 0));

    SPattern* pattern = g_Swathing.GetCurrentPattern();
    ABLINE* line = pattern ? pattern->GetABLine(0) : nullptr;
    // With no line there is nothing to put points into, so the request is cleared and nothing more
    // is read.
    if (!line) {
        m_keepPatternRequest = 0;
        return;
    }
    // C is looked for only when the file says the pattern was closed and the type now built has a
    // point C.
    const bool expectC = ReadLastPattern("Closed", "N") != "N" && pattern->HasPointC();

    // The set flags are cleared so that only points read from the file count as captured.
    line->isASet = 0;
    line->isBSet = 0;
    line->isCSet = 0;
    // The stored points carry the offset shift they were flown with.
    tagLOC3 a;
    tagLOC3 b;
    const bool haveA = ReadPoint(0, a);
    const bool haveB = ReadPoint(1, b);
    if (haveA)
        pattern->SetStoredABPoint(0, a);
    if (haveB)
        pattern->SetStoredABPoint(1, b);
    // Both A and B present mark the pattern active and locked, even if the check below later finds
    // them unusable.
    if (haveA && haveB) {
        m_patternActive = true;
        m_patternLocked = true;
    }

    if (pattern->GetType() == PT_MULTI_BACK_TO_BACK) {
        for (int i = 1; i < TotalFields.load() && i < pattern->GetABLineCapacity(); ++i) {
            tagLOC3 p;
            if (ReadPoint(2 * i, p))
                pattern->SetStoredABPoint(2 * i, p);
            if (ReadPoint(2 * i + 1, p))
                pattern->SetStoredABPoint(2 * i + 1, p);
        }
        m_keepPatternRequest = 0;
        return;
    }

    if (m_keepPatternRequest) {
        // Only a type change to one that needs C, made while the pilot asked to keep the pattern,
        // asks for C. Otherwise guidance starts on the stored A and B.
        if (typeChanged && expectC) {
            // The new type needs its point C: the pilot marks it at the far edge.
            ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30051), PickDayNightEntry(MessageColours, 2),
                             PickDayNightEntry(MessageColours, 3), kPointCNoticeMs, true);
            g_Lightbar.SetPatternStateDone();
            g_Lightbar.ClearIndicators();
            g_Swathing.AwaitPointC();
        } else {
            g_Swathing.StartGuidance();
        }
    } else if (expectC) {
        tagLOC3 c;
        if (ReadPoint(2, c))
            pattern->SetStoredABPoint(2, c);
        // When C was read from the file, no more points are asked for.
        g_Swathing.SetMorePoints(false);
    }
    // A and B must be set and usable, and C only if it is set. Otherwise the pilot is told and the
    // AB line count is reset.
    const bool usable = line->isASet && line->isBSet && IsUsableLoc(line->A) && IsUsableLoc(line->B) &&
                        (!line->isCSet || IsUsableLoc(line->C));
    if (!usable) {
        Notice(30918);
        g_Swathing.ResetABLineCount();
    }
    m_keepPatternRequest = 0;
}

void CVelmoraDoc::GoToLastPatternStart()
{
    // An empty direction or "INIT" counts as no pattern having been flown.
    const std::string direction = ReadLastPattern("Pattern Direction", "");
    tagLOC3 a;
    // A stored point A that is missing or not a place on earth is no start to fly to either.
    if (direction.empty() || direction == "INIT" || !ReadPoint(0, a) || !IsUsableLoc(a)) {
        Notice(30916);
        return;
    }
    // The pattern is reset before the start becomes the target. AdvanceTarget later reads it back
    // from the file when the start is reached.
    g_Swathing.ResetPattern();
    SetTarget(NAV_PATTERN_START, tagLOC2{a.latitude, a.longitude});
    if (g_pView)
        g_pView->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 30940), 0);
}

// ---- The menus and the caption ----

void CVelmoraDoc::RefreshCaption()
{
    // Only a CMainFrame main window has a caption to update. Otherwise the call does nothing.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->UpdateCaption();
}

void CVelmoraDoc::RememberPatternType()
{
    m_rememberedPatternType = g_Swathing.GetPatternType();
}

bool CVelmoraDoc::CheckQuicktrackSwitch()
{
    // Returns true to carry on. Switching into QuickTrack X from another type instead records that
    // type and opens its settings screen, returning false, so the screen opens once for each
    // switch.
    if (g_Swathing.IsEngaged())
        return true;
    const int type = g_Swathing.GetPatternType();
    if (type == m_rememberedPatternType || type != PT_QUICKTRACK_X)
        return true;
    // The type is recorded first, so the next check passes without opening the screen again.
    m_rememberedPatternType = PT_QUICKTRACK_X;
    g_KeyProcess.ResetMode();
    g_Menus.GoToScreen(MENU_QTX_SETTINGS);
    return false;
}
