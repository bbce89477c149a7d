#pragma once
// What the gate controller's setup pages share: the two gate speeds the pilot types (on the
// number pad by touch, in the field-edit popup with the keypad), the bold fonts of their values,
// the target rate in the units shown, and the last steps of loading a gate profile into the
// controller. A speed the pilot leaves the pad without, or types out of range, changes nothing.
// User-interface thread.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/ui/Resources.h"
#include "ui/SSetupPage.h"

class CFont;

class SGatePage : public SSetupPage {
public:
    // The document's "Base Speed" and "Every Speed" (miles per hour).
    enum GateSpeed : int { kBaseSpeed, kEverySpeed };
    // Its title and prompt are messages 17/31324 and 17/31326.
    struct SpeedRule {
        int width;  // digits on the pad
        int minimum;
        int maximum;
    };
    static const SpeedRule& GetSpeedRule(GateSpeed which);
    static int GetSpeed(GateSpeed which);
    // Into the document, whose settings are then written.
    static void StoreSpeed(GateSpeed which, int value);

    // The flow controller's target rate (per hectare) in the units shown by [Units] Volume Unit
    // and Area Unit: pounds or kilograms, per acre or per hectare.
    static double ShownTargetRate();
    // A rate in those units back to kilograms per hectare.
    static double KgPerHaFromShown(double shown);

    // The status text, message 17/31320.
    static constexpr int kStatusText = 1631;

    // The right-hand strip of SETUP, BACK and EXIT: a frame and each button (70 x 54) with its
    // hint below it.
    struct StripButton {
        int id;
        const char* text;
        int x;
        int y;
        int hint;
    };
    static void AddButtonStrip(plat::DialogTemplate& t, const RECT& frame, std::initializer_list<StripButton> buttons);
    // A template of the menu pages' size with no controls yet.
    static plat::DialogTemplate PageTemplate(unsigned id, const std::string& caption);

protected:
    SGatePage(unsigned templateId, CWnd* parent, int setupScreen, int messageSection);

    // The speed on the number pad: true when the pilot accepted a value, which is stored.
    bool EditSpeedOnPad(GateSpeed which);
    // The speed in the keypad's field-edit popup, its second line the prompt with the value.
    void OpenSpeedEdit(GateSpeed which);
    // 131 for that speed: stored when in range (true), else the popup is emptied (false).
    bool AcceptSpeedEdit(GateSpeed which);

    // A bold Arial of the page, height in pixels, on the controls.
    void SetBoldFont(CFont& font, int height, std::initializer_list<int> ids);

    // After a profile was written into the controller's gate profile and the map's level table:
    // the status text, the cancel of the controller's profile (reason "Blends", after which
    // the controller sends the new one), the blend-profile flag, and the main frame's notice.
    void FinishProfileLoad();
};
