// The swath width as the pilot types it at its four entries: the map's SWATH and the main setup
// page's SWATH WIDTH, each by the hardware keypad (the field-edit popup) and by touch (the number
// pad). A width taken is the width flown: the pattern, the swath lines the map draws, the
// controller's boom and the stored width all have it. A width that cannot be flown is refused
// with its range named, and nothing changes.
#include <cmath>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "app/DSetup1.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "guidance/CSwathing.h"
#include "guidance/SPattern.h"
#include "platform/kernel/Format.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/SetupPageFixture.h"
#include "ui/DKeypad.h"
#include "view/CVelmoraView.h"

namespace {

using namespace keys;

enum Entry { kMapKeypad, kMapTouch, kSetupKeypad, kSetupTouch };
constexpr Entry kEntries[] = {kMapKeypad, kMapTouch, kSetupKeypad, kSetupTouch};
const char* EntryName(Entry entry)
{
    switch (entry) {
    case kMapKeypad: return "the map's SWATH by keypad";
    case kMapTouch: return "the map's SWATH by touch";
    case kSetupKeypad: return "SETUP's SWATH WIDTH by keypad";
    case kSetupTouch: return "SETUP's SWATH WIDTH by touch";
    }
    return "?";
}

// What the aircraft flies with, metres.
struct Flown {
    double pattern = 0;     // the pattern's width
    double lines = 0;       // between the swath lines the map draws
    double drawn = 0;       // the drawn width without the visual overlap
    double controller = 0;  // the controller's boom
    double stored = 0;      // the width the settings keep
};

class SwathWidthEntry : public SetupPageFixture {
protected:
    void TearDown() override
    {
        CloseOnScreenPad();
        SetupPageFixture::TearDown();
    }

    static void CloseOnScreenPad()
    {
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            if (auto* pad = dynamic_cast<DKeypad*>(CWnd::FromHandlePermanent(h))) {
                pad->DestroyWindow();
                break;
            }
        plat::testing::Pump();
    }
    static DKeypad* OnScreenPad()
    {
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            if (auto* pad = dynamic_cast<DKeypad*>(CWnd::FromHandlePermanent(h)))
                return pad;
        return nullptr;
    }

    static Flown WhatIsFlown()
    {
        Flown f;
        const SPattern* pattern = g_Swathing.GetCurrentPattern();
        if (pattern) {
            f.pattern = pattern->GetSwathWidth();
            tagLOC3 start0, end0, start1, end1;
            // In the pattern's own flat measure, as the lines are laid out.
            if (pattern->GetSwathEnds(0, 0, start0, end0) == 0 && pattern->GetSwathEnds(0, 1, start1, end1) == 0) {
                const double north = (start1.latitude - start0.latitude) / kPatternDegreesPerMetre;
                const double east = (start1.longitude - start0.longitude) * std::cos(start0.latitude * M_PI / 180.0) /
                                    kPatternDegreesPerMetre;
                f.lines = std::hypot(north, east);
            }
        }
        f.drawn = g_Swathing.GetDrawnSwathWidth() / g_Swathing.GetOverlapFactor();
        f.controller = g_FlowControl.GetBoomSnapshot().GetActiveWidth();
        f.stored = g_Swathing.GetStoredSwathWidth();
        return f;
    }
    static std::string Describe(const Flown& f)
    {
        return plat::Format("pattern %.4f, lines %.4f, drawn %.4f, controller %.4f, stored %.4f", f.pattern, f.lines,
                            f.drawn, f.controller, f.stored);
    }

    // The width typed at the entry and accepted; a refused width is then left as the pilot
    // would (CLEAR on the popup, EXIT on the pad). The range the popup shows goes into hint,
    // the pad's refusal into questions.
    void TypeAt(Entry entry, const std::string& typed, std::string& hint)
    {
        theApp.InputMode = entry == kMapKeypad || entry == kSetupKeypad ? INPUT_KEYPAD : INPUT_TOUCH;
        switch (entry) {
        case kMapKeypad:
            view->SetFocus();
            Press({SWATH});
            ASSERT_NE(Popup(), nullptr) << "SWATH opens the popup";
            hint = PopupPrompt(2);
            Enter(typed);
            if (Popup()) {
                EXPECT_EQ(PopupText(), typed) << "the map's popup keeps a refused width";
                Press({CLEAR});
            }
            break;
        case kMapTouch: {
            view->CreateKeypadDialog();
            plat::testing::Pump();
            DKeypad* pad = OnScreenPad();
            ASSERT_NE(pad, nullptr) << "the on-screen keypad";
            PadTypesOrIsLeft(typed);
            finger.Tap(*pad, DKeypad::kSwath);
            EXPECT_TRUE(script.AllStepsTaken()) << "SWATH opens the number pad";
            CloseOnScreenPad();
            break;
        }
        case kSetupKeypad: {
            view->SetFocus();
            Press({SETUP});
            auto* page = Current<DSetup1>();
            ASSERT_NE(page, nullptr);
            page->FocusItem(DSetup1::kSwathEntry);
            Press({SAVE});
            ASSERT_NE(Popup(), nullptr) << "SWATH WIDTH opens the popup";
            hint = PopupPrompt(2);
            Enter(typed);
            if (Popup()) {
                EXPECT_EQ(PopupText(), "") << "the page empties a refused width";
                Press({CLEAR});
            }
            g_Menus.CloseMenus();
            break;
        }
        case kSetupTouch: {
            g_Menus.OpenFromMap(MENU_SETUP1);
            auto* page = Current<DSetup1>();
            ASSERT_NE(page, nullptr);
            PadTypesOrIsLeft(typed);
            finger.Tap(*page, DSetup1::kSwathButton);
            EXPECT_TRUE(script.AllStepsTaken()) << "SWATH WIDTH opens the number pad";
            g_Menus.CloseMenus();
            break;
        }
        }
    }
};

// Widths at and beyond each end of what can be flown, in metres and in feet, at every entry. The
// map lays out a line narrower than 1 m at the default width, the guidance flies no swath 1000 m
// wide or more and the controllers take no boom from 327.68 m on: the pads take 1 to 327.6 m,
// 3.3 to 1075.0 ft.
TEST_F(SwathWidthEntry, AWidthTakenIsFlownAndOneThatCannotBeIsRefusedWithItsRange)
{
    const struct {
        int unit;
        const char* typed;
        bool taken;
    } cases[] = {
        {UNITS_METRIC, "0", false},     {UNITS_METRIC, "0.9", false},    {UNITS_METRIC, "1", true},
        {UNITS_METRIC, "25.5", true},   {UNITS_METRIC, "327.6", true},   {UNITS_METRIC, "327.7", false},
        {UNITS_METRIC, "500", false},   {UNITS_METRIC, "999.9", false},  {UNITS_METRIC, "1000", false},
        {UNITS_METRIC, "9999.9", false}, {UNITS_US, "0", false},         {UNITS_US, "3.2", false},
        {UNITS_US, "3.3", true},        {UNITS_US, "65", true},          {UNITS_US, "1075", true},
        {UNITS_US, "1075.1", false},    {UNITS_US, "3280.8", false},     {UNITS_US, "3280.9", false},
        {UNITS_US, "9999.9", false},    {UNITS_NAUTICAL, "3.3", true},   {UNITS_NAUTICAL, "1075", true},
        {UNITS_NAUTICAL, "1075.1", false},
    };
    for (Entry entry : kEntries)
        for (const auto& c : cases) {
            const bool metric = c.unit == UNITS_METRIC;
            SCOPED_TRACE(plat::Format("%s typed at %s", c.typed, EntryName(entry)) + (metric ? " (m)" : " (ft)"));
            g_Units.XTrack = c.unit;
            g_Swathing.SetSwathWidth(kWidth);
            CaptureLine();
            ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
            questions.clear();
            std::string hint;
            TypeAt(entry, c.typed, hint);
            if (entry == kMapKeypad || entry == kSetupKeypad)
                EXPECT_EQ(hint, metric ? "1 - 327.6 Meters" : "3.3 - 1075 Feet") << "the popup names the range";
            if (entry == kMapTouch || entry == kSetupTouch) {
                const std::vector<std::string> refusal{
                    metric ? "Enter a value from 1.0 to 327.6" : "Enter a value from 3.3 to 1075.0"};
                EXPECT_EQ(questions, c.taken ? std::vector<std::string>{} : refusal) << "the pad names the range";
            }
            const double expected = c.taken ? std::atof(c.typed) * (metric ? 1.0 : 0.3048) : kWidth;
            const Flown f = WhatIsFlown();
            const std::string flown = Describe(f);
            EXPECT_NEAR(f.pattern, expected, 1e-9) << flown;
            EXPECT_NEAR(f.lines, expected, 1e-6 * expected) << flown;
            EXPECT_NEAR(f.drawn, expected, 1e-9) << flown;
            EXPECT_NEAR(f.controller, expected, 1e-9) << flown;
            EXPECT_NEAR(f.stored, expected, 1e-9) << flown;
            EXPECT_NEAR(g_Swathing.GetSwathWidth(), expected, 1e-9) << "the width shown and saved";
        }
}

}  // namespace
