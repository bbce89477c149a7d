#pragma once
// The main frame's tool bar of map-display and zoom keys. When it floats, its small frame
// loses the close box, so a tap cannot lose the bar: only its own hide key hides it.
#include "platform/ui/CToolBar.h"

class CToolBarEx : public CToolBar {
    DECLARE_DYNAMIC(CToolBarEx)

protected:
    void OnWindowPosChanged(WINDOWPOS* pos);

    DECLARE_MESSAGE_MAP()

private:
    // Set once the small frame it floats in has lost its close box; a new small frame comes
    // with every float after a dock.
    int m_restyled = 0;
};
