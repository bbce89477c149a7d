#pragma once
// The menu-screen navigator: the setup pages shown one at a time over the map, and the confirm
// box open over them, to which the key router hands the keypad's keys. User-interface thread.
class DConfirm;

class CVLMenus {
public:
    CVLMenus() = default;
    virtual ~CVLMenus() = default;
    CVLMenus(const CVLMenus&) = delete;
    CVLMenus& operator=(const CVLMenus&) = delete;

    // The confirm box waiting for the keypad; set and cleared by the box itself.
    DConfirm* m_pConfirm = nullptr;
};

extern CVLMenus g_Menus;
