#pragma once
// What every setup page of the menus shares beyond the dialog base, in one place:
//
// - Buttons and keys. BACK (id 3) and the CLEAR key go back a screen, EXIT (1104) and the EXIT
//   key leave the menus, SETUP (1120) and the SETUP key open the page's next screen where it has
//   one (else the SETUP key goes on to the map's keys). A page that must do something first
//   overrides OnBack or OnExit.
// - Lists. A touch on the button beside a list drops it with the current value selected. With
//   the keypad, SAVE or ENTER drops the focused entry's list and sets the edit flag (the
//   base's navigation-off flag, so ABC and DEC stay with the page), ABC and DEC step the
//   selection, SAVE or ENTER again closes the list and clears the flag. When the value is
//   applied is each page's own.
// - Numbers by touch: the modal number pad on the stack, described by a NumberEntry and filled
//   with the current value; the page takes the value only on IDOK.
// - Numbers by keypad: the field-edit popup, which the key router holds as its open popup (so
//   every key goes to it first) and hands back as 131 (accepted) or 132 (cancelled). On 131 the
//   page reads the popup's leading number and checks it against the same range as the pad:
//   outside, the popup's text is cleared and it stays open; inside, the value is applied, the
//   popup closed, the values shown again and the flag cleared. An entry with nothing typed (no
//   digit, or left as it opened) closes the popup and changes nothing, as the pad's ENTER with
//   no digit typed. 132 closes it, shows the values and clears the flag.
// - The page's message section is unloaded when it closes.
//
// Pages change the live objects (document, view, unit settings, weather) in place; the
// navigator saves the document's settings when the menus close. User-interface thread only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/Resources.h"
#include "ui/DNumKeypad.h"
#include "ui/SVLDialog.h"

class CComboBox;
class DFieldEditSup;
class CKeypadSup;
class SVLButton;

class SSetupPage : public SVLDialog {
public:
    // The height of a list's items (and, where a page wants it, its selection field), pixels.
    static constexpr unsigned kListItemHeight = 40;
    // No next screen: the page has no SETUP button.
    static constexpr int kNoSetupScreen = 0;
    // No message section to unload.
    static constexpr int kNoSection = -1;

    // A number the pilot types: the pad's title, units text, width, decimals and limits.
    struct NumberEntry {
        std::string title;
        std::string units;
        int width = 5;
        int decimals = 0;
        double minimum = DNumKeypad::kNoMinimum;
        double maximum = DNumKeypad::kNoMaximum;
    };
    // How ABC and DEC step a list past its ends.
    enum ListStep : int {
        kWrap,            // round to the other end
        kPastEndToFirst,  // either end goes to the first entry
    };

    // The base's, then the texts paired with buttons (SetFieldButtons) made to report a touch.
    bool OnInitDialog() override;
    // Unloads the page's message section, then closes as the base does.
    void OnCancel() override;

    // A page's layout: the menu page's title, BACK and EXIT with their hints, and, for a page
    // with a next screen, SETUP in the middle with its hint above it.
    static plat::DialogTemplate Layout(unsigned templateId, const std::string& title, bool withSetup);

    // The index after ABC (back) or DEC (forward) from index in a list of count entries; a
    // negative index counts as one past the last entry.
    static int StepIndex(int index, int count, int key, ListStep how);
    // A number's range as a popup's hint, "10 - 500" and the units when given, with no more
    // decimals than given. The keypad has no minus key: a range below 0 is shown from 0.
    static std::string RangeText(double minimum, double maximum, int decimals, const std::string& units = "");

protected:
    SSetupPage(unsigned templateId, CWnd* parent, int setupScreen, int messageSection);

    // Makes the window from the page's template and shows it (the constructor's last step).
    bool OpenPage(unsigned templateId, CWnd* parent);

    // The program's dialog font on value controls; list heights.
    void SetDialogFont(std::initializer_list<int> ids);
    // Controls shown or hidden, enabled or disabled, by id; an id the page lacks is passed over.
    void ShowItems(std::initializer_list<int> ids, bool show);
    void EnableItems(std::initializer_list<int> ids, bool enable);
    static void SetListHeights(CComboBox& list, bool selectionField);

    virtual void OnBack();
    virtual void OnExit();
    virtual void OnSetup();
    // CLEAR, EXIT and (with a next screen) SETUP as their buttons: 0; any other key back.
    int StandardKey(int key);
    // The BACK, EXIT and SETUP buttons, then the base's commands.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Lists.
    void DropList(CComboBox& list);
    void OpenListForKeypad(CComboBox& list);
    void CloseListForKeypad(CComboBox& list);

    // A number on the pad: true with typed set when the pilot accepted one.
    bool EditOnPad(const NumberEntry& entry, double value, bool whole, double& typed);
    // A latitude (limit 90) or longitude (180) on the pad in the pilot's coordinate format,
    // opened again until the signed degrees lie within the limit: true with typed set, false
    // when the pilot cancelled. refused, when given, runs before each reopening.
    bool EditLatLonOnPad(const std::string& title, double limit, double value, double& typed,
                         const std::function<void(double)>& refused = nullptr);

    // The field-edit popup for the keypad, with its input mode (DFieldEditSup::kDigits or
    // kDecimal), prompt lines and, when given, its text; the edit flag is set. Null (and no
    // flag) when there is no map view's router to hold it.
    DFieldEditSup* OpenFieldEdit(int inputMode, const std::string& prompt1, const std::string& prompt2,
                                 const std::string* text = nullptr);
    // The popup for a number the pad would take by touch: digits, or digits and one point when
    // the entry has decimals; the entry's title, and its limits with the units given as the hint.
    DFieldEditSup* OpenNumberEdit(const NumberEntry& entry, const std::string& units = "");
    // 131 for it: the typed number within the entry's limits, as AcceptFieldEdit.
    bool AcceptNumberEdit(const NumberEntry& entry, const std::function<void(double)>& apply)
    {
        return AcceptFieldEdit(entry.minimum, entry.maximum, apply);
    }
    // The latitude/longitude popup, limit 90 or 180, opened on the signed value: its hemisphere
    // letter is the value's sign, which the pilot turns with DEC.
    DFieldEditSup* OpenLatLonEdit(const std::string& prompt1, const std::string& prompt2, double limit, double value);
    // The same titled "Latitude" or "Longitude", its range shown from 0 or from the negative limit.
    DFieldEditSup* OpenCoordinateEdit(bool latitude, double value, bool rangeFromNegative);
    // 131 and 132 from the router: OnFieldAccepted runs while the popup is open, a cancel ends
    // the edit. True when the key was one of them.
    bool FieldEditKey(int key);
    virtual void OnFieldAccepted() { EndFieldEdit(); }
    // The popup this page opened, while the router still holds it; null otherwise.
    DFieldEditSup* GetFieldEdit() const;
    // 131: the typed number within minimum and maximum is applied and the edit ends (true);
    // outside them the popup is emptied and stays open (false). With nothing typed (NothingTyped)
    // the edit ends and nothing changes (true). With no popup, false.
    bool AcceptFieldEdit(double minimum, double maximum, const std::function<void(double)>& apply);
    // The same for a coordinate: the popup's text read as signed degrees, within -limit..limit.
    bool AcceptLatLonEdit(double limit, const std::function<void(double)>& apply);
    // True when the pilot typed no value into the popup: no digit in it, or it is left with the
    // text it opened with.
    bool NothingTyped(const DFieldEditSup& popup) const;
    // 132, and the end of an accepted edit: the popup closed, the values shown, the flag clear.
    void EndFieldEdit();
    bool IsEditing() const { return m_navigationOff; }

    // The page's values into its controls.
    virtual void ShowValues() {}

    // A value field that a touch reaches, and the button whose action it takes.
    struct FieldButton {
        int field;
        int button;
    };
    // The focus arriving in one of these fields (an edit), or a touch on one (a text), moves on
    // to the field's button, whose click then runs: a touched field does what its button does,
    // and keeps no focus that would bring its pad back when the pad closes. Given before the
    // window is made.
    void SetFieldButtons(std::vector<FieldButton> pairs);

    // A page of buttons the keypad walks through: each button bound by its id, and the focus
    // table of them in that order with their texts (packed message keys).
    void BindButtons(CDataExchange* dx, SVLButton* buttons, const int* ids, int count);
    void SetButtonFocusTable(SVLButton* buttons, const int* ids, const uint32_t* texts, int count);
    // The keys of such a page: SAVE and ENTER press the focused entry (PressEntry) unless a
    // popup is open, and are spent; 131 and 132 answer the popup, 131 kept back (0) while a
    // refused value keeps the popup open, since the router would close it; then CLEAR, EXIT and
    // SETUP.
    int EntryPageKey(int key);
    virtual void PressEntry(int /*entry*/) {}

private:
    static CKeypadSup* Router();

    int m_setupScreen;
    int m_messageSection;
    // The text the open popup started with; empty when it opened empty.
    std::string m_openedText;
    std::vector<FieldButton> m_fieldButtons;
};
