/*
 * Runs the warnings page. A dialog template with a Reset button, a one-line heading list and a
 * scrolling warning list is registered at start-up. Opening the page raises the flow control's
 * page-open flag, starts a one-second timer and fills the list at once. Each tick rebuilds the
 * list from the document's warnings, formatted by WarningLine. Reset clears the controller, the
 * document and the page, and closing kills the timer and lowers the flag before the base page
 * closes.
 */
#include "flowsetup/DRV2Warnings.h"

#include <strings.h>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "ui/KeypadKey.h"

namespace {

// The heading and the list share the left edge 8 and the width 296, so their columns line up once
// both get the same two tab stops.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DRV2Warnings::kTemplate, "RV2 Warnings");
    t.items.push_back({DRV2Warnings::kResetButton, "BUTTON", "Reset Warnings", WS_VISIBLE | WS_TABSTOP, 8, 6, 110, 33});
    t.items.push_back({DRV2Warnings::kHeading, "LISTBOX", "", WS_VISIBLE | WS_BORDER | LBS_USETABSTOPS, 8, 46,
                       296, 20});
    t.items.push_back({DRV2Warnings::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS, 8, 68,
                       296, 206});
    SGatePage::AddButtonStrip(t, RECT{314, 1, 415, 276},
                              {{SVLDialog::kBackButton, "BACK", 331, 60, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

// Registered during static initialisation, so the template is in place when the constructor opens
// a page with kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

// Tab stops (dialog units) of the heading and the lines: wide enough for a three-digit code
// and the word "Band" in the program's bold dialog font, so the columns line up.
constexpr int kCodeStop = 42;
constexpr int kTextStop = 78;

// The warnings' texts: section 22, 80000 plus the code, on 16 bits.
constexpr int kWarningTextBase = 80000;

// A band outside 0 to 2 shows '?' in the middle column instead of failing.
char BandLetter(int band)
{
    switch (band) {
    case 0: return 'L';
    case 1: return 'D';
    case 2: return 'C';
    default: return '?';
    }
}

}  // namespace

// Adds WM_TIMER routing so the one-second ticks reach OnTimer; everything else goes through
// SSetupPage's map.
BEGIN_MESSAGE_MAP(DRV2Warnings, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DRV2Warnings::DRV2Warnings(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DRV2Warnings::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kResetButton, m_resetButton);
    DDX_Control(dx, kHeading, m_heading);
    DDX_Control(dx, kList, m_list);
}

bool DRV2Warnings::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[1] = {{&m_resetButton, kResetButton, SMsg::Key(MSG_BUTTONS, 14260)}};
    SetFocusTable(table, 1);
    SetDialogFont({kHeading, kList});
    // The flag is raised before the first fill and lowered only in OnCancel.
    g_FlowControl.m_rv2WarningsPageOpen = 1;
    m_list.ResetContent();
    const int headingStops[2] = {kCodeStop, kTextStop};
    m_heading.SetTabStops(2, headingStops);
    m_heading.ResetContent();
    m_heading.AddString(g_MsgTable.Get(MSG_SVLDIALOG, 20540));
    // The timer is started and OnTimer called directly, so the list fills at once instead of a
    // second later.
    m_timer = SetTimer(kTimer, kTimerMs);
    OnTimer(kTimer);
    return true;
}

std::string DRV2Warnings::WarningLine(int code, int band, int family)
{
    // The id wraps to 16 bits: code 5 gives 80005 % 65536 = 14469.
    const std::string text = g_MsgTable.Get(MSG_RV2, static_cast<uint16_t>((kWarningTextBase + code) % 65536));
    // Texts shorter than four characters are never compared; the match ignores case.
    if (family == 0 && text.size() >= 4 && strncasecmp(text.c_str(), "Dual", 4) == 0)
        return {};
    // The tabs between code, band letter and text fall on the same stops the heading uses.
    return plat::Format(" %d\t%c\t%s", code, BandLetter(band), text.c_str());
}

void DRV2Warnings::OnTimer(uintptr_t id)
{
    if (id != kTimer)
        return;
    // The list is emptied and its stops set on every tick, so with no document it stays empty.
    m_list.ResetContent();
    const int stops[2] = {kCodeStop, kTextStop};
    m_list.SetTabStops(2, stops);
    if (!g_pDoc)
        return;
    // The family is read once per tick, so every line of one refresh is filtered the same way.
    const int family = theApp.m_flowCtrlFamily.load();
    for (const CVelmoraDoc::RV2Warning& w : g_pDoc->GetRV2Warnings()) {
        const std::string line = WarningLine(w.code, w.band, family);
        if (!line.empty())
            m_list.AddString(line);
    }
}

void DRV2Warnings::ResetWarnings()
{
    // The controller is told even with no document. Clearing the document matters because the next
    // tick rebuilds from it; without that, the warnings would reappear.
    g_FlowControl.SendRv2ClearWarnings();
    if (g_pDoc)
        g_pDoc->ClearRV2Warnings();
    m_list.ResetContent();
}

void DRV2Warnings::CloseTimer()
{
    // Zeroing m_timer makes a second call do nothing.
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}

void DRV2Warnings::OnCancel()
{
    // The timer stops first, so no tick rebuilds the list while the page closes.
    CloseTimer();
    g_FlowControl.m_rv2WarningsPageOpen = 0;
    SSetupPage::OnCancel();
}

bool DRV2Warnings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kResetButton) {
        ResetWarnings();
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DRV2Warnings::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // Both keys are consumed wherever the focus is, but they reset only when m_focusIndex is
        // 1.
        if (m_focusIndex == 1)
            ResetWarnings();
        return 0;
    }
    return StandardKey(key);
}
