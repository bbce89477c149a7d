// The flow controller's settings: the four sections of the profile file and the boom's, the
// setters the pages call, the unit conversions of the pages and the data fields, and the valve's
// response curve.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/SIniFile.h"
#include "foundation/SMsg.h"
#include "guidance/BlockText.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinPath.h"

namespace {

// Reads and writes the flow controller's settings in the profile file: the FlowCtrl, Skimwell and
// Rivulon sections, the response curve section and the boom's own keys. LoadSaveSettings drives
// all of them. A read copies each section into locals, writes them back to the live fields and
// passes them through the setters, so derived flags and controller messages follow. A save gathers
// every key into one list and writes the file once. The page setters check ranges, mark the
// channel values they change and save straight away. The unit tables convert rates and quantities
// between the stored metric values and the units shown on the pages.
constexpr const char* kFlowCtrlSection = "FlowCtrl";
constexpr const char* kSkimwellSection = "Skimwell";
constexpr const char* kRivulonSection = "Rivulon";
constexpr const char* kCurveSection = "FlowCtrlResponseCurve";
constexpr const char* kCurveCountKey = "NumFcrcEnts";

constexpr double kMaxMeterCal = 99999.0;
// SetTad accepts 21 to 180, while the Rivulon table's TAD and TAD2 bounds are 20 to 180.
constexpr int kMinTadSet = 21;  // the pages' lowest; the file admits 20
constexpr int kMaxTad = 180;
constexpr int kMaxValveCal = 10000;
constexpr double kLeadTimeInUse = 0.05;  // seconds
// Below this the width of two curve points counts as none.
constexpr double kCurveStep = 0.000001;
// LookupResponseCurve returns this opening when no segment of the curve holds the ratio, including
// when the curve is empty.
constexpr double kNoCurveOpening = 0.3;

// A stored curve point: 0 <= x < 1001 and 0 < y <= 1. The program's own default curve begins at
// x = 0, so a curve it wrote is read back whole.
bool IsCurvePoint(double x, double y)
{
    // The upper bound of 1001 admits the default curve's final point at x = 1000.
    return x >= 0.0 && x < 1001.0 && y > 0.0 && y <= 1.0;
}

// "%lf,%lf", the same in every locale.
bool ParseCurvePoint(const std::string& text, ResponseCurvePoint& point)
{
    const char* end = text.data() + text.size();
    // A comma must follow the first number directly; "0.5 ,0.2" is rejected.
    const char* p = ParseBlockDouble(text.data(), end, point.x);
    if (!p || p == end || *p != ',')
        return false;
    return ParseBlockDouble(p + 1, end, point.y) != nullptr;
}

std::string CurveKey(int index)
{
    // The index is zero-padded to two digits, so index 3 gives "Fcrc03L" and index 123 gives
    // "Fcrc123L".
    return plat::Format("Fcrc%02dL", index);
}

// The index a key of the curve section names, when it is "Fcrc%02dL" of one (in any case).
bool CurveKeyIndex(const std::string& key, int& index)
{
    // Seven characters is the shortest possible key: "Fcrc", two digits and "L".
    if (key.size() < 7 || !plat::EqualNoCase(key.substr(0, 4), "Fcrc"))
        return false;
    int64_t value = 0;
    size_t i = 4;
    for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
        value = value * 10 + (key[i] - '0');
        // The check runs after each digit, so a long run of digits stops here before the int64 can
        // overflow.
        if (value > INT32_MAX)
            return false;
    }
    if (i + 1 != key.size() || (key[i] != 'L' && key[i] != 'l'))
        return false;
    index = static_cast<int>(value);
    // Comparing with the key this index would produce rejects other spellings of the same number:
    // "Fcrc007L" parses to 7, but CurveKey(7) is "Fcrc07L", so it is refused.
    return plat::EqualNoCase(key, CurveKey(index));
}

// How a rate per hectare is shown: value = rate x toMul / toDiv, read back as entry x fromMul /
// fromDiv, by product and by whether volume and area are metric.
struct RateUnitRow {
    bool dry;
    bool metricVolume;
    bool metricArea;
    double toMul, toDiv;
    double fromMul, fromDiv;
    uint32_t label;
};

// The eight rows cover every combination of dry, metricVolume and metricArea. For example, with
// liquid, metric volume and non-metric area, 100 L/ha shows as 100 x 1 / 2.4710538, about 40.47.
constexpr RateUnitRow kRateUnits[] = {
    {false, false, false, 0.1069066357161074, 1.0, 9.353956312454907, 1.0, SMsg::Key(MSG_MAIN, 1381)},
    {false, false, true, 0.26417205, 1.0, 3.7854118177907163, 1.0, SMsg::Key(MSG_MAIN, 1382)},
    {false, true, false, 1.0, 2.471053814671653, 1.0, 0.40468564224000003, SMsg::Key(MSG_MAIN, 1392)},
    {false, true, true, 1.0, 1.0, 1.0, 1.0, SMsg::Key(MSG_MAIN, 1391)},
    {true, false, false, 0.8921791216197045, 1.0, 1.120851156194456, 1.0, SMsg::Key(MSG_MAIN, 1383)},
    {true, false, true, 2.2046226218487757, 1.0, 0.45359237, 1.0, SMsg::Key(MSG_MAIN, 1384)},
    {true, true, false, 1.0, 2.471053814671653, 1.0, 0.40468564224000003, SMsg::Key(MSG_MAIN, 1394)},
    {true, true, true, 1.0, 1.0, 1.0, 1.0, SMsg::Key(MSG_MAIN, 1393)},
};

// Quantities: litres to US gallons, kilograms to pounds, unless the volume unit is metric.
struct QuantityUnitRow {
    bool dry;
    double toDisplay;
    double fromDisplay;
    const char* names[3];  // by "Volume Unit"
};

// Row 0 is used for liquid and row 1 for dry. The quantity conversions use the same factors as the
// non-metric-volume, metric-area rate rows.
constexpr QuantityUnitRow kQuantityUnits[] = {
    {false, 0.26417205, 3.7854118177907163, {"Gallons", "Gallons", "Liters"}},
    {true, 2.2046226218487757, 0.45359237, {"Lb", "Lb", "Kg"}},
};

// A lead time is kept whatever its size and used only when it is above 0.05 s either way.
void SetLeadTime(std::atomic<double>& time, std::atomic<bool>& inUse, double seconds)
{
    time = seconds;
    // For example, -0.08 s is kept and enabled, while 0.05 s is kept but disabled.
    inUse = std::fabs(seconds) > kLeadTimeInUse;
}

bool IsMetric(const std::atomic<int>& unit)
{
    return unit.load() == UNITS_METRIC;
}

}  // namespace

// ---- Settings ----

SkimwellParams CFlowControl::GetSkimwellParams() const
{
    std::lock_guard<std::mutex> lock(m_skimwellLock);
    return m_skimwell;
}

void CFlowControl::SetSkimwellParams(const SkimwellParams& params)
{
    std::lock_guard<std::mutex> lock(m_skimwellLock);
    m_skimwell = params;
}

void CFlowControl::LoadSaveSettings(int mode)
{
    // Modes 0 and 2 read through SIniFile::Process, and mode 1 saves. A mode outside 0 to 2 skips
    // the three sections and only rereads the curve and hands the mode to the boom.
    SIniFile& profile = theApp.m_IniFile;
    // A save (mode 1) collects every key and writes the file once: whole, and nothing written
    // when nothing changed (the flow thread saves on every line while the kind is unknown).
    std::vector<plat::ProfileKey> saved;
    const auto run = [&](const INIITEM* table) {
        if (mode == 1)
            SIniFile::AddTableKeys(table, saved);
        else
            profile.Process(table, mode);
    };
    if (mode == 0 || mode == 1 || mode == 2) {
        // The tables read into and write from plain copies: the flow cycle reads these fields
        // while a page saves or reloads them.
        struct {
            int32_t ctrlType, ctrlMode, pellamUnits, boomMode, currentBoomMode, valveCal, zPolyNudgeMs;
            double targetRate, vrateLeadTime, edgeLeadTimeOn, edgeLeadTimeOff, meterCal, dualMeterCal;
            double valveMaxFlow, dualTargetRate;
            unsigned char autoBoom;
        } f{CtrlType, CtrlMode, PellamUnits, BoomMode, CurrentBoomMode, ValveCal, ZPolyNudgeMS,
            TargetRate, VrateLeadTime, EdgeLeadTimeOn, EdgeLeadTimeOff, MeterCal, DualMeterCal,
            ValveMaxFlowLHa, DualTargetRate, static_cast<unsigned char>(AutoBoom ? 1 : 0)};
        const INIITEM flowCtrl[] = {
            {kFlowCtrlSection, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
            {"CtrlType", INI_ENUM, &f.ctrlType, "OFF", kCtrlTypeNames, 7, nullptr, nullptr},
            {"CtrlMode", INI_ENUM, &f.ctrlMode, "Liquid", kCtrlModeNames, 2, nullptr, nullptr},
            {"TargetRate", INI_DOUBLE, &f.targetRate, "46.7697816", 0, 5, nullptr, nullptr},
            {"VrateLeadTime", INI_DOUBLE, &f.vrateLeadTime, "0.50", 0, 5, nullptr, nullptr},
            {"EdgeLeadTimeOn", INI_DOUBLE, &f.edgeLeadTimeOn, "0.10", 0, 5, nullptr, nullptr},
            {"EdgeLeadTimeOff", INI_DOUBLE, &f.edgeLeadTimeOff, "0.10", 0, 5, nullptr, nullptr},
            {"MeterCal", INI_DOUBLE, &f.meterCal, "125", 0, 1, nullptr, nullptr},
            {"DualMeterCal", INI_DOUBLE, &f.dualMeterCal, "3015", 0, 1, nullptr, nullptr},
            {"ValveCal", INI_LONG, &f.valveCal, "13", 0, 0, nullptr, nullptr},
            {"PellamUnits", INI_ENUM, &f.pellamUnits, "Gallons", kPellamUnitNames, 3, nullptr, nullptr},
            {"BoomMode", INI_ENUM, &f.boomMode, "All", kBoomModeNames, 3, nullptr, nullptr},
            {"CurrentBoomMode", INI_ENUM, &f.currentBoomMode, "All", kBoomModeNames, 3, nullptr, nullptr},
            {"AutoBoom", INI_BOOL, &f.autoBoom, "N", 0, 0, nullptr, nullptr},
            {"ZPolyNudgeMS", INI_INT, &f.zPolyNudgeMs, "400", 0, 0, nullptr, nullptr},
            {"ValveMaxFlowLHa", INI_DOUBLE, &f.valveMaxFlow, "56.12374", 0, 5, nullptr, nullptr},
            {"DualTargetRate", INI_DOUBLE, &f.dualTargetRate, "1.8925", 0, 5, nullptr, nullptr},
            {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        };
        run(flowCtrl);
        // The read values are stored first, and then the setters run with the same values. The
        // setters recompute derived state and send units, meter calibration and lead times to the
        // controller. Their range checks can keep an earlier value, but the fields were already
        // assigned.
        if (mode != 1) {
            CtrlType = f.ctrlType;
            CtrlMode = f.ctrlMode;
            TargetRate = f.targetRate;
            VrateLeadTime = f.vrateLeadTime;
            EdgeLeadTimeOn = f.edgeLeadTimeOn;
            EdgeLeadTimeOff = f.edgeLeadTimeOff;
            MeterCal = f.meterCal;
            DualMeterCal = f.dualMeterCal;
            ValveCal = f.valveCal;
            PellamUnits = f.pellamUnits;
            ZPolyNudgeMS = f.zPolyNudgeMs;
            ValveMaxFlowLHa = f.valveMaxFlow;
            DualTargetRate = f.dualTargetRate;
            // The boom modes always start at both sides, whatever the file holds.
            AutoBoom = false;
            BoomMode = 0;
            CurrentBoomMode = 0;
            // This call refreshes the variable-rate and zone flags, which also depend on whether a
            // prescription map is loaded at this moment.
            SetCtrlType(f.ctrlType);
            SendUnits(f.pellamUnits);
            SetVrateLeadTime(f.vrateLeadTime);
            SetEdgeLeadTimeOn(f.edgeLeadTimeOn);
            SetEdgeLeadTimeOff(f.edgeLeadTimeOff);
            SetMeterCalAndSend(f.meterCal);
            SetValveCal(f.valveCal);
            SetCurrentBoomMode(0);
        }

        // The Skimwell parameters are read and written as one copy under m_skimwellLock, so the
        // flow cycle never sees a half-updated set.
        SkimwellParams k = GetSkimwellParams();
        const INIITEM skimwell[] = {
            {kSkimwellSection, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
            {"MIN", INI_INT, &k.Min, "15", 0, 0, "0", "100"},
            {"MAX", INI_INT, &k.Max, "100", 0, 0, "0", "100"},
            {"PG", INI_FLOAT, &k.PG, "2.0", 0, 1, "0.0", "10.0"},
            {"IG", INI_FLOAT, &k.IG, "0.0", 0, 1, "0.0", "10.0"},
            {"DG", INI_FLOAT, &k.DG, "5.0", 0, 1, "0.0", "100.0"},
            {"DB", INI_INT, &k.DB, "3", 0, 0, "1", "5"},
            {"DLY", INI_INT, &k.DLY, "500", 0, 0, "0", "800"},
            {"CT", INI_INT, &k.CT, "0", 0, 0, "0", "1"},
            {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        };
        run(skimwell);
        if (mode != 1) {
            // MAX is raised to MIN when it is lower: a file with MIN 40 and MAX 20 loads as 40 and
            // 40.
            k.Max = std::max(k.Max, k.Min);
            SetSkimwellParams(k);
        }

        struct {
            int32_t tad, open, close, tad2, open2, close2, dualDetection;
            unsigned char sprayOff, revPri, revSec;
            float hopper, hopperDual;
        } r{TAD, OPEN, CLOSE, TAD2, OPEN2, CLOSE2, m_dualDetectionState,
            static_cast<unsigned char>(SprayOFF ? 1 : 0), static_cast<unsigned char>(RevPri ? 1 : 0),
            static_cast<unsigned char>(RevSec ? 1 : 0), Hopper, HopperDual};
        const INIITEM rivulon[] = {
            {kRivulonSection, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
            {"TAD", INI_INT, &r.tad, "40", 0, 0, "20", "180"},
            {"OPEN", INI_INT, &r.open, "200", 0, 0, "5", "2000"},
            {"CLOSE", INI_INT, &r.close, "200", 0, 0, "5", "2000"},
            {"TAD2", INI_INT, &r.tad2, "40", 0, 0, "20", "180"},
            {"OPEN2", INI_INT, &r.open2, "100", 0, 0, "5", "2000"},
            {"CLOSE2", INI_INT, &r.close2, "100", 0, 0, "5", "2000"},
            {"SprayOFF", INI_BOOL, &r.sprayOff, "N", 0, 0, nullptr, nullptr},
            {"CTRLMode", INI_INT, &r.dualDetection, "0", 0, 0, nullptr, nullptr},
            {"RevPri", INI_BOOL, &r.revPri, "N", 0, 0, nullptr, nullptr},
            {"RevSec", INI_BOOL, &r.revSec, "N", 0, 0, nullptr, nullptr},
            {"Hopper", INI_FLOAT, &r.hopper, "0.0", 0, 1, "0.0", "3800.0"},
            {"HopperDual", INI_FLOAT, &r.hopperDual, "0.0", 0, 1, "0.0", "3800.0"},
            {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        };
        run(rivulon);
        if (mode != 1) {
            TAD = r.tad;
            OPEN = r.open;
            CLOSE = r.close;
            TAD2 = r.tad2;
            OPEN2 = r.open2;
            CLOSE2 = r.close2;
            SprayOFF = r.sprayOff != 0;
            m_dualDetectionState = r.dualDetection;
            RevPri = r.revPri != 0;
            RevSec = r.revSec != 0;
            Hopper = r.hopper;
            HopperDual = r.hopperDual;
            // The PID setup is sent after all the Rivulon fields are assigned, so it carries the
            // new TAD, OPEN and CLOSE values together.
            SendPidSetup();
        }
    }
    if (mode != 1) {
        ReadResponseCurve();
        std::lock_guard<std::mutex> lock(m_boomLock);
        // The boom is loaded or saved under its lock, in the same mode as the sections above.
        m_boom.LoadSave(profile, mode);
        return;
    }
    AddResponseCurveKeys(saved);
    {
        std::lock_guard<std::mutex> lock(m_boomLock);
        m_boom.AddKeys(saved);
    }
    // This runs only for a save. The curve and boom keys join the section keys, so a single write
    // covers every section.
    plat::WriteProfileKeys(plat::ProfileFile(), saved);
}

void CFlowControl::AddResponseCurveKeys(std::vector<plat::ProfileKey>& keys) const
{
    const std::vector<ResponseCurvePoint> curve = GetResponseCurve();
    // The count goes first, so ReadResponseCurve knows how many indexes to accept.
    keys.push_back({kCurveSection, kCurveCountKey, plat::Format("%d", static_cast<int32_t>(curve.size()))});
    for (size_t i = 0; i < curve.size(); ++i)
        keys.push_back({kCurveSection, CurveKey(static_cast<int>(i)), plat::Format("%.2lf,%.3lf", curve[i].x, curve[i].y)});
}

void CFlowControl::ReadResponseCurve()
{
    // A missing count key reads as -1 and selects the default curve. A count of 0 gives an empty
    // curve, which makes every lookup return kNoCurveOpening.
    const int32_t count = plat::GetProfileInt(kCurveSection, kCurveCountKey, -1);
    std::vector<ResponseCurvePoint> curve;
    if (count < 0) {
        curve = DefaultResponseCurve();
    } else {
        // Only the point keys the section holds are read, in their order: a damaged count
        // (2147483647) asks for no more than that and makes room for no more.
        std::map<int, std::string> keys;
        for (const std::string& key : GetPrivateProfileKeyNames(kCurveSection, plat::ProfileFile())) {
            int index = 0;
            if (CurveKeyIndex(key, index) && index < count)
                keys.emplace(index, key);
        }
        for (const auto& [index, key] : keys) {
            ResponseCurvePoint point;
            // A point that fails to parse or falls outside the range is dropped, and the points on
            // either side become neighbours.
            if (ParseCurvePoint(plat::GetProfileString(kCurveSection, key.c_str(), ""), point) &&
                IsCurvePoint(point.x, point.y))
                curve.push_back(point);
        }
    }
    std::lock_guard<std::mutex> lock(m_curveLock);
    // The curve is built before the lock is taken, so lookups wait only for the swap.
    m_curve = std::move(curve);
}

std::vector<ResponseCurvePoint> CFlowControl::DefaultResponseCurve()
{
    // The 13th point lies left of the 12th: the lookup scans in order, as the controller was
    // tuned with.
    return {{0.0, 0.1},   {0.09, 0.12}, {0.18, 0.13}, {0.26, 0.16}, {0.35, 0.18},
            {0.44, 0.21}, {0.53, 0.23}, {0.61, 0.27}, {0.7, 0.3},   {0.79, 0.33},
            {0.88, 0.39}, {0.96, 0.6},  {0.9, 0.9},   {1.0, 1.0},   {1000.0, 1.0}};
}

std::vector<ResponseCurvePoint> CFlowControl::GetResponseCurve() const
{
    std::lock_guard<std::mutex> lock(m_curveLock);
    return m_curve;
}

double CFlowControl::LookupResponseCurve(double ratio) const
{
    std::lock_guard<std::mutex> lock(m_curveLock);
    // The first segment whose span holds the ratio wins. For example, 0.5 falls between (0.44,
    // 0.21) and (0.53, 0.23) and gives 0.21 + 0.06 / 0.09 x 0.02, about 0.2233.
    for (size_t i = 0; i + 1 < m_curve.size(); ++i) {
        const ResponseCurvePoint& a = m_curve[i];
        const ResponseCurvePoint& b = m_curve[i + 1];
        // The span includes its left end and excludes its right end, so the last x of the curve,
        // and any ratio below the first x, fall through to kNoCurveOpening.
        if (a.x <= ratio && ratio < b.x) {
            const double step = b.x - a.x;
            return step < kCurveStep ? a.y : a.y + (ratio - a.x) / step * (b.y - a.y);
        }
    }
    return kNoCurveOpening;
}

// ---- Setters of the pages ----

bool CFlowControl::IsPrescriptionMapLoaded()
{
    // Each step guards the next, so a missing document or map counts as no map loaded.
    return g_pDoc && g_pDoc->GetPrescriptionMap() && g_pDoc->GetPrescriptionMap()->IsLoaded();
}

void CFlowControl::SetCtrlType(int type)
{
    CtrlType = type;
    const bool mapLoaded = IsPrescriptionMapLoaded();
    m_polygonRate = type == FCT_CONSTANT_RATE_POLY;
    // Dual variable rate counts as variable rate only while a map is loaded. Without one it
    // behaves like the other non-variable types.
    m_variableRate = type == FCT_VARIABLE_RATE || (type == FCT_DUAL_VARIABLE_RATE && mapLoaded);
    // This range test depends on the numeric order of the FCT_ values from FCT_CONSTANT_RATE_POLY
    // to FCT_SPRAY_OFF_ONLY.
    m_zoneControl = type >= FCT_CONSTANT_RATE_POLY && type <= FCT_SPRAY_OFF_ONLY;
    m_perFixSetupPending = 1;
}

void CFlowControl::SetMeterCal(double value, bool dual)
{
    // Written as a negated test, this also rejects NaN, which fails every comparison.
    if (!(value > 0.0 && value <= kMaxMeterCal))
        return;
    // The dual calibration is set only for a dual Rivulon controller. Any other kind takes a dual
    // request as the primary channel's.
    if (dual && GetControllerKind() == FCK_DUAL_RIVULON) {
        DualMeterCal = value;
        m_dualCalChanged = true;
    } else {
        MeterCal = value;
        // The change flag makes AppendChannelFields add the calibration to the next channel
        // sentence.
        m_calChanged = true;
    }
    // The new value is saved at once through the whole-file save.
    LoadSaveSettings(1);
}

// Unlike SetMeterCal, this sets no change flag and does not save; the value goes straight to the
// controller as pulses per volume.
void CFlowControl::SetMeterCalAndSend(double value)
{
    if (!(value > 0.0 && value <= kMaxMeterCal))
        return;
    MeterCal = value;
    SendPulsesPerVolume(value);
}

void CFlowControl::SetTad(int value, bool dual)
{
    if (value < kMinTadSet || value > kMaxTad)
        return;
    if (dual && GetControllerKind() == FCK_DUAL_RIVULON) {
        TAD2 = value;
        m_tad2Changed = true;
    } else {
        TAD = value;
        m_tadChanged = true;
    }
    LoadSaveSettings(1);
}

void CFlowControl::SetValveCal(int value)
{
    // Values outside 1 to 9999 are ignored, and the old calibration stays.
    if (value > 0 && value < kMaxValveCal)
        ValveCal = value;
}

void CFlowControl::SetVrateLeadTime(double seconds)
{
    SetLeadTime(VrateLeadTime, m_vrateLeadEnabled, seconds);
}

void CFlowControl::SetEdgeLeadTimeOn(double seconds)
{
    SetLeadTime(EdgeLeadTimeOn, m_edgeLeadOnEnabled, seconds);
}

void CFlowControl::SetEdgeLeadTimeOff(double seconds)
{
    SetLeadTime(EdgeLeadTimeOff, m_edgeLeadOffEnabled, seconds);
}

void CFlowControl::SetBoomMode(int mode)
{
    BoomMode = mode;
    // The current mode follows a new boom mode only when it is not 0; while it is 0 it stays 0.
    if (CurrentBoomMode.load() != 0)
        SetCurrentBoomMode(mode);
}

void CFlowControl::SetCurrentBoomMode(int mode)
{
    CurrentBoomMode = mode;
    // The swathing's width is reapplied after each change of mode.
    SetSwathWidth(g_Swathing.GetSwathWidth());
}

void CFlowControl::SetDualTargetRate(double rate)
{
    DualTargetRate = rate;
}

double CFlowControl::GetCurrentTargetRate() const
{
    // For a dual Rivulon the primary channel's rate is the fixed TargetRate, and m_desiredRate
    // holds the second channel's computed rate (see TransmitDual).
    return GetControllerKind() == FCK_DUAL_RIVULON ? TargetRate.load() : m_desiredRate.load();
}

double CFlowControl::GetDualCurrentTargetRate() const
{
    return GetControllerKind() == FCK_DUAL_RIVULON ? m_desiredRate.load() : m_dualDesiredRate.load();
}

void CFlowControl::ResetTotals()
{
    m_actualRate = 0.0;
    m_dualActualRate = 0.0;
}

bool CFlowControl::SupportsVariableRate() const
{
    const int kind = GetControllerKind();
    return kind >= FCK_SKIMWELL && kind <= FCK_RV2;
}

// ---- Unit conversions ----

double CFlowControl::ToDisplayQuantity(double quantity, std::string* label) const
{
    // The row, and with it the conversion factor, depends on dry or liquid only; the volume
    // setting decides the name and whether the factor is applied.
    const QuantityUnitRow& row = kQuantityUnits[CtrlMode.load() == FCM_DRY ? 1 : 0];
    // Without a document the value stays metric, and so does its name.
    const int volume = g_pDoc ? g_Units.Volume.load() : UNITS_METRIC;
    if (label)
        *label = row.names[volume >= UNITS_US && volume <= UNITS_METRIC ? volume : UNITS_US];
    // For example, 100 litres of liquid in non-metric volume shows as 100 x 0.26417205, about
    // 26.42.
    return volume == UNITS_METRIC ? quantity : quantity * row.toDisplay;
}

double CFlowControl::FromDisplayQuantity(double quantity) const
{
    if (!g_pDoc || IsMetric(g_Units.Volume))
        return quantity;
    // This is the inverse of ToDisplayQuantity: 26.42 entered for liquid gives about 100.
    return quantity * kQuantityUnits[CtrlMode.load() == FCM_DRY ? 1 : 0].fromDisplay;
}

namespace {

const RateUnitRow& RateUnitFor(int ctrlMode)
{
    const bool dry = ctrlMode == FCM_DRY;
    // Without a document the rate stays per hectare in litres or kilograms.
    const bool metricVolume = !g_pDoc || IsMetric(g_Units.Volume);
    const bool metricArea = !g_pDoc || IsMetric(g_Units.Area);
    for (const RateUnitRow& row : kRateUnits)
        if (row.dry == dry && row.metricVolume == metricVolume && row.metricArea == metricArea)
            return row;
    return kRateUnits[3];
}

}  // namespace

double CFlowControl::ToDisplayRate(double rate, std::string* label) const
{
    const RateUnitRow& row = RateUnitFor(CtrlMode.load());
    if (label)
        *label = g_MsgTable.GetPacked(row.label);
    // Dry product with both units non-metric: 100 kg/ha shows as 100 x 0.89218, about 89.22.
    return rate * row.toMul / row.toDiv;
}

double CFlowControl::FromDisplayRate(double rate) const
{
    const RateUnitRow& row = RateUnitFor(CtrlMode.load());
    // The from factors undo the to factors: 40.47 entered with metric volume and non-metric area
    // gives 40.47 x 0.40468564, about 16.38 per hectare... that is, the value 40.47 returns to
    // about 100 only when it was produced by ToDisplayRate from 100.
    return rate * row.fromMul / row.fromDiv;
}
