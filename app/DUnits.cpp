/*
 * Builds and runs the units page: three drop-down lists (local time offset, global unit system,
 * coordinate format) and a read-only laser offset field, each opened from a button. The
 * Select...FromSetting methods put stored values into the lists. TakeOffset, ApplyUnitSystem,
 * TakeCoordinateFormat and SetLaserOffset write chosen values back to the document, g_Units,
 * CoordinatesFormat, the GPS and the laser device. By touch a list change is taken from its
 * CBN_SELCHANGE notice. By keypad VK_BACK or VK_RIGHT opens a list; while m_navigationOff is set,
 * UP/DOWN step it and a second VK_BACK or VK_RIGHT ends the edit in EndListEdit. The laser offset
 * is kept in metres and shown in centimetres or inches following g_Units.XTrack.
 */
#include "app/DUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SGps.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/ViewSettings.h"

namespace {

// The zones named beside an offset, by the offset in half hours.
struct Zone {
    // Offset from UTC in half hours; for example 11 is +5.5 hours.
    int halfHours;
    const char* name;
};
// Each halfHours value appears once, so an offset gets at most one name; an offset not listed,
// such as 27, gets none.
constexpr Zone kZones[] = {
    {28, "Line Is."}, {26, "NZDT"},     {24, "NZST"},     {22, "AEDT"},    {21, "ACDT"},    {20, "AEST"},
    {19, "ACST"},     {18, "JST"},      {16, "AWST"},     {14, "VST"},     {13, "NST"},     {12, "NOVST"},
    {11, "IST"},      {10, "PLT"},      {8, "NET"},       {7, "MET"},      {6, "EAT"},      {4, "EET"},
    {2, "MET,BST"},   {0, "GMT,UTC"},   {-2, "CAT"},      {-4, "BRST"},    {-6, "ADT"},     {-7, "NFT"},
    {-8, "AST,EDT"},  {-10, "EST,CDT"}, {-12, "CST,MDT"}, {-14, "MST,PDT"}, {-16, "PST,AKDT"}, {-18, "AKST,HDT"},
    {-20, "HST"},     {-22, "MIT"},
};
// List item 0 is +14 hours (28 half hours); each later item is half an hour less.
constexpr int kFirstHalfHours = 28;
// Two offsets closer than this (hours) are the same entry.
constexpr double kOffsetMatch = 0.2;

// The Global Units list's lines by system, and the system of each line.
constexpr const char* kGlobalNames[] = {"US", "Metric", "Nautical"};
// Parallel to kGlobalNames: item i is named kGlobalNames[i] and means system kListSystems[i].
constexpr int kListSystems[] = {UNITS_US, UNITS_METRIC, UNITS_NAUTICAL};

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
// A drop-down list with no typed entry.
constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DUnits::kTemplate, "Units", true);
    t.items.push_back({DUnits::kOffsetButton, "BUTTON", "Local Time\nOffset", kShown, 10, 30, 110, 34});
    t.items.push_back({DUnits::kOffsetList, "COMBOBOX", "", kList, 130, 36, 250, 190});
    t.items.push_back({DUnits::kGlobalButton, "BUTTON", "Global Units", kShown, 10, 76, 110, 34});
    t.items.push_back({DUnits::kGlobalList, "COMBOBOX", "", kList, 130, 82, 150, 110});
    t.items.push_back({DUnits::kCoordinatesButton, "BUTTON", "Coordinates", kShown, 10, 122, 110, 34});
    t.items.push_back({DUnits::kCoordinatesList, "COMBOBOX", "", kList, 130, 128, 170, 110});
    t.items.push_back({DUnits::kLaserButton, "BUTTON", "Altivex\nOffset", kShown, 10, 168, 110, 34});
    // Read-only: the value changes only through the number pad or the field editor.
    t.items.push_back({DUnits::kLaserValue, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_RIGHT, 130, 176, 70, 18});
    t.items.push_back({DUnits::kLaserUnit, "STATIC", "Inches", WS_VISIBLE | SS_LEFT, 206, 178, 110, 16});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

std::string DUnits::OffsetText(int index)
{
    // For example, index 0 gives 28 half hours and "  14.0 hours (Line Is.)". Index 36 gives -8
    // and "  -4.0 hours (AST,EDT)".
    const int halfHours = kFirstHalfHours - index;
    std::string text = plat::Format("%6.1f hours", halfHours / 2.0);
    for (const Zone& zone : kZones)
        if (zone.halfHours == halfHours)
            text += plat::Format(" (%s)", zone.name);
    return text;
}

int DUnits::SystemOfListIndex(int index)
{
    // Any out-of-range index, including -1 for no selection, gives -1.
    return index >= 0 && index < static_cast<int>(std::size(kListSystems)) ? kListSystems[index] : -1;
}

int DUnits::ListIndexOfSystem(int system)
{
    for (int i = 0; i < static_cast<int>(std::size(kListSystems)); ++i)
        if (kListSystems[i] == system)
            return i;
    // A system the list doesn't hold gives -1, which is then passed to SetCurSel.
    return -1;
}

DUnits::DUnits(CWnd* parent) : SSetupPage(kTemplate, parent, kUnitsScreen, MSG_SETUP)
{
    SetFieldButtons({{kLaserValue, kLaserButton}});
    OpenPage(kTemplate, parent);
}

void DUnits::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Same order as the focus table built in OnInitDialog.
    const int ids[4] = {kOffsetButton, kGlobalButton, kCoordinatesButton, kLaserButton};
    for (int i = 0; i < 4; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kOffsetList, m_offsetList);
    DDX_Control(dx, kGlobalList, m_globalList);
    DDX_Control(dx, kCoordinatesList, m_coordinatesList);
}

bool DUnits::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[4] = {
        {&m_buttons[0], kOffsetButton, SMsg::Key(MSG_BUTTONS, 19000)},
        {&m_buttons[1], kGlobalButton, SMsg::Key(MSG_BUTTONS, 19002)},
        {&m_buttons[2], kCoordinatesButton, SMsg::Key(MSG_BUTTONS, 19004)},
        {&m_buttons[3], kLaserButton, SMsg::Key(MSG_BUTTONS, 19006)},
    };
    SetFocusTable(table, 4);
    SetDialogFont({kOffsetList, kGlobalList, kCoordinatesList, kLaserValue, kLaserUnit});
    for (CComboBox* list : {&m_offsetList, &m_globalList, &m_coordinatesList})
        SetListHeights(*list, true);

    for (int i = 0; i < kOffsetCount; ++i)
        m_offsetList.AddString(OffsetText(i));
    for (const char* name : kGlobalNames)
        m_globalList.AddString(name);
    // kCoordinateFormatNames ends with a null pointer, which stops the loop.
    for (int i = 0; kCoordinateFormatNames[i]; ++i)
        m_coordinatesList.AddString(kCoordinateFormatNames[i]);

    SelectGlobalFromSetting();
    // Must follow the AddString loops, since it reads the list's items back. It must also precede
    // SelectOffsetFromSetting, which searches m_offsets.
    FillOffsetTable();
    // The stored offset in hours (0 with no document) becomes the fallback that GetSelectedOffset
    // returns until an item is picked.
    m_lastOffset = g_pDoc ? g_pDoc->m_gmtOffsetMinutes / 60.0 : 0.0;
    SelectOffsetFromSetting();
    SelectCoordinatesFromSetting();

    // With no laser device the three laser controls are disabled, and m_hasLaser keeps both
    // EditLaserOffset and the keypad path from opening an editor.
    m_hasLaser = CAltivexDev::Instance() != nullptr;
    if (!m_hasLaser)
        for (int id : {kLaserButton, kLaserValue, kLaserUnit})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(false);
    ShowLaserOffset();
    return true;
}

void DUnits::FillOffsetTable()
{
    // Capped at kOffsetCount so m_offsets is never written past its size.
    m_offsetCount = std::min(m_offsetList.GetCount(), kOffsetCount);
    // The hours come from the list's own text: strtod skips the leading spaces and stops at "
    // hours", so "  -4.0 hours (AST,EDT)" gives -4.0.
    for (int i = 0; i < m_offsetCount; ++i)
        m_offsets[i] = std::strtod(m_offsetList.GetLBText(i).c_str(), nullptr);
}

int DUnits::FindOffsetIndex(double hours) const
{
    // Items are 0.5 hours apart, so at most one lies within kOffsetMatch. For example 5.6 finds
    // the 5.5 item, while 5.75 is 0.25 from both neighbours and finds none.
    for (int i = 0; i < m_offsetCount; ++i)
        if (std::fabs(m_offsets[i] - hours) < kOffsetMatch)
            return i;
    return -1;
}

double DUnits::GetSelectedOffset()
{
    const int index = m_offsetList.GetCurSel();
    // With no selection (-1), or an index past the table, the previous offset is kept and
    // returned.
    if (index >= 0 && index < m_offsetCount)
        m_lastOffset = m_offsets[index];
    return m_lastOffset;
}

void DUnits::TakeOffset()
{
    // Hours become whole minutes rounded down, so 5.5 gives 330. The document keeps minutes and
    // the GPS is given minutes × 60, here 19800.
    const int minutes = static_cast<int>(std::floor(GetSelectedOffset() * 60.0));
    if (g_pDoc)
        g_pDoc->m_gmtOffsetMinutes = minutes;
    if (SGps* gps = theApp.g_pGps)
        gps->SetLocalOffset(minutes * 60.0);
}

void DUnits::SelectOffsetFromSetting()
{
    // An offset matching no item passes -1 to SetCurSel.
    m_offsetList.SetCurSel(FindOffsetIndex(g_pDoc ? g_pDoc->m_gmtOffsetMinutes / 60.0 : 0.0));
}

void DUnits::SelectGlobalFromSetting()
{
    m_globalList.SetCurSel(ListIndexOfSystem(g_Units.UnitSystem));
}

void DUnits::SelectCoordinatesFromSetting()
{
    const int format = CoordinatesFormat;
    // A stored format other than 0 or 1 is shown as item 2.
    m_coordinatesList.SetCurSel(format == 0 || format == 1 ? format : 2);
}

void DUnits::TakeCoordinateFormat()
{
    const int index = m_coordinatesList.GetCurSel();
    // Items 0 and 1 store their own index; item 2, any later item and no selection (-1) all store
    // 2.
    CoordinatesFormat = index == 0 || index == 1 ? index : 2;
}

void DUnits::ApplyUnitSystem()
{
    const int system = SystemOfListIndex(m_globalList.GetCurSel());
    // With no selection the quantities keep their units, but UnitsInEffect below is still brought
    // in line with UnitSystem.
    if (system >= 0) {
        g_Units.UnitSystem = system;
        // Nautical is nautical only for distances and speeds; the rest read as US.
        const int others = system == UNITS_NAUTICAL ? UNITS_US : system;
        g_Units.Distance = system;
        g_Units.Speed = system;
        // For US or Metric, `others` equals `system`, so all seven quantities get the same system.
        for (std::atomic<int>* unit : {&g_Units.Volume, &g_Units.Area, &g_Units.Altitude, &g_Units.XTrack,
                                       &g_Units.Temperature})
            *unit = others;
    }
    // EndListEdit compares these two to tell whether a keypad change is still to be applied.
    g_Units.UnitsInEffect = g_Units.UnitSystem.load();
    SelectGlobalFromSetting();
    // XTrack may have changed, and with it the choice between centimetres and inches for the
    // laser.
    ShowLaserOffset();
}

bool DUnits::CentimetresShown() const
{
    // A Metric XTrack shows centimetres. US shows inches, and so does Nautical, since
    // ApplyUnitSystem gives XTrack US.
    return g_Units.XTrack != UNITS_US;
}

void DUnits::ShowLaserOffset()
{
    const double metres = g_pDoc ? g_pDoc->m_laserOffset.load() : 0.0;
    const bool centimetres = CentimetresShown();
    const double shown = ToShownUnit(centimetres ? UC_METRES_CENTIMETRES : UC_METRES_INCHES, metres);
    // A value of zero or less shows "0.0"; a shown 12.5 appears as "-12.5".
    SetDlgItemText(kLaserUnit, g_MsgTable.Get(MSG_MAIN, centimetres ? 1132 : 1130));
    // The offset lowers the height read: it is shown as a negative number.
    SetDlgItemText(kLaserValue, shown > 0.0 ? plat::Format("-%.1f", shown) : std::string("0.0"));
}

void DUnits::SetLaserOffset(double metres)
{
    // Kept in metres in the document and also sent to the laser device when one exists.
    if (g_pDoc)
        g_pDoc->m_laserOffset = metres;
    if (CAltivexDev* laser = CAltivexDev::Instance())
        laser->SetOffset(metres);
    ShowLaserOffset();
}

void DUnits::EditLaserOffset()
{
    if (!m_hasLaser)
        return;
    // Centimetres take up to 4 whole digits and inches 3 with one decimal, both from 0 to the
    // kMaxLaser limit for the unit shown. The pad starts on the current offset in that unit.
    const bool centimetres = CentimetresShown();
    const UnitConversionId unit = centimetres ? UC_METRES_CENTIMETRES : UC_METRES_INCHES;
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_PROMPT, 30370);
    entry.minimum = 0.0;
    if (centimetres) {
        entry.width = 4;
        entry.decimals = 0;
        entry.maximum = kMaxLaserCentimetres;
        entry.units = g_MsgTable.Get(MSG_MAIN, 1132);
    } else {
        entry.width = 3;
        entry.decimals = 1;
        entry.maximum = kMaxLaserInches;
        entry.units = g_MsgTable.Get(MSG_MAIN, 1130);
    }
    double typed = 0.0;
    // When the pad returns false the offset is left alone and only redrawn; otherwise the typed
    // number is converted back to metres.
    if (EditOnPad(entry, ToShownUnit(unit, g_pDoc ? g_pDoc->m_laserOffset.load() : 0.0), false, typed))
        SetLaserOffset(FromShownUnit(unit, typed));
    else
        ShowLaserOffset();
}

void DUnits::EndListEdit()
{
    // Every list is closed, since the edit may have used any of the three.
    for (CComboBox* list : {&m_offsetList, &m_globalList, &m_coordinatesList})
        list->ShowDropDown(false);
    m_navigationOff = false;
    // The lists show the stored settings again; an item highlighted but never taken is dropped.
    SelectGlobalFromSetting();
    SelectOffsetFromSetting();
    SelectCoordinatesFromSetting();
    // Must follow SelectGlobalFromSetting: ApplyUnitSystem reads the list's selection, which now
    // shows the UnitSystem that UP/DOWN stepped to.
    if (g_Units.UnitSystem != g_Units.UnitsInEffect)
        ApplyUnitSystem();
    ShowLaserOffset();
}

void DUnits::OnBack()
{
    // Focus index 0 is the state in which OnCommand applies a Global Units change at once; it is
    // set before the base handler runs.
    m_focusIndex = 0;
    SSetupPage::OnBack();
}

void DUnits::OnExit()
{
    m_focusIndex = 0;
    SSetupPage::OnExit();
}

bool DUnits::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        // Touch path: each button drops its list, or opens the laser pad.
        case kOffsetButton: DropList(m_offsetList); return true;
        case kGlobalButton: DropList(m_globalList); return true;
        case kCoordinatesButton: DropList(m_coordinatesList); return true;
        case kLaserButton: EditLaserOffset(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE) {
        // Offset and coordinate changes are taken here only in touch input; keypad stepping takes
        // them in OnKey. Global Units applies here only at focus index 0. Every selection change
        // is reported handled, whether taken or not.
        const bool touch = theApp.InputMode == INPUT_TOUCH;
        if (id == kOffsetList && touch)
            TakeOffset();
        else if (id == kGlobalList && m_focusIndex == 0)
            ApplyUnitSystem();
        else if (id == kCoordinatesList && touch)
            TakeCoordinateFormat();
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DUnits::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // While a list edit is on, VK_BACK or VK_RIGHT ends it instead of opening anything.
        if (m_navigationOff) {
            EndListEdit();
            return 0;
        }
        switch (m_focusIndex) {
        case kOffsetEntry:
            // The list opens on the stored offset, not on an item left highlighted earlier.
            SelectOffsetFromSetting();
            OpenListForKeypad(m_offsetList);
            break;
        case kGlobalEntry: OpenListForKeypad(m_globalList); break;
        case kCoordinatesEntry: OpenListForKeypad(m_coordinatesList); break;
        case kLaserEntry: {
            if (!m_hasLaser)
                break;
            const double metres = g_pDoc ? g_pDoc->m_laserOffset.load() : 0.0;
            const std::string prompt = g_MsgTable.Get(MSG_PROMPT, 30370);
            std::string range;
            std::string text;
            int mode = DFieldEditSup::kDigits;
            // Centimetres use digit-only entry, inches decimal entry. The range text is only shown
            // to the pilot; AcceptFieldEdit checks the kMaxLaser limits.
            if (CentimetresShown()) {
                range = plat::Format("0 - 1500 %s", g_MsgTable.Get(MSG_MAIN, 1132).c_str());
                text = plat::Format("%.0f", ToShownUnit(UC_METRES_CENTIMETRES, metres));
            } else {
                mode = DFieldEditSup::kDecimal;
                range = plat::Format("0 - 600 %s", g_MsgTable.Get(MSG_MAIN, 1130).c_str());
                text = plat::Format("%.1f", ToShownUnit(UC_METRES_INCHES, metres));
            }
            OpenFieldEdit(mode, prompt, range, &text);
            break;
        }
        default: break;
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // Outside a list edit, UP/DOWN are returned as they came.
        if (!m_navigationOff)
            return key;
        switch (m_focusIndex) {
        case kOffsetEntry: {
            int index = m_offsetList.GetCurSel();
            // With no selection, stepping starts from the stored offset, or from m_lastOffset when
            // there is no document.
            if (index < 0)
                index = FindOffsetIndex(g_pDoc ? g_pDoc->m_gmtOffsetMinutes / 60.0 : m_lastOffset);
            m_offsetList.SetCurSel(StepIndex(index, m_offsetCount, key, kPastEndToFirst));
            // Each step is applied at once to the document and the GPS.
            TakeOffset();
            break;
        }
        case kGlobalEntry: {
            const int index = StepIndex(m_globalList.GetCurSel(), m_globalList.GetCount(), key, kWrap);
            m_globalList.SetCurSel(index);
            // Applied to the seven quantities when the edit ends.
            g_Units.UnitSystem = SystemOfListIndex(index);
            break;
        }
        case kCoordinatesEntry:
            m_coordinatesList.SetCurSel(StepIndex(m_coordinatesList.GetCurSel(), m_coordinatesList.GetCount(), key, kWrap));
            // Each step stores the coordinate format at once.
            TakeCoordinateFormat();
            break;
        default: break;
        }
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        // Only the laser entry uses the field editor's value; for any other entry acceptance just
        // closes the editor.
        if (m_focusIndex != kLaserEntry) {
            EndFieldEdit();
            return 0;
        }
        const bool centimetres = CentimetresShown();
        const UnitConversionId unit = centimetres ? UC_METRES_CENTIMETRES : UC_METRES_INCHES;
        // The typed value is checked against 0 and the shown unit's limit; the callback converts
        // it back to metres and stores it.
        AcceptFieldEdit(0.0, centimetres ? kMaxLaserCentimetres : kMaxLaserInches,
                        [&](double typed) { SetLaserOffset(FromShownUnit(unit, typed)); });
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        // Cancelling closes the editor and leaves the offset as it was.
        EndFieldEdit();
        return 0;
    }
    // Every other key gets the shared handling of StandardKey.
    return StandardKey(key);
}
