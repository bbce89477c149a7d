#pragma once
// The main frame's splitter between the information panel and the map: the panes keep the
// sizes the frame gives them (a press on the bar is a plain click, no drag) and there are no
// shared scroll bars.
#include "platform/ui/CSplitterWnd.h"

class CSplitter : public CSplitterWnd {
public:
    void RecalcLayout() override;

protected:
    void OnLButtonDown(uint32_t flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
