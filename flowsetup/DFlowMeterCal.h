#pragma once
// Menu screen 43: flow-meter calibration. A modeless menu page the navigator opens; for now it shows
// only its title with the BACK and EXIT buttons. User-interface thread.
#include "ui/SVLDialog.h"

class DFlowMeterCal : public SVLDialog {
public:
    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowMeterCal(CWnd* parent);

    int OnKey(int key) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};
