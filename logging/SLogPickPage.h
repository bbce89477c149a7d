#pragma once
// What the two log picking pages share: the data folder's flight logs in a sorted list, the
// names the pilot picked with SELECT in a second list (in picking order, a name as often as it
// was picked), UP and DOWN moving the cursor through the first list, UNSELECT emptying the
// second, CANCEL back to the map and OK handing the picked names to the page. The lists are
// filled once, when the page opens. User-interface thread.
#include <string>
#include <vector>

#include "platform/ui/CListBox.h"
#include "platform/ui/Resources.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class SLogPickPage : public SVLDialog {
public:
    static constexpr int kFileList = 1163;
    static constexpr int kChosenList = 1164;
    static constexpr int kUpButton = 1387;
    static constexpr int kDownButton = 1388;
    static constexpr int kSelectButton = 1114;
    static constexpr int kUnselectButton = 6;
    static constexpr int kOkButton = 1;
    static constexpr int kCancelButton = 2;
    enum Entry : int { kUpEntry = 1, kDownEntry, kSelectEntry, kUnselectEntry, kOkEntry, kCancelEntry };
    static constexpr unsigned kRowHeight = 40;

    bool OnInitDialog() override;
    // SAVE and ENTER press the focused button, CLEAR and EXIT press CANCEL; other keys are
    // returned.
    int OnKey(int key) override;

    void OnUp();
    void OnDown();
    void OnSelect();
    void OnUnselect();
    // The picked names, first to last.
    std::vector<std::string> GetChosen() const;

    // The file-list row UP and DOWN move to.
    int m_cursor = 0;

    // The page's layout with its title.
    static plat::DialogTemplate Layout(unsigned templateId, const std::string& title);

protected:
    SLogPickPage(unsigned templateId, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // OK: the page's own work with the picked names. True when the page stays open; false when
    // it left the menus (the page is gone then).
    virtual bool OnOk() = 0;
    // The data folder's logs into the file list, the first selected.
    void FillFileList();

    CListBox m_files;
    CListBox m_chosen;

private:
    SVLButton m_buttons[6];
    bool m_busy = false;
};
