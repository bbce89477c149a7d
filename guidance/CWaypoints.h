#pragma once
// The pilot's navigation targets: numbered waypoints (1 to 99) in numbered routes (1 to 99),
// kept in the one store g_Waypoints and in the text file WAYPTS.DAT of the data folder. The
// document loads them and flies to them, the waypoint page and the keypad edit them, the map
// draws them.
//
// Changed on the user-interface thread only; the draw thread reads the routes.
#include <array>
#include <memory>
#include <string>

#include "foundation/LocTypes.h"

// Result codes of the store.
constexpr int WPT_ROUTE_NOT_FOUND = 17762;
constexpr int WPT_BAD_ROUTE = 17764;  // outside 1..99, or no route could be made
constexpr int WPT_BAD_NUMBER = 17765;
constexpr int WPT_FILE_ERROR = 17766;  // no such file, or it could not be opened or written
constexpr int WPT_NOT_FOUND = 17768;

constexpr int kMaxWaypointNameLength = 49;

// One waypoint slot; callers receive these.
struct SWaypoint {
    double latitude = 0.0;
    double longitude = 0.0;
    std::string name;  // 8-bit characters in the file, at most kMaxWaypointNameLength
    int route = 0;
    int number = -1;  // 1..99, -1 while the slot is free
};

struct SRoute {
    std::unique_ptr<SRoute> next;
    int route = 0;  // 1..99
    std::array<SWaypoint, 101> waypoints;  // slot n holds waypoint n; 0 and 100 stay free
};

class CWaypoints {
public:
    CWaypoints() = default;
    CWaypoints(const CWaypoints&) = delete;
    CWaypoints& operator=(const CWaypoints&) = delete;
    virtual ~CWaypoints();

    // Adds the waypoints of a WAYPTS.DAT file to those in memory and remembers its path. 0, or
    // WPT_FILE_ERROR when there is no such file or it cannot be read (nothing changes).
    int Load(const std::string& path);
    // Writes the remembered file (the document's data folder's WAYPTS.DAT when none was loaded),
    // headed by the save message and, once GPS time is known, the local date and time. 0 or
    // WPT_FILE_ERROR.
    int Save();
    // Writes every waypoint with a usable position, with a comment line of the header when one
    // is given. The old file stays whole until the new one is complete. 0 or WPT_FILE_ERROR.
    int WriteFile(const std::string& path, const char* header);
    // Deletes the remembered file (the data folder's WAYPTS.DAT when none was loaded): 0, -1
    // when there is no such file, WPT_FILE_ERROR when it could not be deleted.
    int DeleteFile();

    // Null for numbers outside 1..99 and for routes not held.
    SRoute* FindRoute(int route) const;
    // The first route numbered above `after` (-1 for the first), null at the end.
    SRoute* NextRoute(int after) const;
    // The route, made empty in its ascending place when not held yet; null outside 1..99.
    SRoute* GetOrCreateRoute(int route);

    // Stores a waypoint, the name cut to kMaxWaypointNameLength characters. 0, WPT_BAD_ROUTE or
    // WPT_BAD_NUMBER.
    int SetWaypoint(int route, int number, const tagLOC2& position, const std::string& name);
    // The used waypoint, else null.
    SWaypoint* GetWaypoint(int route, int number) const;
    // The first used waypoint of the route numbered above `after` (-1 for the first), null at
    // the end or when the route is not held.
    SWaypoint* NextWaypoint(int route, int after) const;
    // 0, or WPT_ROUTE_NOT_FOUND.
    int DeleteRoute(int route);
    // 0, or WPT_NOT_FOUND.
    int DeleteWaypoint(int route, int number);
    void FreeAllRoutes();

    const std::string& GetPath() const { return m_path; }

private:
    std::string DefaultPath() const;

    std::string m_path;
    std::unique_ptr<SRoute> m_routes;  // ascending route numbers
};

extern CWaypoints g_Waypoints;
