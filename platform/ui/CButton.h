#pragma once
// The framework's push button ("BUTTON" class): a click sends BN_CLICKED to its parent; an
// owner-drawn button (BS_OWNERDRAW) is drawn by DrawItem, which the parent hands back to it.
#include "platform/ui/CWnd.h"

class CButton : public CWnd {
public:
    using CWnd::Create;
    bool Create(const char* text, uint32_t style, const RECT& rect, CWnd* parent, unsigned id);
    uint32_t GetState() const;
    void SetState(bool highlight);
    int GetCheck() const;
    void SetCheck(int check);
    uint32_t GetButtonStyle() const;
    void SetButtonStyle(uint32_t style, bool redraw = true);
    virtual void DrawItem(DRAWITEMSTRUCT* dis);
    bool OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
