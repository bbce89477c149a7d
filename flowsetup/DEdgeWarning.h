#pragma once
// Menu screen 38: edge warning setup. A modeless menu page the navigator opens; for now it shows
// only its title with the BACK and EXIT buttons. User-interface thread.
#include "ui/SVLDialog.h"

class DEdgeWarning : public SVLDialog {
public:
    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DEdgeWarning(CWnd* parent);

    int OnKey(int key) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};
