/*
 * Builds and runs the main setup page. Its dialog template is built once when the program starts
 * and registered for every instance. OnInitDialog links the nine buttons to a focus table, fills
 * the pattern list, writes the caption and version, and starts a one-second controller timer.
 * After that, RefreshPage rewrites every value from the swathing controller, the document and the
 * logger. Touch commands go through OnCommand and keypad keys go through OnKey; both reach the
 * same handlers, which write into g_Swathing, TotalFields or RotateMode and then call RefreshPage.
 * LeaveCheck runs whenever the pilot leaves by EXIT, SETUP, F1 or PATTERN SETUP.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/DSetup1.h"

#include <cmath>
#include <optional>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "foundation/SVersionInfo.h"
#include "guidance/CSwathing.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternFactory.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternMultiB2B.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "ui/CKeypadSup.h"
#include "ui/ConfirmBox.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// Swath width is held in metres. For example, 12.0 m is shown as 12.0 × 3.2808 = 39.4 ft.
constexpr double kFeetPerMetre = 3.280839895013123;
// This factor converts a typed foot value back to metres. For example, 30 ft is stored as 9.144 m.
constexpr double kMetresPerFoot = 0.3048;
// The pattern list holds this many entries. It also bounds the list stepping in ListKey.
constexpr int kSelectableCount = 9;
// The controller kind of the second-generation unit, whose text the page leaves as it is.
constexpr int kSecondGenerationKind = 11;

// Each row pairs a pattern type with the bitmap resource ids of its day and night pictures.
struct PatternPictures {
    int type;
    unsigned day;
    unsigned night;
};
// PatternPicture falls back to the first row for a type it cannot find, so back-to-back must stay
// first.
constexpr PatternPictures kPictures[] = {
    {PT_BACK_TO_BACK, 177, 308},       {PT_RACETRACK, 178, 312}, {PT_SQUEEZE, 179, 313},
    {PT_QUICK_RACETRACK, 180, 311},    {PT_REV_RACETRACK, 181, 314}, {PT_EXPAND, 182, 315},
    {PT_MULTI_BACK_TO_BACK, 304, 310}, {PT_BACK_TO_BACK_SKIP, 305, 307}, {PT_QUICKTRACK_X, 521, 522},
};

// Buttons take tab stops. The value texts use kValue and take no tab stop.
constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kValue = WS_VISIBLE | SS_LEFT;

// Starts from the shared setup layout and then adapts it to this page: it drops BACK, changes the
// hint texts and adds this page's own controls.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DSetup1::kTemplate, "SETUP", true);
    // The first page has no page behind it: no BACK.
    std::erase_if(t.items, [](const plat::DialogItemTemplate& item) {
        return item.id == SVLDialog::kBackButton || item.id == SVLDialog::kBackHint;
    });
    // Only the SETUP and EXIT hints are rewritten. Every other item of the base layout keeps its
    // text.
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kSetupHint)
            item.text = "For More Options";
        else if (item.id == SVLDialog::kExitHint)
            item.text = "To Return To Map";
    // Left column: the pattern and its picture, then width and direction.
    t.items.push_back({DSetup1::kPatternButton, "BUTTON", "PATTERN", kShown, 8, 26, 84, 30});
    // In a combo box template, the 200 height includes the dropped-down part of the list.
    t.items.push_back({DSetup1::kPatternList, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 94, 30, 150, 200});
    t.items.push_back({DSetup1::kPatternPicture, "STATIC", "", WS_VISIBLE | SS_BITMAP, 250, 22, 64, 48});
    t.items.push_back({DSetup1::kPatternSetupButton, "BUTTON", "PATTERN\r\nSETUP", kShown, 330, 26, 80, 30});
    t.items.push_back({DSetup1::kSwathButton, "BUTTON", "SWATH\nWIDTH", kShown, 8, 62, 84, 30});
    t.items.push_back({DSetup1::kSwathText, "STATIC", "Swath Width", kValue, 94, 70, 100, 14});
    t.items.push_back({DSetup1::kDirectionButton, "BUTTON", "LEFT/RIGHT", kShown, 8, 98, 84, 30});
    t.items.push_back({DSetup1::kDirectionText, "STATIC", "Left", kValue, 94, 106, 100, 14});
    t.items.push_back({DSetup1::kLogButton, "BUTTON", "LOG", kShown, 8, 134, 84, 30});
    t.items.push_back({DSetup1::kLogText, "STATIC", "Log State", kValue, 94, 142, 100, 14});
    // Right column: the multi-field pattern's settings, auto repeat.
    t.items.push_back({DSetup1::kRotationButton, "BUTTON", "ROTATION", kShown, 196, 80, 80, 30});
    // The text given here is replaced as soon as RefreshPage runs in OnInitDialog.
    t.items.push_back({DSetup1::kRotationText, "STATIC", "RotationV", kValue, 282, 88, 60, 14});
    t.items.push_back({DSetup1::kFieldsButton, "BUTTON", "TOTAL\nFIELDS", kShown, 196, 116, 80, 30});
    t.items.push_back({DSetup1::kFieldsText, "STATIC", "Total FieldsV", kValue, 282, 124, 60, 14});
    t.items.push_back({DSetup1::kAutoRepeatButton, "BUTTON", "AUTO\nREPEAT", kShown, 196, 152, 80, 30});
    t.items.push_back({DSetup1::kAutoRepeatText, "STATIC", "Yes/No", kValue, 282, 160, 60, 14});
    // The version and the flow controller.
    t.items.push_back({DSetup1::kVersionText, "STATIC", "Version", WS_VISIBLE | SS_LEFT, 8, 172, 180, 28});
    t.items.push_back({DSetup1::kControllersLabel, "STATIC", "CONTROLLERS", WS_VISIBLE | SS_LEFT, 330, 80, 88, 14});
    t.items.push_back({DSetup1::kFlowButton, "BUTTON", "FLOW", kShown, 330, 98, 80, 30});
    // This text stays until RefreshPage or the controller timer writes the document's controller
    // text.
    t.items.push_back({DSetup1::kControllerText, "STATIC", "System Detecting Flow Controller ...",
                       WS_VISIBLE | SS_LEFT, 200, 190, 212, 24});
    return t;
}

// The registrar holds the template built once at static initialization, so a layout change here
// applies to every DSetup1 page.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// Only WM_TIMER is added to the base's routing. Button clicks and list changes arrive through the
// OnCommand override.
BEGIN_MESSAGE_MAP(DSetup1, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

unsigned DSetup1::PatternPicture(int type, bool night)
{
    // This is a linear search, and the first row with a matching type wins.
    for (const PatternPictures& p : kPictures)
        if (p.type == type)
            return night ? p.night : p.day;
    // A type missing from kPictures shows the back-to-back picture.
    return night ? kPictures[0].night : kPictures[0].day;
}

// The base receives setup page 2's screen number and the MSG_SETUP message group.
DSetup1::DSetup1(CWnd* parent) : SSetupPage(kTemplate, parent, kSetup2Screen, MSG_SETUP)
{
    // Swath width and total fields are the two values that the field-edit popup can take (see
    // OnFieldAccepted). Each value text is paired here with its button.
    SetFieldButtons({{kSwathText, kSwathButton}, {kFieldsText, kFieldsButton}});
    // The window is created only after the field pairs are registered.
    OpenPage(kTemplate, parent);
}

void DSetup1::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order here sets each button's index in m_buttons. It must match the focus table in
    // OnInitDialog and the Entry enum in the header.
    const int ids[9] = {kPatternButton, kPatternSetupButton, kAutoRepeatButton, kSwathButton, kDirectionButton,
                        kLogButton,     kRotationButton,     kFieldsButton,     kFlowButton};
    // Nine is the size of m_buttons.
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kPatternList, m_patternList);
    DDX_Control(dx, kPatternPicture, m_picture);
}

bool DSetup1::OnInitDialog()
{
    // The base is set up first, so the controls exist before the fonts, texts and list below are
    // applied to them.
    SSetupPage::OnInitDialog();
    RefreshActiveDoc();
    RefreshMapView();
    // Row n of the table is focus entry n+1, so kPatternEntry (1) is row 0. Reordering the rows
    // breaks the switch statements in OnKey and OnFieldAccepted.
    const SVLFocusEntry table[9] = {
        {&m_buttons[0], kPatternButton, SMsg::Key(MSG_BUTTONS, 18000)},
        {&m_buttons[1], kPatternSetupButton, SMsg::Key(MSG_BUTTONS, 18005)},
        {&m_buttons[2], kAutoRepeatButton, SMsg::Key(MSG_BUTTONS, 18007)},
        {&m_buttons[3], kSwathButton, SMsg::Key(MSG_BUTTONS, 18010)},
        {&m_buttons[4], kDirectionButton, SMsg::Key(MSG_BUTTONS, 18012)},
        {&m_buttons[5], kLogButton, SMsg::Key(MSG_BUTTONS, 18014)},
        {&m_buttons[6], kRotationButton, SMsg::Key(MSG_BUTTONS, 18016)},
        {&m_buttons[7], kFieldsButton, SMsg::Key(MSG_BUTTONS, 18018)},
        {&m_buttons[8], kFlowButton, SMsg::Key(MSG_BUTTONS, 18021)},
    };
    SetFocusTable(table, 9);
    SetDialogFont({kPatternList, kSwathText, kDirectionText, kLogText, kPatternPicture, kRotationText, kFieldsText,
                   kAutoRepeatText, kControllerText});
    // This bold 18-pixel Arial font (weight 800) is used only for the version text and the
    // CONTROLLERS label.
    m_boldFont.CreateFont(18, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kVersionText, kControllersLabel})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_boldFont);
    SetListHeights(m_patternList, true);

    // The document may be null, and every later use checks for that.
    CVelmoraDoc* doc = g_pDoc;
    // Came from the map only to change the pattern: no way further into the menus.
    if (doc && doc->m_keepPatternRequest)
        for (int id : {kSetupButton, kSetupHint})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    // OnCancel sets this flag back to false.
    if (doc)
        doc->m_setupPageOpen = true;
    // List position i shows the message at 13000 plus the pattern type that
    // PatternTypeFromListIndex(i) returns. The list therefore follows that mapping, not the order
    // of kPictures.
    for (int i = 0; i < kSelectableCount; ++i)
        m_patternList.AddString(g_MsgTable.GetPacked(SMsg::Key(MSG_PATTERN, 13000) + PatternTypeFromListIndex(i)));
    // A locked pattern also keeps OnPattern and the keypad from dropping the list.
    if (doc && doc->m_patternLocked)
        m_patternList.EnableWindow(false);

    // With a pilot name set, the caption becomes the name, a colon and a space, then the page
    // title. With no pilot name, the title stands alone.
    std::string caption = g_MsgTable.Get(MSG_SETUP, 3001);
    const std::string pilot = doc ? doc->GetPilotName() : std::string();
    if (!pilot.empty())
        caption = plat::Format("%s: %s", pilot.c_str(), caption.c_str());
    SetWindowText(caption);

    SVersionInfo version;
    // The first line holds the application's version text. The second holds the comments field of
    // the version resource.
    SetDlgItemText(kVersionText, "Quillet " + theApp.m_versionText + "\r\n" + version.GetComments());

    // LeaveCheck compares against this value to see whether the pilot changed the type on this
    // page.
    m_typeAtOpening = g_Swathing.GetPatternType();
    // The timer fires every 1000 ms. OnExit kills it.
    SetTimer(kControllerTimer, 1000);
    // On the first refresh, a type that cannot be picked from the list is already replaced by
    // back-to-back.
    RefreshPage();
    return true;
}

void DSetup1::OnCancel()
{
    CVelmoraDoc* doc = g_pDoc;
    // This clears the flag that OnInitDialog set.
    if (doc)
        doc->m_setupPageOpen = false;
    // The pilot came from the map to change the pattern: the map takes the last pattern up again
    // with the type and width chosen here.
    if (doc && doc->m_keepPatternRequest)
        if (CVelmoraView* view = g_pView)
            view->PostMessage(ID_CPA_PTTN, 0, 0);
    // PostMessage only queues ID_CPA_PTTN, so the view handles it after this handler and the
    // base's cancel have returned.
    SSetupPage::OnCancel();
}

void DSetup1::OnTimer(uintptr_t id)
{
    // Only the controller timer is handled here.
    if (id != kControllerTimer)
        return;
    // The text is rewritten only when the detected kind differs from the kind last shown. For kind
    // kSecondGenerationKind it is rewritten on every tick.
    const int kind = g_FlowControl.GetControllerKind();
    if (kind == m_shownKind && kind != kSecondGenerationKind)
        return;
    if (CVelmoraDoc* doc = g_pDoc)
        SetDlgItemText(kControllerText, doc->GetControllerTypeText());
    // m_shownKind starts at -1, so the first tick writes the text unless the kind is also -1.
    m_shownKind = kind;
}

void DSetup1::ShowSwathWidth()
{
    // For example, 9.144 m shows "   9.1" plus the metric unit text, or "  30.0" plus the foot
    // unit text when XTrack is not metric.
    const double metres = g_Swathing.GetSwathWidth();
    if (g_Units.XTrack == UNITS_METRIC)
        SetDlgItemText(kSwathText, plat::Format("%6.1f %s", metres, g_MsgTable.Get(MSG_MAIN, 1101).c_str()));
    else
        SetDlgItemText(kSwathText,
                       plat::Format("%6.1f %s", metres * kFeetPerMetre, g_MsgTable.Get(MSG_MAIN, 1071).c_str()));
}

void DSetup1::RefreshPage()
{
    // The type is mapped to a list index and back again. If the round trip does not return the
    // same type, the type is not among the nine selectable ones.
    int type = g_Swathing.GetPatternType();
    int index = PatternListIndexFromType(type);
    if (PatternTypeFromListIndex(index) != type) {
        // A type the pilot cannot pick (from an older file): say so and fly back-to-back.
        ShowConfirmBox(plat::Format(g_MsgTable.Get(MSG_SETUP, 3805), type), CONFIRM_BUTTON_YES, 0);
        // Both the controller and the local copies are reset, so the picture and the visibility
        // checks below use back-to-back.
        g_Swathing.SetPatternType(PT_BACK_TO_BACK);
        type = PT_BACK_TO_BACK;
        index = 0;
    }
    m_patternList.SetCurSel(index);
    // PATTERN SETUP is shown only for QuickTrack X. OnPatternSetup checks the type again.
    if (CWnd* setup = GetDlgItem(kPatternSetupButton))
        setup->ShowWindow(type == PT_QUICKTRACK_X ? SW_SHOW : SW_HIDE);

    // The code treats DisplayMode 1 as night, which selects the night pictures.
    const bool night = g_pDoc && g_pDoc->DisplayMode == 1;
    // If the load fails, the control keeps the picture it already had.
    if (m_pictureBitmap.LoadBitmap(PatternPicture(type, night)))
        m_picture.SetBitmap(m_pictureBitmap);
    if (night)
        SetWindowText("");
    // Rotation and total fields apply only to the multi-field pattern, so their buttons and texts
    // are hidden for every other type.
    const bool multi = type == PT_MULTI_BACK_TO_BACK;
    for (int id : {kRotationButton, kRotationText, kFieldsButton, kFieldsText})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(multi ? SW_SHOW : SW_HIDE);
    FocusItem(-1);

    ShowSwathWidth();
    SetDlgItemText(kDirectionText, g_MsgTable.Get(MSG_MAIN, g_Swathing.GetDirection() == PD_RIGHT ? 1518 : 1517));
    SetDlgItemText(kLogText, g_MsgTable.Get(MSG_MAIN, g_Logging.IsLoggingOn() ? 1031 : 1032));

    // A temporary pattern is built only to ask whether it has a C point. If the factory returns
    // null, the pattern counts as not repeatable.
    const std::unique_ptr<SPattern> sample = CreatePattern(type);
    const bool repeatable = sample && sample->HasPointC() && !multi;
    for (int id : {kAutoRepeatButton, kAutoRepeatText})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(repeatable);
    // Switching to a type that cannot repeat also turns auto repeat off in the controller, so the
    // text below reads off.
    if (!repeatable)
        g_Swathing.SetAutoRepeatPattern(false);
    SetDlgItemText(kAutoRepeatText, g_MsgTable.Get(MSG_MAIN, g_Swathing.GetAutoRepeatPattern() ? 1021 : 1022));

    // Any RotateMode other than ROTATE_HALF is shown as FULL.
    SetDlgItemText(kRotationText, RotateMode == ROTATE_HALF ? "HALF" : "FULL");
    SetDlgItemText(kFieldsText, plat::Format("%d", TotalFields.load()));
    if (CVelmoraDoc* doc = g_pDoc)
        SetDlgItemText(kControllerText, doc->GetControllerTypeText());
    Invalidate();
}

void DSetup1::LeaveCheck()
{
    // Nothing happens if the type is the one the page opened with, or if guidance is engaged.
    if (g_Swathing.GetPatternType() == m_typeAtOpening || g_Swathing.IsEngaged())
        return;
    g_Swathing.ResetABLineCount();
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_patternLocked = false;
}

void DSetup1::OnExit()
{
    LeaveCheck();
    // The timer is stopped before the base tears the page down, so no tick arrives afterwards.
    KillTimer(kControllerTimer);
    SSetupPage::OnExit();
}

void DSetup1::OnPattern()
{
    // With the pattern locked the list is not dropped, but the change handling below still runs.
    if (!(g_pDoc && g_pDoc->m_patternLocked))
        DropList(m_patternList);
    OnPatternChanged();
}

void DSetup1::OnPatternChanged()
{
    // Only touch input reads the type back from the list. In keypad mode, ListKey has already set
    // it through SelectPatternType.
    if (theApp.InputMode == INPUT_TOUCH) {
        const int type = PatternTypeFromListIndex(m_patternList.GetCurSel());
        // If the list position maps to PT_NONE, the current type is kept.
        if (type != PT_NONE)
            g_Swathing.SetPatternType(type);
    }
    CVelmoraView* view = g_pView;
    // While the rotate-AB edit is active, the pattern restarts even if it is locked, and the open
    // rotate popup is asked to refresh its swath dialog.
    if (view && view->m_rotateABEditMode) {
        g_Swathing.RestartPattern();
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            if (DPolyRotateAB* popup = frame->GetPolyRotateAB(); popup && popup->m_hWnd)
                popup->PostMessage(ID_RP_SWATH_DLG, 0, 0);
    } else if (!(g_pDoc && g_pDoc->m_patternLocked)) {
        // Outside that edit mode, a locked pattern is not restarted.
        g_Swathing.RestartPattern();
        if (g_pInfoView && g_pInfoView->m_hWnd)
            g_pInfoView->Invalidate();
    }
    if (view)
        view->UpdateSwathButtonTexts();
    RefreshPage();
}

void DSetup1::OnSwathWidth()
{
    const bool metric = g_Units.XTrack == UNITS_METRIC;
    // The keypad's popup takes the same (CKeypadSup::EditSwathWidth).
    NumberEntry entry = CKeypadSup::SwathWidthEntry();
    entry.title = g_MsgTable.Get(MSG_SETUP, 3101);
    entry.width = 5;
    const double metres = g_Swathing.GetSwathWidth();
    double typed = 0.0;
    // The pad shows and takes values in the user's unit. For example, 30 typed in feet is stored
    // as 9.144 m.
    if (EditOnPad(entry, metric ? metres : metres * kFeetPerMetre, false, typed))
        g_Swathing.SetSwathWidth(metric ? typed : typed * kMetresPerFoot);
    // The page is refreshed even when the pad is cancelled.
    RefreshPage();
}

void DSetup1::OnDirection()
{
    // Any direction other than PD_RIGHT becomes PD_RIGHT.
    g_Swathing.SetDirection(g_Swathing.GetDirection() == PD_RIGHT ? PD_LEFT : PD_RIGHT);
    SetDlgItemText(kDirectionText, g_MsgTable.Get(MSG_MAIN, g_Swathing.GetDirection() == PD_RIGHT ? 1518 : 1517));
}

void DSetup1::OnLog()
{
    // The text is updated before the menus switch to the logging screen.
    SetDlgItemText(kLogText, g_MsgTable.Get(MSG_MAIN, g_Logging.IsLoggingOn() ? 1031 : 1032));
    g_Menus.GoToScreen(kLoggingScreen);
}

void DSetup1::OnRotation()
{
    // Any mode other than ROTATE_HALF becomes ROTATE_HALF.
    RotateMode = RotateMode == ROTATE_HALF ? ROTATE_FULL : ROTATE_HALF;
    RefreshPage();
}

void DSetup1::OnTotalFields()
{
    // This is a fresh entry: one digit with no decimals.
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_SETUP, 3102);
    entry.width = 1;
    entry.decimals = 0;
    // A pattern holds ten lines and [Last Pattern] reads back 1 to 9: the pad takes no more.
    entry.minimum = kMinFields;
    entry.maximum = kMaxFields;
    double typed = 0.0;
    // The value is rounded down and checked against 1 to 9 again, so an out-of-range value leaves
    // TotalFields unchanged.
    if (EditOnPad(entry, TotalFields.load(), true, typed)) {
        const int fields = static_cast<int>(std::floor(typed));
        if (fields >= kMinFields && fields <= kMaxFields)
            TotalFields = fields;
    }
    RefreshPage();
}

void DSetup1::OnPatternSetup()
{
    // LeaveCheck runs even when the type is not QuickTrack X and the button then does nothing
    // more.
    LeaveCheck();
    if (g_Swathing.GetPatternType() != PT_QUICKTRACK_X)
        return;
    // The pattern setup screen reads this remembered type.
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_rememberedPatternType = PT_QUICKTRACK_X;
    g_Menus.GoToScreen(kPatternSetupScreen);
}

void DSetup1::OnAutoRepeat()
{
    g_Swathing.SetAutoRepeatPattern(!g_Swathing.GetAutoRepeatPattern());
    RefreshPage();
}

void DSetup1::OnFlow()
{
    g_Menus.GoToScreen(kFlowScreen);
}

bool DSetup1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // A new selection in the pattern list takes the same path as the PATTERN button's change
    // handling.
    if (code == CBN_SELCHANGE && id == kPatternList) {
        OnPatternChanged();
        return true;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        // SETUP runs LeaveCheck before moving to setup page 2, the same as F1 in OnKey.
        case kSetupButton:
            LeaveCheck();
            g_Menus.GoToScreen(kSetup2Screen);
            return true;
        case kPatternButton: OnPattern(); return true;
        case kSwathButton: OnSwathWidth(); return true;
        case kDirectionButton: OnDirection(); return true;
        case kLogButton: OnLog(); return true;
        case kRotationButton: OnRotation(); return true;
        case kFieldsButton: OnTotalFields(); return true;
        case kPatternSetupButton: OnPatternSetup(); return true;
        case kAutoRepeatButton: OnAutoRepeat(); return true;
        case kFlowButton: OnFlow(); return true;
        default: break;
        }
    }
    // Anything not handled here, EXIT included, goes to the base.
    return SSetupPage::OnCommand(wParam, lParam);
}

void DSetup1::OnFieldAccepted()
{
    DFieldEditSup* popup = GetFieldEdit();
    if (!popup)
        return;
    // Text that cannot be read as a number gives no value. It is then accepted without changing
    // anything, which just closes the popup.
    const std::optional<double> typed = CKeypadSup::ReadPopupValue(popup->m_resultText);
    const double value = typed.value_or(0.0);
    bool accepted = false;
    if (!typed) {
        accepted = true;
    } else if (m_focusIndex == kSwathEntry) {
        // The width is checked in the user's unit and converted to metres only if it passes.
        accepted = CKeypadSup::TakesSwathWidth(value);
        if (accepted)
            g_Swathing.SetSwathWidth(g_Units.XTrack == UNITS_METRIC ? value : value * kMetresPerFoot);
    } else if (m_focusIndex == kFieldsEntry) {
        // A value above 0 and below 10 is rounded down, so 3.7 stores 3.
        accepted = value > 0.0 && value < kMaxFields + 1;
        if (accepted)
            TotalFields = static_cast<int>(std::floor(value));
    } else {
        accepted = true;
    }
    if (!accepted) {
        // A rejected value clears the popup's text and leaves the popup open for another try.
        popup->SetText("");
        return;
    }
    // Once a value is accepted, list mode ends and the popup closes. If the flow entry has focus,
    // the page then goes on to the flow screen.
    m_listActive = false;
    EndFieldEdit();
    if (m_focusIndex == kFlowEntry)
        OnFlow();
}

void DSetup1::SelectPatternType(int type)
{
    // The type is set in the controller and the list together, so both show the same pattern.
    g_Swathing.SetPatternType(type);
    m_patternList.SetCurSel(PatternListIndexFromType(type));
}

void DSetup1::CloseList()
{
    // Leaving list mode refreshes the page so the picture and the dependent controls follow the
    // new type.
    CloseListForKeypad(m_patternList);
    m_listActive = false;
    RefreshPage();
}

void DSetup1::ListKey(int key)
{
    // StepIndex picks the new position among the nine entries from the key and kWrap. The type is
    // applied at once, so the controller follows every step.
    const int index = StepIndex(m_patternList.GetCurSel(), kSelectableCount, key, kWrap);
    SelectPatternType(PatternTypeFromListIndex(index));
}

int DSetup1::OnKey(int key)
{
    // F1 acts as SETUP and F4 as EXIT. A return of 0 marks a key as used, and returning the key
    // hands it back unhandled.
    if (key == static_cast<int>(VK_F1)) {
        LeaveCheck();
        g_Menus.GoToScreen(kSetup2Screen);
        return 0;
    }
    if (key == static_cast<int>(VK_F4)) {
        OnExit();
        return 0;
    }
    // An open field-edit popup gets keys first. A cancelled edit also ends list mode.
    if (FieldEditKey(key)) {
        if (key == DFieldEditSup::kCancelled)
            m_listActive = false;
        return 0;
    }
    // VK_BACK acts as save or select, and VK_RIGHT as enter.
    const bool save = IsKey(key, VK_BACK);
    const bool enter = IsKey(key, VK_RIGHT);
    // In list mode, save opens or closes the drop-down, up and down step the type, and enter
    // closes the list. Every other key is handed back.
    if (m_listActive && m_focusIndex == kPatternEntry) {
        if (save) {
            if (m_patternList.GetDroppedState()) {
                CloseList();
            } else {
                OpenListForKeypad(m_patternList);
                OnPattern();
            }
            return 0;
        }
        if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
            ListKey(key);
            return 0;
        }
        if (enter) {
            CloseList();
            return 0;
        }
        return key;
    }
    // Outside list mode, only save and enter act on the focused entry.
    if (!save && !enter)
        return key;
    switch (m_focusIndex) {
    case kPatternEntry:
        // A locked pattern swallows the key without opening the list.
        if (g_pDoc && g_pDoc->m_patternLocked)
            break;
        m_listActive = true;
        OpenListForKeypad(m_patternList);
        break;
    case kPatternSetupEntry: OnPatternSetup(); break;
    case kAutoRepeatEntry: OnAutoRepeat(); break;
    case kSwathEntry:
        if (CVelmoraView* view = g_pView) {
            m_listActive = true;
            view->GetKeypadSup()->EditSwathWidth();
            // Focus navigation stays off while either the field-edit popup or the keypad popup is
            // up.
            m_navigationOff = GetFieldEdit() != nullptr || view->GetKeypadSup()->GetPopup() != nullptr;
        }
        break;
    case kDirectionEntry: OnDirection(); break;
    case kLogEntry: OnLog(); break;
    case kRotationEntry: OnRotation(); break;
    case kFieldsEntry:
        if (CVelmoraView* view = g_pView) {
            m_listActive = true;
            view->GetKeypadSup()->EditTotalFields();
            // The pad's limits: a pattern holds no more fields.
            if (DFieldEditSup* popup = view->GetKeypadSup()->GetPopup())
                popup->SetPrompt(2, RangeText(kMinFields, kMaxFields, 0));
            m_navigationOff = view->GetKeypadSup()->GetPopup() != nullptr;
        }
        break;
    case kFlowEntry: OnFlow(); break;
    // A focus index outside the nine entries hands the key back.
    default: return key;
    }
    return 0;
}
