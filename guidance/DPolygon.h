#pragma once
// Menu screen 24: polygons. The pilot types a job's polygons in corner by corner: a job by
// number, a polygon by number, its name and type, and each corner's latitude and longitude. The
// page edits the document's job in place and saves its file when the pilot leaves or switches
// jobs. User-interface thread.
#include <string>

#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class CJob;
class SPolygon;

class DPolygon : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 470;
    static constexpr int kScreen = 24;
    static constexpr int kJobButton = 1130;
    static constexpr int kPolygonButton = 1125;
    static constexpr int kNameButton = 1341;
    static constexpr int kTypeButton = 1306;
    static constexpr int kLatitudeButton = 1371;
    static constexpr int kLongitudeButton = 1362;
    static constexpr int kNextButton = 1387;
    static constexpr int kPreviousButton = 1388;
    static constexpr int kDeleteButton = 1493;
    static constexpr int kJobText = 1386;
    static constexpr int kPolygonText = 1385;
    static constexpr int kNameText = 1420;
    static constexpr int kTypeList = 1384;
    static constexpr int kLatitudeText = 1383;
    static constexpr int kLongitudeText = 1105;
    static constexpr int kPointText = 1196;
    enum Entry : int {
        kJobEntry = 1,
        kPolygonEntry,
        kNameEntry,
        kTypeEntry,
        kLatitudeEntry,
        kLongitudeEntry,
        kNextEntry,
        kPreviousEntry,
        kDeleteEntry
    };
    static constexpr int kMaxJob = 999;
    static constexpr int kMaxPolygon = 999;
    static constexpr int kMaxNameLength = 11;
    // A bad job number.
    static constexpr int kBadJob = 5405;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DPolygon(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Unloads the texts and refreshes the caption as it closes.
    void OnCancel() override;

    // Job n opened (an empty one under that number when it has no file): 0, or kBadJob.
    int SelectJob(int n);
    // The job saved under its number when the page changed it.
    void SaveIfChanged();
    // The polygon with the id (-1: the edited one, else the id shown), made when absent.
    SPolygon* GetOrCreatePolygon(int id);
    SPolygon* CreateEmptyPolygon(int id);
    // Room for corner i: a corner typed at the closing slot of a closed polygon goes in before
    // the closing corner.
    void EnsurePoint(int i);
    void SetName(const std::string& name);
    void SetLatitude(double degrees);
    void SetLongitude(double degrees);
    void FillTypeList();
    void NextPoint();
    void PreviousPoint();
    // Asks, then removes the current corner.
    void DeletePoint();
    void Refresh();

    int GetJobNumber() const { return m_jobNumber; }
    int GetPolygonId() const { return m_polygonId; }
    SPolygon* GetPolygon() const { return m_polygon; }
    int GetCorner() const { return m_corner; }
    bool IsChanged() const { return m_changed; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldAccepted() override;
    void ShowValues() override { Refresh(); }
    void OnBack() override;
    void OnExit() override;

private:
    static CJob* Job();
    void SetCoordinate(bool latitude, double degrees);
    // The corners the page shows: a closed polygon's closing corner is not one.
    int ShownCornerCount() const;
    double CornerValue(bool latitude) const;
    void ApplyType(int index);
    void OnJobTouch();
    void OnPolygonTouch();
    void OnNameTouch();
    void OnCoordinateTouch(bool latitude);

    SVLButton m_buttons[9];
    CComboBox m_typeList;
    int m_jobNumber = 1;
    int m_polygonId = 1;
    SPolygon* m_polygon = nullptr;
    int m_corner = 0;
    bool m_changed = false;
    int m_coordinateStyle = 0;
    std::string m_name;
    bool m_typeListOpen = false;
};
