#pragma once
// Menu screen 59: the single gate profile. Instead of a profile of the blend table the page
// builds one from the document's gate defaults and the loaded prescription map's level rates:
// each level's gate opening is its stored gate level plus the density offset. The summary and
// "Load Controller" are there only on the way back from the gate defaults and levels pages
// (SETUP leads there), which the document's levels-page flag tells; on the way in the page
// explains itself. User-interface thread.
#include <string>

#include "flowsetup/SGatePage.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SVLButton.h"

struct SPMapLevelTable;

class DProfilesPWX : public SGatePage {
public:
    static constexpr unsigned kTemplate = 558;
    static constexpr int kPMapButton = 1232;
    static constexpr int kMapName = 1461;
    static constexpr int kSummaryHead = 1730;
    static constexpr int kList = 1727;
    static constexpr int kLoadButton = 1609;
    static constexpr int kPMapScreen = 47;
    static constexpr int kLevelsScreen = 60;
    enum Entry : int { kPMapEntry = 1, kLoadEntry };
    static constexpr int kMaxLevels = 10;
    // The density-offset index of no offset.
    static constexpr int kNoOffsetIndex = 8;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DProfilesPWX(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Clears the levels-page flag, then closes as every setup page does.
    void OnCancel() override;
    // SETUP: the gate defaults and levels pages.
    virtual void OpenGateLevels();

    void ShowProfileSummary();
    // The text of a density-offset index; the page's offset (sixteenths) becomes its value.
    std::string FormatDensityOffset(int index);
    void LoadController();

    int GetDensityOffset() const { return m_densityOffset; }
    // Entry 0 the default row, 1 to 10 the levels.
    int GetAdjustedLevel(int row) const { return row >= 0 && row <= kMaxLevels ? m_adjusted[row] : 0; }
    double GetDefaultRate() const { return m_defaultRate; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnPrescriptionMap();
    void ShowMapName();
    // The gate profile's level count, at most the tables' ten.
    static int LevelCount();

    SVLButton m_pmapButton;
    SVLButton m_loadButton;
    CListBox m_head;
    CListBox m_list;
    CFont m_headFont;
    CFont m_font;
    std::string m_mapName;
    int m_divisor = 16;
    int m_densityOffset = 0;
    SPMapLevelTable* m_levels = nullptr;
    double m_defaultRate = 0.0;
    int m_adjusted[kMaxLevels + 1] = {};
};
