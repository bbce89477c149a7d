/*
 * Runs the logging setup page. It lays out its dialog at static start-up, shows the document's
 * job, pilot and aircraft names, logging interval, speed threshold and Log Per Job flag, and edits
 * them in two ways. A touch or click goes through RunEntry, which opens the on-screen keyboard or
 * number pad modally and then redraws. BACK or RIGHT on the keypad opens the field-edit popup
 * instead, and the popup's accept key comes back through OnKey to AcceptTyped. The focus table,
 * m_buttons and kEntryButtons share one order, so a focus index, or a button position plus one, is
 * an Entry value. m_jobAtOpen is set in OnInitDialog, and OnCancel compares the shown job name
 * with it to decide between a new log and a rewritten job record.
 */
#include "logging/DLogSetup.h"

#include <cmath>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DAlphaKeypad.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

// Lays out six rows, each a caption button and a read-only value field, 35 apart from y = 24. The
// fourth row (interval) sits at y = 129, with its field at 136. A row with a unit gets a 60-wide
// right-aligned field and a unit label at x = 164; the other rows get a 150-wide field. The three
// navigation buttons stand in a column on the right.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DLogSetup::kTemplate, "Logging Setup", false);
    // One layout row; unit is 0 when the row has no unit label, and then unitText is unused.
    struct Row {
        int button;
        const char* caption;
        int value;
        int unit;
        const char* unitText;
    };
    const Row rows[] = {
        {DLogSetup::kNameButton, "Name", DLogSetup::kNameValue, 0, nullptr},
        {DLogSetup::kPilotButton, "Pilot", DLogSetup::kPilotValue, 0, nullptr},
        {DLogSetup::kAircraftButton, "Aircraft", DLogSetup::kAircraftValue, 0, nullptr},
        {DLogSetup::kIntervalButton, "Logging\nInterval", DLogSetup::kIntervalValue, DLogSetup::kIntervalUnit, "Sec"},
        {DLogSetup::kSpeedButton, "Logging\nSpeed", DLogSetup::kSpeedValue, DLogSetup::kSpeedUnit, "MPH"},
        {DLogSetup::kLogPerJobButton, "New Log\nPer Job", DLogSetup::kLogPerJobValue, 0, nullptr},
    };
    int y = 24;
    for (const Row& row : rows) {
        t.items.push_back({row.button, "BUTTON", row.caption, WS_VISIBLE | WS_TABSTOP, 8, y, 84, 31});
        const int width = row.unit ? 60 : 150;
        t.items.push_back({row.value, "EDIT", "", WS_VISIBLE | WS_BORDER | ES_READONLY | (row.unit ? ES_RIGHT : 0), 98,
                           y + 7, width, 17});
        if (row.unit)
            t.items.push_back({row.unit, "STATIC", row.unitText, WS_VISIBLE | SS_LEFT, 164, y + 9, 50, 15});
        y += 35;
    }
    t.items.push_back({DLogSetup::kTransferButton, "BUTTON", "Transfer Log\nFiles", WS_VISIBLE | WS_TABSTOP, 290, 30,
                       110, 40});
    t.items.push_back({DLogSetup::kViewButton, "BUTTON", "View Logs", WS_VISIBLE | WS_TABSTOP, 290, 90, 110, 40});
    t.items.push_back({DLogSetup::kClearButton, "BUTTON", "Clear Logs", WS_VISIBLE | WS_TABSTOP, 290, 150, 110, 40});
    // Only the item carrying the base page's back-hint id is relabelled; the rest of the base
    // layout stays as SSetupPage::Layout made it.
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kBackHint)
            item.text = "To  Go Back";
    return t;
}

// Registered during static initialization, before any DLogSetup window is created from kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

// The menu screens that the transfer, view and clear entries go to.
constexpr int kLogClearScreen = 28;
constexpr int kLogViewScreen = 32;
constexpr int kTransferScreen = 62;
// The number pad's speed limits: miles per hour and knots, kilometres per hour.
constexpr double kPadMaxSpeed = 200.0;
constexpr double kPadMaxSpeedKph = 300.0;

// The buttons in focus-table order.
constexpr int kEntryButtons[9] = {DLogSetup::kNameButton,     DLogSetup::kPilotButton,     DLogSetup::kAircraftButton,
                                  DLogSetup::kIntervalButton, DLogSetup::kSpeedButton,     DLogSetup::kTransferButton,
                                  DLogSetup::kViewButton,     DLogSetup::kClearButton,     DLogSetup::kLogPerJobButton};

}  // namespace

// The five editable value fields are paired with their buttons before OpenPage creates and shows
// the window; the Log Per Job value is left out of the pairing.
DLogSetup::DLogSetup(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_SETUP)
{
    SetFieldButtons({{kNameValue, kNameButton},
                     {kPilotValue, kPilotButton},
                     {kAircraftValue, kAircraftButton},
                     {kIntervalValue, kIntervalButton},
                     {kSpeedValue, kSpeedButton}});
    OpenPage(kTemplate, parent);
}

void DLogSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Binds the buttons in kEntryButtons order, so m_buttons[i] is the control of entry i + 1.
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, kEntryButtons[i], m_buttons[i]);
}

bool DLogSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Same order as kEntryButtons and the Entry enum, so m_focusIndex can be compared with Entry
    // values in OnKey and AcceptTyped.
    const SVLFocusEntry table[9] = {
        {&m_buttons[0], kNameButton, SMsg::Key(MSG_BUTTONS, 18740)},
        {&m_buttons[1], kPilotButton, SMsg::Key(MSG_BUTTONS, 18742)},
        {&m_buttons[2], kAircraftButton, SMsg::Key(MSG_BUTTONS, 18744)},
        {&m_buttons[3], kIntervalButton, SMsg::Key(MSG_BUTTONS, 18746)},
        {&m_buttons[4], kSpeedButton, SMsg::Key(MSG_BUTTONS, 18748)},
        {&m_buttons[5], kTransferButton, SMsg::Key(MSG_BUTTONS, 18756)},
        {&m_buttons[6], kViewButton, SMsg::Key(MSG_BUTTONS, 18750)},
        {&m_buttons[7], kClearButton, SMsg::Key(MSG_BUTTONS, 18752)},
        {&m_buttons[8], kLogPerJobButton, SMsg::Key(MSG_BUTTONS, 18754)},
    };
    SetFocusTable(table, 9);
    SetDialogFont({kNameValue, kPilotValue, kAircraftValue, kIntervalValue, kIntervalUnit, kSpeedValue, kSpeedUnit,
                   kLogPerJobValue});
    RefreshActiveDoc();
    CVelmoraDoc* doc = g_pDoc;
    if (doc) {
        // The name typed here last; before any, the job's own name, so that opening the page
        // never replaces a job name the settings hold.
        m_jobAtOpen = doc->GetJobNameCopy();
        if (m_jobAtOpen.empty())
            m_jobAtOpen = doc->GetJobName();
        // With neither the copy nor the job's own name set, a default text from the message table
        // becomes the job name.
        if (m_jobAtOpen.empty())
            m_jobAtOpen = g_MsgTable.Get(MSG_MAIN, 1600);
        doc->SetJobName(m_jobAtOpen);
    }
    UpdateDisplay();
    return true;
}

// Any speed unit other than nautical or metric is shown and edited as US.
int DLogSetup::SpeedUnit()
{
    const int unit = g_Units.Speed;
    return unit == UNITS_NAUTICAL || unit == UNITS_METRIC ? unit : UNITS_US;
}

// The conversion id is UC_MS_MPH offset by the unit index, so the speed conversions must be listed
// in the same order as the unit values. The factor turns the stored metres per second into the
// shown unit.
double DLogSetup::SpeedFactor()
{
    return GetUnitConversion(static_cast<UnitConversionId>(UC_MS_MPH + SpeedUnit())).factor;
}

void DLogSetup::UpdateDisplay()
{
    CVelmoraDoc* doc = g_pDoc;
    // Called from ShowValues and after each touch edit. It does nothing before the window exists
    // or without a document.
    if (!doc || !m_hWnd)
        return;
    SetDlgItemText(kNameValue, doc->GetJobName());
    SetDlgItemText(kPilotValue, doc->GetPilotName());
    SetDlgItemText(kAircraftValue, doc->GetAircraftName());
    const double interval = doc->m_loggingInterval;
    // Under one second, one decimal is shown; otherwise whole seconds are shown. For example, 0.4
    // shows as "  0.4" and 2.7 as "    2".
    SetDlgItemText(kIntervalValue,
                   interval < 1.0 ? plat::Format("%5.1lf", interval) : plat::Format("%5.0lf", std::floor(interval)));
    SetDlgItemText(kSpeedValue, plat::Format("%5.0lf", doc->m_loggingSpeed * SpeedFactor()));
    SetDlgItemText(kSpeedUnit, UnitName(UQ_SPEED, SpeedUnit()));
    SetDlgItemText(kLogPerJobValue, g_MsgTable.Get(MSG_MAIN, doc->m_logPerJob ? 1001 : 1002));
}

// Snaps a number-pad value. One second or more is floored (7.9 gives 7). A fraction is lowered to
// a fifth (0.5 gives 0.4, 0.3 gives 0.2). Anything under 0.39, including zero and negatives, gives
// 0.2. A value from 0.99 up to 1 is kept as typed.
double DLogSetup::TouchInterval(double typed)
{
    if (typed >= 1.0)
        return std::floor(typed);
    if (typed < 0.39)
        return 0.2;
    if (typed < 0.59)
        return 0.4;
    if (typed < 0.79)
        return 0.6;
    if (typed < 0.99)
        return 0.8;
    return typed;
}

// The popup's rule. Above kMaxInterval the value is refused with -1. One second or more is floored
// (12.7 gives 12), and anything under kMinInterval is raised to it. A fraction is floored to a
// whole fifth, so 0.7 gives 0.2 * floor(3.5) = 0.6.
double DLogSetup::KeypadInterval(double typed)
{
    if (typed > kMaxInterval)
        return -1.0;
    if (typed >= 1.0)
        return std::floor(typed);
    if (typed < kMinInterval)
        return kMinInterval;
    // Whole fifths of a second; the small slack keeps 0.6 / 0.2 from flooring to 2.
    return 0.2 * std::floor(typed / 0.2 + 1e-9);
}

// Touch editor for the three names on the modal on-screen keyboard. The job name starts from
// m_jobAtOpen, not the current name. OK stores it as both the job name and its copy, which
// OnInitDialog reads first next time; cancel puts m_jobAtOpen back. Pilot and aircraft change only
// on OK, and the default branch serves the aircraft entry.
void DLogSetup::EditName(int entry)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    DAlphaKeypad keyboard(this, false);
    std::string text;
    switch (entry) {
    case kNameEntry:
        keyboard.SetTitle(g_MsgTable.Get(MSG_LOG, 5102));
        text = m_jobAtOpen;
        break;
    case kPilotEntry:
        keyboard.SetTitle(g_MsgTable.Get(MSG_LOG, 5103));
        text = doc->GetPilotName();
        break;
    default:
        keyboard.SetTitle(g_MsgTable.Get(MSG_LOG, 5101));
        text = doc->GetAircraftName();
        break;
    }
    keyboard.SetText(text);
    const bool ok = keyboard.DoModal() == IDOK;
    if (entry == kNameEntry) {
        if (ok) {
            doc->SetJobName(keyboard.GetText());
            doc->SetJobNameCopy(keyboard.GetText());
        } else {
            doc->SetJobName(m_jobAtOpen);
        }
    } else if (ok) {
        if (entry == kPilotEntry)
            doc->SetPilotName(keyboard.GetText());
        else
            doc->SetAircraftName(keyboard.GetText());
    }
}

// Shared by the touch pad and the popup, so both keep the interval within kMinInterval to
// kMaxInterval.
SSetupPage::NumberEntry DLogSetup::IntervalEntry()
{
    return {g_MsgTable.Get(MSG_LOG, 5104), g_MsgTable.Get(MSG_MAIN, 1551), 4, 1, kMinInterval, kMaxInterval};
}

// The speed limit follows the pilot's unit: 0 to 300 in kilometres per hour, 0 to 200 otherwise.
// SpeedUnit is read again on each call.
SSetupPage::NumberEntry DLogSetup::SpeedEntry()
{
    return {g_MsgTable.Get(MSG_LOG, 5110), UnitName(UQ_SPEED, SpeedUnit()), 3, 0, 0.0,
            SpeedUnit() == UNITS_METRIC ? kPadMaxSpeedKph : kPadMaxSpeed};
}

// Pad edit of the interval, starting from the stored value; a cancelled pad changes nothing. The
// snapped value goes to g_Logging at once, not only when the page is left.
void DLogSetup::EditInterval()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    double typed = 0.0;
    if (!EditOnPad(IntervalEntry(), doc->m_loggingInterval, false, typed))
        return;
    doc->m_loggingInterval = TouchInterval(typed);
    g_Logging.SetInterval(doc->m_loggingInterval);
}

// Pad edit of the speed threshold, offered rounded in the pilot's unit. The typed value is
// converted back with the table's back factor, so the document keeps metres per second whatever
// unit is shown.
void DLogSetup::EditSpeed()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    double typed = 0.0;
    if (!EditOnPad(SpeedEntry(), std::round(doc->m_loggingSpeed * SpeedFactor()), true, typed))
        return;
    doc->m_loggingSpeed = typed * GetUnitConversion(static_cast<UnitConversionId>(UC_MS_MPH + SpeedUnit())).back;
}

// Flips g_Logging's own flag and writes the field directly. RunEntry then skips UpdateDisplay,
// because that method shows the document's m_logPerJob instead.
void DLogSetup::ToggleLogPerJob()
{
    const bool on = !g_Logging.GetLogPerJob();
    g_Logging.SetLogPerJob(on);
    SetDlgItemText(kLogPerJobValue, g_MsgTable.Get(MSG_MAIN, on ? 1001 : 1002));
}

// Takes entry values 1 to 9 as the enum lists them. The three navigation entries and the toggle
// return without a redraw; the editors break out to UpdateDisplay so the new value shows.
void DLogSetup::RunEntry(int entry)
{
    switch (entry) {
    case kNameEntry:
    case kPilotEntry:
    case kAircraftEntry: EditName(entry); break;
    case kIntervalEntry: EditInterval(); break;
    case kSpeedEntry: EditSpeed(); break;
    case kTransferEntry: g_Menus.GoToScreen(kTransferScreen); return;
    case kViewEntry: g_Menus.GoToScreen(kLogViewScreen); return;
    case kClearEntry: g_Menus.GoToScreen(kLogClearScreen); return;
    case kLogPerJobEntry: ToggleLogPerJob(); return;
    default: return;
    }
    UpdateDisplay();
}

// A click on one of the nine buttons runs the entry at its kEntryButtons position plus one;
// position 0, Name, is entry 1. Any other command goes to the base page.
bool DLogSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const int code = static_cast<int>(HIWORD(wParam));
    if (code == BN_CLICKED) {
        for (int i = 0; i < 9; ++i)
            if (id == kEntryButtons[i]) {
                RunEntry(i + 1);
                return true;
            }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

// Whether the page is left by BACK or by exit, g_Logging is given the document's interval again
// first, whichever editor last changed it.
void DLogSetup::OnBack()
{
    if (CVelmoraDoc* doc = g_pDoc)
        g_Logging.SetInterval(doc->m_loggingInterval);
    SSetupPage::OnBack();
}

void DLogSetup::OnExit()
{
    if (CVelmoraDoc* doc = g_pDoc)
        g_Logging.SetInterval(doc->m_loggingInterval);
    SSetupPage::OnExit();
}

void DLogSetup::OnCancel()
{
    // A popup left open would take the keys meant for the next page.
    if (GetFieldEdit())
        EndFieldEdit();
    CVelmoraDoc* doc = g_pDoc;
    // The name field shows the document's job name, so a difference from m_jobAtOpen means the job
    // was renamed while the page was open; the window must still exist for the field to be read.
    // With Log Per Job on, logging is stopped, the log closed and its error cleared, then logging
    // is turned back on with the document's flag set, so the renamed job gets a new log. With it
    // off, the open log's job record is written again.
    if (doc && m_hWnd && GetDlgItemText(kNameValue) != m_jobAtOpen) {
        if (doc->m_logPerJob) {
            g_Logging.SetLoggingOn(false);
            g_Logging.CloseLog();
            g_Logging.SetError(0);
            doc->m_loggingOn = true;
            g_Logging.SetLoggingOn(true);
        } else {
            g_Logging.RewritePatternRecord();
        }
    }
    SSetupPage::OnCancel();
}

// Popup accept for a name entry; the text is taken whole or refused. A 14-letter name is cut back
// to its first 11 in the popup, and false keeps the popup open. A name that fits goes to the
// focused entry's field (aircraft for any focus other than job or pilot), and the popup closes.
bool DLogSetup::AcceptName()
{
    DFieldEditSup* popup = GetFieldEdit();
    CVelmoraDoc* doc = g_pDoc;
    if (!popup || !doc)
        return false;
    const std::string text = popup->m_resultText;
    if (text.size() > kMaxKeypadName) {
        // Too long: the pilot sees what fits and accepts it or types on.
        popup->SetText(text.substr(0, kMaxKeypadName));
        return false;
    }
    if (m_focusIndex == kNameEntry)
        doc->SetJobName(text);
    else if (m_focusIndex == kPilotEntry)
        doc->SetPilotName(text);
    else
        doc->SetAircraftName(text);
    EndFieldEdit();
    return true;
}

// Routes the popup's accept key by focus. The numeric entries go through AcceptNumberEdit with the
// same limits as the pad. The lambdas capture doc by reference and check it for null. The interval
// is stored through KeypadInterval and handed to g_Logging; the speed is converted back to metres
// per second. Any other focus just closes the popup and counts as accepted.
bool DLogSetup::AcceptTyped()
{
    CVelmoraDoc* doc = g_pDoc;
    switch (m_focusIndex) {
    case kNameEntry:
    case kPilotEntry:
    case kAircraftEntry: return AcceptName();
    case kIntervalEntry:
        return AcceptNumberEdit(IntervalEntry(), [&](double v) {
            if (!doc)
                return;
            doc->m_loggingInterval = KeypadInterval(v);
            g_Logging.SetInterval(doc->m_loggingInterval);
        });
    case kSpeedEntry:
        return AcceptNumberEdit(SpeedEntry(), [&](double v) {
            if (doc)
                doc->m_loggingSpeed =
                    v * GetUnitConversion(static_cast<UnitConversionId>(UC_MS_MPH + SpeedUnit())).back;
        });
    default: EndFieldEdit(); return true;
    }
}

// BACK and RIGHT act as the select key and are ignored while the popup is open. The navigation and
// toggle entries run at once. Other entries open the popup: letters with an empty start text for
// the names, decimal for the numbers, with the interval's prompt or the speed's range text as the
// hint.
int DLogSetup::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (IsEditing())
            return 0;
        if (m_focusIndex >= kTransferEntry) {
            RunEntry(m_focusIndex);
            return 0;
        }
        const NumberEntry speed = SpeedEntry();
        const std::string range = RangeText(speed.minimum, speed.maximum, speed.decimals, speed.units);
        switch (m_focusIndex) {
        case kNameEntry: OpenFieldEdit(DFieldEditSup::kLetters, g_MsgTable.Get(MSG_LOG, 5114), ""); break;
        case kPilotEntry: OpenFieldEdit(DFieldEditSup::kLetters, g_MsgTable.Get(MSG_LOG, 5103), ""); break;
        case kAircraftEntry: OpenFieldEdit(DFieldEditSup::kLetters, g_MsgTable.Get(MSG_LOG, 5101), ""); break;
        case kIntervalEntry:
            OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_LOG, 5104), g_MsgTable.Get(MSG_LOG, 5140));
            break;
        case kSpeedEntry: OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_LOG, 5120), range); break;
        default: break;
        }
        return 0;
    }
    // A refused accept swallows the key (returns 0) so the popup stays open. An accepted key, or
    // one with no popup open, is returned to the caller.
    if (key == DFieldEditSup::kAccepted) {
        if (GetFieldEdit() && !AcceptTyped())
            return 0;
        return key;
    }
    // A cancelled popup is closed and the key passed on.
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        return key;
    }
    return StandardKey(key);
}
