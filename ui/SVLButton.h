#pragma once
// The cockpit's push button: drawn by the program so that it shows the keypad focus mark (a
// yellow face with a black arrow by day, olive by night) and follows the day or night colour
// scheme. Nearly every button of every page is one; the page attaches it to its template's
// button.
#include <string>

#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CRect.h"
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
    // The font and the room the caption is drawn in: the button's font, or the largest smaller
    // size of it in which the wrapped caption fits; centred in the face, or in keypad input,
    // when only that fits, beside the focus mark's side. No font (the button's own, in the
    // face) when it cannot be read. Kept until the caption, the face, the input or the font change.
    struct Caption {
        CFont* font;
        CRect room;
    };
    Caption FitCaption(CDC* dc, const std::string& text, const CRect& face, bool keypad);

    struct FitKey {
        std::string text;
        int width = 0;
        int height = 0;
        bool keypad = false;
        HFONT font = nullptr;
        int cell = 0;
        bool operator==(const FitKey&) const = default;
    };
    FitKey m_fitKey;
    CFont m_fitFont;
    bool m_fitBeside = false;
    bool m_focusMark = false;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_bkColour = kAutomaticColour;
    static int s_night;
};
