#pragma once
// The framework's frame window: the top-level window around a document's views. Its creation
// makes the client (OnCreateClient: one view, or a splitter of views) from the creation
// context; it keeps the active view, which takes the focus and sees commands first; it lays
// out its client (RecalcLayout) and carries tool bars, docked out of sight or floating in a
// small frame of their own. Closing the application's main frame closes the documents, and
// with them the frame, never while a call waits in a nested loop. Frames delete themselves when
// their window goes.
#include "platform/ui/CWnd.h"

class CDocument;
class CDockBar;
class CToolBar;
class CView;
struct CCreateContext;

// Frame style: the document's title joins the caption (not used here; frames that remove it
// change nothing).
constexpr uint32_t FWS_ADDTOTITLE = 0x00008000;
// Ids of the frame's standard children.
constexpr unsigned AFX_IDW_PANE_FIRST = 0xE900;
constexpr unsigned AFX_IDW_DOCKBAR_TOP = 0xE81B;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();

    // The frame's window (a top-level window unless parent is given) with its client made from
    // context. On failure the frame is gone.
    virtual bool LoadFrame(unsigned resourceId, uint32_t style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    // Shows the frame (showCmd -1: as it is, or normal when hidden) and brings it forward.
    virtual void ActivateFrame(int showCmd = -1);
    // The first pane fills the client area.
    virtual void RecalcLayout(bool notify = true);
    // The active view's document.
    virtual CDocument* GetActiveDocument();

    CView* GetActiveView() const { return m_pViewActive; }
    // The view that takes the focus and sees commands first; notify gives it the focus.
    void SetActiveView(CView* view, bool notify = true);
    // Every view's OnInitialUpdate (when makeVisible), then the frame shown with the
    // application's show command when it is the main window.
    void InitialUpdateFrame(CDocument* document, bool makeVisible);
    // A view of the context's class as a child with that id; null when it could not be made.
    CWnd* CreateView(CCreateContext* context, unsigned id = AFX_IDW_PANE_FIRST);

    // Tool bars. Docked bars are kept out of sight: this frame lays out only its first pane.
    void EnableDocking(uint32_t dockStyle);
    void DockControlBar(CToolBar* bar);
    // Floats the bar in a new small frame with its top-left corner at point (screen); the
    // small frame of a bar floating before goes.
    void FloatControlBar(CToolBar* bar, POINT point);
    void ShowControlBar(CToolBar* bar, bool show, bool delay);

    bool OnCmdMsg(unsigned id, uint32_t code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The application's main frame takes WM_CLOSE only outside every nested loop: inside one,
    // a call still waits on what goes with the frame (its document and views), so the close
    // becomes a close request, which ends those loops and comes back from the main loop.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The client: a view of the context's class; false fails the frame.
    virtual bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* context);
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    int OnCreate(CREATESTRUCT* cs);
    void OnClose();
    void OnSize(uint32_t type, int cx, int cy);
    void OnSetFocus(CWnd* oldWnd);

    DECLARE_MESSAGE_MAP()

private:
    CView* m_pViewActive = nullptr;
    CDockBar* m_pDockBar = nullptr;
};
