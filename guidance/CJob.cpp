#include "guidance/CJob.h"

#include "foundation/ModelLock.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "platform/kernel/Format.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

constexpr double kAcresPerHectare = 2.471053814671653;
// How long the pilot sees that the boundary is full (ms).
constexpr int kBoundaryFullMs = 3000;

}  // namespace

int CJob::AddBoundaryPoint(double latitude, double longitude)
{
    if (GetBoundaryPointCount() >= kMaxBoundaryPoints)
        return JOB_BOUNDARY_FULL;
    if (m_boundary.empty())
        m_boundaryArea = 0.0;
    m_boundary.push_back(tagLOC2{latitude, longitude});
    m_boundaryArea = PolygonAreaHa(m_boundary.data(), GetBoundaryPointCount());
    return 0;
}

int CJob::AddBoundaryPointFromGps()
{
    SPosGps fix;
    int result = 0;
    if (theApp.GetCurrentFix(fix)) {
        result = AddBoundaryPoint(fix.latitude, fix.longitude);
        if (result == JOB_BOUNDARY_FULL)
            ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30416), PickDayNightEntry(MessageColours, 3),
                             PickDayNightEntry(MessageColours, 2), kBoundaryFullMs, false);
    } else
        result = theApp.GetGpsStatus();
    UpdateBoundaryText();
    return result;
}

void CJob::ClearBoundaryPoints()
{
    m_boundary.clear();
    m_boundary.shrink_to_fit();
    m_boundaryArea = 0.0;
}

void CJob::UpdateBoundaryText() const
{
    if (!g_pView)
        return;
    const bool metric = g_Units.Area == UNITS_METRIC;
    const double area = metric ? m_boundaryArea : m_boundaryArea * kAcresPerHectare;
    const std::string unit = g_MsgTable.Get(MSG_MAIN, metric ? 1114 : 1111);
    const std::string text = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30410), GetBoundaryPointCount()) +
                             plat::Format("  %.2lf %s", area, unit);
    g_pView->ShowStatusMessage(text, 0);
}

void CJob::AddPolygon(std::unique_ptr<SPolygon> polygon)
{
    ModelLockGuard lock(GetModelLock());
    m_polygons.push_back(std::move(polygon));
    m_polygonCount = static_cast<int>(m_polygons.size());
}

void CJob::Reset()
{
    ModelLockGuard lock(GetModelLock());
    m_polygons.clear();
    m_polygonCount = 0;
    m_patternCount = 0;
    m_number = -1;
}
