#pragma once
// Menu screen 47: the prescription maps of the data folder (their ".PMH" header files) in a
// list, from which the pilot loads one or, with the entry at the top while a map is loaded,
// clears the loaded one. Either way the flow controller then controls by variable rate and the
// page goes back. User-interface thread.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SSetupPage.h"

class DPmapSelect : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 510;
    static constexpr int kScreen = 47;
    static constexpr int kList = 1163;
    static constexpr int kInstructions = 1413;
    static constexpr int kSelectButton = 1114;
    static constexpr int kCancelButton = 1062;
    static constexpr int kSelectLabel = 1487;
    static constexpr int kCancelLabel = 1481;
    // The panel shows this much of a map's name.
    static constexpr size_t kShownNameLength = 12;

    // Loads the page's messages, makes the window and shows it; the page deletes itself when its
    // window goes.
    explicit DPmapSelect(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The clear entry first while a map is loaded, then the maps of the folder; the first line
    // selected.
    void FillList();
    // The selected line loaded or, for the clear entry, cleared after the pilot's YES; then
    // variable rate and back.
    void OnSelect();
    // Asks whether to clear the loaded map and clears it on YES.
    void ConfirmClearMap();
    // The line above or below, never past the ends.
    void PreviousLine();
    void NextLine();

    int GetSelectedLine() const { return m_line; }
    const std::string& GetFolder() const { return m_folder; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SelectLine(int line);

    CListBox m_list;
    CFont m_instructionFont;
    CBitmap m_selectPicture;
    CBitmap m_cancelPicture;
    std::string m_folder;
    int m_line = 0;
};
