/*
 * Loads a prescription map (a text header, zone polygons and an optional gate-profile record) and
 * answers which rate to apply at a position. LoadPMap takes the map's own lock. OpenMapFiles then
 * parses the header through ParseMap, which counts zones, reads each zone, and derives the
 * presets, the dual default rate and a 256-entry table from byte code to rate. SetGrid then opens
 * the byte grid, whose length must equal rows × columns × chemicals. GetPolygonRateAtLoc finds the
 * zone, reads one grid byte and maps it through the table, then snaps the rate to a gate level or
 * falls back to the default rate. Fields that other threads read are changed under the model lock,
 * and loads, clears and look-ups share the map lock.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's statics

#include "guidance/SPMap.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <new>
#include <vector>
#include <strings.h>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/ModelLock.h"
#include "foundation/PathHelpers.h"
#include "guidance/BlockText.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiMessageBox.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WinUser.h"
#include "ui/ConfirmBox.h"
#include "view/SMap.h"

namespace {

// Results of the header reader.
constexpr int kHeaderNotOpened = -3;
// Also returned when a header value fails to parse or is out of range, and by ParseMap when the
// zones never reach a ".END" line.
constexpr int kValueMissing = -1;
// Returned when a ".END" line turns up where a header value is expected.
constexpr int kEndInHeader = 4;
// The header was read in full, but CountPolygons found no ".POL" line.
constexpr int kNoZones = 1;
// This code and the next are set by OpenMapFiles, not by the header reader.
constexpr int kDataNotOpened = -4;
constexpr int kGridDamaged = -5;

// The progress is told every this many body lines.
constexpr int kProgressLines = 101;
// A zone's rate text starts at this character of its ".POL" line (after ".POL", a blank, the
// four-character id and a blank) and is cut to kRateTextLength characters.
constexpr size_t kRateTextStart = 10;
// For example ".POL 0001 12.5": ".POL" and a blank take 5 characters, the id and its blank take 5
// more, so character 10 is the "1" of "12.5".
constexpr size_t kRateTextLength = 19;
// The first chemical's name and the source path are cut to these lengths.
constexpr size_t kMaxHeaderName = 40;
constexpr size_t kMaxSourcePath = 512;
// Each of the 10 gate levels holds this value until a ".PWX" record sets its own levels;
// MakePresets changes only the rates.
constexpr int kPresetLevelAtStart = 12;
// The running sum of the zone rates above which the dual controller's default rate is their mean.
constexpr double kDualRateFloor = 0.0001;
// The rate a missing grid cell gives: below 0, so the look-up takes the default rate.
constexpr double kNoCellRate = -0.0001;
// Pounds per acre in kilograms per hectare, as the gate profile stores a ".PWX" rate.
constexpr double kPoundsPerAcreToKgPerHa = 1.1208512;

// The header's units code indexes this table. Code 0, and any code the reader moves outside 1 to
// 11, reads as "NONE".
constexpr const char* kUnitNames[] = {"NONE",           "US Gals/Acre",     "Pounds/Acre",    "Ounces/Acre",
                                      "IMP Gals/Acre",  "US Tons/Acre",     "US Gals/100 SqFt", "Liters/Hectare",
                                      "UK Tons/Hectare", "Kilos/Hectare",   "Grams/Hectare",  "seeds/Acre"};
constexpr int kUnitCount = static_cast<int>(std::size(kUnitNames));

// What the rates are in: 1 US gallons per acre, 2 pounds per acre (both converted to the
// controller's litres or kilograms per hectare), 3 litres and 4 kilograms per hectare (taken as
// they stand). Codes 8 and 10 keep the product codes maps have always loaded with.
int ProductCodeOfUnits(int units)
{
    // For example, code 7 (litres per hectare) gives 3 and code 9 gives 4. Every code not listed,
    // including 0, ounces, tons and seeds, falls to product code 1.
    switch (units) {
    case 2:
        return 2;
    case 7:
    case 8:
        return 3;
    case 9:
    case 10:
        return 4;
    default:
        return 1;
    }
}

// Case-sensitive. A line shorter than the prefix compares unequal, so the result is false.
bool StartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A header number: leading blanks, then a number; false when there is none.
bool ParseDouble(const std::string& line, double& value)
{
    // A null end means no number was found; infinite and NaN values are turned down as well.
    const char* end = ParseBlockDouble(line.data(), line.data() + line.size(), value);
    return end != nullptr && std::isfinite(value);
}

// Checks the syntax itself before ParseBlockInt reads the whole line. "  -7" passes, while "abc",
// "- 7" or a blank line return false and leave value untouched.
bool ParseInt(const std::string& line, int& value)
{
    size_t at = 0;
    while (at < line.size() && IsBlockBlank(line[at]))
        ++at;
    if (at < line.size() && (line[at] == '+' || line[at] == '-'))
        ++at;
    if (at == line.size() || line[at] < '0' || line[at] > '9')
        return false;
    value = ParseBlockInt(line);
    return true;
}

// Removes every blank, inner ones too, so " 12 5" becomes "125"; the gate record reader parses
// what is left.
std::string WithoutBlanks(const std::string& line)
{
    std::string out;
    for (const char c : line)
        if (!IsBlockBlank(c))
            out += c;
    return out;
}

// Posted, not sent, so the caller does not wait. With no main window the notice is dropped.
void PostPopupNotice(WPARAM notice)
{
    if (const HWND main = plat::MainWindowHandle())
        ::PostMessage(main, ID_PU_DLG, notice, 0);
}

// ".PWX" record notices of the main frame.
constexpr WPARAM kGateRecordCutShort = 2;
// Both are passed as the wParam of ID_PU_DLG.
constexpr WPARAM kGateProfileLoaded = 4;

}  // namespace

SPMap::SPMap()
{
    // Room for ten zones up front; ParseMap reserves again for the counted number.
    m_polygons.reserve(10);
    for (auto& level : m_levels.levels)
        level = kPresetLevelAtStart;
}

SPMap::~SPMap()
{
    // Leaves no grid file open after the map object is gone.
    CloseDataFile();
}

// ---- The lock ----

int SPMap::Lock(uint32_t ms, const char* label)
{
    // Returns 0 with the lock held, or -1 after a debug line once ms pass. Callers unlock only
    // after a 0.
    if (m_lock.Lock(ms))
        return 0;
    OutputDebugString(plat::Format("%s: the prescription map stayed locked for %u ms\n", label ? label : "?", ms));
    return -1;
}

void SPMap::Unlock(const char* /*label*/)
{
    // The label is not used here; it only pairs calls with their Lock.
    m_lock.Unlock();
}

// ---- Loading ----

void SPMap::SetLoaded(const std::string& name, const std::string& description, double areaHectares)
{
    // Sets the loaded flag as well, so the map is treated as loaded without any file being parsed.
    ModelLockGuard model(GetModelLock());
    m_name = name;
    m_description = description;
    m_area = areaHectares;
    m_loaded = true;
}

void SPMap::ClearZones()
{
    ModelLockGuard model(GetModelLock());
    // Zone rate entries are not touched here; ParseMap and ClearPMap clear them on their own.
    m_polygons.clear();
    m_hasPolygons = false;
    m_bounds = kNoBounds;
    m_area = 0.0;
}

void SPMap::SetPathsNone()
{
    ModelLockGuard model(GetModelLock());
    // The same text GetName returns when nothing is loaded.
    m_headerPath = m_name = m_dataPath = "NONE";
}

void SPMap::CloseDataFile()
{
    if (m_dataFile.IsOpen())
        m_dataFile.Abort();
    // The -1 cell forces the next ReadGridCell to seek instead of reusing a code from the closed
    // file.
    m_lastRow = m_lastColumn = -1;
    m_cellCode = 0;
}

void SPMap::Reset()
{
    // Done before the lock is taken, so the trace is cleared even when the lock times out and
    // nothing else is reset.
    g_Map.ClearSprayTrace();
    if (Lock(m_loadWaitMs, "SPMap::Reset") != 0)
        return;
    m_loaded = false;
    m_mapFolder.clear();
    m_centreLatitude = m_centreLongitude = 0.0;
    ClearZones();
    {
        ModelLockGuard model(GetModelLock());
        m_name = "NONE";
        m_title.clear();
        m_description.clear();
    }
    // Product code 1 is the one ProductCodeOfUnits gives by default.
    m_productCode = 1;
    m_shutOff = 0;
    m_secondaryShutOff = 0;
    m_defaultUsed = 0;
    m_currentPolygon = -1;
    CloseDataFile();
    Unlock("SPMap::Reset");
}

void SPMap::SetPaths(const std::string& headerPath)
{
    // A bare file name is joined to the map folder; a path that holds a backslash is used as
    // given.
    const std::string path =
        headerPath.find('\\') == std::string::npos ? JoinPath(m_mapFolder, headerPath) : headerPath;
    std::string name;
    FileTitleFromPath(name, path);
    ModelLockGuard model(GetModelLock());
    m_headerPath = path;
    m_name = name;
}

int SPMap::LoadPMap(const std::string& headerPath)
{
    // Returns -1 when the lock times out or no header is named. A usable load returns
    // OpenMapFiles' result, while one that fails returns 0 once the confirm box is answered.
    if (Lock(m_loadWaitMs, "SPMap::LoadPMap") != 0)
        return -1;
    if (headerPath.empty() || headerPath == "NONE") {
        SetPathsNone();
        Unlock("SPMap::LoadPMap");
        return -1;
    }
    SetPaths(headerPath);
    // Flags of the previous map are dropped before anything is read, so a failed load leaves none
    // of them behind.
    m_loaded = false;
    m_shutOff = 0;
    m_secondaryShutOff = 0;
    m_currentPolygon = -1;
    std::string failure;
    const int result = OpenMapFiles(failure);
    // A zone with too many corners still leaves a map that can be used.
    const bool usable = result == 0 || result == POLY_TOO_MANY_CORNERS;
    if (usable) {
        // Resetting this lets ReportReadError show its box once for this new map.
        m_readErrorShown = false;
        m_lastRate = 0.0;
        m_loaded = true;
    } else {
        // Nothing of a map that cannot be used stays to be drawn or asked.
        ClearZones();
        CloseDataFile();
    }
    Unlock("SPMap::LoadPMap");
    // The pilot's answer is waited for with the map free: the flow cycle and the draw thread
    // go on meanwhile.
    if (!failure.empty())
        ShowConfirmBox(failure, CONFIRM_BUTTON_YES, 0);
    return usable ? result : 0;
}

int SPMap::OpenMapFiles(std::string& failure)
{
    // The receiver's rate follows the size of the next file read whole: this one.
    theApp.g_CheckFileSizeForGpsRate = 1;
    // Stays at this value when the header cannot be opened; only then does the message carry no
    // fault text.
    int result = kHeaderNotOpened;
    {
        // Scoped so the header file is closed before the grid file is opened.
        HFile file;
        if (file.Open(m_headerPath, CFile::modeRead | CFile::typeText, nullptr, 0, 0))
            result = ParseMap(file);
    }
    if (result != 0 && result != POLY_TOO_MANY_CORNERS) {
        failure = plat::Format("ERROR %d opening Header file \"%s\"", result, m_headerPath);
        // A file that is there but cannot be read as a map: what is wrong with it, and that no
        // map was kept.
        if (result != kHeaderNotOpened)
            failure += "\n" + HeaderFaultText(result) + ": no map loaded";
        SetPathsNone();
        return result;
    }
    CFileException error;
    // Passed m_header itself, so SetGrid skips copying it.
    if (!SetGrid(m_header, m_dataPath, &error)) {
        failure = plat::Format("ERROR opening Data file \"%s\"\n%s", m_dataPath, FileErrorText(error.m_cause));
        SetPathsNone();
        return kDataNotOpened;
    }
    // The look-up would read rates from wherever the header says: only a grid of exactly the
    // header's cells is taken.
    uint64_t expected = 0;
    const uint64_t length = m_dataFile.GetLength();
    // For example, 100 rows × 200 columns × 1 chemical expects 20000 bytes, and a file of 19999 or
    // 20001 bytes is turned down. A product that overflows is turned down too.
    const bool fits = !__builtin_mul_overflow(static_cast<uint64_t>(m_header.rows),
                                              static_cast<uint64_t>(m_header.columns), &expected) &&
                      !__builtin_mul_overflow(expected, static_cast<uint64_t>(m_header.chemicals), &expected) &&
                      length == expected;
    if (!fits) {
        failure = plat::Format("ERROR opening Data file \"%s\"\n%s: no map loaded", m_dataPath,
                               length == 0 ? std::string("The file is empty")
                                           : plat::Format("The file is damaged: %llu bytes, not the %d x %d cells "
                                                          "of the header",
                                                          static_cast<unsigned long long>(length), m_header.rows,
                                                          m_header.columns));
        CloseDataFile();
        SetPathsNone();
        return kGridDamaged;
    }
    // May still be POLY_TOO_MANY_CORNERS, which LoadPMap counts as usable.
    return result;
}

std::string SPMap::HeaderFaultText(int result) const
{
    // Order matters. m_headerRead means every header value was read, so any later kValueMissing
    // must be the missing ".END"; a first line that could not be read means an empty file.
    if (result == kEndInHeader)
        return plat::Format("Line %d ends the header early", m_faultLine);
    if (result == kNoZones)
        return "The file holds no zone";
    if (m_headerRead)
        return "Its zones do not end with .END";
    if (m_faultLine == 1 && m_emptyHeader)
        return "The file is empty";
    return plat::Format("The file is damaged at line %d", m_faultLine);
}

bool SPMap::SetGrid(const GridHeader& header, const std::string& dataPath, CFileException* error)
{
    // Closes the old grid first, which also resets the cell cache. Opens the new one read-only
    // with sharing; the cause of a failure goes to error.
    CloseDataFile();
    if (&header != &m_header)
        m_header = header;
    {
        ModelLockGuard model(GetModelLock());
        m_dataPath = dataPath;
    }
    return m_dataFile.Open(dataPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone, error);
}

int SPMap::ParseMap(HFile& file)
{
    // Zones and rate entries of any earlier map are dropped before reading.
    ClearZones();
    m_rateEntries.clear();
    std::string line;
    // Where the header failed, for the pilot's message: the line of the value last read.
    m_faultLine = 0;
    m_headerRead = false;
    m_emptyHeader = false;
    // The next header line: missing at the end of the data, ".END" ends the header too soon.
    auto next = [this, &file, &line]() -> int {
        // Counted before the read, so lines are numbered from 1 and m_faultLine names the line
        // that failed.
        ++m_faultLine;
        if (!file.ReadLine(line)) {
            m_emptyHeader = m_faultLine == 1;
            return kValueMissing;
        }
        return StartsWith(line, ".END") ? kEndInHeader : 0;
    };
    // Fixed order: title; origin latitude and longitude; cell height and width; rows, columns,
    // table kind and chemical count; one name line and one rate line per chemical; source path;
    // units code.
    GridHeader h;
    int r = next();
    if (r != 0)
        return r;
    {
        ModelLockGuard model(GetModelLock());
        m_title = line;
    }
    // A grid the look-up could not place a position in is no grid: its cells have a size, and
    // its counts are not negative.
    double* const doubles[] = {&h.originLat, &h.originLon, &h.cellHeight, &h.cellWidth};
    for (double* value : doubles) {
        if ((r = next()) != 0)
            return r;
        if (!ParseDouble(line, *value))
            return kValueMissing;
        // !(x > 0) also turns down NaN, so a cell size is always positive when the look-up divides
        // by it.
        if ((value == &h.cellHeight || value == &h.cellWidth) && !(*value > 0.0))
            return kValueMissing;
    }
    int* const ints[] = {&h.rows, &h.columns, &h.tableKind, &h.chemicals};
    for (int* value : ints) {
        if ((r = next()) != 0)
            return r;
        if (!ParseInt(line, *value))
            return kValueMissing;
        // The table kind may be negative; BuildRateTable gives such a kind the flat base rate.
        if (value != &h.tableKind && *value < 0)
            return kValueMissing;
    }
    // Only the first chemical's name is kept, trimmed and cut to 40 characters; the other name
    // lines are only used up.
    for (int i = 0; i < h.chemicals; ++i) {
        if ((r = next()) != 0)
            return r;
        if (i == 0)
            h.name = TrimBlockText(line).substr(0, kMaxHeaderName);
    }
    // Each rate line holds rate, minimum and maximum in that order, each parse going on where the
    // last stopped. Only the first chemical's line is parsed, and a missing value fails the
    // header.
    for (int i = 0; i < h.chemicals; ++i) {
        if ((r = next()) != 0)
            return r;
        if (i != 0)
            continue;
        const char* p = line.data();
        const char* end = p + line.size();
        double* const values[] = {&h.rate, &h.minimum, &h.maximum};
        for (double* value : values) {
            p = p ? ParseBlockDouble(p, end, *value) : nullptr;
            if (!p || !std::isfinite(*value))
                return kValueMissing;
        }
    }
    // An unnamed chemical with a positive rate still counts as named, as "Chemical1", so
    // ReadGridCell will read its codes.
    h.namedChemicals = h.name.empty() ? 0 : 1;
    if (h.chemicals > 0 && h.rate > 0.0 && h.name.empty()) {
        h.name = "Chemical1";
        h.namedChemicals = 1;
    }
    if ((r = next()) != 0)
        return r;
    h.sourcePath = line.substr(0, kMaxSourcePath);
    // The grid lies in the data folder under the header's name.
    std::string dataName;
    FileNameFromPath(m_headerPath, dataName);
    ChangeExtension(dataName, "PMD");
    const std::string dataPath = JoinPath(g_pDoc ? g_pDoc->GetDataFolder() : std::string(), dataName);
    if ((r = next()) != 0)
        return r;
    if (!ParseInt(line, h.unitsCode))
        return kValueMissing;
    // Codes past the unit names read as none, as those below 1 do.
    if (h.unitsCode < 1 || h.unitsCode >= kUnitCount)
        h.unitsCode = 0;
    // The header is stored only once every value is read, so a failure above leaves the previous
    // header in place.
    m_header = h;
    m_headerRead = true;
    m_productCode = ProductCodeOfUnits(h.unitsCode);
    {
        ModelLockGuard model(GetModelLock());
        m_dataPath = dataPath;
    }

    m_bounds = kNoBounds;
    // Cleared before counting, because CountPolygons reads any ".PWX" record it passes.
    g_FlowControl.ClearGateProfileIds();
    // A first pass over the zones; CountPolygons rewinds the file to this line afterwards.
    const int counted = CountPolygons(file);
    if (counted == 0)
        return kNoZones;
    // Once this many zones are kept, ReadMapPolygon returns PMAP_ARRAY_FULL and ParseMap treats
    // that as the end.
    m_polygonLimit = std::min(counted, kMaxPolygons);
    m_polygons.reserve(static_cast<size_t>(m_polygonLimit));

    int result = 0;
    bool ended = false;
    int lines = 0;
    while (file.ReadLine(line)) {
        // Reports progress as a percentage of the file read, every 101 body lines.
        if (++lines % kProgressLines == 0 && m_progress)
            m_progress(static_cast<int>(std::lround(file.GetReadFraction() * 100.0)));
        if (StartsWith(line, ".END")) {
            ended = true;
            break;
        }
        // Here the zone tag is matched without case. Other lines, the ".PWX" record included, are
        // skipped in this pass.
        if (line.size() < 4 || line[0] != '.' || strncasecmp(line.c_str() + 1, "POL", 3) != 0)
            continue;
        const int read = ReadMapPolygon(file, line);
        if (read == PMAP_ARRAY_FULL) {
            ended = true;
            break;
        }
        // Remembered, but reading goes on; other errors from a zone only drop that zone.
        if (read == POLY_TOO_MANY_CORNERS)
            result = read;
    }
    // Ascending and stable, so MakePresets can drop a rate equal to the one before it.
    std::stable_sort(m_rateEntries.begin(), m_rateEntries.end(),
                     [](const auto& a, const auto& b) { return a->GetRate() < b->GetRate(); });
    // Presets come from the zone rates only when no complete ".PWX" record set mapProfile.
    if (!g_FlowControl.GetGateProfile().mapProfile)
        MakePresets();
    if (g_FlowControl.GetControllerKind() == FCK_DUAL_RIVULON)
        SetDualDefaultRate();
    // Without ".END" the presets and dual rate are already set, but the centre and the rate table
    // are not built.
    if (!ended)
        return kValueMissing;
    m_centreLatitude = (m_bounds.north + m_bounds.south) / 2.0;
    m_centreLongitude = (m_bounds.east + m_bounds.west) / 2.0;
    BuildRateTable();
    return result;
}

int SPMap::CountPolygons(HFile& file)
{
    // Saves the line position so the zone reader starts from the first body line again.
    const uint32_t start = file.GetLinePosition();
    int count = 0;
    std::string line;
    while (file.ReadLine(line)) {
        if (StartsWith(line, ".END"))
            break;
        if (StartsWith(line, ".POL"))
            ++count;
        else if (StartsWith(line, ".PWX"))
            ReadGateRecord(file);
    }
    file.SetLinePosition(start);
    return count;
}

void SPMap::ReadGateRecord(HFile& file)
{
    g_FlowControl.ClearGateProfileIds();
    // A copy is filled field by field and written back as a whole.
    GateProfile p = g_FlowControl.GetGateProfile();
    std::string line;
    // The next value with its blanks removed; a ".END" line is left for the reader after.
    auto next = [&file, &line]() {
        if (!file.ReadLine(line))
            return false;
        if (StartsWith(line, ".END")) {
            file.UnreadLine();
            return false;
        }
        line = WithoutBlanks(line);
        return true;
    };
    auto integer = [&line]() { return ParseBlockInt(line); };
    auto letter = [&line]() { return static_cast<uint8_t>(line.empty() ? 0 : line[0]); };
    // The fields read so far are stored without mapProfile set, so ParseMap will still build
    // presets from the zone rates.
    auto cutShort = [&p]() {
        g_FlowControl.SetGateProfile(p);
        PostPopupNotice(kGateRecordCutShort);
    };
    // Thirteen fields, one line each, in this order; after them come LevelCount pairs of a rate
    // line and a level line.
    const std::function<void()> fields[] = {
        [&] { p.ApCode = letter(); },
        [&] { p.MCode = static_cast<uint8_t>(integer()); },
        [&] { p.UCode = letter(); },
        [&] { p.GateUnitType = static_cast<uint8_t>(integer()); },
        [&] { p.BaseSpeed = static_cast<uint16_t>(integer()); },
        [&] { p.EverySpeed = static_cast<uint8_t>(integer()); },
        [&] { p.AjCode = static_cast<uint8_t>(integer()); },
        [&] { p.MaxLevel = static_cast<uint8_t>(integer()); },
        [&] { p.LeadTimeOnMs = static_cast<uint16_t>(integer()); },
        [&] { p.LeadTimeOffMs = static_cast<uint16_t>(integer()); },
        [&] {
            double rate = 0.0;
            if (!ParseDouble(line, rate))
                rate = 0.0;
            // For example, 100 pounds per acre is stored as 112.08512.
            p.profileTargetRate = static_cast<float>(rate * kPoundsPerAcreToKgPerHa);
        },
        [&] { p.DefaultLevel = static_cast<int16_t>(integer()); },
        [&] { p.LevelCount = static_cast<uint8_t>(integer()); },
    };
    for (const auto& field : fields) {
        if (!next())
            return cutShort();
        field();
    }
    // The table holds 10 levels: pairs beyond them are read past.
    for (int i = 0; i < p.LevelCount; ++i) {
        double rate = 0.0;
        if (!next())
            return cutShort();
        if (!ParseDouble(line, rate))
            rate = 0.0;
        if (!next())
            return cutShort();
        if (i < SPMapLevelTable::kLevels) {
            // Level rates are stored as read, without the unit change the target rate gets.
            m_levels.rates[static_cast<size_t>(i)] = static_cast<float>(rate);
            m_levels.levels[static_cast<size_t>(i)] = static_cast<int16_t>(integer());
        }
    }
    // A record of 12 levels gives 10 presets.
    m_presetCount = std::min<int>(p.LevelCount, SPMapLevelTable::kLevels);
    // Set only for a record read in full; it keeps MakePresets from replacing these levels.
    p.mapProfile = true;
    p.mapCancel = 0;
    g_FlowControl.SetGateProfile(p);
    PostPopupNotice(kGateProfileLoaded);
}

int SPMap::ReadMapPolygon(HFile& file, const std::string& line)
{
    // Checked first, so no zone is read once the limit is reached.
    if (static_cast<int>(m_polygons.size()) >= m_polygonLimit)
        return PMAP_ARRAY_FULL;
    std::unique_ptr<SFlowPoly> polygon(new (std::nothrow) SFlowPoly);
    // The allocation does not throw; a failure returns POLY_NO_MEMORY and the zone is lost.
    if (!polygon)
        return POLY_NO_MEMORY;
    // Puts the ".POL" line back so ReadPol reads the zone from its first line.
    file.UnreadLine();
    const int read = polygon->ReadPol(file);
    // Any other error drops the zone, and no rate entry is added for it.
    if (read != 0 && read != POLY_TOO_MANY_CORNERS)
        return read;
    // The zone's number is its place in the map, whatever the file says.
    polygon->SetId(static_cast<int>(m_polygons.size()) + 1);
    const bool inclusion = polygon->GetType() == POLY_INCLUSION;
    double rate = 0.0;
    // Only an inclusion zone whose line reaches past character 10 gets a rate. For example, ".POL
    // 0003 -1" stores -1 on the zone, which the dual look-up uses to shut the secondary spray.
    const bool rated = inclusion && line.size() > kRateTextStart;
    if (rated) {
        const std::string text = line.substr(kRateTextStart, kRateTextLength);
        if (!ParseDouble(text, rate))
            rate = 0.0;
        if (rate < 0.0)
            polygon->SetRate(rate);
    }
    // AddPolygon's error, such as too few corners, wins over ReadPol's. The rate entry is added
    // even for a zone left out of use.
    const int added = AddPolygon(std::move(polygon));
    if (rated)
        m_rateEntries.push_back(std::make_unique<CPolyRangesObject>(rate));
    return added != 0 ? added : read;
}

int SPMap::AddPolygon(std::unique_ptr<SFlowPoly> polygon)
{
    if (!polygon)
        return PMAP_NO_POLYGON_GIVEN;
    // An open line needs 2 corners and a closed zone 3; a zone with fewer is still stored, but
    // marked not in use.
    const int fewest = polygon->GetType() == POLY_OPEN ? 2 : 3;
    const bool usable = polygon->GetCornerCount() >= fewest;
    polygon->SetInUse(usable);
    {
        ModelLockGuard model(GetModelLock());
        // A zone left out of the map has no corners to speak of: the box stays as it was.
        if (usable)
            UnionLocRect(m_bounds, polygon->GetBounds());
        m_polygons.push_back(std::move(polygon));
        if (usable) {
            m_hasPolygons = true;
            // The area is summed again over all zones each time a usable one is added.
            m_area = ComputeArea();
        }
    }
    return usable ? 0 : PMAP_TOO_FEW_CORNERS;
}

// For example, sorted rates 5, 5, 10, 20 give presets 5, 10, 20 and n = 3. Equality is tested on
// float values, and at most 10 are kept.
void SPMap::MakePresets()
{
    int n = 0;
    for (const auto& entry : m_rateEntries) {
        const double rate = entry->GetRate();
        if (n > 0 && m_levels.rates[static_cast<size_t>(n - 1)] == static_cast<float>(rate))
            continue;
        if (n == SPMapLevelTable::kLevels)
            break;
        m_levels.rates[static_cast<size_t>(n++)] = static_cast<float>(rate);
    }
    // A level past this map's rates would snap to a rate of the map before.
    for (int i = n; i < SPMapLevelTable::kLevels; ++i)
        m_levels.rates[static_cast<size_t>(i)] = 0.0f;
    m_presetCount = n;
    // The profile's level count follows the presets, so the look-up compares against these rates
    // only.
    g_FlowControl.UpdateGateProfile([n](GateProfile& p) { p.LevelCount = static_cast<uint8_t>(n); });
}

void SPMap::SetDualDefaultRate()
{
    // The mean is updated on each entry whose running sum is past the floor. Rates 0, 0, 6 give 6
    // / 3 = 2. Rates 2, -3 keep 2, because the sum of -1 fails the test.
    double sum = 0.0;
    int count = 0;
    bool found = false;
    double rate = 0.0;
    for (const auto& entry : m_rateEntries) {
        sum += entry->GetRate();
        ++count;
        if (sum > kDualRateFloor) {
            rate = sum / count;
            found = true;
        }
    }
    // Without a rate worth spraying the pilot's second target stays.
    if (!found)
        return;
    m_defaultRate = rate;
    g_FlowControl.SetDualTargetRate(rate);
}

void SPMap::BuildRateTable()
{
    // Code 0 always means rate 0; codes 1 to 254 follow the table kind; code 255 is the base rate
    // only for kind 2.
    const double r = m_header.rate;
    const double lo = m_header.minimum;
    const double hi = m_header.maximum;
    m_rateTable[0] = 0.0;
    for (int code = 1; code < 255; ++code) {
        switch (m_header.tableKind) {
        case 1:
            m_rateTable[static_cast<size_t>(code)] =
                code <= 127 ? r * code / 127.0 : r * (1.0 + 9.0 * (code - 127) / 128.0);
            break;
        case 2:
            // Kind 2 spreads the codes evenly from the minimum: with minimum 0 and maximum 254,
            // code 1 gives 0 and code 254 gives 253.
            m_rateTable[static_cast<size_t>(code)] = lo + (code - 1) * (hi - lo) / 254.0;
            break;
        default:
            m_rateTable[static_cast<size_t>(code)] = r;
            break;
        }
    }
    m_rateTable[255] = m_header.tableKind == 2 ? r : kNoRateCode;
}

// ---- The rate at a position ----

bool SPMap::CellAt(double latitude, double longitude, int& row, int& column) const
{
    // The origin is the grid's north-west corner: columns count east and rows count south. For
    // example, origin latitude 40, cell height 0.001 and latitude 39.9995 give row floor(0.5) = 0.
    const double c = std::floor((longitude - m_header.originLon) / m_header.cellWidth);
    const double r = std::floor((m_header.originLat - latitude) / m_header.cellHeight);
    // Positions west or north of the origin floor to -1 and fail, and NaN fails every comparison.
    if (!(c >= 0.0 && c < m_header.columns && r >= 0.0 && r < m_header.rows))
        return false;
    row = static_cast<int>(r);
    column = static_cast<int>(c);
    return true;
}

int SPMap::ReadGridCell(double latitude, double longitude)
{
    // Returns 0 with the code in m_cellCode; 1 outside the grid or with no named chemical, after
    // clearing the code; -1 when not loaded or on a failed read.
    if (!m_loaded)
        return -1;
    const int chemicals = std::min(m_header.namedChemicals, 1);
    int row = 0;
    int column = 0;
    // Without a named chemical no code can be read: the map gives its default rate.
    if (chemicals == 0 || !CellAt(latitude, longitude, row, column)) {
        m_cellCode = 0;
        m_lastRow = m_lastColumn = -1;
        return 1;
    }
    // The same cell as last time: no file access, and m_cellCode is kept.
    if (row == m_lastRow && column == m_lastColumn)
        return 0;
    // Offset = (row × columns + column) × chemicals, the first chemical's byte. For example, row
    // 2, 200 columns, column 5 and 1 chemical give 405.
    int64_t offset = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(row), static_cast<int64_t>(m_header.columns), &offset) ||
        __builtin_add_overflow(offset, static_cast<int64_t>(column), &offset) ||
        __builtin_mul_overflow(offset, static_cast<int64_t>(m_header.chemicals), &offset)) {
        m_cellCode = 0;
        m_lastRow = m_lastColumn = -1;
        return 1;
    }
    if (!m_dataFile.IsOpen())
        return -1;
    // Counts actual file reads; cache hits are not counted.
    ++m_gridReads;
    uint8_t code = 0;
    uint32_t got = 0;
    try {
        m_dataFile.Seek(offset, CFile::begin);
        got = m_dataFile.Read(&code, 1);
    } catch (CFileException&) {
        // A thrown file error gives -1 without the message box; only a short read shows one.
        return -1;
    }
    if (got == 0) {
        ReportReadError();
        return -1;
    }
    m_cellCode = code;
    m_lastRow = row;
    m_lastColumn = column;
    return 0;
}

void SPMap::ReportReadError()
{
    // Once a map: the look-up runs every 50 ms on the timer's thread, which must not wait for
    // the pilot's answer.
    if (m_readErrorShown.exchange(true))
        return;
    auto show = [] {
        CWnd* main = AfxGetMainWnd();
        ::MessageBox(main ? main->m_hWnd : nullptr, "Prescription Map Read Error", "VRC", MB_OK | MB_ICONEXCLAMATION);
    };
    // If the call cannot be queued to the UI thread, the message box helper is used instead.
    if (!plat::QueueOnUiThread(show))
        plat::MessageBoxOnUiThread("Prescription Map Read Error", "VRC", MB_OK | MB_ICONEXCLAMATION);
}

double SPMap::ReadCellRate(const tagLOC2& position)
{
    if (ReadGridCell(position.latitude, position.longitude) != 0)
        return kNoCellRate;
    return m_rateTable[static_cast<size_t>(m_cellCode & 0xFF)];
}

double SPMap::ConvertDefaultRate(double rate) const
{
    // Product codes 1 and 2 scale the default rate; codes 3 and 4 take it as it stands.
    switch (m_productCode) {
    case 1:
        return rate * 0.1069066357161074;
    case 2:
        return rate * 0.8921791216197045;
    default:
        return rate;
    }
}

void SPMap::SetGateLevel(int16_t level)
{
    // Only the level changes; the rest of the gate profile is kept.
    g_FlowControl.UpdateGateProfile([level](GateProfile& p) { p.gateLevel = level; });
}

// The chemical is ignored. A negative polygonId makes this method find the zone and record it in
// m_currentPolygon; a given id is used as it stands.
double SPMap::GetPolygonRateAtLoc(int /*chemical*/, double latitude, double longitude, int polygonId)
{
    if (!m_loaded) {
        m_defaultUsed = 0;
        m_secondaryShutOff = 0;
        return 0.0;
    }
    // A load or clear holds the map: the cycle goes on with what it had.
    if (Lock(m_lookupWaitMs, "SPMap::GetPolygonRateAtLoc") != 0)
        return m_lastRate;
    m_defaultUsed = 0;
    m_secondaryShutOff = 0;
    const tagLOC2 position{latitude, longitude};
    int zone = polygonId;
    if (zone < 0) {
        zone = FindPolygonAtLoc(position);
        m_currentPolygon = zone;
    }
    const int kind = g_FlowControl.GetControllerKind();
    // Dual handling needs both the dual variable-rate control type and the dual controller kind.
    const bool dual = g_FlowControl.CtrlType.load() == FCT_DUAL_VARIABLE_RATE && kind == FCK_DUAL_RIVULON;
    const GateProfile profile = g_FlowControl.GetGateProfile();
    double rate = 0.0;
    // Outside every zone: a dual controller is shut off, the two gate kinds named take the default
    // level, and the default rate applies.
    if (zone < 0) {
        if (dual)
            m_shutOff = 1;
        else if (kind == FCK_SLUICOR || kind == FCK_PWX2)
            SetGateLevel(profile.DefaultLevel);
        rate = ConvertDefaultRate(m_defaultRate);
        m_defaultUsed = 1;
        m_currentPolygon = -1;
    } else {
        m_shutOff = 0;
        rate = ReadCellRate(position);
        // No cell, a position outside the grid or a failed read: default rate and default level.
        if (rate < 0.0) {
            rate = ConvertDefaultRate(m_defaultRate);
            SetGateLevel(profile.DefaultLevel);
            m_defaultUsed = 1;
        } else if (dual) {
            const int index = IndexOfPolygonId(zone);
            // A cell rate of 0 inside a zone whose own rate is negative turns the secondary spray
            // off.
            if (rate == 0.0 && index >= 0 &&
                static_cast<const SFlowPoly&>(*m_polygons[static_cast<size_t>(index)]).GetRate() < 0.0) {
                g_FlowControl.SetSecondarySprayOff(1);
                g_FlowControl.SetSprayOffSignal(false);
                m_secondaryShutOff = 1;
            }
        } else if (IsGateKind(kind)) {
            // A job's level count may pass the table's 10 levels: they are all there is.
            const int levels = std::min<int>(profile.LevelCount, SPMapLevelTable::kLevels);
            bool snapped = false;
            for (int i = 0; i < levels && !snapped; ++i) {
                const double preset = m_levels.rates[static_cast<size_t>(i)];
                // For example, preset 50 allows ±0.25 and preset 200 allows ±2, so 198.5 snaps to
                // 200. The first preset that matches wins.
                const double tolerance = preset < 100.0 ? preset * 0.005 : preset * 0.01;
                if (std::fabs(rate - preset) <= tolerance) {
                    rate = preset;
                    SetGateLevel(m_levels.levels[static_cast<size_t>(i)]);
                    snapped = true;
                }
            }
            // A rate near no preset is replaced by the default rate and level.
            if (!snapped) {
                rate = ConvertDefaultRate(m_defaultRate);
                SetGateLevel(profile.DefaultLevel);
            }
        }
    }
    // Kept so a look-up that cannot take the lock returns this value.
    m_lastRate = rate;
    Unlock("SPMap::GetPolygonRateAtLoc");
    return rate;
}

int SPMap::FindPolygonAtLoc(const tagLOC2& position) const
{
    // -1 means no zone, the same as a position outside every zone.
    if (!m_loaded || !m_hasPolygons)
        return -1;
    return FindPolygonIdAt(m_polygons, position);
}

double SPMap::GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const
{
    // -1.0 when there is no map to measure to.
    if (!m_loaded || !m_hasPolygons)
        return -1.0;
    return NearestPolygonAhead(m_polygons, position, heading);
}

double SPMap::ComputeArea() const
{
    double area = 0.0;
    for (const auto& p : m_polygons) {
        // Zones not in use and zones with a negative id add nothing.
        if (!p->IsInUse() || p->GetId() < 0)
            continue;
        if (p->GetType() == POLY_INCLUSION)
            area += p->GetArea();
        else if (p->GetType() == POLY_EXCLUSION)
            area -= p->GetArea();
    }
    return area;
}

int SPMap::IndexOfPolygonId(int id) const
{
    // Returns the index of the id. Failing that, it returns the first zone with a negative id, or
    // -1 when there is neither.
    int firstFree = -1;
    for (size_t i = 0; i < m_polygons.size(); ++i) {
        const int own = m_polygons[i]->GetId();
        if (own == id)
            return static_cast<int>(i);
        if (own < 0 && firstFree < 0)
            firstFree = static_cast<int>(i);
    }
    return firstFree;
}

SFlowPoly* SPMap::NextPolygon(int& cursor) const
{
    // Use as int c = -1; while (SFlowPoly* p = NextPolygon(c)) ...; the cursor is left just past
    // the zone returned.
    if (cursor < 0)
        cursor = 0;
    while (cursor < static_cast<int>(m_polygons.size())) {
        SPolygon* p = m_polygons[static_cast<size_t>(cursor++)].get();
        if (p)
            return static_cast<SFlowPoly*>(p);
    }
    return nullptr;
}

int SPMap::ClearPMap()
{
    // Returns 0 even when the lock times out and nothing was cleared.
    if (Lock(m_loadWaitMs, "SPMap::ClearPMap") != 0)
        return 0;
    m_loaded = false;
    ClearZones();
    SetPathsNone();
    {
        ModelLockGuard model(GetModelLock());
        m_title.clear();
    }
    m_rateEntries.clear();
    CloseDataFile();
    // A shut-off asked for by a map that is gone would hold the spray off.
    m_shutOff = 0;
    m_secondaryShutOff = 0;
    m_currentPolygon = -1;
    Unlock("SPMap::ClearPMap");
    // Only a profile loaded from a map is cancelled, after the map lock is released.
    if (g_FlowControl.GetGateProfile().mapProfile) {
        g_FlowControl.UpdateGateProfile([](GateProfile& p) {
            p.mapCancel = 1;
            p.mapProfile = p.blendProfile = p.jobProfile = false;
        });
        m_defaultUsed = 0;
        g_FlowControl.SendGateCancelProfile(2);
    }
    return 0;
}

// ---- Accessors ----

std::string SPMap::GetName() const
{
    // "NONE" while no map is loaded, whatever name was last set.
    return m_loaded ? m_name : "NONE";
}

std::string SPMap::GetUnitsName() const
{
    // An out-of-range code reads as "NONE".
    return kUnitNames[m_header.unitsCode >= 0 && m_header.unitsCode < kUnitCount ? m_header.unitsCode : 0];
}

// ---- Facilities nothing calls ----

double SPMap::RateToShade(double rate) const
{
    // With minimum 10 and maximum 20: rate 5 gives 0.05, rate 15 gives 0.1 + 0.8 × 0.5 = 0.5, and
    // rate 25 gives 0.8 + 0.1 × 0.5 = 0.85. The result stays between 0 and 0.99.
    const double lo = m_header.minimum;
    const double hi = m_header.maximum;
    const double range = hi - lo;
    double shade = 0.0;
    if (rate < lo)
        shade = lo > 0.0 ? rate / lo * 0.1 : 0.0;
    else if (rate <= hi)
        shade = range > 0.0 ? 0.1 + 0.8 * (rate - lo) / range : 0.1;
    else
        shade = range > 0.0 ? 0.8 + 0.1 * (rate - hi) / range : 0.8;
    if (shade < 0.0)
        return 0.0;
    return shade >= 1.0 ? 0.99 : shade;
}

void SPMap::UpdatePolygonRateNames()
{
    // Samples a 4 × 4 set of points at fifths of each zone's box and reads the rate at those
    // inside the zone. The zone is named after the middle value, the upper one for an even count.
    if (!m_loaded || Lock(m_loadWaitMs, "SPMap::UpdatePolygonRateNames") != 0)
        return;
    for (const auto& polygon : m_polygons) {
        const LOCRECT& box = polygon->GetBounds();
        std::vector<double> rates;
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 4; ++j) {
                const tagLOC2 point{box.south + i * (box.north - box.south) / 5.0,
                                    box.west + j * (box.east - box.west) / 5.0};
                if (polygon->Contains(point.latitude, point.longitude))
                    rates.push_back(ReadCellRate(point));
            }
        }
        std::string name = "??";
        if (!rates.empty()) {
            std::sort(rates.begin(), rates.end());
            const double median = rates[rates.size() / 2];
            if (median >= 0.0 && median <= 100000.0)
                name = plat::Format("%.1lf", median);
        }
        ModelLockGuard model(GetModelLock());
        polygon->SetName(name);
    }
    Unlock("SPMap::UpdatePolygonRateNames");
}

int SPMap::ScanCodeRange(int& smallest, int& largest)
{
    smallest = largest = 0;
    if (!m_loaded || Lock(m_loadWaitMs, "SPMap::ScanCodeRange") != 0)
        return -1;
    int result = 0;
    // Only the byte at the start of each cell record is counted: with 2 chemicals, offsets 0, 2
    // and 4. Code 0 is skipped, so smallest stays 0 when no other code is found.
    const int64_t record = m_header.chemicals;
    // A grid the header makes larger than any file ends where the file does.
    int64_t total = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(m_header.rows), static_cast<int64_t>(m_header.columns), &total) ||
        __builtin_mul_overflow(total, record, &total))
        total = INT64_MAX;
    if (record > 0 && total > 0 && m_dataFile.IsOpen()) {
        std::vector<uint8_t> chunk(64 * 1024);
        try {
            m_dataFile.Seek(0, CFile::begin);
            for (int64_t at = 0; at < total;) {
                // Reads in 64 KiB chunks, never past the grid's size, and stops at the first short
                // read.
                const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(total - at, chunk.size()));
                const uint32_t got = m_dataFile.Read(chunk.data(), want);
                for (uint32_t k = 0; k < got; ++k) {
                    const int code = chunk[k];
                    if ((at + k) % record != 0 || code == 0)
                        continue;
                    smallest = smallest == 0 ? code : std::min(smallest, code);
                    largest = std::max(largest, code);
                }
                at += got;
                if (m_progress)
                    m_progress(static_cast<int>(at * 100.0 / static_cast<double>(total)));
                if (got < want)
                    break;
            }
        } catch (CFileException&) {
            // A file error returns -1 with whatever range was found before it.
            result = -1;
        }
    }
    // The look-up seeks for every cell it reads; the cache must not claim a cell of this pass.
    m_lastRow = m_lastColumn = -1;
    Unlock("SPMap::ScanCodeRange");
    return result;
}

int SPMap::GetRateUnitClass(const std::string& unitName)
{
    // Tested in order. "Liters/Hectare" gives 1, "US Tons/Acre" gives 2 through "TON",
    // "seeds/Acre" gives 4, "NONE" gives 0 and anything else 5.
    std::string upper = unitName;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
    if (has("GAL") || has("LITER"))
        return 1;
    if (has("POUND") || has("OUNCE") || has("TON") || has("KILO") || has("GRAM"))
        return 2;
    if (has("SEED"))
        return 4;
    if (has("NONE"))
        return 0;
    return 5;
}

SFlowPoly* SPMap::FindPolygonById(int id) const
{
    // The first zone with the id; null when there is none.
    for (const auto& p : m_polygons)
        if (p->GetId() == id)
            return static_cast<SFlowPoly*>(p.get());
    return nullptr;
}

int SPMap::RenamePolygon(int id, const std::string& name)
{
    // The zone is looked up without the map lock; only the rename itself holds the model lock.
    SFlowPoly* polygon = FindPolygonById(id);
    if (!polygon)
        return PMAP_NO_POLYGON_GIVEN;
    ModelLockGuard model(GetModelLock());
    polygon->SetName(name);
    return 0;
}

bool SPMap::OverlapsScreenRect(const RECT& rect) const
{
    if (!m_loaded || !IsLocRectValid(m_bounds))
        return false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The box's north-west and south-east corners are projected and sorted, since the projection
    // may flip either axis.
    g_Map.LatLonToScreen(tagLOC2{m_bounds.north, m_bounds.west}, x1, y1);
    g_Map.LatLonToScreen(tagLOC2{m_bounds.south, m_bounds.east}, x2, y2);
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Edges that only touch count as overlap.
    return left <= rect.right && right >= rect.left && top <= rect.bottom && bottom >= rect.top;
}
