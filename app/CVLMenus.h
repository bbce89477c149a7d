#pragma once
// The menu-screen navigator: the setup menus are modeless pages shown one at a time over the
// map, and this object keeps which screen is open, the page that shows it and the way back.
// So far it shows a page that a caller built itself (a list picker) as the list screen, and
// holds the confirm box open over the pages, to which the key router hands the keypad's keys.
//
// User-interface thread only; the flow cycle reads the open screen and page from its thread.
#include <atomic>

class DConfirm;
class SVLDialog;

// Menu-screen ids used so far.
enum CVLMenuScreenId : int {
    MENU_NONE = 0,     // the map is shown
    MENU_LIST = 55,    // a caller's list picker
};

// Results of the navigator.
enum CVLMenusResult : int {
    MENUS_UNKNOWN_SCREEN = 10801,
    MENUS_BACK_EMPTY = 10802,
    MENUS_NO_PAGE = 10803,
};

class CVLMenus {
public:
    static constexpr int kBackStackSize = 10;

    CVLMenus() = default;
    CVLMenus(const CVLMenus&) = delete;
    CVLMenus& operator=(const CVLMenus&) = delete;
    virtual ~CVLMenus();

    // Shows a page the caller made as the list screen, closing the page that was open; the
    // screen that was open is where the list returns to. 0, or MENUS_NO_PAGE for no page (or,
    // with the keypad, no map view to keep the focus).
    int ShowAsScreen(SVLDialog* page);
    // Closes the open page (when it is still open) and forgets it; with no screen open, forgets
    // the menus altogether.
    void CloseCurrentPage();
    // Forgets the menus without closing anything.
    void Reset();
    // The last step after a page opened: a top-level page loses its BACK button, and with the
    // keypad the page takes its first focus entry while the map view keeps the keys.
    int AfterOpen(SVLDialog* page);

    // The open screen; MENU_NONE while the map is shown.
    std::atomic<int> m_nScreen{MENU_NONE};
    // The open page; null when none.
    std::atomic<SVLDialog*> m_pPage{nullptr};
    int m_nBackStack[kBackStackSize] = {};
    int m_nBackCount = 0;
    // The screen the list screen returns to.
    int m_nReturnScreen = MENU_NONE;
    // The confirm box waiting for the keypad; set and cleared by the box itself.
    DConfirm* m_pConfirm = nullptr;
};

extern CVLMenus g_Menus;
