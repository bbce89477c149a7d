#pragma once
// The menu-screen navigator: the setup menus are modeless pages shown one at a time over the
// map, and this object opens them by screen id, keeps the page that is open, remembers the way
// back, hands the keypad's keys to the open page and closes the menus when the pilot leaves
// them, saving the document's settings. There is one, g_Menus.
//
// User-interface thread only; the flow cycle reads the open screen and page from its thread.
#include <atomic>
#include <cstdint>

class CWnd;
class DConfirm;
class SVLDialog;

// Menu-screen ids (`CVLMenuScreenId`). The ids of the pages are in the navigator's table.
enum CVLMenuScreenId : int {
    MENU_NONE = 0,     // the map is shown
    MENU_SETUP1 = 1,   // the main setup page
    MENU_SETUP2 = 2,
    MENU_QTX_SETTINGS = 27,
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

    // Opens the page of a screen id (0 closes the menus; 1 closes them first and opens the main
    // setup page). 0; MENUS_UNKNOWN_SCREEN, after closing the menus, for an id without a page;
    // MENUS_NO_PAGE when the page could not be made.
    int GotoMenuScreen(int id);
    // Moves to another screen, remembering the open one on the back stack. Nothing for the
    // screen that is already open.
    int GoToScreen(int id);
    // The BACK button: reopens the screen on top of the back stack; MENUS_BACK_EMPTY without one.
    int GoBack();
    // A screen opened from the map: the document remembers the pattern type first.
    int OpenFromMap(int id);
    // The EXIT button: closes the menus, unless the document opens its Dizerorove D settings
    // instead.
    void ExitToMap();
    // Leaves the menus: closes the open page, forgets the menus, saves the document's settings
    // and refreshes the caption, with a notice up meanwhile.
    void CloseMenus();
    // Forgets the menus without closing anything; the map view takes the focus back.
    void Reset();
    // Closes the open page (when it is still open) and forgets it; with no screen open, forgets
    // the menus altogether.
    void CloseCurrentPage();
    // A hardware-keypad key for the open page: 0 when consumed, else the key (also when no
    // page is open).
    int RouteKey(int key);
    // Shows a page the caller made as the list screen, closing the page that was open; the
    // screen that was open is where the list returns to. 0, or MENUS_NO_PAGE for no page (or,
    // with the keypad, no map view to keep the focus).
    int ShowAsScreen(SVLDialog* page);
    // Closes the list screen and goes to the screen it was opened from. Always 0.
    int ReturnFromScreen();
    // The last step after a page opened: a top-level page loses its BACK button, and with the
    // keypad the page takes its first focus entry while the map view keeps the keys.
    int AfterOpen(SVLDialog* page);
    // A page that would reach past the screen's bottom is moved up until it does not.
    static void KeepOnScreen(CWnd& page);

    // The setup flags: both set with screen 1 and cleared whenever a screen opens; the key
    // processor reads and clears them.
    bool GetSetupFlag() const { return m_setupFlag != 0; }
    void SetSetupFlag(bool set) { m_setupFlag = set ? 1 : 0; }
    bool GetSetupFlag2() const { return m_setupFlag2 != 0; }

    // The open screen; MENU_NONE while the map is shown.
    std::atomic<int> m_nScreen{MENU_NONE};
    // The open page; null when none.
    std::atomic<SVLDialog*> m_pPage{nullptr};
    // The confirm box waiting for the keypad; set and cleared by the box itself.
    DConfirm* m_pConfirm = nullptr;
    // Screen ids to go back to, oldest first.
    int m_nBackStack[kBackStackSize] = {};
    int m_nBackCount = 0;
    // The screen the list screen returns to.
    int m_nReturnScreen = MENU_NONE;

private:
    void PushBack(int id);

    uint8_t m_setupFlag = 0;
    uint8_t m_setupFlag2 = 0;
};

extern CVLMenus g_Menus;
