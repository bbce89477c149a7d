#pragma once
// The information panel in the left pane beside the map: date and time, the navigation target
// with its bearing and distance, the swath number or the A/B capture step, swath width, speed,
// heading, the pilot's three data displays, three status lines and the pattern, area and scale
// buttons. With the hardware keypad it also carries the zoom keypad of ZOOM PAN mode: nine keys
// that pick the map's display mode, zoom in, zoom out and EXIT, by day or by night, in place of
// the information lines.
//
// A form view on template 232. Its texts are kept here and copied into the controls at every
// refresh, so the panel works the same without a window (the swathing controller and the map
// view write to it before and after the window exists). User-interface thread only.
#include <string>
#include <string_view>

#include "platform/kernel/Format.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CFormView.h"

class CInfoView : public CFormView {
    DECLARE_DYNCREATE(CInfoView)

public:
    static constexpr unsigned kTemplate = 232;
    // Controls of template 232.
    static constexpr int kDate = 1103;
    static constexpr int kTime = 1012;
    static constexpr int kInfoLines = 1107;
    static constexpr int kDisplay1 = 1454;  // 1454 to 1456: data displays 1 to 3
    static constexpr int kSwath = 1109;
    static constexpr int kSwathWidth = 1003;
    static constexpr int kSpeed = 1005;
    static constexpr int kHeading = 1004;
    static constexpr int kSwathCaption = 1423;
    static constexpr int kWidthCaption = 1142;
    static constexpr int kSpeedCaption = 1137;
    static constexpr int kHeadingCaption = 1141;
    static constexpr int kPatternButton = 1632;
    static constexpr int kAreaButton = 2079;
    static constexpr int kScaleButton = 2080;
    static constexpr int kExitDay = 1131;
    static constexpr int kExitNight = 1328;
    static constexpr int kNumberDay1 = 1257;    // 1257 to 1265: keys 1 to 9 by day
    static constexpr int kNumberNight1 = 1272;  // 1272 to 1280: keys 1 to 9 by night
    static constexpr int kZoomInDay = 1256;
    static constexpr int kZoomInNight = 1330;
    static constexpr int kZoomOutDay = 1255;
    static constexpr int kZoomOutNight = 1331;
    static constexpr int kEmpty1 = 1253;
    static constexpr int kEmpty2 = 1254;
    static constexpr int kLineCount = 7;
    // The longest numeric text of the panel, its terminator included.
    static constexpr int kShortTextSize = 25;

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

    // Status lines 0 to 2 are information lines 4 to 6; any other index is ignored.
    void SetStatusField(int index, const std::string& text);
    // Information lines 0 and 1: the navigation target and its name (emptied without one).
    void SetNavText(const char* line0, const char* line1 = nullptr);
    // Lines 2 and 3 from a bearing (degrees) and a distance (metres); below 0: unknown.
    void SetBearingDistance(double bearing, double distance);
    // Information lines 0 to 6; any other reads empty.
    std::string GetInfoLine(int line) const;

    // The panel's zoom keys of ZOOM PAN mode (display modes 1 to 9, zoom in and out, EXIT) in
    // the day or the night set, in place of the information lines; hidden again by HideKeypad.
    enum KeypadSet : int { KEYPAD_HIDDEN = 0, KEYPAD_DAY = 1, KEYPAD_NIGHT = 2 };
    void ShowKeypadDay() { ShowKeypadSet(KEYPAD_DAY); }
    void ShowKeypadNight() { ShowKeypadSet(KEYPAD_NIGHT); }
    void HideKeypad() { ShowKeypadSet(KEYPAD_HIDDEN); }
    // The keys of the document's scheme again, the controls refreshed.
    void ShowKeypad();
    int GetKeypadSet() const { return m_keypadSet; }

    // The key and button commands.
    void OnNumberKey(unsigned id);
    void OnZoomOutKey();
    void OnZoomInKey();
    void OnExitKey();
    void OnPatternButton();
    void OnAreaButton();
    void OnScaleButton();
    void OnEmptyButton() {}

    const std::string& GetDateText() const { return m_dateText; }
    const std::string& GetTimeText() const { return m_timeText; }
    const std::string& GetSwathWidthText() const { return m_swathWidthText; }
    const std::string& GetHeadingText() const { return m_headingText; }
    const std::string& GetPatternButtonText() const { return m_patternText; }
    const std::string& GetAreaButtonText() const { return m_areaButtonText; }
    const std::string& GetScaleButtonText() const { return m_scaleButtonText; }
    // The seven lines as control 1107 shows them, each followed by a line break.
    std::string GetInfoText() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // The texts refreshed (from the map view's status step, at most every 500 ms).
    void Refresh() { OnUpdate(nullptr, 0, nullptr); }
    bool PreCreateWindow(CREATESTRUCT& cs) override;

    // Set when the panel must refill all its controls at the next update.
    bool m_refresh = false;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void ShowKeypadSet(int set);
    // The members into the controls, when there are controls.
    void FillControls();
    void UpdateNavigationLines(int navMode);

    int m_keypadSet = KEYPAD_HIDDEN;
    std::string m_swathText;
    std::string m_promptText;
    std::string m_speedText;
    std::string m_areaText;
    std::string m_dataFields[3];
    std::string m_lines[kLineCount];
    std::string m_dateText;
    std::string m_timeText;
    std::string m_swathWidthText;
    std::string m_headingText;
    std::string m_patternText;
    std::string m_areaButtonText;
    std::string m_scaleButtonText;
    bool m_patternControlShown = true;
    bool m_firstUpdate = true;
    // Values 20, displays 17, buttons 20 of weight 800.
    CFont m_valueFont;
    CFont m_displayFont;
    CFont m_buttonFont;
    // The key pictures, in the order of kKeys (CInfoView.cpp).
    CBitmap m_keyPictures[24];
};

// The information panel; null until it exists.
extern CInfoView* g_pInfoView;

// The current document's information panel; null when there is none.
CInfoView* FindInfoView();

// Formats as into a buffer of the panel's short-text size: a longer text is cut there.
template <typename... Args>
std::string FormatShortText(std::string_view format, const Args&... args)
{
    std::string text = plat::Format(format, args...);
    if (text.size() >= static_cast<size_t>(CInfoView::kShortTextSize)) {
        text.resize(CInfoView::kShortTextSize - 1);
        // Never half a character.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
            text.pop_back();
    }
    return text;
}
