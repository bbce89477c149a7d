/*
 * Provides the shared behaviour of the setup pages: a menu-page template with an optional SETUP
 * hint and button, the Back, Exit and Setup actions through the global menus, and helpers for
 * keys, lists and controls. A value is entered in one of two ways. A modal DNumKeypad returns the
 * typed value at once. A field-edit popup, opened through the view's keypad router, instead sets
 * m_navigationOff and records the opened text until a key reports accepted or cancelled. Accepting
 * reads the popup's result, checks its range, applies it through a callback, and then closes the
 * popup and shows the page's values again. Texts paired with buttons pass a touch on to their
 * button.
 */
#include "ui/SSetupPage.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/WinUser.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/SEditBox.h"
#include "ui/KeypadKey.h"
#include "ui/MenuPage.h"
#include "ui/SVLButton.h"
#include "view/CVelmoraView.h"

// Passing kNoSetupScreen turns off the SETUP action, and passing kNoSection turns off unloading
// the message section on close.
SSetupPage::SSetupPage(unsigned templateId, CWnd* parent, int setupScreen, int messageSection)
    : SVLDialog(templateId, parent, static_cast<SVLResultCallback>(nullptr)),
      m_setupScreen(setupScreen),
      m_messageSection(messageSection)
{
}

plat::DialogTemplate SSetupPage::Layout(unsigned templateId, const std::string& title, bool withSetup)
{
    plat::DialogTemplate t = MenuPageTemplate(title);
    t.id = templateId;
    // The hint and the SETUP button are added only when asked for. On other pages their ids do not
    // exist, and the helpers' GetDlgItem finds nothing.
    if (withSetup) {
        t.items.push_back({kSetupHint, "STATIC", "", WS_VISIBLE | SS_CENTER, 130, 218, 160, 14});
        t.items.push_back({kSetupButton, "BUTTON", "SETUP", WS_VISIBLE | BS_BITMAP, 185, 236, 50, 36});
    }
    return t;
}

bool SSetupPage::OpenPage(unsigned templateId, CWnd* parent)
{
    // The page is modeless: it is created and shown, and false is returned only when Create fails.
    if (!Create(templateId, parent))
        return false;
    ShowWindow(SW_SHOWNORMAL);
    return true;
}

void SSetupPage::OnCancel()
{
    // The page's message section is unloaded as the page closes. Pages with kNoSection leave the
    // table alone.
    if (m_messageSection != kNoSection)
        g_MsgTable.UnloadSection(static_cast<uint16_t>(m_messageSection));
    SVLDialog::OnCancel();
}

int SSetupPage::StepIndex(int index, int count, int key, ListStep how)
{
    // With no items there is nothing to step to, so -1 is returned.
    if (count <= 0)
        return -1;
    // An index outside 0..count-1 first becomes count. From there, VK_UP lands on the last item
    // and any other key steps past the end. Any key but VK_UP steps forward.
    if (index < 0 || index >= count)
        index = count;
    index += key == static_cast<int>(VK_UP) ? -1 : 1;
    if (index >= 0 && index < count)
        return index;
    // Stepping off either end: kPastEndToFirst restarts at the first item in both directions.
    // Otherwise, going below 0 wraps to the last item and going past the end wraps to the first.
    // Example with count 5: index 0 with VK_UP gives -1, which becomes 4, or 0 under
    // kPastEndToFirst.
    if (how == kPastEndToFirst)
        return 0;
    return index < 0 ? count - 1 : 0;
}

void SSetupPage::SetDialogFont(std::initializer_list<int> ids)
{
    // Ids that the template lacks are skipped here and in the next two helpers, so one id list can
    // serve pages with or without a control.
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&theApp.g_DialogFont);
}

void SSetupPage::ShowItems(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void SSetupPage::EnableItems(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void SSetupPage::SetListHeights(CComboBox& list, bool selectionField)
{
    // Index -1 sets the height of a combo box's selection field, and index 0 sets the height of
    // its list items.
    if (selectionField)
        list.SetItemHeight(-1, kListItemHeight);
    list.SetItemHeight(0, kListItemHeight);
}

void SSetupPage::OnBack()
{
    g_Menus.GoBack();
}

void SSetupPage::OnExit()
{
    g_Menus.ExitToMap();
}

void SSetupPage::OnSetup()
{
    if (m_setupScreen != kNoSetupScreen)
        g_Menus.GoToScreen(m_setupScreen);
}

int SSetupPage::StandardKey(int key)
{
    // F3, F4 and F1 are consumed and return 0, and any other key comes back unchanged for the
    // page. F1 passes through when the page has no setup screen.
    if (key == static_cast<int>(VK_F3)) {
        OnBack();
        return 0;
    }
    if (key == static_cast<int>(VK_F4)) {
        OnExit();
        return 0;
    }
    if (key == static_cast<int>(VK_F1) && m_setupScreen != kNoSetupScreen) {
        OnSetup();
        return 0;
    }
    return key;
}

void SSetupPage::SetFieldButtons(std::vector<FieldButton> pairs)
{
    m_fieldButtons = std::move(pairs);
}

bool SSetupPage::OnInitDialog()
{
    const bool result = SVLDialog::OnInitDialog();
    // A text lets a touch through to the page unless it reports it.
    if (const plat::DialogTemplate* t = plat::FindDialogTemplate(m_nIDTemplate))
        for (const plat::DialogItemTemplate& item : t->items)
            for (const FieldButton& pair : m_fieldButtons)
                if (item.id == pair.field && item.className == "STATIC")
                    if (CWnd* field = GetDlgItem(pair.field))
                        field->ModifyStyle(0, SS_NOTIFY);
    return result;
}

bool SSetupPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // STN_CLICKED shares BN_CLICKED's code; only a paired text's id is taken for it here.
    if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == STN_CLICKED) {
        const int field = static_cast<int>(LOWORD(wParam));
        for (const FieldButton& pair : m_fieldButtons) {
            if (pair.field != field)
                continue;
            // The button takes the focus and its click is dispatched again through this method, so
            // Back, Exit, Setup or the base handler runs it. If the button is missing, disabled or
            // hidden, the touch is swallowed.
            CWnd* button = GetDlgItem(pair.button);
            if (!button || !button->IsWindowEnabled() || !button->IsWindowVisible())
                return true;
            button->SetFocus();
            return OnCommand(MAKEWPARAM(static_cast<uint32_t>(pair.button), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button->m_hWnd));
        }
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kBackButton: OnBack(); return true;
        case kExitButton: OnExit(); return true;
        case kSetupButton: OnSetup(); return true;
        default: break;
        }
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

void SSetupPage::DropList(CComboBox& list)
{
    // A list with no window, or a disabled list, is not dropped.
    if (list.m_hWnd && list.IsWindowEnabled())
        list.ShowDropDown(true);
}

void SSetupPage::OpenListForKeypad(CComboBox& list)
{
    DropList(list);
    // Navigation stays off while a list is open for the keypad. Closing the list turns it back on
    // even when the list has no window.
    m_navigationOff = true;
}

void SSetupPage::CloseListForKeypad(CComboBox& list)
{
    if (list.m_hWnd)
        list.ShowDropDown(false);
    m_navigationOff = false;
}

bool SSetupPage::EditOnPad(const NumberEntry& entry, double value, bool whole, double& typed)
{
    DNumKeypad pad(0, this);
    pad.SetTitle(entry.title);
    pad.m_units = entry.units;
    pad.m_width = entry.width;
    pad.m_decimals = entry.decimals;
    pad.m_minimum = entry.minimum;
    pad.m_maximum = entry.maximum;
    // With whole set, the value is shown as an int cut towards zero, so 7.9 shows as 7. On
    // anything but OK, false is returned and typed is left untouched.
    if (whole)
        pad.SetInt(static_cast<int>(value));
    else
        pad.SetDouble(value);
    if (pad.DoModal() != IDOK)
        return false;
    typed = pad.m_value;
    return true;
}

bool SSetupPage::EditLatLonOnPad(const std::string& title, double limit, double value, double& typed,
                                 const std::function<void(double)>& refused)
{
    // Repeats until the entry falls within -limit..limit or the pad is cancelled. An out-of-range
    // entry is passed to refused when one is given, and the pad opens again on the original value.
    for (;;) {
        DNumKeypad pad(DNumKeypad::kLatLonEditor, this);
        pad.SetTitle(title);
        pad.m_units = g_MsgTable.Get(MSG_MAIN, 1529);
        pad.m_minimum = 0;
        pad.m_maximum = limit;
        pad.SetDouble(value);
        if (pad.DoModal() != IDOK)
            return false;
        const double entered = ParseLatLon(pad.GetText());
        if (entered >= -limit && entered <= limit) {
            typed = entered;
            return true;
        }
        if (refused)
            refused(entered);
    }
}

CKeypadSup* SSetupPage::Router()
{
    // With no view there is no router, and the popup openers then return null.
    CVelmoraView* view = g_pView;
    return view ? view->GetKeypadSup() : nullptr;
}

DFieldEditSup* SSetupPage::OpenFieldEdit(int inputMode, const std::string& prompt1, const std::string& prompt2,
                                         const std::string* text)
{
    CKeypadSup* router = Router();
    DFieldEditSup* popup = router ? router->OpenPopup(inputMode, prompt1, prompt2) : nullptr;
    if (!popup)
        return nullptr;
    if (text)
        popup->SetText(*text);
    // The opened text is recorded for NothingTyped, so accepting it unchanged takes nothing. A
    // popup without a field records an empty text, which turns that comparison off.
    m_openedText = popup->GetField() ? popup->GetField()->GetText() : "";
    m_navigationOff = true;
    return popup;
}

std::string SSetupPage::RangeText(double minimum, double maximum, int decimals, const std::string& units)
{
    // As many decimals as the limit has, up to the entry's: "0.2 - 60", not "0.2 - 60.0".
    auto number = [decimals](double v) {
        std::string t = plat::Format("%.*f", decimals, v);
        // Trailing zeros are trimmed only after a point, so "600" with no decimals keeps its
        // zeros, and a bare point left at the end is removed.
        if (t.find('.') != std::string::npos) {
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.')
                t.pop_back();
        }
        return t;
    };
    // Example: minimum 0.2, maximum 60 and two decimals give "0.20" and "60.00", trimmed to "0.2 -
    // 60". A negative minimum is shown as 0.
    std::string text = number(std::max(minimum, 0.0)) + " - " + number(maximum);
    // A degree sign goes on the number, any other unit after a space.
    if (!units.empty())
        text += (units.rfind("\xC2\xB0", 0) == 0 ? "" : " ") + units;
    return text;
}

DFieldEditSup* SSetupPage::OpenNumberEdit(const NumberEntry& entry, const std::string& units)
{
    // An entry with decimals gets the decimal input mode, otherwise digits only. The second prompt
    // shows the range.
    return OpenFieldEdit(entry.decimals > 0 ? DFieldEditSup::kDecimal : DFieldEditSup::kDigits, entry.title,
                         RangeText(entry.minimum, entry.maximum, entry.decimals, units));
}

DFieldEditSup* SSetupPage::OpenLatLonEdit(const std::string& prompt1, const std::string& prompt2, double limit,
                                           double value)
{
    CKeypadSup* router = Router();
    DFieldEditSup* popup =
        router ? router->OpenPopup(DFieldEditSup::kDecimal, prompt1, prompt2, DFieldEditSup::kLatLonEditor) : nullptr;
    if (!popup)
        return nullptr;
    popup->m_maximum = limit;
    popup->SetValue(value);
    m_openedText = popup->GetField() ? popup->GetField()->GetText() : "";
    m_navigationOff = true;
    return popup;
}

DFieldEditSup* SSetupPage::OpenCoordinateEdit(bool latitude, double value, bool rangeFromNegative)
{
    // Latitudes are limited to 90 and longitudes to 180. rangeFromNegative changes only the range
    // shown for a latitude, not its limit.
    const char* range = latitude ? (rangeFromNegative ? "-90.0 - 90.0\xC2\xB0" : "0.0 - 90.0\xC2\xB0")
                                 : "-180.0 - 180.0\xC2\xB0";
    return OpenLatLonEdit(g_MsgTable.Get(MSG_POLY, latitude ? 7510 : 7511), range, latitude ? 90.0 : 180.0, value);
}

bool SSetupPage::FieldEditKey(int key)
{
    // Accepted reaches OnFieldAccepted only while the page sees a popup, and it is consumed either
    // way. Cancelled closes the popup and shows the values again.
    if (key == DFieldEditSup::kAccepted) {
        if (GetFieldEdit())
            OnFieldAccepted();
        return true;
    }
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        return true;
    }
    return false;
}

DFieldEditSup* SSetupPage::GetFieldEdit() const
{
    CKeypadSup* router = Router();
    // The router's popup counts as this page's only while m_navigationOff is set.
    return router && m_navigationOff ? router->GetPopup() : nullptr;
}

bool SSetupPage::AcceptFieldEdit(double minimum, double maximum, const std::function<void(double)>& apply)
{
    DFieldEditSup* popup = GetFieldEdit();
    if (!popup)
        return false;
    const std::optional<double> value = CKeypadSup::ReadPopupValue(popup->m_resultText);
    // An unreadable result or nothing typed closes the popup with no change and returns true. An
    // out-of-range value clears the popup's text, leaves the popup open and returns false; for
    // example, 75 against a range of 1..60.
    if (!value || NothingTyped(*popup)) {
        EndFieldEdit();
        return true;
    }
    if (*value < minimum || *value > maximum) {
        popup->SetText("");
        return false;
    }
    apply(*value);
    EndFieldEdit();
    return true;
}

bool SSetupPage::AcceptLatLonEdit(double limit, const std::function<void(double)>& apply)
{
    DFieldEditSup* popup = GetFieldEdit();
    if (!popup)
        return false;
    // Here the nothing-typed test comes before parsing, so an unchanged coordinate is never
    // parsed.
    if (NothingTyped(*popup)) {
        EndFieldEdit();
        return true;
    }
    const double value = ParseLatLon(popup->m_resultText);
    // Writing the range test as a negation means a NaN result is refused as well.
    if (!(value >= -limit && value <= limit)) {
        popup->SetText("");
        return false;
    }
    apply(value);
    EndFieldEdit();
    return true;
}

bool SSetupPage::NothingTyped(const DFieldEditSup& popup) const
{
    // A popup that opened on the value as it stands and is left unchanged, as the number pad's
    // ENTER with no digit typed, takes nothing.
    return CKeypadSup::NothingTyped(popup.m_resultText) || (!m_openedText.empty() && popup.m_resultText == m_openedText);
}

void SSetupPage::EndFieldEdit()
{
    // Ends a field edit, accepted or cancelled: the popup closes, the page shows its values again
    // and navigation comes back.
    if (CKeypadSup* router = Router())
        router->ClosePopup();
    ShowValues();
    m_navigationOff = false;
}

void SSetupPage::BindButtons(CDataExchange* dx, SVLButton* buttons, const int* ids, int count)
{
    // buttons and ids are parallel arrays of count entries.
    for (int i = 0; i < count; ++i)
        DDX_Control(dx, ids[i], buttons[i]);
}

void SSetupPage::SetButtonFocusTable(SVLButton* buttons, const int* ids, const uint32_t* texts, int count)
{
    std::vector<SVLFocusEntry> table;
    // Entry i pairs buttons[i] with ids[i] and texts[i].
    for (int i = 0; i < count; ++i)
        table.push_back({&buttons[i], ids[i], texts[i]});
    SetFocusTable(table.data(), count);
}

int SSetupPage::EntryPageKey(int key)
{
    // VK_BACK and VK_RIGHT press the focused entry unless a field is being edited, and are
    // consumed either way.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (!IsEditing())
            PressEntry(m_focusIndex);
        return 0;
    }
    if (FieldEditKey(key))
        return GetFieldEdit() ? 0 : key;
    return StandardKey(key);
}
