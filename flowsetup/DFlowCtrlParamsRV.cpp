/*
 * Builds the flow-setup page with one column per flow-controller channel: meter calibration,
 * target rate and tank contents, plus a Reset for the contents. A click on a column's button opens
 * a number pad; the target and volume pads open only in touch mode. With the keypad, the focus
 * index names an Entry, PressEntry opens the matching popup, and OnFieldAccepted writes the typed
 * value back. Every accepted value goes straight into the flow controller, the document's tank or
 * the prescription map's default rate, and Refresh then rereads all of them into the fields.
 * kColumns ties each channel to its control ids, so the template, the field-button pairs and
 * Refresh all walk the same table.
 */
#include "flowsetup/DFlowCtrlParamsRV.h"

#include <limits>
#include <utility>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flowsetup/FlowPageUnits.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinGdi.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"

namespace {

using P = DFlowCtrlParamsRV;

// One channel's controls, column by column.
struct Column {
    int group, meterCalButton, meterCalField, zFactor, targetButton, targetField, rateUnit, volumeButton,
        volumeField, volumeUnit, resetButton;
    const char* name;
    // Message-table ids (MSG_FLOW) of the titles on the meter calibration, target rate and volume
    // pads and popups.
    uint16_t meterCalTitle, targetTitle, volumeTitle;
};
// Row 0 is channel 1 and row 1 is channel 2; every per-channel lookup picks its row with second ?
// 1 : 0.
constexpr Column kColumns[2] = {
    {P::kGroup1, P::kMeterCalButton1, P::kMeterCalField1, P::kZFactor1, P::kTargetButton1, P::kTargetField1,
     P::kRateUnit1, P::kVolumeButton1, P::kVolumeField1, P::kVolumeUnit1, P::kResetButton1, " Controller 1 ", 6522,
     6518, 6526},
    {P::kGroup2, P::kMeterCalButton2, P::kMeterCalField2, P::kZFactor2, P::kTargetButton2, P::kTargetField2,
     P::kRateUnit2, P::kVolumeButton2, P::kVolumeField2, P::kVolumeUnit2, P::kResetButton2, " Controller 2 ", 6524,
     6520, 6528},
};

// Lays the two columns side by side, then the auto-boom pair, the prescription-map button and the
// SETUP/CANCEL/EXIT strip along the right edge.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(P::kTemplate, "Dual Flow Setup Parameters");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kField = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_RIGHT;
    constexpr uint32_t kLabel = WS_VISIBLE | SS_CENTER;
    for (int c = 0; c < 2; ++c) {
        const Column& k = kColumns[c];
        // Columns start 155 units apart and each group box is 150 wide, so column 0 spans x 3 to
        // 153 and column 1 spans 158 to 308, leaving a 5-unit gap.
        const int x = 3 + 155 * c;
        t.items.push_back({k.group, "BUTTON", k.name, WS_VISIBLE | BS_GROUPBOX, x, 3, 150, 230});
        // Wide enough for "Calibration" inside the keypad's frame.
        t.items.push_back({k.meterCalButton, "BUTTON", "Meter\nCalibration", kButton, x + 7, 16, 74, 34});
        t.items.push_back({k.meterCalField, "EDIT", "", kField, x + 84, 20, 61, 20});
        t.items.push_back({k.zFactor, "STATIC", "Z Factor", kLabel, x + 84, 42, 61, 12});
        t.items.push_back({k.targetButton, "BUTTON", "Target\nRate", kButton, x + 7, 60, 70, 34});
        t.items.push_back({k.targetField, "EDIT", "", kField, x + 81, 64, 64, 20});
        t.items.push_back({k.rateUnit, "STATIC", "Gal/Acre", kLabel, x + 81, 86, 64, 12});
        t.items.push_back({k.volumeButton, "BUTTON", c == 0 ? "Volume 1" : "Volume 2", kButton, x + 7, 104, 70, 34});
        t.items.push_back({k.volumeField, "EDIT", "", kField, x + 81, 108, 64, 20});
        t.items.push_back({k.volumeUnit, "STATIC", "Gallons", kLabel, x + 81, 130, 64, 12});
        t.items.push_back({k.resetButton, "BUTTON", c == 0 ? "Reset\nVolume 1" : "Reset\nVolume 2", kButton, x + 7,
                           148, 70, 34});
    }
    // OnInitDialog hides this button and its field every time the page opens.
    t.items.push_back({P::kAutoBoomButton, "BUTTON", "Auto Boom", kButton, 10, 190, 70, 34});
    t.items.push_back({P::kAutoBoomField, "STATIC", "y/n", WS_VISIBLE | SS_LEFT, 84, 198, 40, 14});
    t.items.push_back({P::kPrescriptionMapButton, "BUTTON", "Prescription\nMap", kButton, 105, 240, 100, 34});
    // The CANCEL label sits on the back button, so pressing it runs OnBack.
    SGatePage::AddButtonStrip(t, RECT{318, 6, 417, 278},
                              {{SVLDialog::kSetupButton, "SETUP", 332, 15, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "CANCEL", 332, 104, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 332, 192, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Kept in Entry order: index i holds the button of entry i + 1, which is how the focus index can
// be compared with Entry values in OnFieldAccepted.
constexpr int kButtonIds[10] = {P::kAutoBoomButton, P::kMeterCalButton1,       P::kTargetButton1,
                                P::kVolumeButton1,  P::kResetButton1,          P::kPrescriptionMapButton,
                                P::kMeterCalButton2, P::kTargetButton2,        P::kVolumeButton2,
                                P::kResetButton2};
// One hint per button, in the same order; both meter calibration buttons share one hint, and so do
// both target rate buttons.
constexpr uint32_t kFocusTexts[10] = {
    MSG_BUTTONS << 16 | 18560, MSG_BUTTONS << 16 | 18544, MSG_BUTTONS << 16 | 18504,
    MSG_BUTTONS << 16 | 18514, MSG_BUTTONS << 16 | 18518, MSG_BUTTONS << 16 | 18506,
    MSG_BUTTONS << 16 | 18544, MSG_BUTTONS << 16 | 18504, MSG_BUTTONS << 16 | 18516,
    MSG_BUTTONS << 16 | 18520,
};

// Families 0 and 3 count as the second generation; here this only chooses the group box captions.
bool SecondGeneration()
{
    const int family = theApp.m_flowCtrlFamily.load();
    return family == 0 || family == 3;
}

// The target and volume buttons open their pads only when this holds; the keypad reaches those
// fields through PressEntry instead.
bool Touch()
{
    return theApp.InputMode.load() == INPUT_TOUCH;
}

// Does nothing when there is no document or no prescription map.
void SetMapDefaultRate(double rate)
{
    if (CVelmoraDoc* doc = g_pDoc)
        if (SPMap* map = doc->GetPrescriptionMap())
            map->SetDefaultRate(rate);
}

}  // namespace

// Screen 45, the diagnostics page, is handed to the base page as this page's setup screen.
DFlowCtrlParamsRV::DFlowCtrlParamsRV(CWnd* parent) : SSetupPage(kTemplate, parent, kDiagnosticsScreen, kNoSection)
{
    // Each edit field is paired with the button beside it: three pairs per column, six in all, set
    // before the window opens.
    std::vector<FieldButton> pairs;
    for (const Column& k : kColumns)
        pairs.insert(pairs.end(), {{k.meterCalField, k.meterCalButton},
                                   {k.targetField, k.targetButton},
                                   {k.volumeField, k.volumeButton}});
    SetFieldButtons(std::move(pairs));
    OpenPage(kTemplate, parent);
}

void DFlowCtrlParamsRV::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Binds the ten buttons to m_buttons in kButtonIds order.
    BindButtons(dx, m_buttons, kButtonIds, 10);
}

bool DFlowCtrlParamsRV::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SetButtonFocusTable(m_buttons, kButtonIds, kFocusTexts, 10);
    SetDialogFont({kRateUnit1, kGroup1, kGroup2, kAutoBoomField, kMeterCalField1, kMeterCalField2, kTargetField1,
                   kTargetField2, kVolumeField1, kVolumeField2});
    // Created only on the first init, so a repeated OnInitDialog reuses the existing font.
    if (!m_labelFont.GetSafeHandle())
        m_labelFont.CreateFont(19, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // The unit and Z Factor labels take the 19-unit-high extra-bold Arial face.
    for (int id : {kRateUnit1, kRateUnit2, kVolumeUnit1, kVolumeUnit2, kZFactor1, kZFactor2})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_labelFont);

    // For the Rivulon controller kind, or variant 0, the whole second column and the
    // prescription-map button are hidden, and the window takes another title from the message
    // table.
    if (g_FlowControl.GetControllerKind() == FCK_RIVULON || theApp.m_rv2Variant == 0) {
        ShowItems({kGroup2, kMeterCalButton2, kMeterCalField2, kTargetButton2, kTargetField2, kVolumeButton2,
                   kVolumeField2, kResetButton2, kPrescriptionMapButton, kZFactor2, kRateUnit2, kVolumeUnit2},
                  false);
        SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20710));
    }
    // The group captions depend on the generation, whatever the number of columns shown.
    const bool second = SecondGeneration();
    SetDlgItemText(kGroup1, g_MsgTable.Get(MSG_SVLDIALOG, second ? 20240 : 20147));
    SetDlgItemText(kGroup2, g_MsgTable.Get(MSG_SVLDIALOG, second ? 20241 : 20148));
    ShowItems({kAutoBoomButton, kAutoBoomField}, false);
    Refresh();
    return true;
}

// Reads both channels even when the second column is hidden, so the hidden fields still hold
// values.
void DFlowCtrlParamsRV::Refresh()
{
    CFlowControl& flow = g_FlowControl;
    CVelmoraDoc* doc = g_pDoc;
    const double meterCal[2] = {flow.GetMeterCal(), flow.GetDualMeterCal()};
    const double target[2] = {flow.GetTargetRate(), flow.DualTargetRate.load()};
    // Without a document, both volumes show as 0.
    const double volume[2] = {doc ? doc->m_sprayVolume.load() : 0.0, doc ? doc->m_dualSprayVolume.load() : 0.0};
    // Only the first three letters of the quantity name go under the volume field; for example,
    // "Gallons" becomes "Gal".
    const std::string quantity = FlowPageUnits::QuantityName().substr(0, 3);
    for (int c = 0; c < 2; ++c) {
        const Column& k = kColumns[c];
        // Seven characters wide with one decimal; for example, 1234.5 shows as " 1234.5".
        SetDlgItemText(k.meterCalField, plat::Format("%7.1f", meterCal[c]));
        SetDlgItemText(k.targetField, FlowPageUnits::RateText(target[c]));
        SetDlgItemText(k.volumeUnit, quantity);
        SetDlgItemText(k.rateUnit, FlowPageUnits::RateLabel());
        SetDlgItemText(k.volumeField, FlowPageUnits::VolumeText(volume[c]));
        SetDlgItemText(k.zFactor, g_MsgTable.Get(MSG_SVLDIALOG, 20700));
    }
}

// ---- Touch ----

SSetupPage::NumberEntry DFlowCtrlParamsRV::MeterCalEntry(bool second)
{
    // Five digits with one decimal, between kMinMeterCal and kMaxMeterCal (10 to 15000); the units
    // text is left empty.
    return {g_MsgTable.Get(MSG_FLOW, kColumns[second ? 1 : 0].meterCalTitle), "", 5, 1, kMinMeterCal, kMaxMeterCal};
}

void DFlowCtrlParamsRV::MeterCalOnPad(bool second)
{
    double typed = 0.0;
    // The pad starts from the channel's stored calibration; SetMeterCal takes the channel flag, so
    // one setter serves both channels.
    const double now = second ? g_FlowControl.GetDualMeterCal() : g_FlowControl.GetMeterCal();
    if (EditOnPad(MeterCalEntry(second), now, false, typed)) {
        g_FlowControl.SetMeterCal(typed, second);
        Refresh();
    }
}

void DFlowCtrlParamsRV::TargetOnPad(bool second)
{
    CFlowControl& flow = g_FlowControl;
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, kColumns[second ? 1 : 0].targetTitle);
    entry.width = 4;
    entry.decimals = 4;
    entry.minimum = 0.0;
    entry.maximum = kMaxTargetRate;
    // ToDisplayRate converts the stored rate into display units and fills the pad's units text;
    // RateFromShown converts the typed number back before it is stored.
    const double shown = flow.ToDisplayRate(second ? flow.DualTargetRate.load() : flow.GetTargetRate(), &entry.units);
    double typed = 0.0;
    if (EditOnPad(entry, shown, false, typed)) {
        const double rate = FlowPageUnits::RateFromShown(typed);
        if (second) {
            // The second channel's rate always becomes the map's default rate.
            flow.SetDualTargetRate(rate);
            SetMapDefaultRate(rate);
        } else {
            flow.TargetRate = rate;
            // With two channels the map's default belongs to the second.
            if (flow.GetControllerKind() != FCK_DUAL_RIVULON)
                SetMapDefaultRate(rate);
        }
    }
    // Runs whether the pad was accepted or cancelled.
    Refresh();
    if (second)
        return;
    // Channel 1 only: under a constant-rate control type (plain or poly) while spraying, the
    // desired rate is reset to the current target rate, even when the pad was cancelled.
    const int type = flow.CtrlType.load();
    if ((type == FCT_CONSTANT_RATE || type == FCT_CONSTANT_RATE_POLY) && g_pDoc && g_pDoc->GetSprayOn())
        flow.m_desiredRate = flow.GetTargetRate();
}

void DFlowCtrlParamsRV::VolumeOnPad(bool second)
{
    // Without a document there is no tank to edit, and the pad never opens.
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, kColumns[second ? 1 : 0].volumeTitle);
    // Four digits for metric volume units and three otherwise, each with one decimal.
    entry.width = g_Units.Volume.load() == UNITS_METRIC ? 4 : 3;
    entry.decimals = 1;
    entry.minimum = 0.0;
    entry.maximum = kMaxVolume;
    entry.units = FlowPageUnits::PadUnits();
    // Both the current contents and the amount last filled are handed to FlowPageUnits::Fill; the
    // pad opens on the amount last filled, not on what remains.
    std::atomic<double>& contents = second ? doc->m_dualSprayVolume : doc->m_sprayVolume;
    std::atomic<double>& lastFilled = second ? doc->m_dualPreviousSprayVolume : doc->m_previousSprayVolume;
    double typed = 0.0;
    // A cancelled pad returns before Refresh.
    if (!EditOnPad(entry, FlowPageUnits::PadValue(lastFilled.load()), false, typed))
        return;
    FlowPageUnits::Fill(contents, lastFilled, typed);
    Refresh();
}

void DFlowCtrlParamsRV::ResetVolume(bool second)
{
    // Reset copies the amount last filled back into the contents; without a document only Refresh
    // runs.
    if (CVelmoraDoc* doc = g_pDoc) {
        if (second)
            doc->m_dualSprayVolume = doc->m_dualPreviousSprayVolume.load();
        else
            doc->m_sprayVolume = doc->m_previousSprayVolume.load();
    }
    Refresh();
}

bool DFlowCtrlParamsRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only button clicks with the ids below are handled here; any other notification or id goes to
    // the base page.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        // Meter calibration pads open in any input mode.
        case kMeterCalButton1: MeterCalOnPad(false); return true;
        case kMeterCalButton2: MeterCalOnPad(true); return true;
        case kTargetButton1:
        case kTargetButton2:
            // Outside touch mode the click is consumed and does nothing; the keypad path edits
            // this field.
            if (Touch())
                TargetOnPad(LOWORD(wParam) == kTargetButton2);
            return true;
        case kVolumeButton1:
        case kVolumeButton2:
            if (Touch())
                VolumeOnPad(LOWORD(wParam) == kVolumeButton2);
            return true;
        case kResetButton1: ResetVolume(false); return true;
        case kResetButton2: ResetVolume(true); return true;
        case kPrescriptionMapButton: g_Menus.GoToScreen(kPrescriptionMapScreen); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DFlowCtrlParamsRV::OnBack()
{
    // Automatic mode is restored before the base page leaves, both here and in OnExit.
    g_FlowControl.m_automaticMode = true;
    SSetupPage::OnBack();
}

void DFlowCtrlParamsRV::OnExit()
{
    g_FlowControl.m_automaticMode = true;
    SSetupPage::OnExit();
}

// ---- Keypad ----

void DFlowCtrlParamsRV::OpenEdit(int entry)
{
    // Entries from kMeterCalEntry2 (7) onward belong to channel 2; for example, kVolumeEntry2 (9)
    // picks kColumns[1].
    const bool second = entry >= kMeterCalEntry2;
    const Column& k = kColumns[second ? 1 : 0];
    // Unlike Refresh, the popup uses the full quantity name.
    const std::string quantity = FlowPageUnits::QuantityName();
    switch (entry) {
    case kMeterCalEntry1:
    case kMeterCalEntry2: OpenNumberEdit(MeterCalEntry(second)); break;
    case kTargetEntry1:
    case kTargetEntry2:
        // The decimal popup's second line gives the range 0 to kMaxTargetRate with four decimals,
        // in quantity per area.
        OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_FLOW, k.targetTitle),
                      RangeText(0.0, kMaxTargetRate, 4, quantity + "/" + FlowPageUnits::AreaName()));
        break;
    case kVolumeEntry1:
    case kVolumeEntry2:
        // Digits only, from 0 to kMaxVolume (9999) in whole units.
        OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_FLOW, k.volumeTitle),
                      RangeText(0.0, kMaxVolume, 0, quantity));
        break;
    // kAutoBoomEntry, and the entries that PressEntry handles itself, open nothing.
    default: break;
    }
}

void DFlowCtrlParamsRV::PressEntry(int entry)
{
    // Reset and the prescription map act at once; every other entry opens a popup.
    switch (entry) {
    case kResetEntry1: ResetVolume(false); break;
    case kResetEntry2: ResetVolume(true); break;
    case kPrescriptionMapEntry: g_Menus.GoToScreen(kPrescriptionMapScreen); break;
    default: OpenEdit(entry); break;
    }
}

void DFlowCtrlParamsRV::OnFieldAccepted()
{
    CFlowControl& flow = g_FlowControl;
    // m_focusIndex holds the Entry of the field whose popup was accepted.
    switch (m_focusIndex) {
    case kMeterCalEntry1:
    case kMeterCalEntry2: {
        const bool second = m_focusIndex == kMeterCalEntry2;
        AcceptNumberEdit(MeterCalEntry(second), [&](double typed) { flow.SetMeterCal(typed, second); });
        return;
    }
    case kTargetEntry1:
        // From the keypad, channel 1 always sets both the target and the desired rate, and always
        // sets the map's default rate.
        AcceptFieldEdit(0.0, kMaxTargetRate, [&](double typed) {
            const double rate = FlowPageUnits::RateFromShown(typed);
            flow.TargetRate = rate;
            flow.m_desiredRate = rate;
            SetMapDefaultRate(rate);
        });
        return;
    case kTargetEntry2:
        AcceptFieldEdit(0.0, kMaxTargetRate, [&](double typed) {
            const double rate = FlowPageUnits::RateFromShown(typed);
            flow.SetDualTargetRate(rate);
            SetMapDefaultRate(rate);
        });
        return;
    case kVolumeEntry1:
    case kVolumeEntry2: {
        CVelmoraDoc* doc = g_pDoc;
        const bool second = m_focusIndex == kVolumeEntry2;
        // Captures the document pointer and the channel by value; with a null document the accept
        // writes nothing.
        AcceptFieldEdit(0.0, kMaxVolume, [doc, second](double value) {
            if (doc)
                FlowPageUnits::Fill(second ? doc->m_dualSprayVolume : doc->m_sprayVolume,
                                    second ? doc->m_dualPreviousSprayVolume : doc->m_previousSprayVolume, value);
        });
        return;
    }
    // Any other focus just closes the popup.
    default: break;
    }
    EndFieldEdit();
}

int DFlowCtrlParamsRV::OnKey(int key)
{
    // Every key goes through the shared entry-page handler.
    return EntryPageKey(key);
}
