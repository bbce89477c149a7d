#pragma once
// The information panel in the left pane beside the map: date and time, the navigation target,
// the swath number or the A/B capture step, swath width, speed, heading and the pilot's data
// fields, with the pattern button. So far it keeps the texts the swathing controller sets on
// it; the panel window shows them.
//
// User-interface thread only.
#include <string>

#include "platform/ui/CView.h"

class CInfoView : public CView {
    DECLARE_DYNCREATE(CInfoView)

public:
    // Registers itself as the panel (g_pInfoView) until it is destroyed.
    CInfoView();
    CInfoView(const CInfoView&) = delete;
    CInfoView& operator=(const CInfoView&) = delete;
    ~CInfoView() override;

    // The swath control's text for a capture state: "no GPS" for 20, empty for 0 and 19, the
    // point awaited ("Pt-C") for 1 to 18 while the swathing controller is capturing.
    void SetCaptureStateText(int state);
    const std::string& GetSwathText() const { return m_swathText; }

    // The pattern button, hidden while a capture prompt takes its place.
    void ShowPatternControl() { m_patternControlShown = true; }
    void HidePatternControl() { m_patternControlShown = false; }
    bool IsPatternControlShown() const { return m_patternControlShown; }
    // The capture prompt shown in the pattern button's place.
    void SetPromptText(const std::string& text) { m_promptText = text; }
    const std::string& GetPromptText() const { return m_promptText; }

    // The speed and area texts the map view's status step writes.
    void SetSpeedText(const std::string& text) { m_speedText = text; }
    const std::string& GetSpeedText() const { return m_speedText; }
    void SetAreaText(const std::string& text) { m_areaText = text; }
    const std::string& GetAreaText() const { return m_areaText; }

    // Data displays 1 to 3 (data fields 2 to 4); any other number is ignored, or reads empty.
    void SetDataField(int display, const std::string& text);
    std::string GetDataField(int display) const;

    // Status lines 0 to 2 (information lines 4 to 6); any other index is ignored.
    void SetStatusField(int index, const std::string& text);
    // Information lines 0 to 6; any other reads empty.
    std::string GetInfoLine(int line) const;

    // The panel's zoom keys of ZOOM PAN mode (display modes 1 to 9, zoom in and out, EXIT) in
    // the day or the night set, in place of the information lines; hidden again by HideKeypad.
    enum KeypadSet : int { KEYPAD_HIDDEN = 0, KEYPAD_DAY = 1, KEYPAD_NIGHT = 2 };
    void ShowKeypadDay() { ShowKeypadSet(KEYPAD_DAY); }
    void ShowKeypadNight() { ShowKeypadSet(KEYPAD_NIGHT); }
    void HideKeypad() { ShowKeypadSet(KEYPAD_HIDDEN); }
    int GetKeypadSet() const { return m_keypadSet; }

    // Set when the panel must refill all its controls at the next update.
    bool m_refresh = false;

private:
    void ShowKeypadSet(int set);

    int m_keypadSet = KEYPAD_HIDDEN;
    std::string m_swathText;
    std::string m_promptText;
    std::string m_speedText;
    std::string m_areaText;
    std::string m_dataFields[3];
    static constexpr int kInfoLines = 7;
    static constexpr int kFirstStatusLine = 4;
    std::string m_infoLines[kInfoLines];
    bool m_patternControlShown = true;
};

// The information panel; null until it exists.
extern CInfoView* g_pInfoView;

// The current document's information panel; null when there is none.
CInfoView* FindInfoView();
