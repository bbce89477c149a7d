#pragma once
// The About box, menu screen 23: the program's name and version, a notice and the company,
// all from the message tables, in a top-most box placed over the map view. A modeless page:
// OK (or the keypad's ENTER and EXIT on this screen) answers it and the menu navigator closes
// it. User-interface thread.
#include <string>

#include "ui/SVLDialog.h"

class DAbout : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 488;
    static constexpr int kNameVersion = 1426;
    static constexpr int kNotice = 1427;
    static constexpr int kCompany = 1428;
    static constexpr int kIcon = 1429;

    // Makes the window and shows it.
    explicit DAbout(CWnd* parent);

    bool OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::string m_nameVersion;
    std::string m_notice;
    std::string m_company;
    CBitmap m_icon;
};
