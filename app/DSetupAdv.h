#pragma once
// Menu screen 3: advanced setup. A page of ways to the waypoint and polygon editors, the pattern
// options, GPS setup, weather, tracking setup and clear data; SETUP leads to advanced setup 2.
// Tracking setup opens only when the crew's names are set: a report names them. The flow
// controller's settings are written whenever the page closes. User-interface thread.
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DSetupAdv : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 467;
    static constexpr int kWaypointsButton = 1124;
    static constexpr int kPolygonsButton = 1125;
    static constexpr int kOffsetButton = 1108;
    static constexpr int kGpsButton = 1364;
    static constexpr int kWeatherButton = 2040;
    static constexpr int kTrackerButton = 2041;
    static constexpr int kClearDataButton = 1362;
    static constexpr int kAdvanced2Screen = 4;
    static constexpr int kTrackerScreen = 49;
    static constexpr int kTrackerEntry = 6;
    // How long the missing-crew notice stays up (ms).
    static constexpr int kCrewNoticeMs = 4000;
    // The button of each focus entry and the screen it opens.
    struct Way {
        int button;
        int screen;
    };
    static constexpr Way kWays[7] = {
        {kWaypointsButton, 25}, {kPolygonsButton, 24},           {kOffsetButton, 18},    {kGpsButton, 51},
        {kWeatherButton, 56},   {kTrackerButton, kTrackerScreen}, {kClearDataButton, 33},
    };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DSetupAdv(CWnd* parent);

    bool OnInitDialog() override;
    void OnCancel() override;
    int OnKey(int key) override;
    // Tracking setup by touch: the crew check first.
    void OnTracker();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    SVLButton m_buttons[7];
};
