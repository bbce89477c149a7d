/*
 * Gives every setup page the same frame and behaviour. MenuPageTemplate builds the layout with a
 * title, BACK and EXIT, and OpenMenuPage creates and shows a page from it or from a larger layout.
 * MenuPageKey and MenuPageCommand route CLEAR, EXIT and the two buttons to the menu navigator
 * g_Menus and leave everything else to the page. SetSelectCancelPictures puts the ENTER and EXIT
 * pictures on a list page's own buttons.
 */
#include "ui/MenuPage.h"

#include "app/CVLMenus.h"
#include "platform/ui/CBitmap.h"
#include "ui/SVLDialog.h"
#include "view/DayNight.h"

namespace {

// Each table holds one entry: a day picture name and a night picture name.
const DayNight<const char*> kSelectPictures[] = {{"ENTERU", "ENTERNU"}};
const DayNight<const char*> kCancelPictures[] = {{"EXITU", "EXITNU"}};

}  // namespace

plat::DialogTemplate MenuPageTemplate(const std::string& title)
{
    plat::DialogTemplate t;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 420;
    t.cy = 281;
    // The title control has id -1 because nothing looks it up again.
    t.items.push_back({-1, "STATIC", title, WS_VISIBLE | SS_CENTER, 60, 8, 300, 14});
    t.items.push_back({SVLDialog::kBackButton, "BUTTON", "BACK", WS_VISIBLE | BS_BITMAP, 8, 236, 50, 36});
    t.items.push_back({SVLDialog::kBackHint, "STATIC", "", WS_VISIBLE, 62, 250, 90, 14});
    // Wide enough for "To Return To Map" whole in the caption font.
    t.items.push_back({SVLDialog::kExitHint, "STATIC", "", WS_VISIBLE | SS_RIGHT, 236, 250, 122, 14});
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | BS_BITMAP, 362, 236, 50, 36});
    return t;
}

bool OpenMenuPage(SVLDialog& page, CWnd* parent, const std::string& title)
{
    // Delegates to the layout overload with the plain template.
    return OpenMenuPage(page, parent, MenuPageTemplate(title));
}

bool OpenMenuPage(SVLDialog& page, CWnd* parent, const plat::DialogTemplate& layout)
{
    // When the window cannot be made, the page is not shown and the caller gets false.
    if (!page.CreateIndirect(layout, parent))
        return false;
    page.ShowWindow(SW_SHOWNORMAL);
    return true;
}

int MenuPageKey(int key)
{
    // VK_F3 and VK_F4 are the codes of KEY_CLEAR and KEY_EXIT.
    if (key == static_cast<int>(VK_F3)) {
        g_Menus.GoBack();
        return 0;
    }
    if (key == static_cast<int>(VK_F4)) {
        g_Menus.ExitToMap();
        return 0;
    }
    // Any other key is returned unchanged, so the page's own handler still sees it.
    return key;
}

bool MenuPageCommand(WPARAM wParam)
{
    // The low word of wParam carries the control id of the command.
    const int id = static_cast<int>(LOWORD(wParam));
    if (id == SVLDialog::kBackButton) {
        g_Menus.GoBack();
        return true;
    }
    if (id == SVLDialog::kExitButton) {
        g_Menus.ExitToMap();
        return true;
    }
    return false;
}

void SetSelectCancelPictures(CWnd& select, CBitmap& selectPicture, CWnd& cancel, CBitmap& cancelPicture)
{
    // The old pictures are released first, so repeated calls replace them instead of holding both.
    selectPicture.DeleteObject();
    cancelPicture.DeleteObject();
    selectPicture.LoadBitmap(PickDayNightEntry(kSelectPictures, 0));
    cancelPicture.LoadBitmap(PickDayNightEntry(kCancelPictures, 0));
    select.SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(selectPicture.m_hObject));
    cancel.SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(cancelPicture.m_hObject));
}
