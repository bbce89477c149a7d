#pragma once
// The main frame: the program's top-level window. It holds the tool bar and the splitter with
// the information panel and the map view, makes the GPS device and handles the program's
// registered messages.
#include "platform/ui/CFrameWnd.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;
};
