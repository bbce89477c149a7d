#pragma once
// Menu screen 53: units. The pilot picks the local time offset (local time is GPS time plus
// it), the unit system every number is shown and typed in, the coordinate format of latitudes
// and longitudes, and the laser altimeter's offset, shown as a negative height in inches or
// centimetres by the cross-track unit. SETUP leads to the per-quantity units (screen 54).
//
// Choosing a unit system sets all seven quantities at once (Nautical: distance and speed in
// nautical units, the rest US); with the keypad the system is stepped in the list and applied
// once, when the edit ends, and only if it changed. User-interface thread.
#include <string>

#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DUnits : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 433;
    static constexpr int kOffsetButton = 1207;
    static constexpr int kGlobalButton = 1204;
    static constexpr int kCoordinatesButton = 1205;
    static constexpr int kLaserButton = 1210;
    static constexpr int kOffsetList = 1177;
    static constexpr int kGlobalList = 1208;
    static constexpr int kCoordinatesList = 1209;
    static constexpr int kLaserValue = 1654;
    static constexpr int kLaserUnit = 1655;
    static constexpr int kUnitsScreen = 54;
    // The focus entries, in the order ABC and DEC walk them.
    enum Entry : int { kOffsetEntry = 1, kGlobalEntry, kCoordinatesEntry, kLaserEntry };
    // Local time offsets from +14.0 down to -12.0 hours, half an hour apart.
    static constexpr int kOffsetCount = 53;
    // The laser offset the pilot may type: centimetres, or inches under the US cross-track unit.
    static constexpr double kMaxLaserCentimetres = 1500.0;
    static constexpr double kMaxLaserInches = 600.0;

    // The Local Time Offset list's texts, +14.0 hours first ("  14.0 hours (Line Is.)").
    static std::string OffsetText(int index);
    // The unit system of each line of the Global Units list: US, Metric, Nautical.
    static int SystemOfListIndex(int index);
    static int ListIndexOfSystem(int system);

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DUnits(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The offset table from the texts of the offset list.
    void FillOffsetTable();
    // The first offset within 0.2 hours of hours; -1 when none is.
    int FindOffsetIndex(double hours) const;
    // The selected offset (hours); the last one taken when nothing is selected.
    double GetSelectedOffset();
    // The Global Units list's system into the seven quantities; nothing without a selection.
    void ApplyUnitSystem();
    void ShowLaserOffset();
    // The laser offset on the number pad.
    void EditLaserOffset();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;
    void ShowValues() override { ShowLaserOffset(); }

private:
    // The selected offset becomes "GMT Offset Minutes" and the GPS device's local-time offset.
    void TakeOffset();
    void SelectOffsetFromSetting();
    void SelectGlobalFromSetting();
    void SelectCoordinatesFromSetting();
    void TakeCoordinateFormat();
    void EndListEdit();
    // The offset in metres into "LaserOffSet" and the laser, then shown.
    void SetLaserOffset(double metres);
    bool CentimetresShown() const;

    SVLButton m_buttons[4];
    CComboBox m_offsetList;
    CComboBox m_globalList;
    CComboBox m_coordinatesList;
    double m_offsets[kOffsetCount] = {};
    int m_offsetCount = 0;
    double m_lastOffset = 0.0;
    bool m_hasLaser = false;
};
