#pragma once
// The framework's view: a child window of a frame that shows its document. It joins the
// document given in its creation context, gets its first update once the frame is complete
// (OnInitialUpdate) and one at every change of the document (OnUpdate), paints through OnDraw,
// and deletes itself when its window goes, leaving the document's view list.
#include "platform/ui/CWnd.h"

class CDocument;
class CFrameWnd;

// Sent by a frame to its descendants when the frame is complete: views run OnInitialUpdate.
constexpr uint32_t WM_INITIALUPDATE = 0x0364;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view sits in (through a splitter, for instance); null without one.
    CFrameWnd* GetParentFrame() const;

    // The base updates as for any change: OnUpdate.
    virtual void OnInitialUpdate();
    // The base repaints the whole view.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // Draws the view on the paint DC; the base draws nothing.
    virtual void OnDraw(CDC* dc);

protected:
    CView();
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    int OnCreate(CREATESTRUCT* cs);
    void OnDestroy();
    void OnPaint();
    LRESULT HandleInitialUpdate(WPARAM, LPARAM);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDocument;
};
