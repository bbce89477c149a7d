#pragma once
// The framework's button ("BUTTON" class): push button, check box, radio button or group box. A
// click sends BN_CLICKED to its parent (BN_DOUBLECLICKED for a quick second press of a button
// with BS_NOTIFY, a radio button or an owner-drawn one); an owner-drawn button (BS_OWNERDRAW) is
// drawn by DrawItem, which the parent hands back to it. A button with BS_BITMAP shows the picture
// given to SetBitmap (not owned) in place of its text.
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
    HBITMAP SetBitmap(HBITMAP bitmap);  // returns the previous one
    HBITMAP GetBitmap() const;
    virtual void DrawItem(DRAWITEMSTRUCT* dis);
    bool OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
