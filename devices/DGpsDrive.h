#pragma once
// The simulator's drive panel: a small floating window without caption with which the pilot (or
// a trainer on the ground) flies the simulated aircraft. The map view makes it when asked in
// simulation mode, shows and hides it, and keeps a pointer to it; the panel clears that pointer
// and deletes itself when its window goes. User-interface thread.
#include "platform/ui/CDialog.h"

class CGpsDrive;

class DGpsDrive : public CDialog {
public:
    static constexpr unsigned kTemplate = 597;

    // The panel over the drive (the main frame's; not owned). The creator makes the window.
    DGpsDrive(CGpsDrive* drive, CWnd* parent);
    CGpsDrive* GetDrive() const { return m_drive; }

protected:
    void PostNcDestroy() override;

private:
    CGpsDrive* m_drive = nullptr;
};
