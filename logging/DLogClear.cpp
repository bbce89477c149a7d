/*
 * Shows the clear-logs menu page. A shared setup-page layout is stripped of its back controls and
 * given two picture buttons with labels, and the result is registered once during static
 * initialisation. Clicks on the buttons and the up and down keys lead to the same two actions: one
 * goes to the log-picking screen and the other asks the document to clear the logs. The exit keys
 * leave for the map, and BACK and RIGHT are consumed.
 */
#include "logging/DLogClear.h"

#include <algorithm>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DLogClear::kTemplate, "Log Clear", false);
    // No way back from here but to the map.
    t.items.erase(std::remove_if(t.items.begin(), t.items.end(),
                                 [](const plat::DialogItemTemplate& item) {
                                     return item.id == SVLDialog::kBackButton || item.id == SVLDialog::kBackHint;
                                 }),
                  t.items.end());
    t.items.push_back({DLogClear::kSelectButton, "BUTTON", "Select", WS_VISIBLE | BS_BITMAP, 60, 40, 60, 48});
    t.items.push_back({DLogClear::kSelectText, "STATIC", "Select Logs To Clear", WS_VISIBLE | SS_LEFT, 132, 57, 240, 16});
    t.items.push_back({DLogClear::kClearAllButton, "BUTTON", "View All", WS_VISIBLE | BS_BITMAP, 60, 120, 60, 48});
    t.items.push_back({DLogClear::kClearAllText, "STATIC", "Clear All Logs", WS_VISIBLE | SS_LEFT, 132, 137, 240, 16});
    return t;
}

// Registered during static initialisation, so the template exists before any DLogClear opens it by
// kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DLogClear::DLogClear(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

DLogClear::~DLogClear()
{
    // The buttons were given these bitmaps' handles in OnInitDialog, so the bitmaps are released
    // only here, when the page itself goes.
    m_upPicture.DeleteObject();
    m_downPicture.DeleteObject();
}

bool DLogClear::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SetDialogFont({kSelectText, kClearAllText, kExitHint});
    SetDlgItemText(kSelectText, g_MsgTable.Get(MSG_SVLDIALOG, 20201));
    SetDlgItemText(kClearAllText, g_MsgTable.Get(MSG_SVLDIALOG, 20202));
    // The night display (DisplayMode 1) takes the other bitmap set; with no document the day set
    // is used.
    const bool night = g_pDoc && g_pDoc->DisplayMode == 1;
    m_upPicture.LoadBitmap(night ? "UPU" : "UPDU");
    m_downPicture.LoadBitmap(night ? "DOWNU" : "DOWNDU");
    // Each button is looked up first, so a template without that button simply shows no picture.
    if (CWnd* up = GetDlgItem(kSelectButton))
        up->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_upPicture.m_hObject));
    if (CWnd* down = GetDlgItem(kClearAllButton))
        down->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_downPicture.m_hObject));
    return true;
}

void DLogClear::OnSelectLogs()
{
    g_Menus.GoToScreen(kDeleteScreen);
}

void DLogClear::OnClearAll()
{
    if (CVelmoraDoc* doc = g_pDoc)
        doc->ClearLogs();
}

int DLogClear::OnKey(int key)
{
    if (IsKey(key, VK_UP)) {
        OnSelectLogs();
        return 0;
    }
    if (IsKey(key, VK_DOWN)) {
        OnClearAll();
        return 0;
    }
    // With no way back but to the map, CLEAR leaves as EXIT does.
    if (IsKey(key, VK_F4) || IsKey(key, VK_F3)) {
        OnExit();
        return 0;
    }
    // BACK and RIGHT do nothing on this page; they are consumed so the caller does not act on them
    // either.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT))
        return 0;
    // Any key not handled above goes back to the caller unchanged.
    return key;
}

bool DLogClear::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kSelectButton: OnSelectLogs(); return true;
        case kClearAllButton: OnClearAll(); return true;
        default: break;
        }
    }
    // Anything other than a click on the two picture buttons falls through to the base page.
    return SSetupPage::OnCommand(wParam, lParam);
}
