/*
 * Builds and runs the advanced setup page: a registered dialog template of seven buttons, each
 * bound to an SVLButton and to a focus entry in kWays order, so button i, focus entry i + 1 and
 * kWays[i] all name the same way. A click, or VK_BACK or VK_RIGHT on a focused entry, goes through
 * g_Menus to the screen kWays gives. The tracker button is the exception: both ways pass through
 * OnTracker and its crew check. Every cancel also calls the flow controller's LoadSaveSettings.
 */
#include "app/DSetupAdv.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/DayNight.h"

namespace {

// Style for every button on the page: visible and reachable by tab.
constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DSetupAdv::kTemplate, "Advanced Setup", true);
    // Two columns of buttons.
    t.items.push_back({DSetupAdv::kWaypointsButton, "BUTTON", "Waypoints", kShown, 30, 30, 110, 36});
    t.items.push_back({DSetupAdv::kPolygonsButton, "BUTTON", "Polygons", kShown, 30, 74, 110, 36});
    t.items.push_back({DSetupAdv::kOffsetButton, "BUTTON", "OFFSet", kShown, 30, 118, 110, 36});
    t.items.push_back({DSetupAdv::kGpsButton, "BUTTON", "GPS SETUP", kShown, 30, 162, 110, 36});
    t.items.push_back({DSetupAdv::kWeatherButton, "BUTTON", "Weather", kShown, 280, 30, 110, 36});
    t.items.push_back({DSetupAdv::kTrackerButton, "BUTTON", "HQ Tracker\nSetup", kShown, 280, 74, 110, 36});
    t.items.push_back({DSetupAdv::kClearDataButton, "BUTTON", "Clear Data", kShown, 280, 118, 110, 36});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DSetupAdv::DSetupAdv(CWnd* parent) : SSetupPage(kTemplate, parent, kAdvanced2Screen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DSetupAdv::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Binds m_buttons[i] to kWays[i].button, which keeps m_buttons, kWays and the focus table in
    // one order.
    for (int i = 0; i < 7; ++i)
        DDX_Control(dx, kWays[i].button, m_buttons[i]);
}

bool DSetupAdv::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Listed in kWays order, so focus index n (1 to 7) is entry n - 1 here; kTrackerEntry, 6, is
    // therefore the tracker button.
    const SVLFocusEntry table[7] = {
        {&m_buttons[0], kWaypointsButton, SMsg::Key(MSG_BUTTONS, 18060)},
        {&m_buttons[1], kPolygonsButton, SMsg::Key(MSG_BUTTONS, 18062)},
        {&m_buttons[2], kOffsetButton, SMsg::Key(MSG_BUTTONS, 18064)},
        {&m_buttons[3], kGpsButton, SMsg::Key(MSG_BUTTONS, 18076)},
        {&m_buttons[4], kWeatherButton, SMsg::Key(MSG_BUTTONS, 18078)},
        {&m_buttons[5], kTrackerButton, SMsg::Key(MSG_BUTTONS, 18065)},
        {&m_buttons[6], kClearDataButton, SMsg::Key(MSG_BUTTONS, 18070)},
    };
    SetFocusTable(table, 7);
    return true;
}

void DSetupAdv::OnCancel()
{
    SSetupPage::OnCancel();
    // Runs after the base page's cancel handling, whatever led to the cancel.
    g_FlowControl.LoadSaveSettings(1);
}

void DSetupAdv::OnTracker()
{
    CVelmoraDoc* doc = g_pDoc;
    // With no document the crew can't be checked, and the tracker screen opens anyway.
    if (doc && doc->IsCrewMissing()) {
        // The notice uses entries 2 and 3 of MessageColours for day or night and stays up
        // kCrewNoticeMs (4000 ms); HQStatus is cleared and the page stays where it is.
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30041), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kCrewNoticeMs, true);
        g_HqSettings.HQStatus = 0;
        return;
    }
    g_Menus.GoToScreen(kTrackerScreen);
}

bool DSetupAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = static_cast<int>(LOWORD(wParam));
        // Must come before the kWays loop: kWays also holds the tracker button, and a match there
        // would open kTrackerScreen without the crew check.
        if (id == kTrackerButton) {
            OnTracker();
            return true;
        }
        for (const Way& way : kWays)
            if (way.button == id) {
                g_Menus.GoToScreen(way.screen);
                return true;
            }
    }
    // Other notifications, and ids not in kWays, go to the base page.
    return SSetupPage::OnCommand(wParam, lParam);
}

int DSetupAdv::OnKey(int key)
{
    // Both keys return 0 even when the focus index is outside 1 to 7 and nothing opens.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // Tracking setup as by touch, crew check first: the keypad pilot has no other way there.
        if (m_focusIndex == kTrackerEntry)
            OnTracker();
        else if (m_focusIndex >= 1 && m_focusIndex <= 7)
            g_Menus.GoToScreen(kWays[m_focusIndex - 1].screen);
        return 0;
    }
    // Every other key gets the shared handling of StandardKey.
    return StandardKey(key);
}
