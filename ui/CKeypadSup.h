#pragma once
// The key router of the hardware keypad: the single road every cockpit key travels. A key goes
// first to the open field-edit popup, then to the open confirm box, then (on the map) to the
// A/B-from-polygon dialog, then to the current menu page; what nobody wants becomes a keypad
// command through the key table, which calls the keypad command state machine. The router also
// opens the map screen's field-edit popups (swath width, swath number, total fields) and
// applies their results when they come back as the codes 131 (accepted) and 132 (cancelled).
//
// The map view makes its router on first use in keypad input; in touch input no key-down
// reaches it. User-interface thread only.
#include <optional>
#include <string>

#include "platform/kernel/CObject.h"
#include "platform/ui/WinUser.h"
#include "ui/SSetupPage.h"

class CWnd;
class DFieldEditSup;

// What an accepted popup value means.
enum FieldEditKindValue : int {
    FEK_SWATH_NUMBER = 0,
    FEK_SWATH_WIDTH = 1,
    FEK_BUFFER_RATE = 2,  // of the polygon being closed from the recorded boundary
};

// The meaning of the next accepted popup value; 1 at start.
extern int FieldEditKind;
// Set to 1 when a 131 is applied, then to the result of the value's range test: the popup
// closes only while it is 1.
extern int FieldEditAccepted;

class CKeypadSup : public CObject {
    DECLARE_DYNAMIC(CKeypadSup)

public:
    // The map screen the About page is shown on.
    static constexpr int kAboutScreen = 23;
    // The manual point C page.
    static constexpr int kManualCScreen = 26;
    static constexpr double kMaxBufferRate = 999.99;

    CKeypadSup() = default;
    CKeypadSup(const CKeypadSup&) = delete;
    CKeypadSup& operator=(const CKeypadSup&) = delete;
    // Closes a popup that is still open.
    ~CKeypadSup() override;

    // Makes a router on the heap; the caller owns it.
    static CKeypadSup* Create();

    // One key from the view: 0 when it was consumed, else the key.
    int OnKeyDown(int key, CWnd* view);
    // The key table: the key as a keypad command.
    void ExecuteKey(int key);
    // Keys while the About page is the current screen: ENTER and EXIT close it.
    void OnAboutScreenKey(int key);

    // The swath width as the pilot types it in the cross-track unit, on the map and on the main
    // setup page, by keypad and by touch: one decimal, from the narrowest width a pattern's
    // lines are laid out with to the widest below what both the guidance and the controller
    // apply, so a width taken is the width flown. Titled as the popup is, with the pad's units.
    static SSetupPage::NumberEntry SwathWidthEntry();
    // A typed swath width within that entry's limits.
    static bool TakesSwathWidth(double typed);

    // The field-edit popups of the map screen, owned by the map view; the main setup page uses
    // the first and the last for its own entries and watches for 131 itself.
    void EditSwathWidth();
    void EditSwathNumber();
    void EditTotalFields();
    // A popup over the map as the open popup: disabled, the view keeping the focus, with the
    // input mode and prompt lines; a plain one, or a latitude/longitude editor by its kind.
    // Null when it could not be made.
    DFieldEditSup* OpenPopup(int inputMode, const std::string& prompt1, const std::string& prompt2,
                             int editorKind = 0);

    // A popup's text as a number: its leading number. None when no digit was typed (an empty
    // entry changes nothing, it is not a 0) or when it is not finite. The map's popups and the
    // setup pages read what the pilot typed the same way.
    static std::optional<double> ReadPopupValue(const std::string& text);
    // True when the text holds no digit: the pilot typed no value.
    static bool NothingTyped(const std::string& text);

    // The open popup; null when none.
    DFieldEditSup* GetPopup() const;
    // Closes the open popup and forgets it.
    void ClosePopup();

private:
    // 131: the popup's value applied by FieldEditKind.
    void ApplyAcceptedValue();

    DFieldEditSup* m_pFieldEdit = nullptr;
    HWND m_popupWindow = nullptr;
};
