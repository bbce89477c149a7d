#pragma once
// Menu screen 6: screen advanced setup. The map's zoom and pan steps (percent), the preset
// scale ratio, the latitude/longitude display, the visual overlap of the drawn swaths, and the
// view's factory defaults. The view's stored values change at once; those in force are taken
// from them again when the page closes. User-interface thread.
#include <string>

#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DScreenAdv : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 382;
    static constexpr int kZoomButton = 1122;
    static constexpr int kZoomValue = 1220;
    static constexpr int kZoomUnit = 2119;
    static constexpr int kPresetButton = 2084;
    static constexpr int kPresetValue = 2085;
    static constexpr int kPresetUnit = 2118;
    static constexpr int kPanButton = 1183;
    static constexpr int kPanValue = 1185;
    static constexpr int kPanUnit = 2120;
    static constexpr int kLatLonButton = 1431;
    static constexpr int kLatLonValue = 1430;
    static constexpr int kOverlapButton = 1123;
    static constexpr int kOverlapValue = 1222;
    static constexpr int kOverlapUnit = 2121;
    static constexpr int kDefaultsButton = 1234;
    enum Entry : int { kZoomEntry = 1, kPresetEntry, kPanEntry, kLatLonEntry, kOverlapEntry, kDefaultsEntry };
    static constexpr double kMinPreset = 1000.0;
    static constexpr double kMaxPreset = 3000000.0;
    // Percent, by touch and by keypad alike.
    static constexpr double kMinZoom = 10.0;
    static constexpr double kMaxZoom = 500.0;
    static constexpr double kMinPan = 10.0;
    static constexpr double kMaxPan = 100.0;
    static constexpr double kMinOverlap = -100.0;
    static constexpr double kMaxOverlap = 100.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DScreenAdv(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // The view's scale taken again from its settings, then closed as the base does.
    void OnCancel() override;

    void ShowValues() override;
    // The swath width applied again (a new overlap reaches the drawn swaths) and the map rescaled.
    void ApplyOnLeave();
    void ToggleLatLon();
    void FactoryDefaults();
    // The view's scale mode between Auto and Preset; the toggle's text names the new mode.
    void ToggleScaleMode();
    std::string m_scaleModeText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

private:
    // A numeric entry's title, units and limits, for the pad and the keypad's popup alike.
    static NumberEntry EntryOf(int entry);
    void TakeValue(int entry, double typed);
    void EditOnTouch(int entry);
    // A preset ratio within range stored; the map's scale applied again in any case.
    void TakePreset(double ratio);
    bool AcceptTyped();

    SVLButton m_buttons[6];
};
