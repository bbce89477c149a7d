#pragma once
// Menu screen 58: gate level measurements. When a boundary recorded in flight is closed into a
// polygon while the gate controller is in use, the pilot enters here the polygon's number, the
// gate opening for it in inches and sixteenths, and the gate's base and every speeds. EXIT
// closes the recorded boundary into that polygon with the gate level (in sixteenths of an inch)
// as its OTF buffer value, saves the job and returns to the map. The speeds go to the document's
// [PWX] settings as they are entered; nothing else is kept once the page is gone.
// User-interface thread.
#include <string>

#include "flowsetup/SGatePage.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"

class DGateInput : public SGatePage {
public:
    static constexpr unsigned kTemplate = 557;
    static constexpr int kPolygonButton = 1661;
    static constexpr int kPolygonText = 1662;
    static constexpr int kInchButton = 1656;
    static constexpr int kInchList = 1658;
    static constexpr int kSixteenthButton = 1657;
    static constexpr int kSixteenthList = 1659;
    static constexpr int kBaseSpeedButton = 1663;
    static constexpr int kBaseSpeedText = 1665;
    static constexpr int kEverySpeedButton = 1664;
    static constexpr int kEverySpeedText = 1666;
    static constexpr int kSummaryText = 1660;
    enum Entry : int { kPolygonEntry = 1, kInchEntry, kSixteenthEntry, kBaseSpeedEntry, kEverySpeedEntry };
    static constexpr int kMinPolygonId = 1;
    static constexpr int kMaxPolygonId = 99;
    // The OTF buffer kind of the closed polygon.
    static constexpr int kOtfBuffer = 2;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DGateInput(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Set once the page is up, cleared as the pilot leaves it with EXIT: the job saved as the
    // boundary closes carries the gate profile.
    bool IsActive() const { return m_active != 0; }

    // The texts worked out from the entries, and pushed to their statics.
    void Refresh();
    // EXIT: the boundary closed as the polygon with the gate level, then the map.
    void CloseAndExit();

    // The level in sixteenths of an inch (0 to 191), as the last refresh worked it out.
    int GetLevel() const { return m_level; }
    int GetPolygonId() const { return m_polygonId; }
    const std::string& GetLevelText() const { return m_levelText; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override { Refresh(); }

private:
    void OnPolygonId();
    void OnSpeed(GateSpeed which);
    void OnInchChange();
    void OnSixteenthChange();
    // SAVE or ENTER while a list or an editor is open: the list closes on the stepped entry.
    void EndListEdit();
    // ABC or DEC on an open list.
    void StepList(int key);
    bool AcceptTyped();

    SVLButton m_buttons[5];
    CComboBox m_inchList;
    CComboBox m_sixteenthList;
    CFont m_font;
    int m_polygonId = 1;
    int m_inches = 16;  // whole inches x 16
    int m_sixteenths = 1;
    int m_level = 0;
    int m_divisor = 16;
    // The entry last stepped to in an open list; -1 before any.
    int m_listIndex = -1;
    std::string m_levelText;
    int m_active = 0;
};
