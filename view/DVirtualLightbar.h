#pragma once
// The on-screen lightbar: a lightbar drawn over the top left of the main window, for aircraft
// without one or as a copy of it. A row of 31 LEDs shows the cross-track (red left, the yellow
// centre, green right), two texts copy the lightbar's left and right displays and two blue LEDs
// show the spray. The main frame makes it while [Lightbar] LB_VBL is set and holds the pointer;
// the lightbar driver and the view's lightbar update feed it. It never talks to the hardware.
//
// User-interface thread only: the driver posts what it feeds from other threads.
#include <string>

#include "platform/ui/CFont.h"
#include "platform/ui/CStatic.h"
#include "ui/HLeds.h"
#include "ui/SVLDialog.h"

class DVirtualLightbar : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 627;
    static constexpr int kLedCount = 31;
    static constexpr int kCentreLed = 15;
    static constexpr int kFirstLedId = 2046;
    static constexpr int kLeftSprayId = 2077;
    static constexpr int kRightSprayId = 2078;
    static constexpr int kLeftTextId = 2044;
    static constexpr int kRightTextId = 2045;
    static constexpr uintptr_t kPatternMarkTimer = 3;
    static constexpr uint32_t kPatternMarkMs = 700;
    // Where it stands: this far right of and below the main window's corner (pixels).
    static constexpr int kOffsetX = 78;
    static constexpr int kOffsetY = 17;

    // Makes the window over parent and shows it.
    explicit DVirtualLightbar(CWnd* parent);
    ~DVirtualLightbar() override;

    // A cross-track index 0..30 (15 the centre); any other index darkens the bar.
    void SetLedIndex(int index);
    // The centre LED lit or dark: the edge warning's flash.
    void SetFlash(bool on);
    // While set the centre LED is the flash's alone.
    void SetWarning(bool on);
    bool IsWarning() const { return m_warning; }
    // Both spray LEDs lit blue, or hidden.
    void SetSprayState(bool on);
    // On: the whole bar blinks every 700 ms (a capture point is awaited); off: stops, bar dark.
    void SetPatternMark(bool on);
    void SetLeftText(const std::string& text);
    void SetRightText(const std::string& text);

    // What the LEDs and texts are set to (lit 1, dark 0); for the pages and tests.
    int GetLedLit(int index) const;
    int GetLedColour(int index) const;
    bool IsSprayShown() const;
    bool IsPatternMarkOn() const { return m_patternTimer != 0; }
    std::string GetLeftText() const;
    std::string GetRightText() const;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnTimer(uintptr_t id);
    // However its window goes, the main frame no longer holds it.
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void Reset();
    void SetLed(int index, bool lit);
    static int ColourOf(int index);

    HLeds m_leds[kLedCount];
    int m_ledColour[kLedCount] = {};
    HLeds m_spray[2];
    CStatic m_left;
    CStatic m_right;
    CFont m_font;
    bool m_warning = false;
    uintptr_t m_patternTimer = 0;
    // The pattern mark's blink: set, the next tick lights the bar.
    bool m_blinkOn = true;
};
