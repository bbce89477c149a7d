#pragma once
// Menu screen 25: waypoints. The pilot browses the waypoint store by route and waypoint number,
// edits a waypoint's name, latitude and longitude, and sets the arrival radius. The edits are
// kept in a buffer and stored when the pilot moves to another waypoint or leaves; leaving also
// makes the committed waypoint the document's current one and saves the file when anything was
// stored. User-interface thread.
#include <string>

#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DWpts : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 468;
    static constexpr int kScreen = 25;
    static constexpr int kRouteButton = 1129;
    static constexpr int kRouteText = 1382;
    static constexpr int kWaypointButton = 1124;
    static constexpr int kWaypointText = 1006;
    static constexpr int kNameButton = 1341;
    static constexpr int kNameText = 1344;
    static constexpr int kLatitudeButton = 1371;
    static constexpr int kLatitudeText = 1383;
    static constexpr int kLongitudeButton = 1362;
    static constexpr int kLongitudeText = 1105;
    static constexpr int kRadiusButton = 1363;
    static constexpr int kRadiusText = 1106;
    static constexpr int kRadiusUnit = 1170;
    enum Entry : int { kRouteEntry = 1, kWaypointEntry, kNameEntry, kLatitudeEntry, kLongitudeEntry, kRadiusEntry };
    static constexpr int kMaxNumber = 99;
    static constexpr int kMaxNameLength = 11;
    static constexpr double kMaxRadius = 10000.0;
    static constexpr int kSaveFailedMs = 5000;

    // Makes the window and shows it without taking the focus.
    explicit DWpts(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The buffer of (route, waypoint): 0 when the store has it, 1 for an empty one.
    int Select(int route, int waypoint);
    // The buffer into the store: its result.
    int Store();
    // Leaving: the document's current route and waypoint, the buffer and radius when changed,
    // the file when anything was stored.
    void Commit();
    void Refresh();

    int GetRoute() const { return m_route; }
    int GetWaypoint() const { return m_waypoint; }
    const std::string& GetName() const { return m_name; }
    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    double GetRadius() const { return m_radius; }
    bool IsChanged() const { return m_changed; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldAccepted() override;
    void ShowValues() override { Refresh(); }
    void OnBack() override;
    void OnExit() override;

private:
    bool UsesFeet() const;
    void OnRoute();
    void OnWaypointNumber();
    void OnName();
    void OnCoordinate(bool latitude);
    void OnRadius();

    SVLButton m_buttons[6];
    int m_route = 1;
    int m_waypoint = 1;
    int m_committedRoute = 1;
    int m_committedWaypoint = 1;
    std::string m_name;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_radius = 500.0;
    bool m_changed = false;
    bool m_written = false;
    int m_coordinateStyle = 0;
};
