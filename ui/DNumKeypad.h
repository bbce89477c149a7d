#pragma once
// The on-screen number pad: every setup page, and the touch-screen pilot, enter one number on
// it (a swath width, a rate, a job number, a latitude). The caller builds it on the stack, sets
// the public members below (title, units text, width, decimals, limits), puts the current value
// in with SetInt, SetLong or SetDouble, which format with the width and decimals as they stand,
// runs it modally and on IDOK reads m_value (and GetText). ENTER accepts only a typed number
// within the limits: outside them the pad names the limits and stays open for another try.
// User-interface thread only.
#include <memory>
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CBrush.h"
#include "platform/ui/CDialog.h"

class SEditBox;

class DNumKeypad : public CDialog {
public:
    static constexpr unsigned kTemplate = 373;
    static constexpr int kField = 1339;
    static constexpr int kUnits = 1392;
    static constexpr int kDigit1 = 1082;  // "1" to "9" are 1082 to 1090
    static constexpr int kDigit0 = 1091;
    static constexpr int kPoint = 1092;
    static constexpr int kUpButton = 1436;
    static constexpr int kLeftButton = 1434;
    static constexpr int kRightButton = 1435;
    static constexpr int kDownButton = 1437;
    static constexpr int kDeleteButton = 1405;
    static constexpr int kEnterButton = 1107;
    static constexpr int kExitButton = 1104;
    static constexpr int kAcceptLabel = 1486;
    static constexpr int kCancelLabel = 1481;
    // The editor kind of a latitude or longitude.
    static constexpr int kLatLonEditor = 1;
    // The limits that mean none.
    static constexpr double kNoMinimum = -1e10;
    static constexpr double kNoMaximum = 1e10;
    // Characters the plain field holds.
    static constexpr int kFieldLimit = 13;

    // editorKind kLatLonEditor edits a latitude or longitude in the pilot's coordinate format,
    // anything else a plain number.
    DNumKeypad(int editorKind, CWnd* parent);
    ~DNumKeypad() override;

    // The value shown at start and, after IDOK, the number entered (for a latitude or longitude
    // the signed degrees the text reads as).
    double m_value = 0;
    // The caption.
    std::string m_title;
    // The text as it stood when the pad closed.
    std::string m_resultText;
    // The start text's minimum number of characters (zero-padded) and decimals; a plain field
    // takes a decimal point only when decimals >= 1.
    int m_width = 5;
    int m_decimals = 0;
    double m_minimum = kNoMinimum;
    double m_maximum = kNoMaximum;
    // Set by the first digit, and by any key that changed the text and left a digit in it:
    // ENTER without it cancels.
    uint8_t m_digitTyped = 0;
    // Whether the text holds a decimal point.
    uint8_t m_pointTyped = 0;
    // When 0 or more, each key counts it down and the entry completes as by ENTER at 0.
    int m_digitsLeft = -1;
    // Shown beside the field.
    std::string m_units;

    void SetTitle(const std::string& title);
    void SetInt(int value);
    void SetLong(int32_t value);
    void SetDouble(double value);
    // The field's text as given (wholly selected).
    void SetText(const std::string& text);
    // The result text.
    std::string GetText() const { return m_resultText; }
    // The field, made when missing; null never.
    SEditBox* GetField();
    int GetEditorKind() const { return m_editorKind; }

    bool OnInitDialog() override;
    // The dialog's own OK and cancel (Return, Escape, closing the window) go through the pad's
    // ENTER and EXIT: nothing ends the pad without the limits check.
    void OnOK() override;
    void OnCancel() override;

    // The buttons.
    void OnDigit(unsigned id);
    void OnPointKey();
    void OnLeftKey();
    void OnRightKey();
    void OnUpKey();
    void OnDownKey();
    void OnEnterKey();
    void OnExitKey();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, uint32_t ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    // The key press step of the digit and point keys.
    void PressKey(int ch);
    // A key for the field; true when the key changed the text.
    bool FieldKey(int key);
    void Place();
    void SetGlyph(int id, CBitmap& picture, const char* name);
    void CloseField();
    bool IsLatLon() const { return m_editorKind == kLatLonEditor; }

    int m_editorKind;
    std::unique_ptr<SEditBox> m_field;
    CBitmap m_enterPicture;
    CBitmap m_exitPicture;
    CBitmap m_leftPicture;
    CBitmap m_rightPicture;
    CBitmap m_upPicture;
    CBitmap m_downPicture;
    CBitmap m_deletePicture;
    CBrush m_background;
};
