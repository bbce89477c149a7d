#pragma once
// Menu screen 57: the blend profiles of the gate controller. With a prescription map loaded, the
// page reads every profile of the blend-profile table in the data folder, offers those whose
// number of levels is the map's, shows the chosen one's speed, maximum and level table, and
// "Load Controller" writes it into the controller's gate profile and the map's level table, after
// which the controller cancels its active profile and is sent the new one. The profiles read are
// the document's until the page closes. User-interface thread.
#include <string>

#include "flow/HReadDbfFiles.h"
#include "flowsetup/SGatePage.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SVLButton.h"

class HProfBlendsObject;

class DProfileBlends : public SGatePage {
public:
    static constexpr unsigned kTemplate = 536;
    static constexpr int kPMapButton = 1232;
    static constexpr int kMapName = 1461;
    static constexpr int kBlendsButton = 1604;
    static constexpr int kHeading = 1606;
    static constexpr int kChoice = 1602;
    static constexpr int kList = 1607;
    static constexpr int kLoadButton = 1609;
    static constexpr int kPMapScreen = 47;
    enum Entry : int { kPMapEntry = 1, kBlendsEntry, kLoadEntry };
    static constexpr int kMaxMatches = 100;
    // The level tables hold this many levels: a profile of more is shown and loaded this far.
    static constexpr int kMaxLevels = 10;
    // Pounds per acre to kilograms per hectare, as the controller takes its target rate.
    static constexpr float kKgPerHaFromLbPerAcre = 1.1208512f;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DProfileBlends(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Forgets the profiles read, then closes as every setup page does.
    void OnCancel() override;

    void EnableProfileControls(bool enable);
    // The profiles of the map's level count into the match table and the choice; false when none.
    bool MatchProfiles();
    void ListMatches();
    void ShowProfile();
    void LoadController();

    // The profile of the choice's selected entry; null when none is selected.
    HProfBlendsObject* GetShownProfile() const;
    const int* GetMatches() const { return m_matches; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

private:
    void OnPrescriptionMap();
    void OnBlends();
    void OnProfileSelChange();
    void ShowMapName();

    SVLButton m_pmapButton;
    SVLButton m_blendsButton;
    SVLButton m_loadButton;
    CComboBox m_choice;
    CListBox m_list;
    CFont m_font;
    HReadDbfFiles m_reader;
    std::string m_mapName;
    int m_matches[kMaxMatches];
    int m_divisor = 16;
};
