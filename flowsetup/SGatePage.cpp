/*
 * Shared helpers of the gate setup pages. The number pad and the popup's accept step take their
 * limits from kSpeedRules through GetSpeedRule. The pad and the popup both start from GetSpeed,
 * and every accepted value ends in StoreSpeed. The rate conversions read the global unit settings
 * on every call, and FinishProfileLoad updates the page, then the controller, then the main frame,
 * in that order.
 */
#include "app/AppMessages.h"  // first: the registered ids before this file's globals

#include "flowsetup/SGatePage.h"

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/WinUser.h"
#include "ui/DFieldEditSup.h"

namespace {

// Entry 0 serves kBaseSpeed and entry 1 kEverySpeed; each gives the pad's digit width, then the
// minimum and the maximum.
constexpr SGatePage::SpeedRule kSpeedRules[] = {
    {3, 50, 240},  // Base Speed
    {2, 3, 50},    // Every Speed
};

// The reason the controller logs for a cancel sent by these pages: "Blends".
constexpr int kBlendsReason = 4;
// The main frame's notice "Gate profile loaded".
constexpr int kProfileLoadedNotice = 4;

bool Metric(const std::atomic<int>& unit)
{
    return unit.load() == UNITS_METRIC;
}

}  // namespace

SGatePage::SGatePage(unsigned templateId, CWnd* parent, int setupScreen, int messageSection)
    : SSetupPage(templateId, parent, setupScreen, messageSection)
{
}

plat::DialogTemplate SGatePage::PageTemplate(unsigned id, const std::string& caption)
{
    plat::DialogTemplate t;
    t.id = id;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 420;
    t.cy = 281;
    t.caption = caption;
    return t;
}

void SGatePage::AddButtonStrip(plat::DialogTemplate& t, const RECT& frame, std::initializer_list<StripButton> buttons)
{
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, static_cast<int>(frame.left),
                       static_cast<int>(frame.top), static_cast<int>(frame.right - frame.left),
                       static_cast<int>(frame.bottom - frame.top)});
    for (const StripButton& b : buttons) {
        t.items.push_back({b.id, "BUTTON", b.text, WS_VISIBLE | BS_BITMAP, b.x, b.y, 70, 54});
        t.items.push_back({b.hint, "STATIC", "", WS_VISIBLE | SS_CENTER, b.x - 14, b.y + 55, 98, 30});
    }
}

const SGatePage::SpeedRule& SGatePage::GetSpeedRule(GateSpeed which)
{
    return kSpeedRules[which == kEverySpeed ? 1 : 0];
}

int SGatePage::GetSpeed(GateSpeed which)
{
    if (!g_pDoc)
        return 0;
    const GateSettings gate = g_pDoc->GetGateSettings();
    return which == kEverySpeed ? gate.EverySpeed : gate.BaseSpeed;
}

void SGatePage::StoreSpeed(GateSpeed which, int value)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    // The whole record is read and written back, so the other speed and the remaining gate fields
    // keep their values.
    GateSettings gate = doc->GetGateSettings();
    (which == kEverySpeed ? gate.EverySpeed : gate.BaseSpeed) = value;
    doc->SetGateSettings(gate);
    doc->LoadSaveSettings(false);
}

double SGatePage::ShownTargetRate()
{
    const double rate = g_FlowControl.GetTargetRate();
    // Non-metric volume goes through the unit table, per hectare when area is metric and per acre
    // otherwise; metric volume with metric area is the rate as stored; metric volume with
    // non-metric area divides by the hectares-to-acres factor. KgPerHaFromShown takes each case
    // back with the inverse step.
    if (!Metric(g_Units.Volume))
        return ToShownUnit(Metric(g_Units.Area) ? UC_KILOGRAMS_POUNDS : UC_KILOGRAMS_HA_POUNDS_ACRE, rate);
    return Metric(g_Units.Area) ? rate : rate / GetUnitConversion(UC_HECTARES_ACRES).factor;
}

double SGatePage::KgPerHaFromShown(double shown)
{
    if (!Metric(g_Units.Volume))
        return FromShownUnit(Metric(g_Units.Area) ? UC_KILOGRAMS_POUNDS : UC_KILOGRAMS_HA_POUNDS_ACRE, shown);
    return Metric(g_Units.Area) ? shown : shown * GetUnitConversion(UC_HECTARES_ACRES).factor;
}

bool SGatePage::EditSpeedOnPad(GateSpeed which)
{
    const SpeedRule& rule = GetSpeedRule(which);
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_PROMPT, which == kEverySpeed ? 31326 : 31324);
    entry.width = rule.width;
    entry.decimals = 0;
    entry.minimum = rule.minimum;
    entry.maximum = rule.maximum;
    double typed = 0.0;
    // Leaving the pad stores nothing; the value has no decimals and is cut to an int, so 120.0 is
    // stored as 120.
    if (!EditOnPad(entry, GetSpeed(which), true, typed))
        return false;
    StoreSpeed(which, static_cast<int>(typed));
    return true;
}

void SGatePage::OpenSpeedEdit(GateSpeed which)
{
    const std::string prompt = g_MsgTable.Get(MSG_PROMPT, which == kEverySpeed ? 31326 : 31324);
    // The prompt doubles as the format of the second line, filled in with the current speed.
    OpenFieldEdit(DFieldEditSup::kDigits, prompt, plat::Format(prompt.c_str(), GetSpeed(which)));
}

bool SGatePage::AcceptSpeedEdit(GateSpeed which)
{
    const SpeedRule& rule = GetSpeedRule(which);
    return AcceptFieldEdit(rule.minimum, rule.maximum,
                           [which](double value) { StoreSpeed(which, static_cast<int>(value)); });
}

void SGatePage::SetBoldFont(CFont& font, int height, std::initializer_list<int> ids)
{
    // Only the first call creates the font; later calls reuse it at its first height and just
    // assign it, skipping any id the page lacks.
    if (!font.GetSafeHandle())
        font.CreateFont(height, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&font);
}

void SGatePage::FinishProfileLoad()
{
    SetDlgItemText(kStatusText, g_MsgTable.Get(MSG_PROMPT, 31320));
    g_FlowControl.SendGateCancelProfile(kBlendsReason);
    g_FlowControl.UpdateGateProfile([](GateProfile& p) {
        p.blendProfile = true;
        p.mapCancel = 0;
    });
    // The notice is posted, so the main frame handles it after this call returns; without a main
    // window none is sent.
    if (const HWND main = plat::MainWindowHandle())
        ::PostMessage(main, ID_PU_DLG, static_cast<WPARAM>(kProfileLoadedNotice), 0);
}
