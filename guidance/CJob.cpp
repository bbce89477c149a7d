/*
 * Holds the current job's polygons and patterns in lists kept in id order under the model lock,
 * records a boundary point by point and closes it into a polygon, and reads and writes the job
 * file. Polygons come in through AddPolygon so the count and the modified flag follow them, and
 * RecomputeArea runs after each polygon change. Loading resets the job and then walks the file,
 * handing each ".POL" or ".PAT" block to its reader after putting the keyword line back. Saving
 * writes a temporary file, copies the old file to a backup and renames the temporary over the job,
 * with a hook called after each step.
 */
#include "guidance/CJob.h"

#include "foundation/ModelLock.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "guidance/BlockText.h"
#include "guidance/PatternFactory.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// The boundary area is kept in hectares and turned into acres with this only for display.
constexpr double kAcresPerHectare = 2.471053814671653;
// How long the pilot sees that the boundary is full (ms).
constexpr int kBoundaryFullMs = 3000;

// Inserts the item before the first with a larger id, after removing one with the same id.
template <typename T>
void InsertById(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item)
{
    const int id = item->GetId();
    // Erasing first keeps at most one item per id. The search then finds the first larger id, so
    // the list stays ascending: with ids 1, 3, 5, an item with id 4 goes before 5, and a new 3
    // replaces the old one in the same place.
    std::erase_if(list, [id](const std::unique_ptr<T>& held) { return held->GetId() == id; });
    const auto at = std::find_if(list.begin(), list.end(),
                                 [id](const std::unique_ptr<T>& held) { return held->GetId() > id; });
    list.insert(at, std::move(item));
}

}  // namespace

int CJob::AddBoundaryPoint(double latitude, double longitude)
{
    // The data fields count the points on the draw thread.
    ModelLockGuard lock(GetModelLock());
    // The count is checked before appending, so the 1000th point is accepted and the 1001st gets
    // JOB_BOUNDARY_FULL.
    if (GetBoundaryPointCount() >= kMaxBoundaryPoints)
        return JOB_BOUNDARY_FULL;
    if (m_boundary.empty())
        m_boundaryArea = 0.0;
    m_boundary.push_back(tagLOC2{latitude, longitude});
    // The area is worked out from every recorded point each time, so it always matches the list.
    m_boundaryArea = PolygonAreaHa(m_boundary.data(), GetBoundaryPointCount());
    return 0;
}

int CJob::AddBoundaryPointFromGps()
{
    SPosGps fix;
    int result = 0;
    // Without a fix nothing is added and the GPS status is returned instead, but the status line
    // below is refreshed in every case, including a full recorder.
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
    ModelLockGuard lock(GetModelLock());
    m_boundary.clear();
    // The capacity of up to 1000 points is released along with the points.
    m_boundary.shrink_to_fit();
    m_boundaryArea = 0.0;
}

int CJob::RemoveLastBoundaryPoint()
{
    {
        // The inner scope releases the lock before UpdateBoundaryText calls into the view.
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
    // Three points are the fewest that enclose an area.
    return GetBoundaryPointCount() >= 3 ? 0 : -1;
}

void CJob::UpdateBoundaryText() const
{
    if (!g_pView)
        return;
    const bool metric = g_Units.Area == UNITS_METRIC;
    // m_boundaryArea is in hectares: 10 ha is shown as 24.71 when area units are not metric.
    const double area = metric ? m_boundaryArea : m_boundaryArea * kAcresPerHectare;
    const std::string unit = g_MsgTable.Get(MSG_MAIN, metric ? 1114 : 1111);
    const std::string text = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30410), GetBoundaryPointCount()) +
                             plat::Format("  %.2lf %s", area, unit);
    g_pView->ShowStatusMessage(text, 0);
}

int CJob::CloseBoundary(int id, int type)
{
    // A negative id is refused because FindById never finds one and RecomputeArea ignores it.
    if (id < 0 || m_boundary.empty())
        return -1;
    const SPolygon* polygon = CreatePolygon(id, type, m_boundary.data(), GetBoundaryPointCount(), "",
                                            m_boundaryBufferValue, m_boundaryBufferKind, m_boundaryDry != 0);
    // The recorder is emptied even when no polygon could be made.
    ClearBoundaryPoints();
    return polygon ? 0 : -1;
}

SPolygon* CJob::CreatePolygon(int id, int type, const tagLOC2* corners, int count, const std::string& name,
                              double bufferValue, int bufferKind, bool dry)
{
    auto polygon = std::make_unique<SPolygon>();
    polygon->SetId(id);
    polygon->SetType(type);
    polygon->SetName(name);
    polygon->SetBufferValue(bufferValue);
    polygon->SetBufferKind(bufferKind);
    polygon->SetDry(dry);
    polygon->SetInUse(true);
    // A negative count allocates no slots. When allocation fails, the unique_ptr discards the
    // half-built polygon.
    PolygonCorner* slots = polygon->AllocCorners(std::max(count, 0));
    if (!slots)
        return nullptr;
    int used = 0;
    // A null corners array copies nothing. Unusable corners are skipped and the rest packed
    // together: with five corners and the second unusable, slots 0 to 3 hold corners 1, 3, 4 and
    // 5.
    for (int i = 0; i < count && corners; ++i) {
        if (!IsUsableLoc(corners[i]))
            continue;
        slots[used].latitude = corners[i].latitude;
        slots[used].longitude = corners[i].longitude;
        ++used;
    }
    // The count is set before UpdateGeometry and ComputeArea so both see only the corners actually
    // copied.
    polygon->SetCornerCount(used);
    polygon->UpdateGeometry();
    polygon->ComputeArea();
    // The raw pointer is taken before ownership moves into the list. It stays valid until the
    // polygon is replaced or deleted.
    SPolygon* made = polygon.get();
    AddPolygon(std::move(polygon));
    // AddPolygon has already released its lock; RecomputeArea takes the lock on its own.
    RecomputeArea();
    return made;
}

void CJob::AddPolygon(std::unique_ptr<SPolygon> polygon)
{
    ModelLockGuard lock(GetModelLock());
    InsertById(m_polygons, std::move(polygon));
    // The count mirrors the list for GetPolygonCount, which LoadJob uses to stop at
    // kMaxJobFileItems.
    m_polygonCount = static_cast<int>(m_polygons.size());
    m_modified = true;
}

void CJob::AddPattern(std::unique_ptr<SPattern> pattern)
{
    ModelLockGuard lock(GetModelLock());
    InsertById(m_patterns, std::move(pattern));
    m_patternCount = static_cast<int>(m_patterns.size());
    m_modified = true;
}

namespace {

template <typename T>
T* FindById(const std::vector<std::unique_ptr<T>>& list, int id)
{
    // Negative ids are never looked up.
    if (id < 0)
        return nullptr;
    const auto at = std::find_if(list.begin(), list.end(), [id](const std::unique_ptr<T>& held) { return held->GetId() == id; });
    return at == list.end() ? nullptr : at->get();
}

}  // namespace

SPolygon* CJob::FindPolygonById(int id) const
{
    return FindById(m_polygons, id);
}

SPattern* CJob::FindPatternById(int id) const
{
    return FindById(m_patterns, id);
}

int CJob::DeletePolygon(int id)
{
    {
        // The draw thread reads the list under the lock.
        ModelLockGuard lock(GetModelLock());
        // The lookup and the erase run under the same lock, so both see the same list.
        if (!FindPolygonById(id))
            return -1;
        std::erase_if(m_polygons, [id](const std::unique_ptr<SPolygon>& held) { return held->GetId() == id; });
        m_polygonCount = static_cast<int>(m_polygons.size());
        m_modified = true;
    }
    // Run after the lock's scope closes, since RecomputeArea takes the lock itself.
    RecomputeArea();
    return 0;
}

int CJob::DeletePattern(int id)
{
    ModelLockGuard lock(GetModelLock());
    if (!FindPatternById(id))
        return -1;
    std::erase_if(m_patterns, [id](const std::unique_ptr<SPattern>& held) { return held->GetId() == id; });
    m_patternCount = static_cast<int>(m_patterns.size());
    m_modified = true;
    return 0;
}

void CJob::Reset()
{
    // The dry polygon count and the boundary recorder are left as they are; LoadJob zeroes the dry
    // count itself.
    ModelLockGuard lock(GetModelLock());
    m_polygons.clear();
    m_patterns.clear();
    m_polygonCount = 0;
    m_patternCount = 0;
    m_area = 0.0;
    m_number = -1;
    m_name.clear();
    m_modified = true;
}

void CJob::RecomputeArea()
{
    ModelLockGuard lock(GetModelLock());
    // Only in-use polygons with a non-negative id and the given type take part.
    auto counts = [](const SPolygon& p, int type) { return p.GetId() >= 0 && p.IsInUse() && p.GetType() == type; };
    double total = 0.0;
    for (const auto& inclusion : m_polygons) {
        if (!counts(*inclusion, POLY_INCLUSION))
            continue;
        double area = inclusion->ComputeArea();
        for (const auto& exclusion : m_polygons) {
            if (!counts(*exclusion, POLY_EXCLUSION))
                continue;
            // An exclusion is subtracted from an inclusion once if any of its corners lies inside,
            // and from each inclusion it reaches. An exclusion that surrounds an inclusion without
            // a corner inside it is not subtracted. Example: 20 ha less a 3 ha exclusion gives 17.
            for (int i = 0; i < exclusion->GetCornerCount(); ++i) {
                const PolygonCorner* c = exclusion->GetCorner(i);
                if (inclusion->Contains(c->latitude, c->longitude)) {
                    area -= exclusion->ComputeArea();
                    break;
                }
            }
        }
        total += area;
    }
    // The clamp applies to the sum: one inclusion of 2 ha less 3 ha of exclusions gives 0, not -1.
    m_area = std::max(total, 0.0);
}

std::string CJob::MakePath(const char* folder, const char* name) const
{
    // A given name wins; otherwise the job's own number names the file.
    const std::string file = name ? std::string(name) : plat::Format("%d.job", m_number);
    return JoinPath(folder ? folder : ".", file);
}

int CJob::LoadJob(const char* folder, long n)
{
    // The reset comes before the number check, so a bad number leaves the job empty.
    Reset();
    m_dryPolygonCount = 0;
    if (n < 0 || n > 999)
        return JOB_BAD_NUMBER;

    // The path comes from n, not from whatever number the file's first line carries.
    const std::string path = MakePath(folder, plat::Format("%ld.job", n).c_str());
    HFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText, nullptr, 0, 1))
        return JOB_FILE_ERROR;

    // The pilot sees the job coming in; a long one takes a while.
    std::string fileName;
    FileNameFromPath(path, fileName);
    SMsgBox box(plat::Format(g_MsgTable.Get(MSG_PMAP, 7301).c_str(), fileName.c_str()),
                PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3), nullptr, nullptr);
    box.ShowProgress(true);
    box.SetProgress(0);

    int polygonResult = 0;
    bool cut = false;
    std::string line;
    while (file.ReadLine(line)) {
        if (!line.empty())
            box.SetProgress(static_cast<int>(std::lround(file.GetReadFraction() * 100.0)));
        // Only keyword lines such as ".POL" are looked at; other lines between blocks are passed
        // over.
        if (line.size() < 4 || line[0] != '.')
            continue;
        // The three characters after the dot are compared here case-sensitively.
        const std::string key = line.substr(1, 3);
        if (key == "JOB") {
            // The number starts after ".JOB "; a line of just ".JOB" parses empty text.
            const char* text = line.size() > 5 ? line.c_str() + 5 : "";
            char* end = nullptr;
            const long number = std::strtol(text, &end, 10);
            // No digits gives -1. That, or a number outside 0..999, stops the reading, and what
            // was read before stays.
            m_number = end == text ? -1 : static_cast<int>(number);
            if (m_number < 0 || m_number > 999)
                break;
            size_t i = end - line.c_str();
            while (i < line.size() && IsBlockBlank(line[i]))
                ++i;
            // The name is the rest of the line after the blanks that follow the number; trailing
            // blanks are kept.
            m_name = line.substr(i);
        } else if (key == "POL") {
            // Past the limit, only the block's keyword line is passed over here.
            if (GetPolygonCount() >= kMaxJobFileItems)
                continue;
            std::unique_ptr<SPolygon> polygon(new (std::nothrow) SPolygon);
            if (!polygon)
                return JOB_NO_MEMORY;
            // The keyword line is put back so ReadPol reads the block from its header.
            file.UnreadLine();
            const int r = polygon->ReadPol(file);
            polygon->SetInUse(true);
            // A cut polygon is kept. Any good polygon resets polygonResult, so only a failure with
            // no good polygon after it is reported.
            if (r == 0 || r == POLY_TOO_MANY_CORNERS) {
                cut = cut || r == POLY_TOO_MANY_CORNERS;
                polygonResult = 0;
                AddPolygon(std::move(polygon));
            } else
                polygonResult = r;
        } else if (key == "PAT") {
            if (GetPatternCount() >= kMaxJobFileItems)
                continue;
            file.UnreadLine();
            std::unique_ptr<SPattern> pattern = ReadPatternBlock(file);
            // A pattern block that cannot be read ends the load at once with the reader's code.
            if (!pattern)
                return LastPatternError.load();
            AddPattern(std::move(pattern));
        }
    }
    file.Close();

    RecomputeArea();
    // Cleared after loading because AddPolygon and AddPattern mark the job modified.
    m_modified = false;
    return cut ? POLY_TOO_MANY_CORNERS : polygonResult;
}

namespace {

// Atomic, so the hook can be set and read on different threads without a torn pointer.
std::atomic<CJob::SaveStepHook> g_saveStepHook{nullptr};

}  // namespace

void CJob::SetSaveStepHook(SaveStepHook hook)
{
    g_saveStepHook = hook;
}

void CJob::SaveStep(JobSaveStep step)
{
    // Loaded once, so the hook that is tested is the one that gets called.
    if (const SaveStepHook hook = g_saveStepHook.load())
        hook(step);
}

void CJob::RemoveSaveLeftovers(const std::string& folder)
{
    WIN32_FIND_DATA found;
    const HANDLE find = FindFirstFile(JoinPath(folder, "*.$$$"), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // Only files are deleted; directories matching the pattern are skipped.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFile(JoinPath(folder, found.cFileName));
    } while (FindNextFile(find, &found));
    FindClose(find);
}

int CJob::SaveJob(const char* folder, const char* name)
{
    std::string path = MakePath(folder, name);
    std::string temporary = path;
    // For "12.job", the temporary is "12.$$$" and the backup is "12.bak".
    ChangeExtension(temporary, ".$$$");
    std::string backup = path;
    ChangeExtension(backup, ".bak");

    CStdioFile file;
    // A failed open returns before anything on disk has changed.
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return JOB_FILE_ERROR;
    try {
        file.WriteString(plat::Format(".JOB %ld %s\n", static_cast<long>(m_number), m_name));
        file.WriteString(".VERSION 2\n");
        for (const auto& polygon : m_polygons)
            polygon->WritePol(file);
        for (const auto& pattern : m_patterns)
            pattern->WritePat(file, true);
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
    // one replaces it in one rename. A first save has no old file to keep.
    const bool hadOld = GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
    // CopyFile with false overwrites an earlier backup. A first save deletes any stale backup, and
    // its result is not checked.
    const bool backedUp = hadOld ? ::CopyFile(path, backup, false) : (::DeleteFile(backup), true);
    SaveStep(JobSaveStep::BackedUp);
    // MOVEFILE_REPLACE_EXISTING puts the new file in place in one step, and MOVEFILE_WRITE_THROUGH
    // returns only once the move is on the disk.
    if (!backedUp || !::MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFile(temporary);
        return JOB_FILE_ERROR;
    }
    SaveStep(JobSaveStep::Replaced);
    m_modified = false;
    return 0;
}
