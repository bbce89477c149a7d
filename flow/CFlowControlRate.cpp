// What rate applies where the aircraft will be: the constant target, the job's zones and the
// prescription map by control type; the lead times that move a fix to where a command takes
// effect; and the boom that zone control switches.
#include "flow/CFlowControl.h"

#include <cmath>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "flow/FlowUnits.h"
#include "foundation/ModelLock.h"
#include "foundation/NumericHelpers.h"
#include "guidance/CJob.h"
#include "guidance/SPMap.h"
#include "guidance/SPolygon.h"
#include "view/CVelmoraView.h"

namespace {

// Rates below this count as none.
constexpr double kMinimumRate = 0.0001;
// Relative rate error below which a boom switched off may nudge the valve on the next approach.
constexpr double kNudgeRateError = 0.3;
// Fixes in a row without a map rate after which the valve is nudged ahead of the next zone.
constexpr uint32_t kApproachMisses = 10;

// The second-generation dry controller, which takes the map's rate whatever the switch.
bool IsDrySecondGeneration()
{
    // Family 1 with variant 2.
    return theApp.m_flowCtrlFamily.load() == 1 && theApp.m_rv2Variant == 2;
}

bool FollowsMapRateAlways(int kind)
{
    return IsGateKind(kind) || IsDrySecondGeneration();
}

bool IsTargetZoneType(int type)
{
    return type == FCT_VARIABLE_RATE || type == FCT_DUAL_VARIABLE_RATE;
}

bool IsPolygonOnlyType(int type)
{
    return type == FCT_CONSTANT_RATE_POLY || type == FCT_SPRAY_OFF_ONLY;
}

}  // namespace

// Subtracted from each lead time. It is 0 when no GPS object exists.
double CFlowControl::GpsDelayCompensation()
{
    SGps* gps = theApp.g_pGps.load();
    return gps ? gps->GetDelayComp() : 0.0;
}

// Returns -1 without a document or a job. Callers treat any negative value as being outside the
// job's polygons.
int CFlowControl::JobPolygonAt(const SPosGps& fix)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc || !doc->GetJob())
        return -1;
    return doc->FindJobPolygonAt(tagLOC2{fix.latitude, fix.longitude});
}

double CFlowControl::MapRateAt(const SPosGps& fix)
{
    CVelmoraDoc* doc = g_pDoc;
    SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
    if (!m_variableRate.load() || !map)
        return -1.0;
    // An index of -1 searches the map's polygons for the one at the fix.
    const double r = map->GetPolygonRateAtLoc(0, fix.latitude, fix.longitude, -1);
    // A shut-off map or a rate of exactly -1 switches the secondary spray-off on.
    if (map->IsShutOff() || r == -1.0)
        SetSecondarySprayOff(1);
    // A negative map rate becomes 0. So this method returns -1 only when variable rate is off or
    // there is no map.
    if (r < 0.0)
        return 0.0;
    // Product code 1 is converted from gallons per acre to litres per hectare, and code 2 from
    // pounds per acre to kilograms per hectare. Any other code passes the rate through unchanged.
    switch (map->GetProductCode()) {
    case 1:
        return r * flowunits::kLitresPerHaFromGalPerAcre;
    case 2:
        return r * flowunits::kKgPerHaFromLbPerAcre;
    default:
        return r;
    }
}

double CFlowControl::RateAtPosition(const SPosGps& fix)
{
    const int type = CtrlType.load();
    double rate = TargetRate.load();
    if (type == FCT_CONSTANT_RATE_POLY && JobPolygonAt(fix) < 0)
        rate = 0.0;
    else if (type == FCT_VARIABLE_RATE && IsPrescriptionMapLoaded()) {
        rate = MapRateAt(fix);
        if (rate < 0.0)
            rate = -1.0;
    }
    // On a dry non-gate controller, a rate of none falls back to the target. A map result of -1
    // therefore becomes TargetRate, while a liquid controller keeps the -1.
    if (CtrlMode.load() == FCM_DRY && !IsGateKind(GetControllerKind()) && rate < kMinimumRate)
        rate = TargetRate.load();
    return rate;
}

double CFlowControl::ComputeTarget(const SPosGps& fix)
{
    const int type = CtrlType.load();
    const int kind = GetControllerKind();
    const bool dual = kind == FCK_DUAL_RIVULON;
    double t = TargetRate.load();
    // Reset on every call. ApplyEdgeLead reads the value the last call left, to choose between the
    // on and off lead times.
    m_belowMinimum = false;

    if (IsPolygonOnlyType(type) && !AutoBoom.load() && JobPolygonAt(fix) < 0)
        t = 0.0;

    // With a zone control type but no map loaded, job polygons with buffers decide the target.
    if (IsTargetZoneType(type) && !IsPrescriptionMapLoaded()) {
        CVelmoraDoc* doc = g_pDoc;
        const bool buffers = kind == FCK_RIVULON || dual || kind == FCK_SLUICOR || kind == FCK_PWX2;
        if (buffers && doc && doc->IsPolygonBufferEnabled()) {
            const double plain = dual ? DualTargetRate.load() : TargetRate.load();
            const int id = JobPolygonAt(fix);
            if (id >= 0) {
                // The job may be closed on the user-interface thread meanwhile: its polygon is
                // read under the model lock.
                int bufferKind = PBK_NONE;
                double bufferValue = 0.0;
                {
                    ModelLockGuard model(GetModelLock());
                    const SPolygon* polygon = doc->GetJob() ? doc->GetJob()->FindPolygonById(id) : nullptr;
                    if (!polygon || polygon->GetCornerCount() < 1 || !polygon->IsInUse())
                        return plain;
                    bufferKind = polygon->GetBufferKind();
                    bufferValue = polygon->GetBufferValue();
                }
                // An OTF buffer's value becomes the gate level on gate kinds. Other kinds return
                // TargetRate, even on the dual controller.
                if (bufferKind == PBK_OTF) {
                    if (kind == FCK_SLUICOR || kind == FCK_PWX2) {
                        // A damaged job's value is held at the level's range.
                        const auto level = Clamped<int16_t>(bufferValue);
                        UpdateGateProfile([level](GateProfile& p) { p.gateLevel = level; });
                        t = level;
                    }
                    return t;
                }
            }
            // Outside every polygon, or in a polygon with any other buffer kind, the plain rate
            // applies and the fix counts as below the minimum.
            m_belowMinimum = true;
            t = plain;
        }
    } else if (IsTargetZoneType(type)) {
        const double r = MapRateAt(fix);
        m_lastMapRate = r;
        m_belowMinimum = r < kMinimumRate;
        // As MapRateAt returns, this happens only when variable rate is off or no map exists.
        if (r < 0.0)
            return -1.0;
        if (!m_belowMinimum.load() && (!AutoBoom.load() || m_boomOn.load() || FollowsMapRateAlways(kind))) {
            m_mapMissCount = 0;
            const bool switchedOn = g_pDoc && g_pDoc->GetSprayOn();
            // With the spray switched off, the dual controller gets 0 and the others get
            // TargetRate, unless the kind always follows the map.
            if (switchedOn || FollowsMapRateAlways(kind))
                t = r;
            else
                t = dual ? 0.0 : TargetRate.load();
            if (r > kMinimumRate)
                m_lastPositiveMapRate = r;
            SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
            if (dual) {
                if (map)
                    map->SetDefaultRate(DualTargetRate.load());
                // On the dual controller, the fallback used between zones is the dual target, not
                // the last map rate.
                m_lastPositiveMapRate = DualTargetRate.load();
            } else if (map) {
                map->SetDefaultRate(TargetRate.load());
            }
        } else {
            // Controllers without zone logic of their own have their valve nudged ahead of
            // the next zone.
            if (kind != FCK_RIVULON && !dual && kind != FCK_SLUICOR) {
                // The counter is reset only when a map rate is taken. The eleventh miss in a row
                // triggers the nudge, once, until BoomControl clears m_nudged.
                if (++m_mapMissCount > kApproachMisses && m_nudgeEnabled.load() && !m_nudged.load())
                    ApproachNudge(fix);
            }
            // Between zones, PELLAM and SLUICOR get 0; other kinds keep the last positive map
            // rate.
            t = (kind == FCK_PELLAM || kind == FCK_SLUICOR) ? 0.0 : m_lastPositiveMapRate.load();
        }
    }

    if (CtrlMode.load() == FCM_DRY && !IsGateKind(kind) && !IsDrySecondGeneration() && t < kMinimumRate)
        t = TargetRate.load();
    return t;
}

bool CFlowControl::ApplyVrateLead(SPosGps& fix) const
{
    // An invalid fix is left unchanged and reported as false.
    if (!fix.IsValid())
        return false;
    if (m_vrateLeadEnabled.load())
        fix.Extrapolate(VrateLeadTime.load() - GpsDelayCompensation());
    return true;
}

bool CFlowControl::ApplyEdgeLead(SPosGps& fix) const
{
    if (!fix.IsValid())
        return false;
    // Below the minimum the boom is about to come on, so the on lead time applies; otherwise the
    // off lead time applies.
    if (m_belowMinimum.load()) {
        if (m_edgeLeadOnEnabled.load())
            fix.Extrapolate(EdgeLeadTimeOn.load() - GpsDelayCompensation());
    } else if (m_edgeLeadOffEnabled.load()) {
        fix.Extrapolate(EdgeLeadTimeOff.load() - GpsDelayCompensation());
    }
    return true;
}

void CFlowControl::BoomControl(const SPosGps& fix, bool insideMapPolygon, int mapPolygonIndex)
{
    const int kind = GetControllerKind();
    if (!m_zoneControl.load() || kind == FCK_PELLAM)
        return;
    const int type = CtrlType.load();
    const bool autoBoom = AutoBoom.load();
    // Types outside both groups leave the boom on.
    bool wanted = true;
    if (IsPolygonOnlyType(type)) {
        wanted = !autoBoom || JobPolygonAt(fix) >= 0;
    } else if (IsTargetZoneType(type) && !IsPrescriptionMapLoaded()) {
        // Without a map, only Rivulon controllers with automatic boom switch by job polygon; every
        // other kind goes off.
        wanted = (kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON) && autoBoom && JobPolygonAt(fix) >= 0;
    } else if (IsTargetZoneType(type)) {
        if (!autoBoom) {
            wanted = true;
        } else if (insideMapPolygon) {
            SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
            // The polygon index found by the caller limits the lookup to that polygon.
            wanted = map && map->GetPolygonRateAtLoc(0, fix.latitude, fix.longitude, mapPolygonIndex) > kMinimumRate;
        } else {
            wanted = false;
        }
        if (m_boomOn.load() && !wanted) {
            double sent = m_lastRateSent.load();
            // A last rate that is not above 0 is replaced by kMinimumRate, so the division cannot
            // be by zero.
            if (!(sent > 0.0))
                sent = kMinimumRate;
            // With 100 sent and 80 measured, the error is 0.2, which is below 0.3, so the nudge is
            // enabled.
            if (std::fabs(m_actualRate.load() - sent) / sent < kNudgeRateError)
                m_nudgeEnabled = true;
            m_nudged = false;
        }
    }
    // SetBoomOn is called only on a change of state.
    if (wanted != (m_boomOn.load() != 0))
        SetBoomOn(wanted);
}

void CFlowControl::SetBoomOnManual(bool on)
{
    // While zone control is on, manual switching is ignored.
    if (!m_zoneControl.load())
        SetBoomOn(on);
}

int CFlowControl::SetBoomOn(bool on)
{
    int result = FCR_OK;
    const int kind = GetControllerKind();
    const bool zones = m_zoneControl.load();
    // The range check relies on the kinds' order from FCK_SKIMWELL to FCK_RV2. Outside that range,
    // or without a view and document, nothing is sent, but m_boomOn still follows.
    if (g_pView && g_pDoc && kind >= FCK_SKIMWELL && kind <= FCK_RV2) {
        switch (kind) {
        case FCK_SKIMWELL:
            result = SendSentence(on ? "$BC,1" : "$BC,0", kSentencePlain);
            break;
        case FCK_RIVULON:
        case FCK_SPRAY_OFF:
            if (on)
                result = SetSprayOffSignal(false);
            else {
                // The spray-off signal is raised only under zone control, but the per-fix setup is
                // marked pending on every switch-off.
                if (zones)
                    result = SetSprayOffSignal(true);
                m_perFixSetupPending = 1;
            }
            break;
        case FCK_DUAL_RIVULON:
            if (on) {
                result = SetSprayOffSignal(false);
                const int second = SetSecondarySprayOff(0);
                // The first error is the one returned; the second channel's result counts only if
                // the first succeeded.
                if (result == FCR_OK)
                    result = second;
            } else {
                if (zones) {
                    result = SetSprayOffSignal(true);
                    const int second = SetSecondarySprayOff(1);
                    if (result == FCR_OK)
                        result = second;
                }
                m_perFixSetupPending = 1;
            }
            break;
        case FCK_SLUICOR:
        case FCK_PWX2:
        case FCK_TRANSLAND:
            // On gate kinds the switch only changes the profile's spray-off word; nothing is
            // written to the port here.
            if (on)
                UpdateGateProfile([](GateProfile& p) { p.sprayOffWord = 0; });
            else {
                if (zones)
                    UpdateGateProfile([](GateProfile& p) { p.sprayOffWord = 1; });
                m_perFixSetupPending = 1;
            }
            break;
        default:  // PELLAM and RV2 switch their boom themselves
            break;
        }
    }
    m_boomOn = on ? 1 : 0;
    return result;
}

double CFlowControl::AreaPerMinute(double width)
{
    CVelmoraView* view = g_pView;
    if (!view)
        return 0.0;
    // With speed in metres per second and width in metres, the result is hectares per minute: 50
    // m/s and a 20 m width give 6.
    return view->m_groundSpeed.load() * 60.0 * width * 0.0001;
}
