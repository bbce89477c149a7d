#pragma once
// The on-screen keyboard for names and other short texts (job, mark, waypoint and log names,
// device and tracking identifiers). It works by touch and from the hardware keypad: its 42 keys
// are the keypad focus table, so ABC and DEC walk the focus through them and ENTER presses the
// focused key, while SAVE accepts and EXIT cancels. The caller builds it on the stack, sets the
// title and the start text, runs it modally (IDOK or IDCANCEL) and on IDOK reads GetText.
//
// The "$" and "," keys are there only when the caller asks for them. The cursor and delete keys
// show the keypads' glyph pictures, coloured for the face their button has as it paints.
// User-interface thread only.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "ui/SEditBox.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DAlphaKeypad : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 431;
    static constexpr int kKeyCount = 42;
    static constexpr int kField = 1339;
    static constexpr int kAcceptButton = 1107;
    static constexpr int kExitButton = 1104;
    static constexpr int kDollarKey = 1580;
    static constexpr int kCommaKey = 1581;
    static constexpr int kSpaceKey = 1433;
    static constexpr int kLeftKey = 1434;
    static constexpr int kRightKey = 1435;
    static constexpr int kDeleteKey = 1405;

    // extraKeys offers the "$" and "," keys.
    DAlphaKeypad(CWnd* parent, bool extraKeys);
    ~DAlphaKeypad() override;

    // The caption; at once when the window exists.
    void SetTitle(const std::string& title);
    // The field's start text.
    void SetText(const std::string& text);
    // The field's text; read after the modal run returned IDOK.
    std::string GetText() const { return m_field.GetText(); }

    // The button of a focus-table entry (1 to 42); 0 outside the table.
    static int FocusEntryId(int entry);
    // The focus entry now marked (1 to 42).
    int GetFocusEntry() const { return m_focusIndex; }

    bool OnInitDialog() override;
    // A modal box: cancel ends the run with IDCANCEL.
    void OnCancel() override;
    // ENTER (VK_RIGHT) and SAVE (VK_BACK) press the focused key; every other key is returned,
    // so the dialog base moves the focus on ABC and DEC.
    int OnKey(int key) override;
    // A key of the keyboard, touched or pressed through the focus table.
    void OnKeyButton(unsigned id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    void OnDrawItem(int idCtl, DRAWITEMSTRUCT* dis);
    DECLARE_MESSAGE_MAP()

private:
    void Place();
    // The glyph of a cursor or delete key over the face its button just painted.
    void DrawGlyph(int id, DRAWITEMSTRUCT* dis);

    SVLButton m_keys[kKeyCount];
    CButton m_accept;
    CButton m_exit;
    CBitmap m_acceptPicture;
    CBitmap m_exitPicture;
    SEditBox m_field;
    // The three glyphs, coloured for the face each was last drawn on.
    CBitmap m_glyphs[3];
    COLORREF m_glyphFace[3] = {CLR_INVALID, CLR_INVALID, CLR_INVALID};
    COLORREF m_glyphInk[3] = {CLR_INVALID, CLR_INVALID, CLR_INVALID};
    std::string m_title;
    uint8_t m_extraKeys = 0;
};
