/*
 * Runs the single gate profile page. OnInitDialog disables Load Controller unless the levels-page
 * flag is set and disables SETUP unless a map is loaded. Without a map it shows one prompt. With a
 * map it shows the explanation and the map-profile status, keeps the map's level table, and calls
 * ShowProfileSummary. When the flag is set, that summary replaces the explanation and leaves the
 * density offset, the default rate and the adjusted levels in the page's fields. LoadController
 * then writes exactly those fields into the controller's gate profile and the map's level table,
 * so it must follow a summary. OnCancel clears the flag again.
 */
#include "flowsetup/DProfilesPWX.h"

#include <algorithm>
#include <cstdlib>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/GateLevelLabels.h"
#include "foundation/HVLTokenizer.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DProfilesPWX::kTemplate, "Setup Single SU Profile");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kList = WS_VISIBLE | WS_BORDER | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
    t.items.push_back({DProfilesPWX::kPMapButton, "BUTTON", "Prescription\nMap", kButton, 5, 5, 90, 36});
    t.items.push_back({DProfilesPWX::kMapName, "STATIC", "PMap name", WS_VISIBLE | SS_LEFT, 102, 12, 205, 23});
    t.items.push_back({DProfilesPWX::kSummaryHead, "LISTBOX", "", kList, 5, 45, 301, 28});
    t.items.push_back({DProfilesPWX::kList, "LISTBOX", "", kList, 5, 76, 301, 160});
    t.items.push_back({DProfilesPWX::kLoadButton, "BUTTON", "Load\nController", kButton, 6, 240, 126, 36});
    t.items.push_back({SGatePage::kStatusText, "STATIC", "", WS_VISIBLE | SS_LEFT, 142, 243, 159, 32});
    SGatePage::AddButtonStrip(t, RECT{314, 1, 415, 276},
                              {{SVLDialog::kSetupButton, "SETUP", 330, 14, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "BACK", 331, 99, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Below this a map's first level rate counts as none: level 1 then keeps its raw opening.
constexpr double kNoRate = 0.0001;
// The profile's codes as the gate controller takes them for a single profile.
constexpr uint8_t kApCode = 'D';
constexpr uint8_t kUCode = 'E';
constexpr uint8_t kMaxLevel = 8;
// A combined level below 1 sixteenth is raised to this, and marked.
constexpr int kLowestAdjusted = 2;

}  // namespace

// The null second argument and MSG_SETUP go to SGatePage; kLevelsScreen is the SETUP target.
DProfilesPWX::DProfilesPWX(CWnd* /*parent*/) : SGatePage(kTemplate, nullptr, kLevelsScreen, MSG_SETUP)
{
    OpenPage(kTemplate, nullptr);
}

void DProfilesPWX::DoDataExchange(CDataExchange* dx)
{
    SGatePage::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kPMapButton, m_pmapButton);
    DDX_Control(dx, kLoadButton, m_loadButton);
    DDX_Control(dx, kSummaryHead, m_head);
}

// Capped so that m_adjusted and the level table are indexed only up to 10; for example, a profile
// of 12 levels gives 10 and one of 6 gives 6.
int DProfilesPWX::LevelCount()
{
    return std::min<int>(g_FlowControl.GetGateProfile().LevelCount, kMaxLevels);
}

bool DProfilesPWX::OnInitDialog()
{
    SGatePage::OnInitDialog();
    const SVLFocusEntry table[2] = {
        {&m_pmapButton, kPMapButton, SMsg::Key(MSG_BUTTONS, 18506)},
        {&m_loadButton, kLoadButton, SMsg::Key(MSG_BUTTONS, 18092)},
    };
    SetFocusTable(table, 2);
    SetBoldFont(m_headFont, 20, {kSummaryHead});
    SetBoldFont(m_font, 21, {kMapName, kList, kStatusText});

    CVelmoraDoc* doc = g_pDoc;
    // The flag is set only by the levels page; on a first entry Load Controller therefore stays
    // disabled.
    const bool fromLevels = doc && doc->GetLevelsPageFlag() != 0;
    if (!fromLevels)
        GetDlgItem(kLoadButton)->EnableWindow(false);
    SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
    const bool loaded = map && map->IsLoaded();
    // Without a loaded map, SETUP and its hint are disabled, so the gate levels pages cannot be
    // reached from here.
    if (!loaded)
        for (int id : {kSetupButton, kSetupHint})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(false);
    m_head.ShowWindow(SW_HIDE);
    ShowMapName();
    if (!loaded) {
        m_list.InsertString(0, g_MsgTable.Get(MSG_PROMPT, 31323));
        return true;
    }
    // The prompt holds its lines separated by '*'; each line is listed with an empty line after
    // it.
    HVLTokenizer lines(g_MsgTable.Get(MSG_PROMPT, 31321));
    lines.SetDelimiter("*");
    while (lines.HasMoreTokens()) {
        m_list.AddString(lines.NextToken());
        m_list.AddString("");
    }
    SetDlgItemText(kStatusText, g_MsgTable.Get(MSG_PROMPT, g_FlowControl.GetGateProfile().mapProfile ? 31327 : 31328));
    // Kept only for a loaded map; otherwise it stays null and both the summary and LoadController
    // do nothing.
    m_levels = map->GetLevelTable();
    ShowProfileSummary();
    return true;
}

void DProfilesPWX::OnCancel()
{
    if (g_pDoc)
        g_pDoc->SetLevelsPageFlag(0);
    SGatePage::OnCancel();
}

void DProfilesPWX::OpenGateLevels()
{
    g_Menus.GoToScreen(kLevelsScreen);
}

// A map named "NONE", like no map at all, shows the message text instead.
void DProfilesPWX::ShowMapName()
{
    SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
    m_mapName = map ? map->GetName() : "NONE";
    if (m_mapName == "NONE")
        m_mapName = g_MsgTable.Get(MSG_MAIN, 1605);
    SetDlgItemText(kMapName, m_mapName);
}

// Index 8 means no offset; each step away from it is one sixteenth. For example, with divisor 16,
// index 3 gives magnitude 5 and the fraction text 5 with a minus sign, and the offset becomes -5;
// index 12 gives "+" and +4. An index outside 0..16 gives offset 0, signed by its side of 8.
// m_divisor must be set first; ShowProfileSummary does that.
std::string DProfilesPWX::FormatDensityOffset(int index)
{
    const int magnitude = index >= 0 && index <= 16 ? std::abs(index - kNoOffsetIndex) : 0;
    const int whole = magnitude / m_divisor;
    const int fraction = magnitude % m_divisor;
    const std::string fractionText = SixteenthText(static_cast<unsigned>(fraction));
    std::string text;
    // With divisor 16 the whole part is always 0 (the magnitude is at most 8); a smaller divisor
    // such as 4 turns magnitude 6 into 1 whole inch plus a fraction of 2.
    if (whole == 0)
        text = plat::Format("%s%c", fractionText.c_str(), kInchMark);
    else if (fraction != 0)
        text = plat::Format("%d%c %s%c", whole, kInchMark, fractionText.c_str(), kInchMark);
    else
        text = plat::Format("%d%c", whole, kInchMark);
    if (index < kNoOffsetIndex) {
        m_densityOffset = -magnitude;
        return "-" + text;
    }
    m_densityOffset = index == kNoOffsetIndex ? 0 : magnitude;
    return index == kNoOffsetIndex ? text : "+" + text;
}

void DProfilesPWX::ShowProfileSummary()
{
    CVelmoraDoc* doc = g_pDoc;
    // Only on the way back from the levels pages (flag set) and with a map table; otherwise the
    // list keeps the explanation.
    if (doc && doc->GetLevelsPageFlag() != 0 && m_levels) {
        const GateSettings gate = doc->GetGateSettings();
        m_head.ShowWindow(SW_SHOW);
        const int headStops[4] = {10, 52, 96, 147};
        const int listStops[4] = {18, 60, 110, 145};
        m_head.SetTabStops(4, headStops);
        m_list.SetTabStops(4, listStops);
        m_head.ResetContent();
        m_list.ResetContent();
        m_defaultRate = ShownTargetRate();
        m_divisor = CVelmoraDoc::GetInchDivisor(g_FlowControl.GetGateProfile().GateUnitType);
        const unsigned divisor = static_cast<unsigned>(m_divisor);
        m_head.AddString(plat::Format("\tBase Speed:\t%d MPH\tEvery Speed:\t%d MPH", gate.BaseSpeed, gate.EverySpeed));
        const std::string offset = FormatDensityOffset(gate.DensityOffset);
        // Max Level shows 8, the same kMaxLevel that LoadController sends.
        m_head.AddString(plat::Format("\tMax Level:\t%s\tDensity Offset:\t%s", FormatInchFraction(8, divisor).c_str(),
                                      offset.c_str()));
        m_list.AddString("\tLbs/Ac\tGate Level\tDensity Offset");
        // Row 0 is the default level and rows 1 to LevelCount() are the levels. Rows past the
        // count keep their earlier m_adjusted values.
        for (int r = 0; r <= LevelCount(); ++r) {
            const int raw = r == 0 ? gate.DefaultLevel : gate.GateLevel[r - 1];
            std::string note;
            int adjusted = raw;
            // Level 1 keeps its raw opening when the map's first rate is below kNoRate; every
            // other row adds the density offset.
            if (!(r == 1 && m_levels->rates[0].load() < kNoRate)) {
                adjusted = raw + m_densityOffset;
                // For example, with offset -5, a level at 3 gives -2 and is raised to 2 with
                // "Adj", while the default row at 4 gives -1 and becomes 0 without a mark.
                if (adjusted < 1) {
                    adjusted = r == 0 ? 0 : kLowestAdjusted;
                    if (r != 0)
                        note = "Adj";
                }
            }
            m_adjusted[r] = adjusted;
            const std::string label = r == 0 ? std::string("D") : plat::Format("%d", r);
            // Level r shows the map's rate r-1; the default row shows the default target rate kept
            // in m_defaultRate.
            const double rate = r == 0 ? m_defaultRate : static_cast<double>(m_levels->rates[static_cast<size_t>(r - 1)].load());
            m_list.AddString(plat::Format("%s:\t%.1lf\t%s\t%s\t%s", label.c_str(), rate,
                                          FormatInchFraction(static_cast<unsigned>(raw), divisor).c_str(),
                                          FormatInchFraction(static_cast<unsigned>(adjusted), divisor).c_str(),
                                          note.c_str()));
        }
    }
    ShowMapName();
}

void DProfilesPWX::LoadController()
{
    CVelmoraDoc* doc = g_pDoc;
    // Needs a map table: without one, nothing is loaded.
    if (!doc || !m_levels)
        return;
    // While the controller runs the map's own profile, a YES is required before that profile is
    // switched off.
    if (g_FlowControl.GetGateProfile().mapProfile) {
        // Only a YES drops the map's own profile: no answer (another box open) loads nothing.
        if (ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 31329), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES)
            return;
        g_FlowControl.UpdateGateProfile([](GateProfile& p) { p.mapProfile = false; });
    }
    const GateSettings gate = doc->GetGateSettings();
    // The lead times in seconds, made milliseconds; for example, 0.5 s gives 500, truncated
    // through int on the way to uint16_t.
    const double leadOn = g_FlowControl.EdgeLeadTimeOn.load() * 1000.0;
    const double leadOff = g_FlowControl.EdgeLeadTimeOff.load() * 1000.0;
    // The rate shown back to kilograms per hectare, the controller's unit.
    const float target = static_cast<float>(KgPerHaFromShown(static_cast<float>(m_defaultRate)));
    // The levels come from the last ShowProfileSummary, not from the gate settings, so the density
    // offset and the Adj raises are included.
    const int defaultLevel = m_adjusted[0];
    g_FlowControl.UpdateGateProfile([&](GateProfile& p) {
        p.ApCode = kApCode;
        p.MCode = 1;
        p.UCode = kUCode;
        p.GateUnitType = 0;
        p.BaseSpeed = static_cast<uint16_t>(gate.BaseSpeed);
        p.EverySpeed = static_cast<uint8_t>(gate.EverySpeed);
        p.AjCode = 1;
        p.MaxLevel = kMaxLevel;
        p.LeadTimeOnMs = static_cast<uint16_t>(static_cast<int>(leadOn));
        p.LeadTimeOffMs = static_cast<uint16_t>(static_cast<int>(leadOff));
        p.profileTargetRate = target;
        p.DefaultLevel = static_cast<int16_t>(defaultLevel);
    });
    // The map's levels 1 to LevelCount() take the adjusted levels; the table's index is the level
    // minus 1.
    for (int i = 1; i <= LevelCount(); ++i)
        m_levels->levels[static_cast<size_t>(i - 1)] = static_cast<int16_t>(m_adjusted[i]);
    FinishProfileLoad();
}

void DProfilesPWX::OnPrescriptionMap()
{
    g_Menus.GoToScreen(kPMapScreen);
}

bool DProfilesPWX::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only clicks are handled here; BACK, EXIT and everything else go to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kPMapButton: OnPrescriptionMap(); return true;
        case kLoadButton: LoadController(); return true;
        case kSetupButton: OpenGateLevels(); return true;
        default: break;
        }
    }
    return SGatePage::OnCommand(wParam, lParam);
}

int DProfilesPWX::OnKey(int key)
{
    // Backspace or Right activates the focused entry and is consumed even when the focus is on
    // neither entry.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == kPMapEntry)
            OnPrescriptionMap();
        else if (m_focusIndex == kLoadEntry)
            LoadController();
        return 0;
    }
    if (IsKey(key, VK_F1)) {
        OpenGateLevels();
        return 0;
    }
    if (IsKey(key, VK_F3) || IsKey(key, VK_F4))
        return StandardKey(key);
    return key;
}
