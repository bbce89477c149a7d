#include "guidance/CJob.h"

#include <algorithm>

#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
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
// The sender the gate controller's log names for the cancel of a job's profile.
constexpr int kCancelFromJob = 3;

}  // namespace

void CJob::Reset()
{
    ClearPatterns();
    ClearPolygons();
    // A job's gate profile goes with the job, unless a map's profile took its place.
    bool cancel = false;
    g_FlowControl.UpdateGateProfile([&cancel](GateProfile& p) {
        if (p.jobProfile && !p.mapProfile) {
            p.jobProfile = false;
            p.jobCancel = 1;
            cancel = true;
        }
    });
    if (cancel)
        g_FlowControl.SendGateCancelProfile(kCancelFromJob);
    ModelLockGuard lock(GetModelLock());
    m_number = -1;
    SetName("");
}

int CJob::AddPattern(const SPattern* pattern)
{
    if (!pattern)
        return -1;
    return AddPatternCopy(pattern) ? 0 : -1;
}

int CJob::FindPolygonAtLoc(double latitude, double longitude) const
{
    const int id = SJob::FindPolygonAtLoc(latitude, longitude);
    if (id >= 0)
        return id;
    if (GetBoundaryPointCount() > 2 &&
        PointInPolygon(m_boundary.data(), GetBoundaryPointCount(), tagLOC2{latitude, longitude}))
        return kRecordedBoundaryZone;
    return -1;
}

double CJob::GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const
{
    return NearestPolygonAhead(GetPolygons(), position, heading);
}

int CJob::AddBoundaryPoint(double latitude, double longitude)
{
    // The zone query and the data fields read the points from their threads.
    ModelLockGuard lock(GetModelLock());
    if (GetBoundaryPointCount() >= kMaxBoundaryPoints)
        return JOB_BOUNDARY_FULL;
    if (m_boundary.empty()) {
        m_boundary.reserve(kMaxBoundaryPoints);
        m_boundaryArea = 0.0;
    }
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

int CJob::RemoveLastBoundaryPoint()
{
    {
        ModelLockGuard lock(GetModelLock());
        if (!m_boundary.empty()) {
            m_boundary.pop_back();
            m_boundaryArea = PolygonAreaHa(m_boundary.data(), GetBoundaryPointCount());
        }
    }
    UpdateBoundaryText();
    return 0;
}

int CJob::HasBoundary() const
{
    return GetBoundaryPointCount() >= 3 ? 0 : -1;
}

void CJob::ClearBoundaryPoints()
{
    ModelLockGuard lock(GetModelLock());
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

int CJob::CloseBoundary(int id, int type)
{
    if (id < 0 || m_boundary.empty())
        return -1;
    // The buffer flag is the polygon's dry flag: the gate level page asks for dry material.
    const SPolygon* polygon = CreatePolygon(id, type, m_boundary.data(), GetBoundaryPointCount(), "",
                                            m_boundaryBufferValue, m_boundaryBufferKind, m_boundaryBufferFlag != 0);
    ClearBoundaryPoints();
    return polygon ? 0 : -1;
}
