/*
 * Keeps the waypoints in a singly linked list of route nodes held in ascending route number, each
 * node with a 101-slot array indexed by waypoint number, where a slot whose number is -1 is free.
 * Load reads a text file in which each ".WPT" line carries a key (route × 1000 + waypoint) and a
 * name, and the next line carries latitude and longitude; each entry is stored through
 * SetWaypoint. WriteFile writes the same layout back, and Save adds a dated header as a '*'
 * comment line, which Load skips. Deleting a waypoint frees its slot but leaves its route node in
 * the list.
 */
#include "guidance/CWaypoints.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "guidance/BlockText.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"

CWaypoints g_Waypoints;

namespace {

bool IsValidIndex(int n)
{
    return n >= 1 && n <= 99;
}

// Names are 8-bit text in the file: the limit counts those characters.
std::string CutName(const std::string& name, size_t characters)
{
    // The cut works on the 8-bit form, so a name that already fits comes back unchanged. A
    // 60-character name is cut to its first 49 characters and converted back.
    std::string bytes = plat::Utf8ToCp1252(name);
    if (bytes.size() <= characters)
        return name;
    bytes.resize(characters);
    return plat::Cp1252ToUtf8(bytes);
}

// GetWaypoint and NextWaypoint treat a slot as used only through its number, so setting it to -1
// is what frees the slot.
void FreeSlot(SWaypoint& slot)
{
    slot.number = -1;
    slot.latitude = 0.0;
    slot.longitude = 0.0;
    slot.name.clear();
}

// ".WPT" in any case.
bool IsWaypointKeyword(const std::string& line)
{
    // Only the first four characters are compared, upper-cased, so ".wpt" matches and any text
    // after them is allowed.
    static const char keyword[] = ".WPT";
    if (line.size() < 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != keyword[i])
            return false;
    return true;
}

// The key and name of a ".WPT" line: after the keyword and the one character after it, a
// decimal number, then the name. False when there is no number.
bool ParseWaypointLine(const std::string& line, long long& key, std::string& name)
{
    // Starts at 5, past the keyword and one separator. For ".WPT 1007 Gate" this gives the key
    // 1007 and the name "Gate". A line ending at the keyword has i past its end and returns false.
    size_t i = 5;
    while (i < line.size() && IsBlockBlank(line[i]))
        ++i;
    size_t digits = i;
    if (digits < line.size() && (line[digits] == '-' || line[digits] == '+'))
        ++digits;
    const size_t firstDigit = digits;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (i >= line.size() || digits == firstDigit)
        return false;
    // More digits than a key can have still name a route far above 99, which is refused.
    const std::string number = line.substr(i, std::min<size_t>(digits - i, 12));
    key = std::stoll(number);
    name = TrimBlockText(line.substr(digits));
    return true;
}

// "%lf %lf" of a coordinate line, both numbers finite.
bool ParseCoordinates(const std::string& line, double& lat, double& lon)
{
    // ParseBlockDouble returns null when no number could be read. Otherwise it returns the point
    // after the number, where the longitude is read.
    const char* p = line.data();
    const char* end = p + line.size();
    p = ParseBlockDouble(p, end, lat);
    if (!p || !ParseBlockDouble(p, end, lon))
        return false;
    return std::isfinite(lat) && std::isfinite(lon);
}

}  // namespace

CWaypoints::~CWaypoints()
{
    FreeAllRoutes();
}

std::string CWaypoints::DefaultPath() const
{
    // Without a document, a fixed folder is used.
    const std::string folder = g_pDoc ? g_pDoc->GetDataFolder() : std::string("C:\\Corvane\\Data\\");
    return folder + "WAYPTS.DAT";
}

SRoute* CWaypoints::FindRoute(int route) const
{
    if (!IsValidIndex(route))
        return nullptr;
    for (SRoute* node = m_routes.get(); node; node = node->next.get())
        if (node->route == route)
            return node;
    return nullptr;
}

// Because the list is ascending, the first node above `after` is the next route. An `after` of -1
// gives the head.
SRoute* CWaypoints::NextRoute(int after) const
{
    for (SRoute* node = m_routes.get(); node; node = node->next.get())
        if (node->route > after)
            return node;
    return nullptr;
}

// Walking a pointer to the owning link lets insertion before a larger node and insertion at the
// end use the same code. For example, with routes 2 and 5, route 3 stops at node 5's link and is
// inserted there, between 2 and 5. A node with an out-of-range number stops the walk with null.
SRoute* CWaypoints::GetOrCreateRoute(int route)
{
    if (!IsValidIndex(route))
        return nullptr;
    std::unique_ptr<SRoute>* link = &m_routes;
    while (*link) {
        SRoute* node = link->get();
        if (!IsValidIndex(node->route))
            return nullptr;
        if (node->route == route)
            return node;
        if (node->route > route)
            break;
        link = &node->next;
    }
    std::unique_ptr<SRoute> node(new (std::nothrow) SRoute);
    if (!node)
        return nullptr;
    node->route = route;
    node->next = std::move(*link);
    *link = std::move(node);
    return link->get();
}

// Any waypoint already in that slot is overwritten, and its old name is replaced.
int CWaypoints::SetWaypoint(int route, int number, const tagLOC2& position, const std::string& name)
{
    if (!IsValidIndex(route))
        return WPT_BAD_ROUTE;
    if (!IsValidIndex(number))
        return WPT_BAD_NUMBER;
    SRoute* node = GetOrCreateRoute(route);
    if (!node)
        return WPT_BAD_ROUTE;
    SWaypoint& slot = node->waypoints[number];
    slot.route = route;
    slot.number = number;
    slot.latitude = position.latitude;
    slot.longitude = position.longitude;
    slot.name = CutName(name, kMaxWaypointNameLength);
    return 0;
}

SWaypoint* CWaypoints::GetWaypoint(int route, int number) const
{
    SRoute* node = FindRoute(route);
    if (!node || !IsValidIndex(number))
        return nullptr;
    // The slot index alone is not enough: a free slot still exists but holds -1.
    SWaypoint& slot = node->waypoints[number];
    return slot.number == number ? &slot : nullptr;
}

SWaypoint* CWaypoints::NextWaypoint(int route, int after) const
{
    SRoute* node = FindRoute(route);
    if (!node)
        return nullptr;
    // The scan starts at after + 1, and never below 0. With waypoints 3 and 7 and `after` 3, the
    // scan starts at 4 and returns slot 7. Free slots hold -1, so they never pass the test for any
    // `after` of -1 or more.
    for (int i = std::max(after + 1, 0); i <= 100; ++i)
        if (node->waypoints[i].number > after)
            return &node->waypoints[i];
    return nullptr;
}

int CWaypoints::DeleteRoute(int route)
{
    if (!IsValidIndex(route))
        return WPT_ROUTE_NOT_FOUND;
    for (std::unique_ptr<SRoute>* link = &m_routes; *link; link = &(*link)->next) {
        if ((*link)->route == route) {
            // The node is taken out of the list, and the link is given its successor. The node is
            // destroyed at the end of the scope, together with its waypoints, and its `next` is
            // already empty, so the rest of the list survives.
            std::unique_ptr<SRoute> node = std::move(*link);
            *link = std::move(node->next);
            return 0;
        }
    }
    return WPT_ROUTE_NOT_FOUND;
}

int CWaypoints::DeleteWaypoint(int route, int number)
{
    SWaypoint* slot = GetWaypoint(route, number);
    if (!slot)
        return WPT_NOT_FOUND;
    FreeSlot(*slot);
    return 0;
}

void CWaypoints::FreeAllRoutes()
{
    // One node at a time, so a long list never unwinds recursively.
    while (m_routes)
        m_routes = std::move(m_routes->next);
}

// Waypoints are added to those already held, and none are cleared first.
int CWaypoints::Load(const std::string& path)
{
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(path, &found);
    if (find == INVALID_HANDLE_VALUE)
        return WPT_FILE_ERROR;
    FindClose(find);
    m_path = path;

    HFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        return WPT_FILE_ERROR;
    std::string line;
    while (file.ReadLine(line)) {
        if (line.empty() || line[0] == '*')
            continue;
        if (!IsWaypointKeyword(line))
            continue;
        long long key = 0;
        std::string name;
        const bool keyRead = ParseWaypointLine(line, key, name);
        // A keyword line at the end of the file has no coordinate line, so reading stops there.
        if (!file.ReadLine(line))
            break;
        tagLOC2 position;
        if (!ParseCoordinates(TrimBlockTextLeft(line), position.latitude, position.longitude)) {
            // No position, no waypoint; the line may be the next waypoint's own.
            file.UnreadLine();
            continue;
        }
        // A keyword line without a number still uses up its coordinate line, so that line is not
        // read as the next entry.
        if (!keyRead)
            continue;
        // For example, key 12045 gives route 12 and waypoint 45. Key 1100 gives waypoint 100,
        // which SetWaypoint refuses. A negative key gives a negative route and is skipped.
        const long long route = key / 1000;
        const long long number = key % 1000;
        if (route < 1 || route > 99)
            continue;
        SetWaypoint(static_cast<int>(route), static_cast<int>(number), position, name);
    }
    return 0;
}

int CWaypoints::WriteFile(const std::string& path, const char* header)
{
    std::string text;
    if (header)
        text += plat::Format("* %s\r\n", header);
    for (SRoute* node = m_routes.get(); node; node = node->next.get()) {
        for (const SWaypoint& slot : node->waypoints) {
            if (!IsValidIndex(slot.number))
                continue;
            tagLOC2 position;
            position.latitude = slot.latitude;
            position.longitude = slot.longitude;
            if (!IsUsableLoc(position))
                continue;
            // Routes and numbers both lie in 1..99, so a written key always lies between 1001 and
            // 99099. Load splits it back with / and % 1000.
            const int key = node->route * 1000 + slot.number;
            // An empty name is written as blanks, which Load trims back to an empty name.
            text += plat::Format(".WPT %04ld %s\r\n", key, slot.name.empty() ? std::string("    ") : slot.name);
            // The coordinates are indented, and Load trims the left side of the line before
            // parsing it.
            text += plat::Format("   %09.6lf %010.6lf\r\n", slot.latitude, slot.longitude);
        }
    }
    // Written beside the old file and renamed over it, so a failure leaves the old one whole.
    return plat::WriteFileAtomically(path, plat::Utf8ToCp1252(text)) ? 0 : WPT_FILE_ERROR;
}

int CWaypoints::Save()
{
    if (m_path.empty())
        m_path = DefaultPath();
    // The time is added only when the document can give local time. Without it, the header is just
    // the message text.
    std::string header = g_MsgTable.Get(MSG_PROMPT, 30031);
    STime local;
    if (g_pDoc && g_pDoc->GetLocalTime(local))
        header += plat::Format("%02d/%02d/%02d %02d:%02d:%02.0lf", local.m_month, local.m_day, local.m_year % 100,
                               local.m_hour, local.m_minute, static_cast<double>(local.m_seconds));
    return WriteFile(m_path, header.c_str());
}

int CWaypoints::DeleteFile()
{
    if (m_path.empty())
        m_path = DefaultPath();
    if (GetFileAttributes(m_path) == INVALID_FILE_ATTRIBUTES)
        return -1;
    // The scope qualifier is needed because this member's own name hides the system function.
    return ::DeleteFile(m_path) ? 0 : WPT_FILE_ERROR;
}
