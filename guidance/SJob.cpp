#include "guidance/SJob.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>

#include "app/AppMessages.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/DGateInput.h"
#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/ModelLock.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/WaitMs.h"
#include "guidance/BlockText.h"
#include "guidance/PatternFactory.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/UserPrompt.h"
#include "platform/ui/CWnd.h"
#include "ui/DStartSky.h"
#include "ui/SMsgBox.h"
#include "view/DayNight.h"

namespace {

// How long the start-up window shows that the job came in (ms).
constexpr uint32_t kJustLoadedMs = 200;
// The sender the gate controller's log names for a cancel: the job's profile replaced by one
// written with the job.
constexpr int kCancelFromBlends = 4;

// Removes the item with the same id, then inserts before the first with a larger id.
template <typename T>
void InsertById(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item)
{
    const int id = item->GetId();
    std::erase_if(list, [id](const std::unique_ptr<T>& held) { return held->GetId() == id; });
    const auto at = std::find_if(list.begin(), list.end(),
                                 [id](const std::unique_ptr<T>& held) { return held->GetId() > id; });
    list.insert(at, std::move(item));
}

template <typename T>
T* FindById(const std::vector<std::unique_ptr<T>>& list, int id)
{
    for (const auto& held : list)
        if (held->GetId() == id)
            return held.get();
    return nullptr;
}

template <typename T>
bool EraseById(std::vector<std::unique_ptr<T>>& list, int id)
{
    return std::erase_if(list, [id](const std::unique_ptr<T>& held) { return held->GetId() == id; }) != 0;
}

// Deletes items from the head, at most kMaxJobClear; a failure stops it and is shown.
template <typename T>
void ClearList(std::vector<std::unique_ptr<T>>& list)
{
    try {
        const size_t n = std::min(list.size(), static_cast<size_t>(kMaxJobClear));
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
    } catch (const std::exception& e) {
        plat::AskUser(plat::Format("Poly Clear Error: %s\n", e.what()), "", 0);
    }
}

void PostToMainWindow(unsigned message, int wParam)
{
    if (const HWND main = plat::MainWindowHandle())
        ::PostMessage(main, message, static_cast<WPARAM>(wParam), 0);
}

// One value line of a gate block: all blanks removed. A line that starts the next block is no
// value: it is put back, and the block counts as cut short.
bool ReadGateValue(HFile& reader, std::string& value)
{
    std::string line;
    if (!reader.ReadLine(line))
        return false;
    if (!line.empty() && line[0] == '.') {
        reader.UnreadLine();
        return false;
    }
    value.clear();
    for (const char c : line)
        if (!IsBlockBlank(c))
            value.push_back(c);
    return true;
}

// The lines of a gate block: ten shared, then the level count (.OTF) or a rate in pounds per
// acre and the gate level (.PWX, whose level count is 1).
constexpr int kOtfLines = 11;
constexpr int kPwxLines = 12;

void StoreGateValue(GateProfile& p, int line, bool otf, const std::string& value)
{
    const uint8_t letter = value.empty() ? 0 : static_cast<uint8_t>(value[0]);
    const int number = ParseBlockInt(value);
    switch (line) {
    case 0: p.ApCode = letter; break;
    case 1: p.MCode = static_cast<uint8_t>(number); break;
    case 2: p.UCode = letter; break;
    case 3: p.GateUnitType = static_cast<uint8_t>(number); break;
    case 4: p.BaseSpeed = static_cast<uint16_t>(number); break;
    case 5: p.EverySpeed = static_cast<uint8_t>(number); break;
    case 6: p.AjCode = static_cast<uint8_t>(number); break;
    case 7: p.MaxLevel = static_cast<uint8_t>(number); break;
    case 8: p.LeadTimeOnMs = static_cast<uint16_t>(number); break;
    case 9: p.LeadTimeOffMs = static_cast<uint16_t>(number); break;
    case 10:
        if (otf) {
            p.LevelCount = static_cast<uint8_t>(number);
        } else {
            double rate = 0.0;
            ParseBlockDouble(value.c_str(), value.c_str() + value.size(), rate);
            p.jobTargetRate = static_cast<float>(rate * kPoundsPerAcreToKgPerHa);
        }
        break;
    case 11:
        p.gateLevel = static_cast<int16_t>(number);
        p.LevelCount = 1;
        break;
    default:
        break;
    }
}

}  // namespace

std::unique_ptr<SMsgBox> ShowJobLoadBox(const std::string& fileName)
{
    auto box = std::make_unique<SMsgBox>(plat::Format(g_MsgTable.Get(MSG_PMAP, 7301).c_str(), fileName.c_str()),
                                         PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3),
                                         nullptr, nullptr);
    box->ShowProgress(true);
    box->SetProgress(0);
    return box;
}

// ---- Polygons ----

SPolygon* SJob::CreatePolygon(int id, int type, const tagLOC2* corners, int count, const std::string& name,
                              double bufferValue, int bufferKind, bool dry)
{
    std::unique_ptr<SPolygon> polygon(new (std::nothrow) SPolygon);
    if (!polygon)
        return nullptr;
    polygon->SetId(id);
    polygon->SetType(type);
    polygon->SetName(name);
    polygon->SetBufferValue(bufferValue);
    polygon->SetBufferKind(bufferKind);
    polygon->SetDry(dry);
    polygon->SetInUse(true);
    PolygonCorner* slots = polygon->AllocCorners(std::max(count, 0));
    if (!slots)
        return nullptr;
    int used = 0;
    for (int i = 0; i < count && corners; ++i) {
        if (!IsUsableLoc(corners[i]))
            continue;
        slots[used].latitude = corners[i].latitude;
        slots[used].longitude = corners[i].longitude;
        ++used;
    }
    polygon->SetCornerCount(used);
    polygon->UpdateGeometry();
    polygon->ComputeArea();
    SPolygon* made = polygon.get();
    AddPolygon(std::move(polygon));
    RecomputeArea();
    return made;
}

int SJob::AddPolygon(std::unique_ptr<SPolygon> polygon)
{
    if (!polygon)
        return -1;
    ModelLockGuard lock(GetModelLock());
    InsertById(m_polygons, std::move(polygon));
    m_polygonCount = static_cast<int>(m_polygons.size());
    m_modified = true;
    return 0;
}

SPolygon* SJob::FindPolygonById(int id) const
{
    return FindById(m_polygons, id);
}

SPolygon* SJob::GetPolygonAt(int index) const
{
    const size_t i = static_cast<size_t>(std::max(index, 0));
    return i < m_polygons.size() ? m_polygons[i].get() : nullptr;
}

int SJob::DeletePolygon(int id)
{
    {
        ModelLockGuard lock(GetModelLock());
        if (!EraseById(m_polygons, id))
            return -1;
        m_polygonCount = static_cast<int>(m_polygons.size());
        m_modified = true;
    }
    RecomputeArea();
    return 0;
}

void SJob::ClearPolygons()
{
    ModelLockGuard lock(GetModelLock());
    ClearList(m_polygons);
    m_polygonCount = 0;
    m_area = 0.0;
    m_modified = true;
}

int SJob::FindPolygonAtLoc(double latitude, double longitude) const
{
    return FindPolygonIdAt(m_polygons, tagLOC2{latitude, longitude});
}

// ---- Patterns ----

int SJob::AddPattern(std::unique_ptr<SPattern> pattern)
{
    if (!pattern)
        return -1;
    ModelLockGuard lock(GetModelLock());
    InsertById(m_patterns, std::move(pattern));
    m_patternCount = static_cast<int>(m_patterns.size());
    m_modified = true;
    return 0;
}

SPattern* SJob::AddPatternCopy(const SPattern* pattern)
{
    std::unique_ptr<SPattern> copy = ClonePattern(pattern);
    SPattern* added = copy.get();
    return AddPattern(std::move(copy)) == 0 ? added : nullptr;
}

SPattern* SJob::FindPatternById(int id) const
{
    return id < 0 ? nullptr : FindById(m_patterns, id);
}

int SJob::DeletePattern(int id)
{
    ModelLockGuard lock(GetModelLock());
    if (!EraseById(m_patterns, id))
        return -1;
    m_patternCount = static_cast<int>(m_patterns.size());
    m_modified = true;
    return 0;
}

void SJob::ClearPatterns()
{
    ModelLockGuard lock(GetModelLock());
    ClearList(m_patterns);
    m_patternCount = 0;
    m_modified = true;
}

namespace {

// The job area from each polygon's area: worked out again, or, straight after a load whose
// reader has just worked it out for every polygon, as the polygon holds it.
double SumAreas(const PolygonList& polygons, bool compute)
{
    auto counts = [](const SPolygon& p, int type) { return p.GetId() >= 0 && p.IsInUse() && p.GetType() == type; };
    auto area = [compute](SPolygon& p) { return compute ? p.ComputeArea() : p.GetArea(); };
    double total = 0.0;
    for (const auto& inclusion : polygons) {
        if (!counts(*inclusion, POLY_INCLUSION))
            continue;
        double net = area(*inclusion);
        for (const auto& exclusion : polygons) {
            if (!counts(*exclusion, POLY_EXCLUSION))
                continue;
            for (int i = 0; i < exclusion->GetCornerCount(); ++i) {
                const PolygonCorner* c = exclusion->GetCorner(i);
                if (inclusion->Contains(c->latitude, c->longitude)) {
                    net -= area(*exclusion);
                    break;
                }
            }
        }
        total += net;
    }
    return std::max(total, 0.0);
}

}  // namespace

void SJob::RecomputeArea()
{
    ModelLockGuard lock(GetModelLock());
    m_area = SumAreas(m_polygons, true);
}

// ---- The job file ----

std::string SJob::MakePath(const char* folder, const char* name) const
{
    const std::string file = name ? std::string(name) : plat::Format("%d.job", m_number);
    return JoinPath(folder ? folder : ".", file);
}

int SJob::LoadJob(const char* folder, long n)
{
    m_number = -1;
    m_name.clear();
    ClearPatterns();
    ClearPolygons();
    m_dryPolygonCount = 0;
    m_loadDamage = JobFileDamage{};
    if (n < 0 || n > 999)
        return JOB_BAD_NUMBER;

    const std::string path = MakePath(folder, plat::Format("%ld.job", n).c_str());
    HFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText, nullptr, 0, 1))
        return JOB_FILE_ERROR;
    file.CheckLines();

    // The pilot sees the job coming in; a long one takes a while.
    std::string fileName;
    FileNameFromPath(path, fileName);
    std::unique_ptr<SMsgBox> box = ShowJobLoadBox(fileName);

    int polygonResult = 0;
    bool cut = false;
    int result = 0;
    bool text = false;
    bool jobLine = false;
    bool readToEnd = true;
    bool gateBlockLast = false;  // its last value is written without a line end
    std::string line;
    while (file.ReadLine(line)) {
        if (!line.empty())
            box->SetProgress(static_cast<int>(std::lround(file.GetReadFraction() * 100.0)));
        text = text || line.find_first_not_of(" \t\r") != std::string::npos;
        if (line.size() < 4 || line[0] != '.')
            continue;
        const std::string key = line.substr(1, 3);
        gateBlockLast = key == "PWX" || key == "OTF";
        if (key == "JOB") {
            jobLine = true;
            // Within the line even when it ends at the keyword: the name is found from where the number ends.
            const char* text = line.c_str() + std::min(line.size(), size_t{5});
            char* end = nullptr;
            const long number = std::strtol(text, &end, 10);
            m_number = end == text ? -1 : static_cast<int>(std::clamp(number, -1L, 1000000L));
            if (m_number < 0 || m_number > 999) {
                readToEnd = false;
                break;
            }
            size_t i = static_cast<size_t>(end - line.c_str());
            while (i < line.size() && IsBlockBlank(line[i]))
                ++i;
            m_name = line.substr(i);
            // A damaged name is told; saved, the job reads whole again.
            std::erase_if(m_name, IsForeignTextByte);
        } else if (key == "POL") {
            if (GetPolygonCount() >= kMaxJobFileItems)
                continue;
            std::unique_ptr<SPolygon> polygon(new (std::nothrow) SPolygon);
            if (!polygon) {
                result = JOB_NO_MEMORY;
                readToEnd = false;
                break;
            }
            file.UnreadLine();
            const int r = polygon->ReadPol(file);
            polygon->SetInUse(true);
            if (r == 0 || r == POLY_TOO_MANY_CORNERS) {
                cut = cut || r == POLY_TOO_MANY_CORNERS;
                polygonResult = 0;
                AddPolygon(std::move(polygon));
            } else {
                // A damaged head is told with the rest; the job is still the one to fly.
                if (r != POLY_DAMAGED_HEAD)
                    polygonResult = r;
                ++m_loadDamage.blocksLost;
            }
        } else if (key == "PAT") {
            if (GetPatternCount() >= kMaxJobFileItems)
                continue;
            // No pattern is flown from a damaged line: a block not read whole is left out, and
            // one that cannot be read is passed over to the next block, as polygon blocks are.
            const bool headDamaged = file.IsLastLineDamaged();
            file.UnreadLine();
            std::unique_ptr<SPattern> pattern = ReadPatternBlock(file);
            if (!pattern || headDamaged || !pattern->IsReadWhole()) {
                ++m_loadDamage.blocksLost;
                continue;
            }
            AddPattern(std::move(pattern));
        } else if (key == "PWX" || key == "OTF") {
            ReadGateBlock(file, key == "OTF");
        }
    }
    m_loadDamage.damagedLines = file.GetDamagedLineCount();
    m_loadDamage.cutShort = readToEnd && !file.EndsWithLineEnd() && !gateBlockLast;
    file.Close();
    box.reset();
    m_loadDamage.empty = !text;
    m_loadDamage.noJobLine = text && !jobLine;
    if (result != 0)
        return result;  // what came before stays

    if (DStartSky* sky = theApp.m_pStartSky) {
        sky->RedrawWindow();
        sky->SetStatusText("Just Loaded JOB file");
        WaitMs(kJustLoadedMs, true);
    }
    {
        // Every polygon's reader has just worked out its area and nothing has changed a corner
        // since: the UTM projection of every corner is not made a second time.
        ModelLockGuard lock(GetModelLock());
        m_area = SumAreas(m_polygons, false);
    }
    m_modified = false;
    return cut ? POLY_TOO_MANY_CORNERS : polygonResult;
}

int SJob::ReadGateBlock(HFile& reader, bool otf)
{
    if (g_FlowControl.GetGateProfile().mapProfile) {
        // A prescription map's profile wins over a job's.
        PostToMainWindow(ID_PU_DLG, JOB_GATE_MAP_WINS);
        return 0;
    }
    // Each value goes into the profile as it is read: a block cut short keeps what it gave.
    const int lines = otf ? kOtfLines : kPwxLines;
    std::string value;
    for (int line = 0; line < lines; ++line) {
        if (!ReadGateValue(reader, value)) {
            PostToMainWindow(ID_PU_DLG, JOB_GATE_CUT_SHORT);
            return 0;
        }
        g_FlowControl.UpdateGateProfile([&](GateProfile& p) { StoreGateValue(p, line, otf, value); });
    }
    g_FlowControl.UpdateGateProfile([](GateProfile& p) {
        p.jobProfile = true;
        p.jobCancel = 0;
    });
    PostToMainWindow(ID_PU_DLG, JOB_GATE_LOADED);
    return 0;
}

bool SJob::ShouldWriteGateBlock()
{
    if (!IsGateKind(g_FlowControl.GetControllerKind()))
        return false;
    const auto* page = dynamic_cast<const DGateInput*>(g_Menus.m_pPage.load());
    return page && page->IsActive();
}

int SJob::WriteGateBlock(CStdioFile& file)
{
    const GateSettings gate = g_pDoc ? g_pDoc->GetGateSettings() : GateSettings{};
    GateProfile values;
    values.ApCode = 'D';
    values.MCode = 1;
    values.UCode = 'E';
    values.GateUnitType = 0;
    values.BaseSpeed = static_cast<uint16_t>(gate.BaseSpeed);
    values.EverySpeed = static_cast<uint8_t>(gate.EverySpeed);
    values.AjCode = 1;
    values.MaxLevel = 8;
    const int leadOn = static_cast<int>(g_FlowControl.EdgeLeadTimeOn.load() * 1000.0);
    const int leadOff = static_cast<int>(g_FlowControl.EdgeLeadTimeOff.load() * 1000.0);
    values.LeadTimeOnMs = static_cast<uint16_t>(leadOn);
    values.LeadTimeOffMs = static_cast<uint16_t>(leadOff);
    values.LevelCount = static_cast<uint8_t>(m_dryPolygonCount);

    file.WriteString("\n.OTF\n");
    file.WriteString(plat::Format("   %c\n   %d\n   %c\n   %d\n", values.ApCode, values.MCode, values.UCode,
                                  values.GateUnitType));
    file.WriteString(plat::Format("   %d\n   %d\n   %d\n   %d\n", gate.BaseSpeed, gate.EverySpeed, values.AjCode,
                                  values.MaxLevel));
    file.WriteString(plat::Format("   %d\n   %d\n   %d", leadOn, leadOff, m_dryPolygonCount));

    g_FlowControl.UpdateGateProfile([&values](GateProfile& p) {
        p.ApCode = values.ApCode;
        p.MCode = values.MCode;
        p.UCode = values.UCode;
        p.GateUnitType = values.GateUnitType;
        p.BaseSpeed = values.BaseSpeed;
        p.EverySpeed = values.EverySpeed;
        p.AjCode = values.AjCode;
        p.MaxLevel = values.MaxLevel;
        p.LeadTimeOnMs = values.LeadTimeOnMs;
        p.LeadTimeOffMs = values.LeadTimeOffMs;
        p.LevelCount = values.LevelCount;
    });
    g_FlowControl.SendGateCancelProfile(kCancelFromBlends);
    g_FlowControl.UpdateGateProfile([](GateProfile& p) {
        p.jobProfile = true;
        p.blendProfile = false;
        p.mapCancel = 0;
    });
    PostToMainWindow(ID_PU_DLG, JOB_GATE_LOADED);
    return 0;
}

namespace {

std::atomic<SJob::SaveStepHook> g_saveStepHook{nullptr};

}  // namespace

void SJob::SetSaveStepHook(SaveStepHook hook)
{
    g_saveStepHook = hook;
}

void SJob::SaveStep(JobSaveStep step)
{
    if (const SaveStepHook hook = g_saveStepHook.load())
        hook(step);
}

void SJob::RemoveSaveLeftovers(const std::string& folder)
{
    WIN32_FIND_DATA found;
    const HANDLE find = FindFirstFile(JoinPath(folder, "*.$$$"), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFile(JoinPath(folder, found.cFileName));
    } while (FindNextFile(find, &found));
    FindClose(find);
}

int SJob::WriteJobFile(CStdioFile& file)
{
    // The reader stops at a ".JOB" line whose number no job has, so a job without a number of
    // its own is written without one and reads back whole, still without a number.
    if (m_number >= 0 && m_number <= 999)
        file.WriteString(plat::Format(".JOB %ld %s\n", static_cast<long>(m_number), m_name));
    file.WriteString(".VERSION 2\n");
    for (const auto& polygon : m_polygons)
        polygon->WritePol(file);
    for (const auto& pattern : m_patterns)
        pattern->WritePat(file, true);
    if (ShouldWriteGateBlock())
        WriteGateBlock(file);
    return 0;
}

int SJob::SaveJob(const char* folder, const char* name)
{
    std::string path = MakePath(folder, name);
    std::string temporary = path;
    ChangeExtension(temporary, ".$$$");
    std::string backup = path;
    ChangeExtension(backup, ".bak");

    CStdioFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return JOB_FILE_ERROR;
    try {
        WriteJobFile(file);
        // On the disk before it replaces anything, so a power cut never leaves a short job.
        file.FlushToDisk();
        file.Close();
    } catch (const CFileException&) {
        // A half-written job never replaces the one on disk.
        file.Abort();
        ::DeleteFile(temporary);
        return JOB_FILE_ERROR;
    }
    SaveStep(JobSaveStep::Written);
    // The job file is there at every moment: the backup is a copy of the old file, and the new
    // one replaces it in one rename, checked. A first save has no old file to keep.
    const bool hadOld = GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
    const bool backedUp = hadOld ? ::CopyFile(path, backup, false) : (::DeleteFile(backup), true);
    SaveStep(JobSaveStep::BackedUp);
    if (!backedUp || !::MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFile(temporary);
        return JOB_FILE_ERROR;
    }
    SaveStep(JobSaveStep::Replaced);
    m_modified = false;
    return 0;
}
