#pragma once
// Asks the touch-screen file chooser's pilot for the name of a new folder, typed on the
// on-screen keyboard (not exported).
#include <string>

#include "platform/ui/CDialog.h"

class CNewDirDlg : public CDialog {
public:
    static constexpr unsigned kTemplate = 151;
    static constexpr int kName = 1065;
    static constexpr int kKeyboard = 1066;

    explicit CNewDirDlg(CWnd* parent = nullptr);

    std::string m_strName;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnKeyboard();

    DECLARE_MESSAGE_MAP()
};
