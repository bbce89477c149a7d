#pragma once
// Menu screen 58: gate level measurements. A modeless menu page the navigator opens; for now it shows
// only its title with the BACK and EXIT buttons. User-interface thread.
#include "ui/SVLDialog.h"

class DGateInput : public SVLDialog {
public:
    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DGateInput(CWnd* parent);

    int OnKey(int key) override;
    bool OnInitDialog() override;
    // Set once the page is up, cleared when the pilot leaves it with EXIT: a job saved meanwhile
    // carries the gate profile.
    bool IsActive() const { return m_active != 0; }

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_active = 0;
};
