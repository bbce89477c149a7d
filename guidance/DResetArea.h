#pragma once
// The reset-area box: the pilot zeroes the area sprayed in the current field, or the total area
// with the field's totals, each after a YES to its question. Modal; the caller runs DoModal and
// deletes it. User-interface thread.
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DResetArea : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 2080;
    static constexpr int kFieldButton = 2081;
    static constexpr int kTotalButton = 1216;
    static constexpr int kFieldText = 2082;
    static constexpr int kTotalText = 2083;
    enum Entry : int { kFieldEntry = 1, kTotalEntry };

    explicit DResetArea(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // The two areas in the pilot's area unit.
    void ShowAreas();
    void OnResetField();
    void OnResetTotal();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnKeypadSave() { DispatchKey(static_cast<int>(VK_BACK)); }
    void OnKeypadExit() { EndDialog(IDOK); }

private:
    SVLButton m_field;
    SVLButton m_total;

    DECLARE_MESSAGE_MAP()
};
