#pragma once
// The small frame a floating tool bar sits in: a tool window with a caption and a close box,
// owned by the frame the bar belongs to, that never takes the activation (a tap on a button
// leaves the focus where it is). Its close box hides it with its bars; the owning frame
// destroys it when the bar docks or floats anew.
#include <string>

#include "platform/ui/CFrameWnd.h"

class CDockBar;

class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMiniFrameWnd)

public:
    CMiniFrameWnd();

    // The frame, hidden, with its top-left corner at topLeft (screen) and a client area of
    // clientWidth x clientHeight holding a floating dock bar.
    bool CreateFloating(CFrameWnd* owner, POINT topLeft, int clientWidth, int clientHeight, const std::string& title);
    CDockBar* GetDockBar() const { return m_pDockBar; }

protected:
    int OnCreate(CREATESTRUCT* cs);
    void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    CDockBar* m_pDockBar = nullptr;
};
