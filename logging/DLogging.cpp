/*
 * Runs the logging page: Start New Log and Transfer Logs buttons and a vertical progress bar.
 * Either action can come from a button click through OnCommand or from BACK or RIGHT on the
 * focused entry through OnKey. m_busy makes both paths ignore input while an action runs.
 * TransferLogs copies the data folder's logs to D: one by one. Once the pilot agrees, it deletes
 * from the data folder only the logs that were copied; m_count drives the bar in both passes.
 */
#include "logging/DLogging.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "logging/SLogging.h"
#include "logging/TransferPause.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CommCtrl.h"
#include "platform/ui/Resources.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DLogging::kTemplate, "Logging", false);
    t.items.push_back({DLogging::kLoggingOffButton, "BUTTON", "Turn Logging Off", WS_TABSTOP | WS_DISABLED, 110, 40,
                       160, 40});
    t.items.push_back({DLogging::kStartButton, "BUTTON", "Start New Log", WS_VISIBLE | WS_TABSTOP, 110, 60, 160, 40});
    t.items.push_back({DLogging::kTransferButton, "BUTTON", "Transfer Logs", WS_VISIBLE | WS_TABSTOP, 110, 130, 160,
                       40});
    t.items.push_back({DLogging::kProgress, "msctls_progress32", "Progress3", WS_VISIBLE | WS_BORDER | PBS_VERTICAL, 330, 40,
                       24, 170});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Pause lengths passed to TransferPause after each copied and each deleted file.
constexpr uint32_t kCopyPauseMs = 300;
constexpr uint32_t kDeletePauseMs = 200;
constexpr int kNoticeMs = 3000;

}  // namespace

DLogging::DLogging(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DLogging::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kStartButton, m_start);
    DDX_Control(dx, kLoggingOffButton, m_loggingOff);
    DDX_Control(dx, kTransferButton, m_transfer);
    DDX_Control(dx, kProgress, m_progress);
}

bool DLogging::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Focus order matches the Entry enum, kStartEntry first, so OnKey can compare m_focusIndex
    // with it.
    const SVLFocusEntry table[3] = {
        {&m_start, kStartButton, SMsg::Key(MSG_BUTTONS, 18700)},
        {&m_loggingOff, kLoggingOffButton, SMsg::Key(MSG_BUTTONS, 18702)},
        {&m_transfer, kTransferButton, SMsg::Key(MSG_BUTTONS, 18701)},
    };
    SetFocusTable(table, 3);
    // The table shows what it lists; this entry stays hidden and off all the same.
    m_loggingOff.ShowWindow(SW_HIDE);
    m_loggingOff.EnableWindow(false);
    return true;
}

void DLogging::StartNewLog()
{
    g_Logging.CloseLog();
    g_Logging.SetError(0);
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_loggingOn = true;
    g_Logging.SetLoggingOn(true);
}

// UpdateWindow repaints the bar at once, so it moves while the copy loop is still running.
void DLogging::SetProgress(int position)
{
    m_progress.SetPos(position);
    m_progress.UpdateWindow();
}

void DLogging::ShowCopyFailed(const std::string& path)
{
    ShowTimedMessage(plat::Format(g_MsgTable.Get(MSG_PROMPT, 31160), path), PickDayNightEntry(MessageColours, 2),
                     PickDayNightEntry(MessageColours, 3), kNoticeMs, false);
}

// Logging is stopped and the log closed before anything is copied. Without drive D:, a confirm box
// says so and nothing else happens; with no logs to copy, a timed notice says so.
void DLogging::TransferLogs()
{
    // Logging stays off until a new log is started or the settings are read again.
    g_Logging.SetLoggingOn(false);
    g_Logging.CloseLog();
    g_Logging.SetError(0);
    if (!CVelmoraApp::IsDrivePresent(kDriveD)) {
        ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 31157), CONFIRM_BUTTON_YES, 0);
        return;
    }
    const std::vector<std::string> names = ListMatchingFiles(plat::Format("%s%s", kSourceFolder, kPattern));
    if (names.empty()) {
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31152), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kNoticeMs, false);
        return;
    }
    // The bar counts successful copies. With 5 logs and one failed copy it stops at 4 of 5, then
    // drops back to 0.
    m_progress.SetRange32(0, static_cast<int>(names.size()));
    m_progress.SetStep(1);
    m_count = 0;
    // Only a log whose copy is on D: may be offered for deletion.
    std::vector<std::string> copied;
    for (const std::string& name : names) {
        const std::string source = std::string(kSourceFolder) + name;
        if (!CopyFile(source, std::string(kDestinationFolder) + name, false)) {
            ShowCopyFailed(source);
            continue;
        }
        copied.push_back(name);
        SetProgress(++m_count);
        TransferPause(kCopyPauseMs);
    }
    SetProgress(0);
    if (copied.empty())
        return;
    // Deletion is offered only when at least one copy succeeded. A log that will not delete is
    // skipped without moving the bar.
    if (ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 31158), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES)
        return;
    m_count = 0;
    for (const std::string& name : copied) {
        if (!DeleteFile(std::string(kSourceFolder) + name))
            continue;
        SetProgress(++m_count);
        TransferPause(kDeletePauseMs);
    }
    SetProgress(0);
}

// When the page was opened from a setup page, the flag is cleared and the menus go back one page.
// Otherwise the menus close to the map and, in touch input, the on-screen keypad is opened.
void DLogging::OnBack()
{
    CVelmoraDoc* doc = g_pDoc;
    if (doc && doc->m_loggingPageOrigin) {
        doc->m_loggingPageOrigin = false;
        g_Menus.GoBack();
        return;
    }
    g_Menus.ExitToMap();
    if (theApp.InputMode == INPUT_TOUCH)
        if (CVelmoraView* view = g_pView)
            view->CreateKeypadDialog();
}

int DLogging::OnKey(int key)
{
    // While an action runs, every key is swallowed.
    if (m_busy)
        return 0;
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // m_busy is set around either action. A focus on the hidden Turn Logging Off entry does
        // nothing but still swallows the key.
        m_busy = true;
        if (m_focusIndex == kStartEntry)
            StartNewLog();
        else if (m_focusIndex == kTransferEntry)
            TransferLogs();
        m_busy = false;
        return 0;
    }
    return StandardKey(key);
}

bool DLogging::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Clicks are ignored while busy; Start New Log runs without setting m_busy.
    if (HIWORD(wParam) == BN_CLICKED && !m_busy) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kStartButton: StartNewLog(); return true;
        case kTransferButton:
            m_busy = true;
            TransferLogs();
            m_busy = false;
            return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}
