/*
 * Builds the q-Fix page. Buttons send $JRAD commands; fields hold a known absolute position saved
 * in the QFixPos section of the settings file. The mask angle is sent as $JMASK and kept in the
 * document, and a free command can be typed on a keyboard. After each command the page switches
 * the receiver's reply capture on and polls the reply text every kReplyMs through OnTimer until it
 * can show an answer, then switches capture off. While the page is open, the application's
 * auxiliary-port flag is held at 0; it is restored once, on cancel.
 */
#include "devices/DGPSSetup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "foundation/SIniFile.h"
#include "foundation/SMsg.h"
#include "guidance/BlockText.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "ui/DAlphaKeypad.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"
#include "view/ViewSettings.h"

namespace {

constexpr const char* kSection = "QFixPos";

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DGPSSetup::kTemplate, "GPS / q-Fix Message Commands", true);
    const uint32_t button = WS_VISIBLE | WS_TABSTOP;
    const uint32_t text = WS_VISIBLE | SS_LEFT;
    const uint32_t shown = WS_VISIBLE | ES_READONLY | WS_BORDER;
    t.items.push_back({DGPSSetup::kRelativeButton, "BUTTON", "Set Relative Position", button | BS_MULTILINE, 10, 22,
                       120, 40});
    t.items.push_back({DGPSSetup::kResetButton, "BUTTON", "Reset q-Fix", button, 10, 68, 120, 26});
    t.items.push_back({DGPSSetup::kAbsoluteGroup, "BUTTON", " Setup for Known Absolute Aircraft Position  ",
                       WS_VISIBLE | BS_GROUPBOX, 140, 22, 272, 124});
    t.items.push_back({DGPSSetup::kAbsoluteButton, "BUTTON", "Reset Absolute q-Fix Position", button, 148, 38, 256, 24});
    t.items.push_back({DGPSSetup::kLatitudeButton, "BUTTON", "Latitude", button, 148, 66, 90, 24});
    t.items.push_back({DGPSSetup::kLatitudeText, "EDIT", "", shown, 244, 69, 160, 18});
    t.items.push_back({DGPSSetup::kLongitudeButton, "BUTTON", "Longitude", button, 148, 92, 90, 24});
    t.items.push_back({DGPSSetup::kLongitudeText, "EDIT", "", shown, 244, 95, 160, 18});
    t.items.push_back({DGPSSetup::kElevationButton, "BUTTON", "Elevation", button, 148, 118, 90, 24});
    t.items.push_back({DGPSSetup::kElevationText, "EDIT", "", shown, 244, 121, 160, 18});
    t.items.push_back({DGPSSetup::kMaskButton, "BUTTON", "Mask Angle", button, 10, 100, 120, 26});
    t.items.push_back({DGPSSetup::kMaskText, "STATIC", "", text, 14, 130, 116, 16});
    t.items.push_back({DGPSSetup::kCommandButton, "BUTTON", "Command", button, 10, 152, 120, 26});
    t.items.push_back({DGPSSetup::kCommandText, "STATIC", "", text, 140, 157, 272, 18});
    t.items.push_back({DGPSSetup::kReplyText, "STATIC", "", text, 10, 184, 402, 30});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// The cast to unsigned char keeps std::toupper's argument within its defined range for bytes above
// 127.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Stored text that does not parse, such as "abc", falls back to parsing def, so a bad QFixLat
// reads as 32.0. If def does not parse either, the value stays 0.0.
double ReadQFix(const char* key, const char* def)
{
    std::string text;
    SIniFile().ReadValue(kSection, key, INI_CSTRING, &text, def, 0, 0, nullptr, nullptr);
    double value = 0.0;
    const std::string trimmed = TrimBlockText(text);
    if (!ParseBlockDouble(trimmed.c_str(), trimmed.c_str() + trimmed.size(), value))
        ParseBlockDouble(def, def + std::char_traits<char>::length(def), value);
    return value;
}

// The value is written with the given decimals: latitude 32.123456789 at 8 gives "32.12345679".
// Elevation at 0 gives "124" for 123.6 m, so the fraction kept in memory is lost at the next read.
void WriteQFix(const char* key, double value, int decimals)
{
    const std::string text = plat::Format("%.*f", decimals, value);
    SIniFile().WriteValue(kSection, key, INI_CSTRING, &text, 0, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(DGPSSetup, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DGPSSetup::DGPSSetup(CWnd* parent) : SSetupPage(kTemplate, parent, kAdvancedScreen, kNoSection)
{
    // Pairs each value control with the button that edits it.
    SetFieldButtons({{kLatitudeText, kLatitudeButton},
                     {kLongitudeText, kLongitudeButton},
                     {kElevationText, kElevationButton},
                     {kMaskText, kMaskButton},
                     {kCommandText, kCommandButton}});
    OpenPage(kTemplate, parent);
}

void DGPSSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order of these ids is the order of m_buttons, which the focus table in OnInitDialog
    // follows.
    const int ids[8] = {kRelativeButton, kResetButton, kAbsoluteButton, kLatitudeButton,
                        kLongitudeButton, kElevationButton, kMaskButton, kCommandButton};
    for (int i = 0; i < 8; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DGPSSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[8] = {
        {&m_buttons[0], kRelativeButton, SMsg::Key(MSG_GPS, 10118)},
        {&m_buttons[1], kResetButton, SMsg::Key(MSG_GPS, 10121)},
        {&m_buttons[2], kAbsoluteButton, SMsg::Key(MSG_GPS, 10119)},
        {&m_buttons[3], kLatitudeButton, SMsg::Key(MSG_BUTTONS, 18308)},
        {&m_buttons[4], kLongitudeButton, SMsg::Key(MSG_BUTTONS, 18310)},
        {&m_buttons[5], kElevationButton, SMsg::Key(MSG_BUTTONS, 18311)},
        {&m_buttons[6], kMaskButton, SMsg::Key(MSG_GPS, 10117)},
        {&m_buttons[7], kCommandButton, SMsg::Key(MSG_GPS, 10124)},
    };
    SetFocusTable(table, 8);
    SetDialogFont({kMaskText, kCommandText, kReplyText, kLatitudeText, kLongitudeText, kElevationText});
    // The font is created at height 17 and weight 800 for the group box and the reply line. It is
    // kept as a member because the controls only hold the font they are given.
    m_boldFont.CreateFont(17, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kAbsoluteGroup, kReplyText})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_boldFont);
    // Any coordinate format other than 0 or 1 is shown as style 2.
    m_coordinateStyle = CoordinatesFormat == 0 || CoordinatesFormat == 1 ? CoordinatesFormat : 2;
    if (CVelmoraDoc* doc = g_pDoc)
        m_maskAngle = doc->m_GpsMaskAngle.load();
    m_maskText = plat::Format("%4.1f", m_maskAngle);
    m_latitude = ReadQFix("QFixLat", "32.0");
    m_longitude = ReadQFix("QFixLon", "-97.0");
    m_elevation = ReadQFix("QFixElev", "0.0");
    SetDlgItemText(kAbsoluteGroup, g_MsgTable.Get(MSG_GPS, 10120));
    // Nothing may go out on the auxiliary port while the receiver's answers are read here.
    m_savedAuxPortOpen = theApp.m_auxPortOpen.exchange(0);
    ShowValues();
    return true;
}

void DGPSSetup::OnCancel()
{
    // The timer is killed first, so no reply tick arrives while the page closes.
    if (m_hWnd)
        KillTimer(kReplyTimer);
    m_timerRunning = false;
    // The flag guards against a second cancel writing the saved value again.
    if (!m_auxPortRestored) {
        theApp.m_auxPortOpen = m_savedAuxPortOpen;
        m_auxPortRestored = true;
    }
    SSetupPage::OnCancel();
}

bool DGPSSetup::AltitudeInFeet() const
{
    return g_Units.Altitude != UNITS_METRIC;
}

double DGPSSetup::ShownElevation() const
{
    // Elevation is kept in metres and only the display converts it: 100 m shows as about 328.1 ft.
    return AltitudeInFeet() ? m_elevation * kFeetPerMetre : m_elevation;
}

void DGPSSetup::ShowValues()
{
    std::string text;
    SetDlgItemText(kLatitudeText, FormatLatLon(text, m_latitude, m_coordinateStyle, false, 2));
    SetDlgItemText(kLongitudeText, FormatLatLon(text, m_longitude, m_coordinateStyle, false, 3));
    SetDlgItemText(kElevationText,
                   plat::Format("%.1f  %s", ShownElevation(),
                                g_MsgTable.Get(MSG_MAIN, AltitudeInFeet() ? 1051 : 1081).c_str()));
    SetDlgItemText(kMaskText, m_maskText);
}

bool DGPSSetup::Send(const std::string& text)
{
    SGps* gps = theApp.g_pGps;
    // The result is false both when there is no receiver and when the send fails; every caller
    // then stops before disabling buttons or starting the timer.
    return gps && gps->SendCommand(text, static_cast<int>(text.size()), false, false);
}

void DGPSSetup::SetCapture(bool on)
{
    if (SGps* gps = theApp.g_pGps)
        gps->SetReplyCapture(on);
}

void DGPSSetup::StartReplyTimer()
{
    SetTimer(kReplyTimer, kReplyMs);
    m_timerRunning = true;
}

void DGPSSetup::DisableButton(int id)
{
    if (CWnd* button = GetDlgItem(id))
        button->EnableWindow(false);
}

void DGPSSetup::OnSetRelative()
{
    // Capture and the pending flag are cleared before sending. Capture comes back on only after
    // every send succeeded, so a failed send leaves no capture and no timer.
    SetCapture(false);
    m_commandPending = false;
    // The evaluation short-circuits: if $JRAD,1,P fails, $JRAD,2 is not sent.
    if (!Send("$JRAD,1,P\r\n") || !Send("$JRAD,2\r\n"))
        return;
    // Nothing on this page enables the absolute button again.
    DisableButton(kAbsoluteButton);
    SetCapture(true);
    StartReplyTimer();
}

void DGPSSetup::OnResetQFix()
{
    SetCapture(false);
    m_commandPending = false;
    if (!Send("$JRAD,2\r\n"))
        return;
    DisableButton(kAbsoluteButton);
    SetCapture(true);
    StartReplyTimer();
}

void DGPSSetup::OnResetAbsolute()
{
    SetCapture(false);
    m_commandPending = false;
    // With the defaults this sends "$JRAD,32.00000000,-97.00000000,0.0\r\n", with the elevation in
    // metres. The relative and reset buttons are then disabled.
    if (!Send(plat::Format("$JRAD,%.8f,%.8f,%.1f\r\n", m_latitude, m_longitude, m_elevation)) ||
        !Send("$JRAD,2\r\n"))
        return;
    DisableButton(kRelativeButton);
    DisableButton(kResetButton);
    SetCapture(true);
    StartReplyTimer();
}

bool DGPSSetup::SetLatitude(double degrees)
{
    // The negated test also rejects NaN, which compares false with any bound.
    if (!(std::fabs(degrees) <= 90.0))
        return false;
    m_latitude = degrees;
    WriteQFix("QFixLat", degrees, 8);
    return true;
}

bool DGPSSetup::SetLongitude(double degrees)
{
    if (!(std::fabs(degrees) <= 180.0))
        return false;
    m_longitude = degrees;
    WriteQFix("QFixLon", degrees, 8);
    return true;
}

bool DGPSSetup::SetElevation(double metres)
{
    if (!(metres >= 0.0 && metres <= kMaxElevation))
        return false;
    m_elevation = metres;
    WriteQFix("QFixElev", metres, 0);
    return true;
}

void DGPSSetup::OnLatitude()
{
    // The pad opens only for touch input. Otherwise the button just redraws the values, and the
    // keypad path runs through OnKey and OnFieldAccepted.
    double typed = 0.0;
    if (theApp.InputMode == INPUT_TOUCH &&
        EditLatLonOnPad(g_MsgTable.Get(MSG_POLY, 7510), 90.0, m_latitude, typed))
        SetLatitude(typed);
    ShowValues();
}

void DGPSSetup::OnLongitude()
{
    double typed = 0.0;
    if (theApp.InputMode == INPUT_TOUCH &&
        EditLatLonOnPad(g_MsgTable.Get(MSG_POLY, 7511), 180.0, m_longitude, typed))
        SetLongitude(typed);
    ShowValues();
}

void DGPSSetup::OnElevation()
{
    if (theApp.InputMode == INPUT_TOUCH) {
        NumberEntry entry;
        entry.title = g_MsgTable.Get(MSG_POLY, 7512);
        entry.units = g_MsgTable.Get(MSG_MAIN, AltitudeInFeet() ? 1051 : 1081);
        entry.width = 6;
        entry.decimals = 1;
        entry.minimum = 0;
        entry.maximum = kMaxElevation;
        double typed = 0.0;
        // A refused value leaves the pad open for another; the page keeps the last accepted one.
        while (EditOnPad(entry, ShownElevation(), false, typed)) {
            // A value typed in feet is converted to metres before the range check; for example,
            // 1000 ft becomes about 304.8 m.
            if (SetElevation(AltitudeInFeet() ? typed * kMetresPerFoot : typed))
                break;
        }
    }
    ShowValues();
}

void DGPSSetup::OnMaskAngle()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_GPS, 10138);
    entry.width = 2;
    entry.decimals = 1;
    double typed = 0.0;
    // Unlike the position pads, the mask pad opens in any input mode. The typed number goes back
    // to text so that both the pad and the field editor pass through ApplyMask.
    if (EditOnPad(entry, m_maskAngle, false, typed))
        ApplyMask(plat::Format("%.1f", typed));
    ShowValues();
}

bool DGPSSetup::ApplyMask(const std::string& text)
{
    // Unreadable text counts as 0.0 and is refused. Only values strictly between 0 and 90 are
    // taken, and only when "$JMASK,%.1f" was sent: 10 is sent as "$JMASK,10.0\r\n", while 90.0 is
    // refused. The label keeps the trimmed typed text.
    const double value = CKeypadSup::ReadPopupValue(text).value_or(0.0);
    bool taken = false;
    if (value > 0.0 && value < 90.0 && Send(plat::Format("$JMASK,%.1f\r\n", value))) {
        m_maskText = TrimBlockText(text);
        m_maskAngle = value;
        if (CVelmoraDoc* doc = g_pDoc)
            doc->m_GpsMaskAngle = value;
        taken = true;
    }
    ShowValues();
    return taken;
}

void DGPSSetup::OnCommandButton()
{
    DAlphaKeypad keyboard(this, true);
    // The keyboard opens with the last command, which is stored trimmed and upper-cased.
    keyboard.SetText(m_command);
    if (keyboard.DoModal() == IDOK) {
        m_command = Upper(TrimBlockText(keyboard.GetText()));
        SetDlgItemText(kCommandText, m_command);
        SetCapture(false);
        // Pending is set before the send, so the first tick takes the free-command branch.
        m_commandPending = true;
        SetCapture(true);
        if (Send(m_command + "\r\n"))
            StartReplyTimer();
        else
            m_commandPending = false;
    }
    // Focus returns to the main view whether or not a command was sent.
    if (CVelmoraView* view = g_pView)
        if (view->m_hWnd)
            view->SetFocus();
}

void DGPSSetup::OnTimer(uintptr_t id)
{
    // Ticks from another timer, or ticks after the reply was shown, are ignored.
    if (id != kReplyTimer || !m_timerRunning)
        return;
    SGps* gps = theApp.g_pGps;
    std::string reply;
    if (gps)
        gps->GetReplyText(reply);
    // Upper-casing lets the matches below find the receiver's words whatever their case.
    reply = Upper(reply);
    if (m_commandPending) {
        // A free command shows whatever came back first, or nothing when nothing came.
        m_commandPending = false;
        // Only the first line is shown. With no line end, find_first_of returns npos and the
        // minimum keeps the whole text, so "$JMASK,10\r\nOK" shows "$JMASK,10" and an empty reply
        // clears the field.
        SetDlgItemText(kReplyText, reply.substr(0, std::min(reply.find_first_of("\r\n"), reply.size())));
        KillTimer(kReplyTimer);
        m_timerRunning = false;
    } else if (!reply.empty()) {
        std::string shown;
        // The $JRAD,2 results are checked before $JRAD,1 failures. A $JRAD,1 failure without
        // either known phrase leaves the reply field empty, and any other reply shows message
        // 10127.
        if (reply.find("JRAD,2,OK") != std::string::npos)
            shown = g_MsgTable.Get(MSG_GPS, 10126);
        else if (reply.find("JRAD,2,FAILED") != std::string::npos)
            shown = g_MsgTable.Get(MSG_GPS, 10127);
        else if (reply.find("JRAD,1,FAILED") != std::string::npos) {
            if (reply.find("NOT SUBSCRIBED") != std::string::npos)
                shown = g_MsgTable.Get(MSG_GPS, 10128);
            else if (reply.find("NOT ENOUGH") != std::string::npos)
                shown = g_MsgTable.Get(MSG_GPS, 10127);
        } else
            shown = g_MsgTable.Get(MSG_GPS, 10127);
        SetDlgItemText(kReplyText, shown);
        KillTimer(kReplyTimer);
        m_timerRunning = false;
    } else {
        // Still waiting: the capture stays on, so an answer after the first second is seen.
        SetDlgItemText(kReplyText, g_MsgTable.Get(MSG_GPS, 10129));
        return;
    }
    // Capture goes off only once an answer has been shown.
    SetCapture(false);
}

bool DGPSSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kRelativeButton: OnSetRelative(); return true;
        case kResetButton: OnResetQFix(); return true;
        case kAbsoluteButton: OnResetAbsolute(); return true;
        case kLatitudeButton: OnLatitude(); return true;
        case kLongitudeButton: OnLongitude(); return true;
        case kElevationButton: OnElevation(); return true;
        case kMaskButton: OnMaskAngle(); return true;
        case kCommandButton: OnCommandButton(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DGPSSetup::OnFieldAccepted()
{
    switch (m_focusIndex) {
    case kLatitudeEntry: AcceptLatLonEdit(90.0, [this](double v) { SetLatitude(v); }); break;
    case kLongitudeEntry: AcceptLatLonEdit(180.0, [this](double v) { SetLongitude(v); }); break;
    // The unit is read when the edit is accepted, so a typed value in feet is converted to metres
    // before SetElevation checks it.
    case kElevationEntry: {
        const bool feet = AltitudeInFeet();
        AcceptFieldEdit(0.0, kMaxElevation, [this, feet](double v) { SetElevation(feet ? v * kMetresPerFoot : v); });
        break;
    }
    case kMaskEntry:
        // The mask always ends the edit: a refused one leaves the mask as it was.
        if (DFieldEditSup* popup = GetFieldEdit())
            ApplyMask(popup->m_resultText);
        EndFieldEdit();
        break;
    default: EndFieldEdit(); break;
    }
}

int DGPSSetup::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        const int buttonIds[3] = {kRelativeButton, kResetButton, kAbsoluteButton};
        // A disabled button stays disabled for the keypad too.
        if (m_focusIndex >= kRelativeEntry && m_focusIndex <= kAbsoluteEntry &&
            !GetDlgItem(buttonIds[m_focusIndex - 1])->IsWindowEnabled())
            return 0;
        switch (m_focusIndex) {
        case kRelativeEntry: OnSetRelative(); break;
        case kResetEntry: OnResetQFix(); break;
        case kAbsoluteEntry: OnResetAbsolute(); break;
        case kLatitudeEntry:
            OpenCoordinateEdit(true, m_latitude, false);
            break;
        case kLongitudeEntry:
            OpenCoordinateEdit(false, m_longitude, true);
            break;
        case kElevationEntry: {
            // The editor starts from the shown value, in feet or metres according to the units
            // setting.
            const std::string value = plat::Format("%.1f", ShownElevation());
            OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_POLY, 7512), "0.0 - 999999.9", &value);
            break;
        }
        case kMaskEntry: OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_GPS, 10138), "0.1 - 89.9"); break;
        case kCommandEntry: OnCommandButton(); break;
        default: break;
        }
        return 0;
    }
    // Any other key goes first to an open field editor, then to the page's standard handling.
    if (FieldEditKey(key))
        return 0;
    return StandardKey(key);
}
