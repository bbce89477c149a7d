#pragma once
// Menu screen 2: the second setup page: logging, flow control, lightbar, units, screen and navigation system. A modeless menu page the navigator opens; for now it shows
// only its title with the BACK and EXIT buttons. User-interface thread.
#include "ui/SVLDialog.h"

class DSetup2 : public SVLDialog {
public:
    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DSetup2(CWnd* parent);

    int OnKey(int key) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};
