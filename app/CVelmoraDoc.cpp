#include "app/CVelmoraDoc.h"

#include "app/CVelmoraApp.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "foundation/STime.h"
#include "guidance/BlockText.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternMultiB2B.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"
#include "ui/TimedMessage.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

CVelmoraDoc* g_pDoc = nullptr;

IMPLEMENT_DYNCREATE(CVelmoraDoc, CDocument)

// There is one document; it is the frame's active one while the main window lives.
CVelmoraDoc* GetActiveDoc()
{
    return AfxGetMainWnd() ? g_pDoc : nullptr;
}

namespace {

constexpr int kLocalTimeTries = 10;
constexpr uint32_t kLocalTimeRetryMs = 10;

constexpr const char* kLastPattern = "Last Pattern";
// How long a navigation notice stays on the map (ms).
constexpr int kNoticeMs = 5000;
// How long the pilot is asked for point C (ms).
constexpr int kPointCNoticeMs = 3000;
// The highest waypoint number of a route.
constexpr int kLastWaypoint = 99;

void Notice(uint16_t number)
{
    if (g_pView)
        g_pView->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, number), kNoticeMs);
}

void WriteLastPattern(const char* key, const std::string& value)
{
    WritePrivateProfileString(kLastPattern, key, value.c_str(), plat::ProfileFile());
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
void WritePoint(int index, const tagLOC3& point, bool set)
{
    const tagLOC3 p = set ? point : tagLOC3{};
    WriteLastPattern(PointKey(index).c_str(),
                     plat::Format("%.7lf %.7lf %.3f", p.latitude, p.longitude, static_cast<double>(p.altitude)));
}

// The numbers a stored value begins with, read the same in every locale; how many were read.
int ReadNumbers(const std::string& text, double* values, int count)
{
    const char* p = text.data();
    const char* end = text.data() + text.size();
    int read = 0;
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
    if (ReadNumbers(ReadLastPattern(PointKey(index).c_str(), ""), v, 3) < 2)
        return false;
    point = tagLOC3{};
    point.latitude = v[0];
    point.longitude = v[1];
    point.altitude = static_cast<float>(v[2]);
    return true;
}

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

void CVelmoraDoc::ClearFieldTotals()
{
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
    if (!g_Swathing.IsBoundaryRecording())
        return;
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return;
    ModelLockGuard lock(GetModelLock());
    if (m_boundaries.empty())
        m_boundaries.emplace_back();
    RecordedBoundary& boundary = m_boundaries.back();
    boundary.points.push_back(tagLOC2{fix.latitude, fix.longitude});
    boundary.areaHa = PolygonAreaHa(boundary.points.data(), static_cast<int>(boundary.points.size()));
}

void CVelmoraDoc::SetNavMode(int mode)
{
    m_navMode = mode;
    if (g_pView) {
        const bool toTarget = mode == NAV_SINGLE_TARGET || mode == NAV_PATTERN_TARGET || mode == NAV_PATTERN_START;
        g_pView->EnableSwathButtons(!toTarget);
    }
    g_Swathing.ApplySwathWidth(g_Swathing.GetSwathWidth());
}

void CVelmoraDoc::SetTarget(int mode, const tagLOC2& position)
{
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_target = position;
    }
    SetNavMode(mode);
    if (mode == NAV_SINGLE_TARGET)
        g_Swathing.SetCaptureState(CAPTURE_IDLE);
    g_Lightbar.SetPatternStateIdle();
}

tagLOC2 CVelmoraDoc::GetTarget() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_target;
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
        if (g_Swathing.IsGuidanceStartPending())
            result = g_Swathing.FinishABCapture();
        else if (m_markReturnMode != 2 && m_markReturnMode != 5)
            g_Swathing.ResetPattern();
        break;
    case NAV_ROUTE: {
        const int route = m_currentRoute;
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
            return false;
        }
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
        if (SPattern* pending = g_Swathing.GetPendingPattern()) {
            g_Swathing.LoadPattern(pending);
            g_Swathing.ClearPendingPattern();
            result = true;
        }
        break;
    case NAV_PATTERN_START:
        Notice(30912);
        cancel();
        LoadLastPattern();
        g_Swathing.StartGuidance();
        g_Swathing.ClearPendingPattern();
        result = true;
        break;
    default:
        break;
    }
    g_Swathing.SetGuidanceStartPending(false);
    return result;
}

void CVelmoraDoc::SaveLastPattern()
{
    SPattern* pattern = g_Swathing.GetCurrentPattern();
    if (!pattern)
        return;
    WriteLastPattern("Pattern Direction", g_Swathing.GetDirection() == PD_LEFT ? "LEFT" : "RIGHT");
    WriteLastPattern("Manual Swath Number", plat::Format("%d", g_Swathing.GetManualSwathNumber()));
    WriteLastPattern("Max Swaths", plat::Format("%d", g_Swathing.GetMaxSwaths()));
    WriteLastPattern("Pattern Swath Number", plat::Format("%d", g_Swathing.GetPatternSwathNumber()));
    WriteLastPattern("Pattern Type", PatternShortName(g_Swathing.GetPatternType()));
    WriteLastPattern("Swath Width", plat::Format("%.6lf ", g_Swathing.GetSwathWidth()));
    WriteLastPattern("Field Area", plat::Format("%.1f ", m_fieldArea.load()));
    WriteLastPattern("Total Field Number", plat::Format("%d", TotalFields.load()));
    if (pattern->GetType() == PT_MULTI_BACK_TO_BACK) {
        for (int i = 0; i < pattern->GetABLinesUsed(); ++i) {
            if (const ABLINE* line = pattern->GetABLine(i)) {
                WritePoint(2 * i, line->A, line->isASet);
                WritePoint(2 * i + 1, line->B, line->isBSet);
            }
        }
        return;
    }
    const ABLINE* line = pattern->GetABLine(0);
    if (!line)
        return;
    WritePoint(0, line->A, line->isASet);
    WritePoint(1, line->B, line->isBSet);
    if (pattern->HasPointC()) {
        WriteLastPattern("Closed", "Y");
        WritePoint(2, line->C, line->isCSet);
    } else {
        WriteLastPattern("Closed", "N");
    }
}

void CVelmoraDoc::LoadLastPattern()
{
    g_Swathing.ResetPattern();
    const int pass = ReadLastPatternInt("Pattern Swath Number", 0);

    // The reset freed the pattern: it is built again, of the stored type or of the one the
    // pilot just chose, so the stored line has a pattern to go into.
    const int storedType = PatternIndexFromShortName(ReadLastPattern("Pattern Type", "BK-BK"));
    const int currentType = g_Swathing.GetPatternType();
    const bool typeChanged = storedType != currentType;
    g_Swathing.SetPatternType(m_keepPatternRequest ? currentType : storedType);
    // The stored pass goes to the pattern just built, to agree with the stored swath.
    g_Swathing.SetPatternSwathNumber(pass);
    const std::string direction = ReadLastPattern("Pattern Direction", "RIGHT");
    g_Swathing.SetDirection(direction == "LEFT" ? PD_LEFT : PD_RIGHT);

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
    const int fields = ReadLastPatternInt("Total Field Number", 3);
    if (fields >= 1 && fields <= 9)
        TotalFields = fields;
    g_Swathing.SetManualSwathNumber(ReadLastPatternInt("Manual Swath Number", 0));

    SPattern* pattern = g_Swathing.GetCurrentPattern();
    ABLINE* line = pattern ? pattern->GetABLine(0) : nullptr;
    if (!line) {
        m_keepPatternRequest = 0;
        return;
    }
    const bool expectC = ReadLastPattern("Closed", "N") != "N" && pattern->HasPointC();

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
    if (haveA && haveB)
        m_patternActive = true;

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
        g_Swathing.SetMorePoints(false);
    }
    const bool usable = line->isASet && line->isBSet && IsUsableLoc(line->A) && IsUsableLoc(line->B) &&
                        (!line->isCSet || IsUsableLoc(line->C));
    if (!usable) {
        Notice(30918);
        g_Swathing.ResetABLineCount();
    }
    m_keepPatternRequest = 0;
}
