#pragma once
// The simulator's drive panel: a small floating panel without caption on which the pilot (or a
// trainer on the ground) flies the simulated aircraft. The pointer in the turn zone turns it
// left or right, "-" and "+" change its speed, two buttons set or reverse the heading, the
// latitude and longitude typed put it elsewhere, BOOM switches the spray, and the current fix
// is shown with a compass. Its start values come from GPSSimConfig.txt. The map view makes it
// and keeps a pointer to it; the panel deletes itself when its window goes and clears that
// pointer. User-interface thread only.
#include <cstdint>
#include <string>

#include "platform/ui/CDialog.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CRect.h"
#include "ui/CRepeatButton.h"

class CGpsDrive;

class DGpsDrive : public CDialog {
public:
    static constexpr unsigned kTemplate = 597;
    static constexpr int kTurnZone = 2150;
    static constexpr int kBoomButton = 1905;
    static constexpr int kCompass = 1141;
    static constexpr int kHeadingZeroButton = 1909;
    static constexpr int kReverseButton = 1910;
    static constexpr int kLatButton = 1898;
    static constexpr int kLonButton = 1899;
    static constexpr int kGotoLat = 1902;
    static constexpr int kGotoLon = 1903;
    static constexpr int kGotoButton = 1904;
    static constexpr int kInfoGroup = 1893;
    static constexpr int kCurrentLat = 1900;
    static constexpr int kCurrentLon = 1901;
    static constexpr int kCurrentHeading = 1466;
    static constexpr int kCurrentSpeed = 1137;
    static constexpr int kSpeedDownButton = 2152;
    static constexpr int kSpeedUpButton = 2151;
    static constexpr unsigned kMoveTimer = 1;
    static constexpr unsigned kMoveMs = 50;
    static constexpr unsigned kCompassTimer = 3;
    static constexpr unsigned kCompassMs = 200;
    static constexpr int kFirstRepeatMs = 100;
    static constexpr int kRepeatMs = 75;
    static constexpr int kClicksPerRepeat = 2;
    static constexpr double kMaxSpeedMph = 180.0;
    // Degrees per 50 ms tick with the pointer at an edge of the turn zone.
    static constexpr double kMaxTurnRate = 2.0;
    static constexpr double kStartAltitude = 50.0;
    static constexpr const char* kConfigPath = "C:\\Corvane\\Configurations\\GPSSimConfig.txt";

    // The panel over the drive (not owned); the creator then makes the window with Create.
    DGpsDrive(CGpsDrive* drive, CWnd* parent);
    ~DGpsDrive() override;

    bool OnInitDialog() override;
    void OnTimer(uintptr_t id);
    void OnMouseMove(uint32_t flags, CPoint point);
    // A touch on the panel's own face (the turn zone) gives the keys back to the map.
    void OnLButtonUp(uint32_t flags, CPoint point);
    // Client coordinates in; the caption outside the turn zone, so the panel is dragged there.
    int OnNcHitTest(CPoint screenPoint);
    bool PreTranslateMessage(MSG* msg) override;
    void OnClose();

    // The buttons.
    void OnBoom();
    void OnHeadingZero();
    void OnReverse();
    void OnLat();
    void OnLon();
    void OnGotoLatLon();
    void OnSpeedDown();
    void OnSpeedUp();

    // GPSSimConfig.txt into the two edits and the start speed and heading: 0, or -1 when it
    // cannot be opened or a line is missing or empty.
    int ReadSimConfig();

    double GetTurnRate() const { return m_turnRate; }
    double GetStartSpeed() const { return m_startSpeed; }
    double GetStartHeading() const { return m_startHeading; }
    const CRect& GetTurnZone() const { return m_turnZone; }
    const std::string& GetLatitudeText() const { return m_latitude; }
    const std::string& GetLongitudeText() const { return m_longitude; }
    const std::string& GetHeadingText() const { return m_heading; }
    const std::string& GetSpeedText() const { return m_speed; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDrawItem(int idCtl, DRAWITEMSTRUCT* dis);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // The typed coordinate on the number pad until it is within the limit; the edit then
    // shows it.
    void EditCoordinate(int editId, bool latitude);
    void ShowFix();
    void PushTexts();
    // The keyboard goes back to the map view after a panel action, so the keypad's keys fly
    // the aircraft's guidance again rather than the panel's speed.
    static void GiveKeysBack();
    // Whether the pointer still rests on the turn zone itself: it can leave over a button of
    // the zone or off the panel, where no move reaches the panel.
    bool PointerOnTurnZone() const;
    // Whether the focus is in one of the two coordinate fields, where the sign keys type.
    bool TypingCoordinate() const;
    double EditNumber(int editId) const;

    CGpsDrive* m_drive;
    std::string m_latitude;
    std::string m_longitude;
    std::string m_heading;
    std::string m_speed;
    CFont m_editFont;
    CFont m_boldFont;
    CRepeatButton m_speedDown;
    CRepeatButton m_speedUp;
    CRect m_turnZone;
    double m_startSpeed = 0.0;
    double m_startHeading = 0.0;
    uintptr_t m_moveTimer = 0;
    uintptr_t m_compassTimer = 0;
    double m_turnRate = 0.0;
};
