/*
 * Runs the navigation-system setup page. Its layout is registered once, when the program's statics
 * are built. Opening the page binds two buttons to focus entries, asks the receiver for its
 * applications, and shows the forward prediction. The view holds the prediction in seconds, and
 * the page shows and edits it as whole milliseconds, either on the touch pad (button click) or in
 * the keypad's field-edit popup (OnKey). A switch sends a command to the receiver, keeps a notice
 * up while it waits, then runs the query again so the button and text follow the receiver's new
 * state.
 */
#include "app/DNavSysSetup.h"

#include <cmath>

#include "app/CVelmoraApp.h"
#include "devices/SGps.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/Resources.h"
#include "ui/DFieldEditSup.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// Adds the prediction row and the switch row below the shared layout. The switch button starts
// disabled and the applications text starts without WS_VISIBLE; QueryApplications shows both only
// for a matching receiver.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DNavSysSetup::kTemplate, "Nav System Setup", false);
    t.items.push_back({DNavSysSetup::kPredictionButton, "BUTTON", "Forward\nPrediction", WS_VISIBLE | WS_TABSTOP, 10,
                       40, 110, 34});
    t.items.push_back({DNavSysSetup::kPredictionValue, "STATIC", "Fwd Pred", WS_VISIBLE | SS_RIGHT, 130, 49, 60, 16});
    t.items.push_back({DNavSysSetup::kPredictionUnit, "STATIC", "msec", WS_VISIBLE | SS_LEFT, 196, 49, 60, 16});
    // Shown only for a receiver that has applications to switch.
    t.items.push_back({DNavSysSetup::kSwitchButton, "BUTTON", "Switch\nApplications", WS_DISABLED | WS_TABSTOP, 10, 90,
                       110, 34});
    t.items.push_back({DNavSysSetup::kApplicationsText, "STATIC", "Apps", SS_LEFT, 130, 92, 280, 30});
    return t;
}

// Constructed with the program's statics, so the layout is registered without any call from the
// page.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// m_wait defaults to a real Sleep, used only for the restart pause after a switch; SetWaitForTest
// replaces it.
DNavSysSetup::DNavSysSetup(CWnd* parent)
    : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_NAVSYS), m_wait([](uint32_t ms) { Sleep(ms); })
{
    // Links the shown value to the button that edits it.
    SetFieldButtons({{kPredictionValue, kPredictionButton}});
    OpenPage(kTemplate, parent);
}

void DNavSysSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Array order follows the focus table: index 0 is the prediction, 1 the switch. Focus indices
    // are 1-based in that order, which is why kPredictionEntry is 1 and kSwitchEntry 2.
    DDX_Control(dx, kPredictionButton, m_buttons[0]);
    DDX_Control(dx, kSwitchButton, m_buttons[1]);
}

bool DNavSysSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[2] = {
        {&m_buttons[0], kPredictionButton, SMsg::Key(MSG_BUTTONS, 18800)},
        {&m_buttons[1], kSwitchButton, SMsg::Key(MSG_BUTTONS, 18802)},
    };
    SetFocusTable(table, 2);
    SetDialogFont({kPredictionValue, kPredictionUnit, kApplicationsText, kPredictionButton, kSwitchButton});
    // The receiver is asked on the user-interface thread while the page opens; the timeouts passed
    // add up to 1000 + 3 × 500 = 2500 ms.
    QueryApplications();
    ShowForwardPrediction();
    return true;
}

// Example "$>JAPP,WAAS,OMNI\r\n": comma1 = 6, end1 = 11, first = substr(7, 4) = "WAAS"; comma2 =
// 11, end = 16 ('\r'), second = substr(12, 4) = "OMNI". A line with no comma changes neither
// output.
void DNavSysSetup::ReadApplications(const std::string& line, std::string& first, std::string& second)
{
    const size_t comma1 = line.find(',');
    if (comma1 == std::string::npos)
        return;
    // Each name ends at the next comma or at the line's end.
    const size_t end1 = line.find_first_of(",\r\n", comma1 + 1);
    first = line.substr(comma1 + 1, end1 == std::string::npos ? std::string::npos : end1 - comma1 - 1);
    // A second name starts only at a comma that ends the first; a line break or the string's end
    // stops here, and second keeps its old value.
    const size_t comma2 = end1 != std::string::npos && line[end1] == ',' ? end1 : std::string::npos;
    if (comma2 == std::string::npos)
        return;
    const size_t end = line.find_first_of(",\r\n", comma2 + 1);
    second = line.substr(comma2 + 1, end == std::string::npos ? std::string::npos : end - comma2 - 1);
}

void DNavSysSetup::QueryApplications()
{
    // Cleared first, so a missing or unreadable reply shows empty names rather than those of an
    // earlier query.
    m_application1.clear();
    m_application2.clear();
    SGps* gps = theApp.g_pGps;
    CWnd* button = GetDlgItem(kSwitchButton);
    CWnd* text = GetDlgItem(kApplicationsText);
    // Only a type name whose first three characters are "MQR" counts. A shorter name compares
    // unequal, so it is handled like any other receiver.
    if (!gps || gps->GetTypeName().compare(0, 3, "MQR") != 0) {
        m_applicationsText = g_MsgTable.Get(MSG_NAVSYS, 8601);
        if (button) {
            button->EnableWindow(false);
            button->ShowWindow(SW_HIDE);
        }
        if (text)
            text->ShowWindow(SW_HIDE);
    } else {
        std::string reply;
        // The first line read may not be the answer. Up to kMoreLines more lines are read until a
        // read returns 0 and the line holds "JAPP".
        int result = gps->SendAndWaitPrompt("$JAPP\r\n", reply, kReplyMs);
        for (int i = 0; i < kMoreLines && (result != 0 || reply.find("JAPP") == std::string::npos); ++i)
            result = gps->ReadLine(reply, kMoreLineMs);
        // After the loop the reply may still lack "JAPP". The names then stay empty, but the
        // formatted text is still built with them and shown.
        if (result >= 0 && reply.find("JAPP") != std::string::npos)
            ReadApplications(reply, m_application1, m_application2);
        m_applicationsText =
            plat::Format(g_MsgTable.Get(MSG_NAVSYS, 8600), m_application1.c_str(), m_application2.c_str());
        if (button) {
            button->EnableWindow(true);
            button->ShowWindow(SW_SHOW);
        }
        if (text)
            text->ShowWindow(SW_SHOW);
    }
    // Set even while the control is hidden, so GetApplicationsText and the control agree.
    SetDlgItemText(kApplicationsText, m_applicationsText);
    ShowForwardPrediction();
}

void DNavSysSetup::SwitchApplications()
{
    SGps* gps = theApp.g_pGps;
    if (!gps)
        return;
    // Allocated and deleted here. The notice stays up while SendAndWaitPrompt blocks, and its
    // window is destroyed before any timed message appears.
    SMsgBox* notice = new SMsgBox(g_MsgTable.Get(MSG_PROMPT, 30000), PickDayNightEntry(MessageColours, 6),
                                  PickDayNightEntry(MessageColours, 7), nullptr, nullptr);
    std::string reply;
    gps->SendAndWaitPrompt("$JAPP,OTHER\r\n", reply, kReplyMs);
    if (notice->m_hWnd)
        notice->DestroyWindow();
    delete notice;
    // A reply longer than six characters without "JAPP" is taken as the receiver's own message and
    // shown for 5000 ms. Otherwise (empty, short or an echo) the page waits 2000 ms through m_wait
    // before asking again.
    if (reply.size() > 6 && reply.find("JAPP") == std::string::npos)
        ShowTimedMessage(reply, PickDayNightEntry(MessageColours, 6), PickDayNightEntry(MessageColours, 7),
                         static_cast<int>(kNoticeMs), true);
    else
        m_wait(kRestartMs);
    QueryApplications();
}

int DNavSysSetup::ShownMilliseconds() const
{
    CVelmoraView* view = g_pView;
    // Without a view the page shows 0 ms.
    const double seconds = view ? view->FwdPrediction.load() : 0.0;
    // A whole number of milliseconds typed comes back as itself: 1.001 s is 1001, not 1000.99...
    return static_cast<int>(std::floor(seconds * 1000.0 + 1e-6));
}

void DNavSysSetup::ShowForwardPrediction()
{
    SetDlgItemText(kPredictionValue, plat::Format("%d", ShownMilliseconds()));
}

void DNavSysSetup::OnPredictionButton()
{
    // Only touch input opens the pad here; in any other mode a click just refreshes the shown
    // value, and keypad editing goes through OnKey.
    if (theApp.InputMode == INPUT_TOUCH) {
        NumberEntry entry;
        entry.title = g_MsgTable.Get(MSG_NAVSYS, 8501);
        entry.units = g_MsgTable.Get(MSG_MAIN, 1555);
        entry.width = 4;
        entry.decimals = 0;
        entry.minimum = 0;
        // 0 to 9999 ms in four digits, the same limits as the keypad popup's "0 - 9999" hint and
        // AcceptFieldEdit.
        entry.maximum = kMaxMilliseconds;
        double typed = 0.0;
        // Stored only if the pad reports the value accepted and a view exists, and stored in
        // seconds: typing 250 gives 0.25.
        if (EditOnPad(entry, ShownMilliseconds(), true, typed) && g_pView)
            g_pView->FwdPrediction = typed / 1000.0;
    }
    ShowForwardPrediction();
}

bool DNavSysSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only clicks on these two buttons are handled here; every other command goes to the base.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kPredictionButton: OnPredictionButton(); return true;
        case kSwitchButton: SwitchApplications(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DNavSysSetup::OnKey(int key)
{
    // Back or Right acts on the focused entry. It opens the digit popup for the prediction, or
    // switches applications only while the switch button is enabled, which QueryApplications
    // allows only for an MQR receiver.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == kPredictionEntry)
            OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_NAVSYS, 8501), "0 - 9999");
        else if (m_focusIndex == kSwitchEntry && GetDlgItem(kSwitchButton)->IsWindowEnabled())
            SwitchApplications();
        return 0;
    }
    // The popup's accept arrives as a key; when no field edit is open, the key is swallowed.
    if (key == DFieldEditSup::kAccepted) {
        if (!GetFieldEdit())
            return 0;
        if (m_focusIndex == kPredictionEntry)
            AcceptFieldEdit(0, kMaxMilliseconds, [](double typed) {
                if (g_pView)
                    g_pView->FwdPrediction = typed / 1000.0;
            });
        else
            EndFieldEdit();
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        return 0;
    }
    // SETUP has no page here and goes on to the map's keys.
    return StandardKey(key);
}
