#pragma once
// The field-edit popup of the hardware keypad: two prompt lines, the edited field and a line
// that says which keys accept and cancel. It never takes the focus (the map view or the page
// that opened it keeps the keys) and takes no input of its own: the key router hands it every
// key through HandleKey, which answers 131 when EXIT accepts the entry and 132 when CLEAR
// cancels it. It edits digits (mode 0), digits with one decimal point (mode 1, LOG types the
// point) or letters tapped on the digit keys as on a telephone (mode 2, with a legend of the
// letters under the popup). The opener reads the result text and closes the popup with
// SVLDialog::Close, after which it deletes itself. User-interface thread only.
#include <memory>
#include <string>

#include "platform/ui/CFont.h"
#include "ui/SVLDialog.h"

class DAlphaKeys;
class SEditBox;

class DFieldEditSup : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 479;
    static constexpr int kField = 1410;
    static constexpr int kPrompt1 = 1411;
    static constexpr int kPrompt2 = 1412;
    static constexpr int kHint = 1413;
    // What HandleKey answers after EXIT and after CLEAR.
    static constexpr int kAccepted = 131;
    static constexpr int kCancelled = 132;
    // The editor kind of a latitude or longitude.
    static constexpr int kLatLonEditor = 1;
    enum InputMode : int { kDigits = 0, kDecimal = 1, kLetters = 2 };
    // Where the popup stands on the screen.
    static constexpr int kLeft = 157;
    static constexpr int kTop = 50;

    // Makes the popup over the map, shown without activation and disabled; the owner (the main
    // window when null) keeps the focus. Allocate with new.
    DFieldEditSup(int editorKind, CWnd* owner);
    ~DFieldEditSup() override;

    // The edited text when the popup closed, or after EXIT.
    std::string m_resultText;
    // kDigits, kDecimal or kLetters.
    int m_inputMode = kLetters;
    // A latitude/longitude field's degree limit is this rounded down (180: a longitude).
    double m_maximum = 180;
    // SetValue formats a plain number with these.
    int m_width = 5;
    int m_decimals = 0;
    // Whether the field's text holds a decimal point.
    uint8_t m_pointTyped = 0;

    // Stores the mode and writes the hint; letters bring up the legend under the popup.
    void SetInputMode(int mode);
    // Line 2 is the lower prompt, any other line the upper.
    void SetPrompt(int line, const std::string& text);
    // The field's text, wholly selected.
    void SetText(const std::string& text);
    // A latitude or longitude takes the value itself; a number is formatted with the width and
    // the decimals.
    void SetValue(double value);
    // 0 when the key was used, kAccepted after EXIT, kCancelled after CLEAR.
    int HandleKey(int key);

    // The field (never null while the popup is open) and the legend (null when none).
    SEditBox* GetField() const { return m_field.get(); }
    DAlphaKeys* GetLegend() const;
    CWnd* GetOwnerWindow() const { return m_owner; }
    int GetEditorKind() const { return m_editorKind; }

    bool OnInitDialog() override;
    // The closing step: keeps the field's text, closes the legend.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void MultiTap(int digit);
    void CloseLegend();
    void GiveFocusBack();

    int m_editorKind;
    CWnd* m_owner;
    std::unique_ptr<SEditBox> m_field;
    CFont m_promptFont;
    DAlphaKeys* m_legend = nullptr;
    HWND m_legendWindow = nullptr;
    // Where the last multi-tap typed its character, while it stands selected for the next tap;
    // -1 when the next tap starts a new character.
    int m_tapIndex = -1;
};
