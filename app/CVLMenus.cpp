#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CVLMenus.h"

#include "app/CVelmoraApp.h"
#include "platform/ui/CWnd.h"
#include "ui/SVLDialog.h"
#include "view/CVelmoraView.h"

CVLMenus g_Menus;

namespace {

// The BACK button of a page and its hint.
constexpr int kBackButton = 3;
constexpr int kBackHint = 1476;

}  // namespace

// Pages are windows of the main frame's thread and are gone with it before the globals are
// destroyed, so nothing is left here to close.
CVLMenus::~CVLMenus() = default;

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

void CVLMenus::CloseCurrentPage()
{
    if (m_nScreen == MENU_NONE) {
        Reset();
        return;
    }
    if (SVLDialog* page = m_pPage.exchange(nullptr)) {
        if (page->IsOpen())
            page->Close();
    }
}

void CVLMenus::Reset()
{
    m_nBackCount = 0;
    m_nScreen = MENU_NONE;
    m_pPage = nullptr;
    g_pView = FindMapView();
}

int CVLMenus::AfterOpen(SVLDialog* page)
{
    if (!page)
        return 0;
    if (m_nBackCount == 0) {
        for (int id : {kBackButton, kBackHint}) {
            if (CWnd* item = page->GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
        }
    }
    if (theApp.InputMode == INPUT_KEYPAD) {
        if (!g_pView)
            return MENUS_NO_PAGE;
        // The keys come through the map view and the key router, not through the focus.
        page->FocusItem(1);
        page->EnableWindow(false);
    }
    return 0;
}
