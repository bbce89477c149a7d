/*
 * Edits one waypoint of a route (its numbers, name, latitude and longitude) together with the
 * shared arrival radius. The values live in members. Select loads a waypoint from the waypoint
 * store, and Store writes the edited one back under the numbers it was loaded with. Commit runs
 * when the pilot backs out or exits: it records the current route and waypoint in the document,
 * stores pending edits, saves the radius in metres, and saves the waypoint file if anything was
 * written. Touch input edits through keypad dialogs, while the keypad edits through a field popup
 * that OnFieldAccepted accepts.
 */
#include "guidance/DWpts.h"

#include <cmath>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/CWaypoints.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DAlphaKeypad.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

// The document holds the radius in metres; under US distance units the page shows and edits it in
// feet, converting each way.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMetresPerFoot = 0.3048;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DWpts::kTemplate, "Waypoints", false);
    const uint32_t button = WS_VISIBLE | WS_TABSTOP;
    const uint32_t field = WS_VISIBLE | WS_BORDER | ES_READONLY | WS_TABSTOP;
    const struct {
        int button;
        const char* caption;
        int field;
        int width;
    } rows[] = {
        {DWpts::kRouteButton, "Route", DWpts::kRouteText, 50},
        {DWpts::kWaypointButton, "Waypoint", DWpts::kWaypointText, 50},
        {DWpts::kNameButton, "Name", DWpts::kNameText, 150},
        {DWpts::kLatitudeButton, "Latitude", DWpts::kLatitudeText, 150},
        {DWpts::kLongitudeButton, "Longitude", DWpts::kLongitudeText, 150},
        {DWpts::kRadiusButton, "Radius", DWpts::kRadiusText, 80},
    };
    // Rows are 30 units apart starting at 24, with each field 4 lower than its button. After six
    // rows y is 204, so the unit label at 178 lines up with the radius field, just right of its
    // 80-wide box ending at 210.
    int y = 24;
    for (const auto& row : rows) {
        t.items.push_back({row.button, "BUTTON", row.caption, button, 10, y, 110, 26});
        t.items.push_back({row.field, "EDIT", "", field, 130, y + 4, row.width, 18});
        y += 30;
    }
    t.items.push_back({DWpts::kRadiusUnit, "STATIC", "miles", WS_VISIBLE | SS_LEFT, 216, y - 26, 80, 18});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DWpts::DWpts(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_POLY)
{
    SetFieldButtons({{kRouteText, kRouteButton},
                     {kWaypointText, kWaypointButton},
                     {kNameText, kNameButton},
                     {kLatitudeText, kLatitudeButton},
                     {kLongitudeText, kLongitudeButton},
                     {kRadiusText, kRadiusButton}});
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNOACTIVATE);
}

void DWpts::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Same button order as the focus table built in OnInitDialog.
    const int ids[6] = {kRouteButton, kWaypointButton, kNameButton, kLatitudeButton, kLongitudeButton, kRadiusButton};
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DWpts::UsesFeet() const
{
    return g_Units.Distance == UNITS_US;
}

bool DWpts::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[6] = {
        {&m_buttons[0], kRouteButton, SMsg::Key(MSG_BUTTONS, 18340)},
        {&m_buttons[1], kWaypointButton, SMsg::Key(MSG_BUTTONS, 18342)},
        {&m_buttons[2], kNameButton, SMsg::Key(MSG_BUTTONS, 18344)},
        {&m_buttons[3], kLatitudeButton, SMsg::Key(MSG_BUTTONS, 18346)},
        {&m_buttons[4], kLongitudeButton, SMsg::Key(MSG_BUTTONS, 18348)},
        {&m_buttons[5], kRadiusButton, SMsg::Key(MSG_BUTTONS, 18350)},
    };
    SetFocusTable(table, 6);
    SetDialogFont({kRouteText, kWaypointText, kNameText, kLatitudeText, kLongitudeText, kRadiusText, kRadiusUnit});
    CVelmoraDoc* doc = g_pDoc;
    const int route = doc ? doc->m_currentRoute.load() : 1;
    const int waypoint = doc ? doc->m_currentWpt.load() : 1;
    const double radius = doc ? doc->m_wptRadius.load() : 0.0;
    // Coordinate styles 0 and 1 are kept, and any other setting is shown as style 2: for example,
    // 5 becomes 2.
    m_coordinateStyle = CoordinatesFormat == 0 || CoordinatesFormat == 1 ? CoordinatesFormat : 2;
    // A route or waypoint of 0 or less in the document falls back to 1.
    Select(route > 0 ? route : 1, waypoint > 0 ? waypoint : 1);
    // For example, a stored 10 m shows as 32.8 under feet.
    m_radius = UsesFeet() ? radius * kFeetPerMetre : radius;
    FocusItem(1);
    Refresh();
    return true;
}

int DWpts::Select(int route, int waypoint)
{
    // Pending edits are written under the numbers they were loaded with before those numbers
    // change, so switching waypoints does not lose them.
    if (m_changed)
        Store();
    m_route = m_committedRoute = route;
    m_waypoint = m_committedWaypoint = waypoint;
    // Returns 0 when the store has the waypoint. Returns 1 when it does not, leaving a blank name
    // and zero coordinates to fill in.
    int result = 1;
    if (const SWaypoint* stored = g_Waypoints.GetWaypoint(route, waypoint)) {
        m_name = stored->name;
        m_latitude = stored->latitude;
        m_longitude = stored->longitude;
        result = 0;
    } else {
        m_name.clear();
        m_latitude = 0.0;
        m_longitude = 0.0;
    }
    // A freshly loaded waypoint has nothing to store until the pilot edits it.
    m_changed = false;
    Refresh();
    return result;
}

int DWpts::Store()
{
    const int result =
        g_Waypoints.SetWaypoint(m_committedRoute, m_committedWaypoint, tagLOC2{m_latitude, m_longitude}, m_name);
    // Records that the store changed, so Commit saves the file once on leaving rather than after
    // each store.
    m_written = true;
    return result;
}

void DWpts::Commit()
{
    if (CVelmoraDoc* doc = g_pDoc) {
        doc->m_currentRoute = m_committedRoute;
        doc->m_currentWpt = m_committedWaypoint;
        // The document is marked modified on every commit, whether or not anything was edited.
        doc->SetModifiedFlag(true);
        if (m_changed) {
            Store();
            // Converted back to metres (for example, 32.8 ft becomes about 10 m). The one value
            // sets both the waypoint radius and the mark radius.
            const double metres = UsesFeet() ? m_radius * kMetresPerFoot : m_radius;
            doc->m_wptRadius = metres;
            doc->m_markRadius = metres;
            m_changed = false;
        }
    }
    // A failed save is reported in a timed message, in the day or night message colours.
    if (m_written && g_Waypoints.Save() != 0)
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30701), PickDayNightEntry(MessageColours, 4),
                         PickDayNightEntry(MessageColours, 5), kSaveFailedMs, false);
}

void DWpts::Refresh()
{
    // There is nothing to write into until the window exists.
    if (!m_hWnd)
        return;
    std::string text;
    SetDlgItemText(kRouteText, plat::Format("%d", m_route));
    SetDlgItemText(kWaypointText, plat::Format("%d", m_waypoint));
    SetDlgItemText(kNameText, m_name.substr(0, 10));
    SetDlgItemText(kLatitudeText, FormatLatLon(text, m_latitude, m_coordinateStyle, false, 2));
    SetDlgItemText(kLongitudeText, FormatLatLon(text, m_longitude, m_coordinateStyle, false, 3));
    SetDlgItemText(kRadiusText, plat::Format("%.1lf", m_radius));
    const int unit = g_Units.Distance;
    SetDlgItemText(kRadiusUnit, unit == UNITS_METRIC ? "Meters" : "Feet");
}

void DWpts::OnBack()
{
    Commit();
    SSetupPage::OnBack();
}

void DWpts::OnExit()
{
    Commit();
    SSetupPage::OnExit();
}

void DWpts::OnRoute()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_PROMPT, 30322);
    entry.width = 2;
    entry.minimum = 1;
    entry.maximum = kMaxNumber;
    double typed = 0.0;
    // The pad reopens while the typed number is outside 1 to kMaxNumber, and cancelling leaves the
    // route unchanged. A newly chosen route always opens at waypoint 1.
    while (EditOnPad(entry, m_route, true, typed)) {
        const int route = static_cast<int>(typed);
        if (route >= 1 && route <= kMaxNumber) {
            Select(route, 1);
            return;
        }
    }
    Refresh();
}

void DWpts::OnWaypointNumber()
{
    m_waypoint = 1;
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_PROMPT, 30332);
    entry.width = 2;
    entry.minimum = 1;
    entry.maximum = kMaxNumber;
    double typed = 0.0;
    while (EditOnPad(entry, 1, true, typed)) {
        const int waypoint = static_cast<int>(typed);
        if (waypoint >= 1 && waypoint <= kMaxNumber) {
            // The new waypoint is loaded on the route already shown.
            Select(m_route, waypoint);
            return;
        }
    }
    Refresh();
}

void DWpts::OnName()
{
    DAlphaKeypad keyboard(this, false);
    keyboard.SetTitle(g_MsgTable.Get(MSG_PROMPT, 30350));
    keyboard.SetText(m_name);
    // Only OK replaces the name.
    if (keyboard.DoModal() == IDOK)
        m_name = keyboard.GetText();
    m_changed = true;
    Refresh();
}

void DWpts::OnCoordinate(bool latitude)
{
    double typed = 0.0;
    // Latitude is limited to 90 degrees and longitude to 180. A cancelled pad leaves both the
    // value and the changed flag alone.
    if (EditLatLonOnPad(g_MsgTable.Get(MSG_POLY, latitude ? 7510 : 7511), latitude ? 90.0 : 180.0,
                        latitude ? m_latitude : m_longitude, typed)) {
        (latitude ? m_latitude : m_longitude) = typed;
        m_changed = true;
    }
    Refresh();
}

void DWpts::OnRadius()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_PROMPT, 30358);
    entry.width = 5;
    entry.decimals = 1;
    entry.minimum = 0;
    entry.maximum = kMaxRadius;
    double typed = 0.0;
    // The pad reopens until the value is within 0 to kMaxRadius or the pad is cancelled.
    while (EditOnPad(entry, m_radius, false, typed)) {
        if (typed >= 0.0 && typed <= kMaxRadius) {
            m_radius = typed;
            m_changed = true;
            break;
        }
    }
    Refresh();
}

bool DWpts::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    // Only button clicks are handled here; every other notification goes to the setup page.
    if (HIWORD(wParam) != BN_CLICKED)
        return SSetupPage::OnCommand(wParam, lParam);
    // The buttons act by touch; with the keypad the keys edit the focused entry.
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    switch (id) {
    case kRouteButton:
        if (touch)
            OnRoute();
        return true;
    case kWaypointButton:
        if (touch)
            OnWaypointNumber();
        return true;
    case kNameButton:
        if (touch)
            OnName();
        return true;
    case kLatitudeButton:
    case kLongitudeButton:
        if (touch)
            OnCoordinate(id == kLatitudeButton);
        return true;
    case kRadiusButton:
        if (touch)
            OnRadius();
        return true;
    default: return SSetupPage::OnCommand(wParam, lParam);
    }
}

void DWpts::OnFieldAccepted()
{
    // With no popup, there is nothing to accept.
    DFieldEditSup* popup = GetFieldEdit();
    if (!popup)
        return;
    switch (m_focusIndex) {
    // Numbers outside 1-99 would reach the store, which refuses them: refused here as by touch.
    case kRouteEntry:
        // Typed values are floored: for example, 3.7 selects route 3 at waypoint 1.
        AcceptFieldEdit(1, kMaxNumber, [this](double v) { Select(static_cast<int>(std::floor(v)), 1); });
        break;
    case kWaypointEntry:
        AcceptFieldEdit(1, kMaxNumber, [this](double v) { Select(m_route, static_cast<int>(std::floor(v))); });
        break;
    case kNameEntry: {
        const std::string text = popup->m_resultText;
        // A name longer than kMaxNameLength is cut to that many characters and put back in the
        // popup. The popup stays open until the pilot accepts the shortened text.
        if (static_cast<int>(text.size()) > kMaxNameLength) {
            popup->SetText(text.substr(0, kMaxNameLength));
            return;
        }
        m_name = text;
        m_changed = true;
        EndFieldEdit();
        break;
    }
    case kLatitudeEntry:
        // The shared coordinate accept enforces the 90 or 180 degree limit before the lambda
        // stores the value.
        AcceptLatLonEdit(90.0, [this](double v) {
            m_latitude = v;
            m_changed = true;
        });
        break;
    case kLongitudeEntry:
        AcceptLatLonEdit(180.0, [this](double v) {
            m_longitude = v;
            m_changed = true;
        });
        break;
    case kRadiusEntry:
        AcceptFieldEdit(0.0, kMaxRadius, [this](double v) {
            m_radius = v;
            m_changed = true;
        });
        break;
    default: EndFieldEdit(); break;
    }
}

int DWpts::OnKey(int key)
{
    // RIGHT opens the popup for the focused entry. Name and radius popups are given their current
    // text; route and waypoint popups get only the 1 - 99 hint.
    if (IsKey(key, VK_RIGHT)) {
        switch (m_focusIndex) {
        case kRouteEntry: OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_PROMPT, 30329), "1 - 99"); break;
        case kWaypointEntry: OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_PROMPT, 30332), "1 - 99"); break;
        case kNameEntry:
            OpenFieldEdit(DFieldEditSup::kLetters, g_MsgTable.Get(MSG_PROMPT, 30338), "", &m_name);
            break;
        case kLatitudeEntry:
            OpenCoordinateEdit(true, m_latitude, true);
            break;
        case kLongitudeEntry:
            OpenCoordinateEdit(false, m_longitude, true);
            break;
        case kRadiusEntry: {
            // The radius is offered with one decimal, and the unit label follows UsesFeet.
            const std::string value = plat::Format("%.1lf", m_radius);
            OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_PROMPT, 30358),
                          g_MsgTable.Get(MSG_MAIN, UsesFeet() ? 1051 : 1081), &value);
            break;
        }
        default: break;
        }
        return 0;
    }
    // Any other key goes to an open popup first, then to the standard setup-page handling.
    if (FieldEditKey(key))
        return 0;
    return StandardKey(key);
}
