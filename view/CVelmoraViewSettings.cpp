// The view's and the lightbar's settings: the [SwathView] and [Lightbar] tables, the LED
// thresholds beside them, and the conversions of layouts older programs stored.
#include "view/CVelmoraView.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "app/UnitSettings.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SIniFile.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "view/DataFieldKind.h"
#include "view/ViewSettings.h"

// These globals hold their defaults until a table read replaces them. The tables below point
// straight at most of them.
uint32_t DelayComp = 125;
uint8_t ManualAdvance = 1;
int32_t Units = 0;
std::atomic<uint8_t> AutoZoom{0};
uint8_t ShowLL = 0;
int32_t CoordinatesFormat = 0;

double LbWidth = 19.812;
int32_t LbStyle = 1;
uint8_t LB_Upper_Bar_Solid = 1;
uint8_t LB_Lower_Bar_Solid = 0;
uint8_t LB_Desense_Factor = 0;
uint8_t LB_Center_LEDS = 0;
int32_t LB_Desense_Value = 50;
uint8_t LB_VBL = 0;
int32_t LbLeft = 1;
int32_t LbZ3LeftCenter = 5;
int32_t LbZ3RightCenter = 3;
int32_t LbRight = 0;
uint8_t Display_Arrows = 0;
double Eccentricity = 0.0;
double BreakPoint = 2.0;
int32_t DIM_Level = 30;
int32_t Z3_Intensity = 30;

// On each view-settings load, a hold below 1000 ms is raised to 1000.
int32_t g_LightbarHoldMs = 4000;

// A nullptr ends the list, as it does the three lists below. CoordinatesFormat is read and written
// through this list.
const char* const kCoordinateFormatNames[] = {"DDD.DDDDDDD", "DDDMM.MMMMM", "DDDMMSS.SSS", nullptr};

namespace {

// The layout this program stores; older ones are converted as they load.
constexpr int32_t kViewIniVersion = 4;
// Yards to metres, for the cross-track thresholds in US units.
constexpr double kYard = 0.9144;

const char* const kUpModes[] = {"AB Line Up", "Course Up", "North Up", nullptr};
const char* const kScreenMotions[] = {"Aircraft Stationary", "Background Stationary", nullptr};
const char* const kScaleModes[] = {"Auto", "Preset", nullptr};

// The table's own copies of the values the view keeps in its blocks or as atomics.
int32_t t_viewIniVersion = 0;
double t_fwdPrediction = 0.5;
uint8_t t_autoZoom = 0;
int32_t t_upMode = 1;
int32_t t_screenMotion = 0;
// The zoom and pan defaults are in percent. Loading a version-0 file divides them by 100, so a
// stored 150 becomes 1.5.
double t_zoomFactor = 100.0;
double t_panFactor = 50.0;
double t_scaleRatio = 2000.0;
int32_t t_scaleMode = 0;

// The table points at the globals and t_ copies, so ReadTable writes into them and AddTableKeys
// reads from them. fields must hold at least five entries. The entry with a null name ends the
// table.
std::vector<INIITEM> SwathViewTable(int32_t* fields)
{
    return {
        {"SwathView", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"ViewIniVersion", INI_INT, &t_viewIniVersion, "0", 0, 0, nullptr, nullptr},
        {"FwdPrediction", INI_DOUBLE, &t_fwdPrediction, "0.5", 0, 4, "0.0", "10.0"},
        {"DelayComp", INI_ULONG, &DelayComp, "125", 0, 0, "0", "5000"},
        {"ManualAdvance", INI_BOOL, &ManualAdvance, "T", 0, 0, nullptr, nullptr},
        {"Units", INI_INT, &Units, "0", 0, 0, nullptr, nullptr},
        {"AutoZoom", INI_BOOL, &t_autoZoom, "F", 0, 0, nullptr, nullptr},
        {"ShowLL", INI_BOOL, &ShowLL, "F", 0, 0, nullptr, nullptr},
        {"UpMode", INI_ENUM, &t_upMode, "Course Up", kUpModes, 0, nullptr, nullptr},
        {"Screen Motion", INI_ENUM, &t_screenMotion, "Aircraft Stationary", kScreenMotions, 0, nullptr, nullptr},
        {"ZoomFactor", INI_DOUBLE, &t_zoomFactor, "100.00", 0, 4, "0.1", "1000.0"},
        {"PanFactor", INI_DOUBLE, &t_panFactor, "50.00", 0, 4, "0.1", "1000.0"},
        {"Scale Ratio", INI_DOUBLE, &t_scaleRatio, "2000.0", 0, 2, "100.0", "1000000.0"},
        {"Scale Mode", INI_ENUM, &t_scaleMode, "Auto", kScaleModes, 0, nullptr, nullptr},
        {"Coordinates Format", INI_ENUM, &CoordinatesFormat, "DDD.DDDDDDD", kCoordinateFormatNames, 0, nullptr, nullptr},
        {"Disp_Field0", INI_ENUM, &fields[0], "VOLSPRAYED", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {"Disp_Field1", INI_ENUM, &fields[1], "FLOWRATE", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {"Disp_Field2", INI_ENUM, &fields[2], "ACRES", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {"Disp_Field3", INI_ENUM, &fields[3], "SPRAYTIME", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {"Disp_Field4", INI_ENUM, &fields[4], "LOGTIMELEFT", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
}

// The same keys serve either section. The old layout reads them from SwathView; everything else
// uses Lightbar.
std::vector<INIITEM> LightbarTable(const char* section)
{
    return {
        {section, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"LbWidth", INI_DOUBLE, &LbWidth, "19.812", 0, 6, nullptr, nullptr},
        {"LbStyle", INI_INT, &LbStyle, "1", 0, 0, nullptr, nullptr},
        {"LB_Upper_Bar_Solid", INI_BOOL, &LB_Upper_Bar_Solid, "T", 0, 0, nullptr, nullptr},
        {"LB_Lower_Bar_Solid", INI_BOOL, &LB_Lower_Bar_Solid, "F", 0, 0, nullptr, nullptr},
        {"LB_Desense_Factor", INI_BOOL, &LB_Desense_Factor, "F", 0, 0, nullptr, nullptr},
        {"LB_Center_LEDS", INI_BOOL, &LB_Center_LEDS, "F", 0, 0, nullptr, nullptr},
        {"LB_Desense_Value", INI_INT, &LB_Desense_Value, "50", 0, 0, "1", "1000"},
        {"LB_VBL", INI_BOOL, &LB_VBL, "F", 0, 0, nullptr, nullptr},
        {"LbLeft", INI_ENUM, &LbLeft, "SWNUM", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {"LbZ3LeftCenter", INI_ENUM, &LbZ3LeftCenter, "ACRES", LightbarFieldKindNames, kLightbarFieldKindCount,
         nullptr, nullptr},
        {"LbZ3RightCenter", INI_ENUM, &LbZ3RightCenter, "HDG", LightbarFieldKindNames, kLightbarFieldKindCount,
         nullptr, nullptr},
        {"LbRight", INI_ENUM, &LbRight, "XTRACK", DataFieldKindNames, kDataFieldKindCount, nullptr, nullptr},
        {"Display_Arrows", INI_BOOL, &Display_Arrows, "F", 0, 0, nullptr, nullptr},
        {"Eccentricity", INI_DOUBLE, &Eccentricity, "0.0", 0, 0, nullptr, nullptr},
        {"BreakPoint", INI_DOUBLE, &BreakPoint, "2.0", 0, 0, nullptr, nullptr},
        {"DIM_Level", INI_INT, &DIM_Level, "30", 0, 0, nullptr, nullptr},
        {"Z3_Intensity", INI_INT, &Z3_Intensity, "30", 0, 0, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
}

// Keys are numbered from 1, so array slot i uses key i + 1.
std::string XTrackKey(int n)
{
    return plat::Format("LED_XTrack_%d", n);
}

std::string HdgAngKey(int n)
{
    return plat::Format("LED_HdgAng_%d", n);
}

// The default for threshold n is n metres in metric units, otherwise n yards in metres. Example: n
// = 2 gives 2.0 or 1.8288.
float XTrackDefault(int n)
{
    const bool metric = g_Units.XTrack.load() == UNITS_METRIC;
    return static_cast<float>(metric ? n : n * kYard);
}

float HdgAngDefault(int n)
{
    // The first heading threshold is half a unit, then n - 1. Example: n = 1 gives 0.5, n = 2
    // gives 1, n = 5 gives 4.
    return n == 1 ? 0.5f : static_cast<float>(n - 1);
}

// The number a key holds, read the same in every locale; false for a missing or empty key or
// one without a number.
bool ReadStoredNumber(const char* section, const char* key, double& value)
{
    // An empty default means a missing key gives an empty string, which from_chars rejects. At
    // most 64 characters are read.
    const std::string text = GetPrivateProfileString(section, key, "", plat::ProfileFile(), 64);
    const char* p = text.c_str();
    // Leading blanks and one plus sign are skipped because from_chars accepts neither. Text after
    // the number is ignored, so "2.5 m" reads as 2.5.
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    return std::from_chars(p, text.c_str() + text.size(), value).ec == std::errc();
}

// A stored threshold; the default where the key gives no number.
float ReadThreshold(const char* section, const std::string& key, float def)
{
    double value = 0.0;
    return ReadStoredNumber(section, key.c_str(), value) ? static_cast<float>(value) : def;
}

// Whether a zoom or pan key holds a number the table takes (0.1 to 1000).
bool StoredInRange(const char* key)
{
    double value = 0.0;
    // A value outside 0.1 to 1000 counts as missing, so the caller falls back to the fraction
    // default.
    return ReadStoredNumber("SwathView", key, value) && value >= 0.1 && value <= 1000.0;
}

}  // namespace

void CVelmoraView::ResetLedXTrackDefaults()
{
    for (int i = 0; i < kLedXTrackCount; ++i)
        m_ledXTrack[i] = XTrackDefault(i + 1);
}

void CVelmoraView::ResetLedHdgAngDefaults()
{
    for (int i = 0; i < kLedHdgAngCount; ++i)
        m_ledHdgAng[i] = HdgAngDefault(i + 1);
}

void CVelmoraView::ResetViewDefaults()
{
    // Only the first two display fields are reset here. A load fills all five from the table
    // afterwards.
    Disp_Field[0] = DFK_VOLSPRAYED;
    Disp_Field[1] = DFK_FLOWRATE;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        m_saved.upMode = 1;
        m_saved.screenMotion = 1;
        m_saved.zoomFactor = 1.0;
        m_saved.panFactor = 0.5;
        m_saved.scaleRatio = 2000.0;
        m_scaleRatio = 2000.0;
        m_presetScaleRatio = 2000.0;
    }
    // SetScaleMode runs between the two lock scopes. m_working is copied last, so it starts equal
    // to m_saved as it then stands.
    SetScaleMode(0);
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    m_working = m_saved;
}

CVelmoraView::DisplayBlock CVelmoraView::GetSavedBlock() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    // The copy is taken under the lock, so callers see the block as one consistent whole.
    return m_saved;
}

void CVelmoraView::ChangeDisplayBlocks(const std::function<void(DisplayBlock& saved, DisplayBlock& working)>& change)
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    // The recursive lock is held while change runs. Methods it calls may take m_cameraLock again
    // on the same thread.
    change(m_saved, m_working);
}

bool CVelmoraView::IsFieldKindInUse(int kind, int centreKind) const
{
    for (int field : Disp_Field)
        if (field == kind)
            return true;
    // The lightbar model decides which of its fields count. Model 0 checks only LbLeft and
    // LbRight; model 1 also compares centreKind with the two centre fields. Any other model counts
    // only the display fields.
    const int model = theApp.LB_Type;
    if (model == 0)
        return kind == LbLeft || kind == LbRight;
    if (model == 1)
        return kind == LbLeft || kind == LbRight || centreKind == LbZ3LeftCenter || centreKind == LbZ3RightCenter;
    return false;
}

void CVelmoraView::ComputeShownFlags(bool centreKinds)
{
    // With centreKinds false, the centre fields are compared with LFK_NULL instead of the matching
    // lightbar kind.
    m_showDist2AB = IsFieldKindInUse(DFK_DIST2AB, centreKinds ? LFK_DIST2AB : LFK_NULL);
    m_showDist2A = IsFieldKindInUse(DFK_DIST2A, centreKinds ? LFK_DIST2A : LFK_NULL);
    m_showDist2B = IsFieldKindInUse(DFK_DIST2B, centreKinds ? LFK_DIST2B : LFK_NULL);
    m_showDist2Spray = IsFieldKindInUse(DFK_DIST2SPRAY, centreKinds ? LFK_DIST2SPRAY : LFK_NULL);
}

void CVelmoraView::SerializeViewSettings(bool load)
{
    SIniFile ini;
    std::vector<INIITEM> table = SwathViewTable(Disp_Field);
    if (load) {
        // The defaults are set first, so the table read then replaces them with whatever the file
        // and table defaults give.
        ResetViewDefaults();
        ini.ReadTable(table.data());
        // m_firstIniVersion keeps the version the profile had at the first load of this run.
        // m_storedIniVersion follows every load and save.
        if (m_firstIniVersion < 0)
            m_firstIniVersion = t_viewIniVersion;
        m_storedIniVersion = t_viewIniVersion;
        FwdPrediction = t_fwdPrediction;
        AutoZoom = t_autoZoom;
        if (t_viewIniVersion < 1) {
            // Version 0 stored percent: 100 becomes 1.0 and 50 becomes 0.5.
            t_zoomFactor /= 100.0;
            t_panFactor /= 100.0;
        } else {
            // The table's defaults are percent, as the oldest files stored: in a newer file a
            // missing or refused value means the fraction default, not a hundredfold zoom.
            if (!StoredInRange("ZoomFactor"))
                t_zoomFactor = 1.0;
            if (!StoredInRange("PanFactor"))
                t_panFactor = 0.5;
        }
        if (g_LightbarHoldMs < 1000)
            g_LightbarHoldMs = 1000;
        {
            std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
            m_saved.upMode = t_upMode;
            m_saved.screenMotion = t_screenMotion;
            m_saved.zoomFactor = t_zoomFactor;
            m_saved.panFactor = t_panFactor;
            m_saved.scaleRatio = t_scaleRatio;
            m_saved.scaleMode = t_scaleMode;
        }
        if (t_viewIniVersion < 3) {
            // Before version 3 the display fields were stored as numbers. They are read as
            // integers straight from the profile, replacing what the enum table produced; the old
            // defaults apply where keys are missing.
            static const int kOldDefaults[5] = {14, 18, 7, 29, 31};
            for (int i = 0; i < 5; ++i)
                Disp_Field[i] = GetPrivateProfileInt("SwathView", plat::Format("Disp_Field%d", i).c_str(),
                                                     kOldDefaults[i], plat::ProfileFile());
        }
        // The flags are worked out here from the display fields. The lightbar load then works them
        // out again once its own fields are read.
        ComputeShownFlags();
        SerializeLightbarSettings(true);
        return;
    }
    // A save always writes the current layout. Setting m_storedIniVersion to 4 as well makes the
    // lightbar save below write [Lightbar] instead of calling back into this method.
    t_viewIniVersion = kViewIniVersion;
    m_storedIniVersion = kViewIniVersion;
    // The t_ copies must hold the current values before AddTableKeys reads through the table
    // pointers.
    t_fwdPrediction = FwdPrediction;
    t_upMode = m_saved.upMode;
    t_screenMotion = m_saved.screenMotion;
    t_zoomFactor = m_saved.zoomFactor;
    t_panFactor = m_saved.panFactor;
    t_scaleRatio = m_saved.scaleRatio;
    t_scaleMode = m_saved.scaleMode;
    // A guidance hold displaced the auto-zoom it kept: that is the pilot's setting.
    t_autoZoom = g_pDoc && g_pDoc->m_guidanceHold ? m_keptAutoZoom : AutoZoom.load();
    std::vector<plat::ProfileKey> keys;
    SIniFile::AddTableKeys(table.data(), keys);
    // These two keys are outside the table and are written as Y or N.
    keys.push_back({"SwathView", "GuideWin", m_guideWin ? "Y" : "N"});
    keys.push_back({"SwathView", "FastScreen", m_fastScreen ? "Y" : "N"});
    // All keys of the view section go out in one write.
    plat::WriteProfileKeys(plat::ProfileFile(), keys);
    SerializeLightbarSettings(false);
}

void CVelmoraView::SerializeLightbarSettings(bool load)
{
    // Before version 4 the lightbar's keys lay in the view's own section. The profile is read
    // as it stands now: once a save of this run converted it, its keys are in [Lightbar].
    const bool storedOld = m_storedIniVersion >= 0 && m_storedIniVersion < kViewIniVersion;
    if (!load && storedOld) {
        // [Lightbar] alone in a profile whose [SwathView] still says the older layout would be
        // read from [SwathView] at the next start, and lost: the view's save converts the
        // whole profile, writing the lightbar's keys as it goes.
        SerializeViewSettings(false);
        return;
    }
    SIniFile ini;
    // This stays true for the whole run once the first load saw an older layout, so every save
    // keeps clearing the old keys.
    const bool oldLayout = m_firstIniVersion >= 0 && m_firstIniVersion < kViewIniVersion;
    // The older section is used only when loading a profile that still stores the old layout.
    const char* section = (load && storedOld) ? "SwathView" : "Lightbar";
    std::vector<INIITEM> table = LightbarTable(section);
    // This runs before both the read and the write. A save stores it as set to 1; a load takes
    // whatever the table read gives it.
    Display_Arrows = 1;
    if (load) {
        ini.ReadTable(table.data());
        for (int i = 0; i < kLedXTrackCount; ++i)
            m_ledXTrack[i] = ReadThreshold(section, XTrackKey(i + 1), XTrackDefault(i + 1));
        for (int i = 0; i < kLedHdgAngCount; ++i)
            m_ledHdgAng[i] = ReadThreshold(section, HdgAngKey(i + 1), HdgAngDefault(i + 1));
        ComputeShownFlags();
        return;
    }
    std::vector<plat::ProfileKey> keys;
    SIniFile::AddTableKeys(table.data(), keys);
    for (int i = 0; i < kLedXTrackCount; ++i)
        keys.push_back({section, XTrackKey(i + 1), plat::Format("%.5f", static_cast<double>(m_ledXTrack[i]))});
    for (int i = 0; i < kLedHdgAngCount; ++i)
        keys.push_back({section, HdgAngKey(i + 1), plat::Format("%.5f", static_cast<double>(m_ledHdgAng[i]))});
    if (oldLayout) {
        // The older layout kept 15 thresholds of each kind in the view's section.
        for (int n = 1; n <= 15; ++n) {
            // Keys 1 to 15 of both kinds are paired with std::nullopt instead of a value in the
            // old view section. The current values go to the lightbar section in the same write.
            keys.push_back({"SwathView", XTrackKey(n), std::nullopt});
            keys.push_back({"SwathView", HdgAngKey(n), std::nullopt});
        }
    }
    plat::WriteProfileKeys(plat::ProfileFile(), keys);
}
