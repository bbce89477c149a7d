#pragma once
// The message panel: a small window without buttons that shows a text of one or more lines,
// centred in its height, in chosen colours and a large font, optionally over a progress bar.
// It serves as the status panel of long jobs (its owner moves the bar and changes the text,
// then deletes it) and behind ShowTimedMessage. It never takes the keypad away from the map or
// the page: its owner gets the focus back when it opens. User-interface thread only.
#include <string>

#include "platform/ui/CBrush.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CProgressCtrl.h"
#include "platform/ui/CStatic.h"

class SMsgBox : public CDialog {
public:
    static constexpr unsigned kTemplate = 482;
    static constexpr int kText = 1419;
    static constexpr int kProgress = 1422;

    // Makes and shows the panel at once. Without a parent the main window owns it; without a
    // font it uses its own (Arial 24, bold). The font given is borrowed.
    SMsgBox(const std::string& text, COLORREF textColour, COLORREF bkColour, CWnd* parent, CFont* font);
    // A placeholder text, black on light grey.
    explicit SMsgBox(CWnd* parent);
    ~SMsgBox() override;

    // The text, centred in the height of the text area.
    void SetText(const std::string& text);
    // Both repaint and return the previous colour.
    COLORREF SetBkColour(COLORREF colour);
    COLORREF SetTextColour(COLORREF colour);
    // Shows or hides the bar under the text; the panel keeps its size and lays itself out again.
    void ShowProgress(bool show);
    // The bar's position, 0 to 100.
    void SetProgress(int percent);
    // Sizes the panel to its text (and the bar, when shown) with a 15-pixel margin round it.
    void FitToText();
    // The panel's size; the bar and the text are laid out again within it. The panel stays
    // where it is.
    void Resize(int cx, int cy);

    // Pixels per line of the panel's font.
    int GetLineHeight() const { return m_lineHeight; }

    bool OnInitDialog() override;
    // The cancel key destroys the window; the owner still deletes the object.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, uint32_t ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void ShowCentred();

    std::string m_text;
    CWnd* m_owner = nullptr;
    COLORREF m_bkColour;
    COLORREF m_textColour;
    CBrush m_bkBrush;
    bool m_progressShown = false;
    CFont* m_font = nullptr;
    CFont m_ownFont;
    int m_lineHeight = 24;
    int m_textAreaWidth = 0;
    int m_textAreaHeight = 0;
    std::string m_longestLine;
    CStatic m_textStatic;
    CProgressCtrl m_progress;
};
