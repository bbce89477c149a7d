#pragma once
// Menu screen 38: edge warning setup. Whether the field-edge warning is off, given by the time
// or by the distance to the edge, and the START (larger) and END triggers between which it is
// given. Distances are shown and typed in the pilot's distance unit and kept in metres. The
// values change g_EdgeWarning at once. User-interface thread.
#include <string>

#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DEdgeWarning : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 532;
    static constexpr int kTypeButton = 1548;
    static constexpr int kTypeList = 1553;
    static constexpr int kStartButton = 1546;
    static constexpr int kStartValue = 1552;
    static constexpr int kStartUnit = 1549;
    static constexpr int kEndButton = 1547;
    static constexpr int kEndValue = 1551;
    static constexpr int kEndUnit = 1550;
    enum Entry : int { kTypeEntry = 1, kStartEntry, kEndEntry };
    static constexpr double kMaxTime = 999.99;
    static constexpr double kMaxDistance = 9999.99;

    // A distance (metres) as shown in the distance unit: right-aligned in 7 characters, in feet,
    // miles, nautical miles, metres or kilometres by its size; unit gets the unit's text (left
    // as it was for an unknown distance unit).
    static std::string DistanceText(double metres, std::string& unit);

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DEdgeWarning(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    void Refresh();
    void ShowValues() override { Refresh(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillTypeList();
    void SelectType();
    // The unit a distance is typed in: feet, or metres under the metric distance unit.
    static bool TypedInMetres();
    static double TypedToMetres(double typed);
    void EditOnPad(bool start);
    void OpenEditor(bool start);

    SVLButton m_buttons[3];
    CComboBox m_typeList;
    std::string m_startUnit = "Seconds";
    std::string m_endUnit = "Seconds";
};
