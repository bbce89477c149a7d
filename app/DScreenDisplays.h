#pragma once
// Menu screen 7: what the displays and data fields show. A modeless menu page the navigator opens; for now it shows
// only its title with the BACK and EXIT buttons. User-interface thread.
#include "ui/SVLDialog.h"

class DScreenDisplays : public SVLDialog {
public:
    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DScreenDisplays(CWnd* parent);

    int OnKey(int key) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};
