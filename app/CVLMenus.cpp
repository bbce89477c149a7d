/*
 * Drives the setup menus. A table maps each screen number to a factory that makes its page, either
 * over the map view or without a parent. GotoMenuScreen makes a page and records it. GoToScreen
 * and GoBack move between screens through a bounded back stack of screen numbers. ShowAsScreen
 * shows a page the caller made as the MENU_LIST screen. CloseMenus tears everything down and
 * refocuses the map view, and RouteKey passes keys to the open page; the page pointer, the screen
 * number and the back stack are state that every step keeps together.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CVLMenus.h"

#include <algorithm>

#include "app/DNavSysSetup.h"
#include "app/DScreenAdv.h"
#include "app/DScreenDisplays.h"
#include "app/DScreenSetup.h"
#include "app/DSetup1.h"
#include "app/DSetup2.h"
#include "app/DSetupAdv.h"
#include "app/DSetupAdv2.h"
#include "app/DUnits.h"
#include "app/DUnitsAdv.h"
#include "app/DWeatherSetup.h"
#include "devices/DGPSAdvSetup.h"
#include "devices/DGPSSetup.h"
#include "flowsetup/DBoomSetup.h"
#include "flowsetup/DEdgeWarning.h"
#include "flowsetup/DFlowControl.h"
#include "flowsetup/DFlowControlAdv.h"
#include "flowsetup/DFlowCtrlMiscParamsRV.h"
#include "flowsetup/DFlowCtrlParamsRV.h"
#include "flowsetup/DFlowCtrlParamsSkimwell.h"
#include "flowsetup/DFlowCtrlTestRV.h"
#include "flowsetup/DFlowMeterCal.h"
#include "flowsetup/DGateInput.h"
#include "flowsetup/DProfileBlends.h"
#include "flowsetup/DProfileLevels1.h"
#include "flowsetup/DProfileLevels2.h"
#include "flowsetup/DProfilesPWX.h"
#include "flowsetup/DRV2InfoList.h"
#include "flowsetup/DRV2InitialSetup.h"
#include "flowsetup/DRV2PGTPrimarySetup.h"
#include "flowsetup/DRV2Warnings.h"
#include "guidance/DManualC.h"
#include "guidance/DMarks.h"
#include "guidance/DPatterns.h"
#include "guidance/DPmapSelect.h"
#include "guidance/DPolygon.h"
#include "guidance/DQtxSettings.h"
#include "guidance/DWpts.h"
#include "logging/DLogClear.h"
#include "logging/DLogDelete.h"
#include "logging/DLogSetup.h"
#include "logging/DLogViewSelect.h"
#include "logging/DLogging.h"
#include "logging/DTransferFiles.h"
#include "telemetry/DHQTracker.h"
#include "telemetry/DHQTrackerAdv.h"
#include "ui/DAbout.h"
#include "ui/DClearData.h"
#include "ui/DLanguage.h"
#include "view/DLightBar.h"
#include "view/DLightBarIntro.h"
#include "view/DLightBarZ3.h"
#include "view/DLightbarAdv.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CWnd.h"
#include "ui/Prompts.h"
#include "ui/SMsgBox.h"
#include "ui/SVLDialog.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

// A global object, so it is built by this file's static initialiser after the message ids.
CVLMenus g_Menus;

namespace {

// The BACK button of a page and its hint.
constexpr int kBackButton = 3;
// AfterOpen hides both items while the back stack is empty, when there is no screen to go back to.
constexpr int kBackHint = 1476;

// One screen of the menus: its page, made over the map view or without a parent.
struct MenuScreen {
    // Looked up by GotoMenuScreen; a number missing from the table gives MENUS_UNKNOWN_SCREEN.
    int id;
    // Returns a new page; the page can lose its window while it is being made, which
    // GotoMenuScreen checks.
    SVLDialog* (*make)(CWnd* parent);
    // True makes the page a child of g_pView; false makes it with no parent.
    bool overMap;
};

// One instantiation per page type gives each table row a plain function pointer.
template <class Page>
SVLDialog* Make(CWnd* parent)
{
    return new Page(parent);
}

// FindScreen takes the first row whose number matches, so each number must appear once.
const MenuScreen kScreens[] = {
    {1, Make<DSetup1>, true},
    {2, Make<DSetup2>, true},
    {3, Make<DSetupAdv>, true},
    {4, Make<DSetupAdv2>, true},
    {5, Make<DScreenSetup>, true},
    {6, Make<DScreenAdv>, true},
    {7, Make<DScreenDisplays>, true},
    {9, Make<DNavSysSetup>, true},
    {10, Make<DLanguage>, true},
    {15, Make<DMarks>, false},
    {18, Make<DPatterns>, true},
    {23, Make<DAbout>, false},
    {24, Make<DPolygon>, false},
    {25, Make<DWpts>, false},
    {26, Make<DManualC>, false},
    {27, Make<DQtxSettings>, false},
    {28, Make<DLogClear>, true},
    {29, Make<DLogging>, true},
    {30, Make<DLogSetup>, true},
    {31, Make<DLogDelete>, true},
    {32, Make<DLogViewSelect>, true},
    {33, Make<DClearData>, true},
    {34, Make<DLightBarIntro>, true},
    {35, Make<DLightBar>, true},
    {36, Make<DLightBarZ3>, true},
    {37, Make<DLightbarAdv>, true},
    {38, Make<DEdgeWarning>, true},
    {39, Make<DFlowControl>, true},
    {40, Make<DFlowControlAdv>, true},
    {41, Make<DFlowCtrlParamsSkimwell>, true},
    {42, Make<DFlowCtrlParamsRV>, true},
    {43, Make<DFlowMeterCal>, true},
    {44, Make<DFlowCtrlTestRV>, true},
    {45, Make<DFlowCtrlMiscParamsRV>, true},
    {46, Make<DBoomSetup>, true},
    {47, Make<DPmapSelect>, true},
    {49, Make<DHQTracker>, false},
    {50, Make<DHQTrackerAdv>, false},
    {51, Make<DGPSSetup>, true},
    {52, Make<DGPSAdvSetup>, true},
    {53, Make<DUnits>, false},
    {54, Make<DUnitsAdv>, false},
    {56, Make<DWeatherSetup>, false},
    {57, Make<DProfileBlends>, false},
    {58, Make<DGateInput>, false},
    {59, Make<DProfilesPWX>, false},
    {60, Make<DProfileLevels1>, false},
    {61, Make<DProfileLevels2>, false},
    {62, Make<DTransferFiles>, true},
    {63, Make<DRV2InitialSetup>, true},
    {64, Make<DRV2Warnings>, true},
    {65, Make<DRV2InfoList>, true},
    {66, Make<DRV2PGTPrimarySetup>, true},
};

const MenuScreen* FindScreen(int id)
{
    for (const MenuScreen& s : kScreens)
        if (s.id == id)
            return &s;
    return nullptr;
}

}  // namespace

// Pages are windows of the main frame's thread and are gone with it before the globals are
// destroyed, so nothing is left here to close.
CVLMenus::~CVLMenus() = default;

// Opens a screen without touching the back stack. MENU_NONE leaves no page open, and an unknown id
// closes the menus and fails. A page that lost its window gives MENUS_NO_PAGE, with m_pPage null
// and m_nScreen unchanged.
int CVLMenus::GotoMenuScreen(int id)
{
    // Every move clears both flags; only a MENU_SETUP1 page that was made sets them again.
    m_setupFlag = 0;
    m_setupFlag2 = 0;
    // MENU_SETUP1 is the entry screen, so CloseMenus first clears the open page and the back
    // stack.
    if (id == MENU_NONE || id == MENU_SETUP1)
        CloseMenus();
    const MenuScreen* screen = id == MENU_NONE ? nullptr : FindScreen(id);
    if (id != MENU_NONE && !screen) {
        CloseMenus();
        return MENUS_UNKNOWN_SCREEN;
    }
    SVLDialog* page = nullptr;
    if (screen) {
        // For example, screen 15 (DMarks) is made with no parent, and screen 1 (DSetup1) is made
        // over g_pView.
        page = screen->make(screen->overMap ? g_pView : nullptr);
        // Without a window it is not kept. Not deleted either: a window that went during its
        // own making has already deleted the page with it.
        if (!page->m_hWnd)
            page = nullptr;
        if (id == MENU_SETUP1 && page) {
            m_setupFlag = 1;
            m_setupFlag2 = 1;
        }
    }
    // Stored before the failure check, so a page that failed never leaves its pointer behind.
    m_pPage = page;
    if (screen && !page)
        return MENUS_NO_PAGE;
    m_nScreen = id;
    return AfterOpen(page);
}

// Moves to id and puts the screen being left on the back stack. A request for the screen already
// open returns 0 and does nothing.
int CVLMenus::GoToScreen(int id)
{
    if (id == m_nScreen)
        return 0;
    if (m_nScreen != MENU_NONE) {
        const int open = m_nScreen;
        CloseCurrentPage();
        // The screen is pushed only when it is not already on top, so the stack holds no run of
        // the same number.
        if (m_nBackCount == 0 || m_nBackStack[m_nBackCount - 1] != open)
            PushBack(open);
    }
    return GotoMenuScreen(id);
}

// For example, with a full stack [a, b, c] of size 3, shifting leaves [b, c] with a count of 2,
// and the new id gives [b, c, d].
void CVLMenus::PushBack(int id)
{
    // A full stack forgets the way back to its oldest screen rather than growing.
    if (m_nBackCount >= kBackStackSize) {
        for (int i = 1; i < kBackStackSize; ++i)
            m_nBackStack[i - 1] = m_nBackStack[i];
        m_nBackCount = kBackStackSize - 1;
    }
    m_nBackStack[m_nBackCount++] = id;
}

// Returns MENUS_BACK_EMPTY and leaves the open page alone when there is nothing to pop.
int CVLMenus::GoBack()
{
    if (m_nBackCount <= 0)
        return MENUS_BACK_EMPTY;
    CloseCurrentPage();
    // The popped screen opens through GotoMenuScreen rather than GoToScreen, so the screen being
    // left is not pushed again.
    const int id = m_nBackStack[--m_nBackCount];
    return GotoMenuScreen(id);
}

int CVLMenus::OpenFromMap(int id)
{
    // The document notes its pattern type before the menus are entered from the map.
    if (g_pDoc)
        g_pDoc->RememberPatternType();
    return GoToScreen(id);
}

void CVLMenus::ExitToMap()
{
    // The menus stay open when the document's quicktrack check returns false.
    if (g_pDoc && !g_pDoc->CheckQuicktrackSwitch())
        return;
    CloseMenus();
    // CloseMenus leaves the setup flags as they are, so the second one is cleared here.
    m_setupFlag2 = 0;
}

void CVLMenus::CloseMenus()
{
    RefreshActiveDoc();
    RefreshMapView();
    // The notice stays up through the page close, the reset and the settings reload. Then its
    // window is destroyed, if it has one, and the object is deleted in either case.
    SMsgBox* notice = new SMsgBox(g_MsgTable.Get(MSG_PROMPT, 30000), PickDayNightEntry(MessageColours, 6),
                                  PickDayNightEntry(MessageColours, 7), nullptr, nullptr);
    if (notice->m_hWnd)
        notice->FitToText();
    CloseCurrentPage();
    Reset();
    if (g_pDoc) {
        g_pDoc->LoadSaveSettings(0);
        g_pDoc->RefreshCaption();
    }
    if (notice->m_hWnd)
        notice->DestroyWindow();
    delete notice;
}

// Forgets the back stack, the screen and the page pointer but closes no page; CloseMenus closes
// the page before it calls this.
void CVLMenus::Reset()
{
    m_nBackCount = 0;
    m_nScreen = MENU_NONE;
    m_pPage = nullptr;
    RefreshMapView();
    // Focus goes back to the map view so that keys reach the map again.
    if (g_pView && g_pView->m_hWnd)
        g_pView->SetFocus();
}

void CVLMenus::CloseCurrentPage()
{
    // With no screen open there is no page to close, so only the state is reset.
    if (m_nScreen == MENU_NONE) {
        Reset();
        return;
    }
    // Taking the page out of m_pPage first stops RouteKey from handing keys to a page that is
    // closing. m_nScreen and the back stack are left for the caller to set.
    if (SVLDialog* page = m_pPage.exchange(nullptr)) {
        if (page->IsOpen())
            page->Close();
    }
}

int CVLMenus::RouteKey(int key)
{
    SVLDialog* page = m_pPage;
    // With no page open the key comes back unchanged for the caller to handle.
    if (m_nScreen == MENU_NONE || !page)
        return key;
    return page->DispatchKey(key);
}

// Remembers the open screen so that ReturnFromScreen can reopen it; the back stack is not changed
// here.
int CVLMenus::ShowAsScreen(SVLDialog* page)
{
    if (!page)
        return MENUS_NO_PAGE;
    m_nReturnScreen = m_nScreen;
    CloseCurrentPage();
    m_nScreen = MENU_LIST;
    m_pPage = page;
    return AfterOpen(page);
}

int CVLMenus::ReturnFromScreen()
{
    CloseCurrentPage();
    // GoToScreen's result is dropped, so the caller always gets 0. If no screen was open before,
    // this reaches GotoMenuScreen(MENU_NONE), which closes the menus.
    GoToScreen(m_nReturnScreen);
    return 0;
}

void CVLMenus::KeepOnScreen(CWnd& page)
{
    // The pages are a whole 640 x 480 screen high less a few pixels, taller than the room below
    // the caption bar: one that would run past the bottom moves up over the caption instead.
    CRect r;
    page.GetWindowRect(&r);
    // For example, with a screen 480 high and a page from top 40 to bottom 515, over is 35 and the
    // page moves to top 5. A page taller than the screen stops at top 0.
    const int over = r.bottom - GetSystemMetrics(SM_CYSCREEN);
    if (over <= 0)
        return;
    POINT to{r.left, std::max(0, static_cast<int>(r.top) - over)};
    // A child window is placed in its parent's client coordinates, so the screen point is
    // converted first.
    if (page.GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(page.m_hWnd), &to);
    page.SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The shared finish for a page that was just shown; a null page returns 0.
int CVLMenus::AfterOpen(SVLDialog* page)
{
    if (!page)
        return 0;
    KeepOnScreen(*page);
    // The first screen of a visit has no way back, so BACK and its hint are hidden.
    if (m_nBackCount == 0) {
        for (int id : {kBackButton, kBackHint}) {
            if (CWnd* item = page->GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
        }
    }
    if (theApp.InputMode == INPUT_KEYPAD) {
        if (!g_pView) {
            ShowMessageBox("GotoMenuScreen g_pView ERROR!", 0, 0, 1);
            // Keypad mode cannot work without the map view, so the page is reported as failed
            // after the box.
            return MENUS_NO_PAGE;
        }
        // The keys come through the map view and the key router, not through the focus.
        page->FocusItem(1);
        // The first item is focused before the page is disabled, so it shows the focus while the
        // map view keeps the real keyboard focus.
        page->EnableWindow(false);
        if (g_pView->m_hWnd)
            g_pView->SetFocus();
    }
    return 0;
}
