#pragma once
// The cockpit's push button: drawn by the program so that it shows the keypad focus mark (a
// yellow face with a black arrow by day, olive by night) and follows the day or night colour
// scheme. Nearly every button of every page is one; the page attaches it to its template's
// button.
#include <string>

#include "platform/ui/CButton.h"
#include "platform/ui/CSize.h"

class CDC;

class SVLButton : public CButton {
public:
    // The background colour that follows the state and the scheme.
    static constexpr COLORREF kAutomaticColour = 0xFEFEFE;

    SVLButton();
    ~SVLButton() override;

    // The scheme of every button: 0 day, 1 night; returns the previous one. Buttons take it
    // when they next draw.
    static int SetNightMode(int night);
    // Both repaint at once and return the previous colour; kAutomaticColour restores the
    // automatic background.
    COLORREF SetBkColour(COLORREF colour);
    COLORREF SetTextColour(COLORREF colour);
    // The keypad focus mark, repainted at once.
    void SetFocusMark(bool on);
    bool HasFocusMark() const { return m_focusMark; }
    // The text's width in dc, and its height times the number of lines.
    CSize MeasureText(CDC* dc, const std::string& text);

protected:
    void PreSubclassWindow() override;
    void DrawItem(DRAWITEMSTRUCT* dis) override;
    DECLARE_MESSAGE_MAP()

private:
    bool m_focusMark = false;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_bkColour = kAutomaticColour;
    static int s_night;
};
