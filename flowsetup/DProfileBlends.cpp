/*
 * Blend profile page: it lists the profiles in the data folder's BlendProfiles.dbf whose level
 * count equals the flow controller's gate profile, shows the chosen one, and Load Controller
 * copies it into the gate profile and the prescription map's level table. OnInitDialog stops
 * early, with a message in the list and the profile controls off, when no map is loaded, the pilot
 * keeps the map's own profile, or the file can't be opened or read. m_matches maps each entry of
 * the choice box to an index in the document's profile vector, and GetShownProfile reads through
 * it. Each way off the page (cancel, BACK, EXIT, Prescription Map) clears the document's blend
 * profiles.
 */
#include "flowsetup/DProfileBlends.h"

#include <algorithm>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flow/HProfBlendsObject.h"
#include "foundation/SMsg.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DProfileBlends::kTemplate, "Setup Blends Profile");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    t.items.push_back({DProfileBlends::kPMapButton, "BUTTON", "Prescription\nMap", kButton, 9, 6, 90, 36});
    t.items.push_back({DProfileBlends::kMapName, "STATIC", "PMap name", WS_VISIBLE | SS_LEFT, 104, 14, 206, 22});
    t.items.push_back({DProfileBlends::kBlendsButton, "BUTTON", "BLENDS", kButton, 9, 50, 91, 33});
    t.items.push_back({DProfileBlends::kHeading, "STATIC", " LEVELS      BLENDS", WS_VISIBLE | SS_LEFT, 107, 51, 191, 14});
    t.items.push_back({DProfileBlends::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                       10, 88, 300, 147});
    // After the list: its drop-down lies over the list.
    t.items.push_back({DProfileBlends::kChoice, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 105, 70, 205, 107});
    t.items.push_back({DProfileBlends::kLoadButton, "BUTTON", "Load Controller", kButton, 10, 241, 134, 33});
    t.items.push_back({SGatePage::kStatusText, "STATIC", "", WS_VISIBLE | SS_LEFT, 158, 243, 148, 31});
    SGatePage::AddButtonStrip(t, RECT{315, 0, 416, 277},
                              {{SVLDialog::kBackButton, "BACK", 331, 102, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

// Built once at static initialisation from Template().
const plat::DialogTemplateRegistrar s_template{Template()};

// The choice's columns sit under the heading " LEVELS      BLENDS".
const std::string kColumnGap(7, ' ');

// Bounds the rows shown and loaded, whatever the file says: a count of -1 gives 0, so no rows, and
// a count above kMaxLevels gives kMaxLevels.
int ShownLevels(int levelCount)
{
    return std::clamp(levelCount, 0, DProfileBlends::kMaxLevels);
}

}  // namespace

DProfileBlends::DProfileBlends(CWnd* /*parent*/) : SGatePage(kTemplate, nullptr, kNoSetupScreen, kNoSection)
{
    // -1 marks an unused slot; ListMatches stops at the first one.
    std::fill(std::begin(m_matches), std::end(m_matches), -1);
    OpenPage(kTemplate, nullptr);
}

void DProfileBlends::DoDataExchange(CDataExchange* dx)
{
    SGatePage::DoDataExchange(dx);
    DDX_Control(dx, kPMapButton, m_pmapButton);
    DDX_Control(dx, kBlendsButton, m_blendsButton);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kChoice, m_choice);
    DDX_Control(dx, kLoadButton, m_loadButton);
}

bool DProfileBlends::OnInitDialog()
{
    SGatePage::OnInitDialog();
    const SVLFocusEntry table[3] = {
        {&m_pmapButton, kPMapButton, SMsg::Key(MSG_BUTTONS, 18506)},
        {&m_blendsButton, kBlendsButton, SMsg::Key(MSG_BUTTONS, 18090)},
        {&m_loadButton, kLoadButton, SMsg::Key(MSG_BUTTONS, 18092)},
    };
    SetFocusTable(table, 3);
    SetBoldFont(m_font, 22, {kChoice, kHeading, kList, kStatusText});
    // The name readable beside the button.
    SetDialogFont({kMapName});
    ShowMapName();

    CVelmoraDoc* doc = g_pDoc;
    SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
    // Matching and loading both need a loaded prescription map, so without one only the prompt is
    // shown.
    if (!map || !map->IsLoaded()) {
        EnableProfileControls(false);
        m_list.InsertString(0, g_MsgTable.Get(MSG_PROMPT, 31323));
        return true;
    }
    // The gate profile already comes from the map, so the pilot chooses whether to keep it.
    if (g_FlowControl.GetGateProfile().mapProfile) {
        const int answer = ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 31322), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0);
        if (answer == CONFIRM_YES) {
            // The map's own profile stays.
            EnableProfileControls(false);
            if (CWnd* button = GetDlgItem(kPMapButton))
                button->EnableWindow(false);
            SetDlgItemText(kStatusText, g_MsgTable.Get(MSG_PROMPT, 31319));
            return true;
        }
        // NO clears the controller's profile ids. Any answer other than YES goes on to read the
        // file.
        if (answer == CONFIRM_NO) {
            g_FlowControl.ClearGateProfileIds();
            doc->ClearBlendProfiles();
        }
    }
    // Each opening reads the table afresh.
    doc->ClearBlendProfiles();
    const std::string path = plat::Format("%sBlendProfiles\\BlendProfiles.dbf", doc->GetDataFolder().c_str());
    // Open and ReadBlendProfiles report success as 0; any other value leaves the page showing the
    // error line.
    if (m_reader.Open(path) != 0) {
        EnableProfileControls(false);
        m_list.AddString("ERROR: Could NOT Load Database File...");
        return true;
    }
    if (m_reader.ReadBlendProfiles() != 0) {
        EnableProfileControls(false);
        m_list.AddString("ERROR: Could NOT Read Database File...");
        return true;
    }
    EnableProfileControls(true);
    // Reset again so that no slot from an earlier match survives.
    std::fill(std::begin(m_matches), std::end(m_matches), -1);
    if (MatchProfiles()) {
        ShowProfile();
        return true;
    }
    EnableProfileControls(false);
    const char* const notice[] = {"Loaded PMap DID NOT Match any PROFILE",
                                  "in the BlendProfiles.dbf Database.",
                                  "",
                                  "Use an Alternative PMap or Database.",
                                  "",
                                  "THANKS"};
    for (int i = 0; i < 6; ++i)
        m_list.InsertString(i, notice[i]);
    return true;
}

void DProfileBlends::OnCancel()
{
    if (g_pDoc)
        g_pDoc->ClearBlendProfiles();
    SGatePage::OnCancel();
}

void DProfileBlends::EnableProfileControls(bool enable)
{
    for (int id : {kBlendsButton, kChoice, kLoadButton, kHeading})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

bool DProfileBlends::MatchProfiles()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return false;
    const int levels = g_FlowControl.GetGateProfile().LevelCount;
    const auto& profiles = doc->GetBlendProfiles();
    int matches = 0;
    // Scans in file order and stops once kMaxMatches profiles have matched. The later profiles are
    // never matched, so they are never listed.
    for (size_t i = 0; i < profiles.size() && matches < kMaxMatches; ++i) {
        doc->SetCurrentBlendProfile(profiles[i].get());
        if (profiles[i]->LevelCount == levels)
            m_matches[matches++] = static_cast<int>(i);
    }
    if (matches == 0)
        return false;
    ListMatches();
    return true;
}

void DProfileBlends::ListMatches()
{
    m_choice.ResetContent();
    const auto& profiles = g_pDoc->GetBlendProfiles();
    // Stops at the first -1 or out-of-range slot, so the box gets one line per match.
    for (int slot : m_matches) {
        if (slot < 0 || static_cast<size_t>(slot) >= profiles.size())
            break;
        const HProfBlendsObject& p = *profiles[static_cast<size_t>(slot)];
        // Each line is seven spaces, the level count, seven spaces, then the name, so the columns
        // line up under the heading.
        m_choice.AddString(kColumnGap + plat::Format("%d", p.LevelCount) + kColumnGap + p.Name);
    }
    // The first match is chosen at the start, so ShowProfile has something to show.
    m_choice.SetCurSel(0);
}

HProfBlendsObject* DProfileBlends::GetShownProfile() const
{
    const CVelmoraDoc* doc = g_pDoc;
    // Before the combo box has a window, nothing counts as selected.
    const int selected = m_choice.m_hWnd ? m_choice.GetCurSel() : -1;
    // A selection at kMaxMatches or beyond would fall outside m_matches.
    if (!doc || selected < 0 || selected >= kMaxMatches)
        return nullptr;
    const int slot = m_matches[selected];
    const auto& profiles = doc->GetBlendProfiles();
    if (slot < 0 || static_cast<size_t>(slot) >= profiles.size())
        return nullptr;
    return profiles[static_cast<size_t>(slot)].get();
}

void DProfileBlends::ShowProfile()
{
    // Nothing chosen: nothing is shown.
    HProfBlendsObject* profile = GetShownProfile();
    if (profile) {
        g_pDoc->SetCurrentBlendProfile(profile);
        // The divisor comes from the profile's gate unit type and is used for every level text
        // below.
        m_divisor = CVelmoraDoc::GetInchDivisor(profile->GateUnitType);
        const int stops[2] = {12, 80};
        // Tab stops split each row into the level number, the rate and the gate level, under the
        // "Lbs/Ac" and "Gate Level" header line.
        m_list.SetTabStops(2, stops);
        m_list.ResetContent();
        const auto divisor = static_cast<unsigned>(m_divisor);
        m_list.AddString(plat::Format("Every Speed: %d MPH  -  Max: %s", profile->EverySpeed,
                                      FormatInchFraction(static_cast<unsigned>(profile->MaxLevel), divisor).c_str()));
        m_list.AddString("");
        m_list.AddString("\tLbs/Ac\tGate Level");
        for (int k = 1; k <= ShownLevels(profile->LevelCount); ++k) {
            const size_t i = static_cast<size_t>(k - 1);
            // Rates are padded to five characters with two decimals: 3.5 is shown as 03.50.
            m_list.AddString(plat::Format("%d:\t%05.2f\t%s", k, profile->LevelRates[i],
                                          FormatInchFraction(static_cast<unsigned>(profile->LevelGates[i]), divisor).c_str()));
        }
    }
    ShowMapName();
}

void DProfileBlends::ShowMapName()
{
    SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
    // The message table's text replaces "NONE", whether no map is loaded or a map is named that.
    m_mapName = map ? map->GetName() : "NONE";
    if (m_mapName == "NONE")
        m_mapName = g_MsgTable.Get(MSG_MAIN, 1605);
    SetDlgItemText(kMapName, m_mapName);
}

void DProfileBlends::LoadController()
{
    HProfBlendsObject* profile = GetShownProfile();
    CVelmoraDoc* doc = g_pDoc;
    SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
    // With no profile chosen nothing is loaded: the controller keeps the one it has.
    if (!profile || !map)
        return;
    // The old ids are cleared before the new profile is written in.
    g_FlowControl.ClearGateProfileIds();
    doc->SetCurrentBlendProfile(profile);
    const int levels = ShownLevels(profile->LevelCount);
    // Each field is narrowed to the gate profile's own type.
    g_FlowControl.UpdateGateProfile([&](GateProfile& p) {
        p.ApCode = static_cast<uint8_t>(profile->ApCode);
        p.MCode = static_cast<uint8_t>(profile->MCode);
        p.UCode = static_cast<uint8_t>(profile->UCode);
        p.GateUnitType = static_cast<uint8_t>(profile->GateUnitType);
        p.BaseSpeed = static_cast<uint16_t>(profile->BaseSpeed);
        p.EverySpeed = static_cast<uint8_t>(profile->EverySpeed);
        p.AjCode = static_cast<uint8_t>(profile->AjCode);
        p.MaxLevel = static_cast<uint8_t>(profile->MaxLevel);
        p.LeadTimeOnMs = static_cast<uint16_t>(profile->LeadTimeOnMs);
        p.LeadTimeOffMs = static_cast<uint16_t>(profile->LeadTimeOffMs);
        // The default rate goes from pounds per acre to kilograms per hectare.
        p.profileTargetRate = static_cast<float>(profile->DefaultRate) * kKgPerHaFromLbPerAcre;
        p.DefaultLevel = static_cast<int16_t>(profile->DefaultLevel);
        // The count is the clamped one, the same as the number of table rows written below.
        p.LevelCount = static_cast<uint8_t>(levels);
    });
    // Rates stay in pounds per acre, as the profile gives them.
    SPMapLevelTable& table = *map->GetLevelTable();
    for (int k = 1; k <= levels; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        table.rates[i] = static_cast<float>(profile->LevelRates[i]);
        table.levels[i] = static_cast<int16_t>(profile->LevelGates[i]);
    }
    // Called only after both the gate profile and the level table hold the new profile.
    FinishProfileLoad();
}

void DProfileBlends::OnPrescriptionMap()
{
    if (g_pDoc)
        g_pDoc->ClearBlendProfiles();
    // Clears the profiles first, as leaving the page by BACK or EXIT does.
    g_Menus.GoToScreen(kPMapScreen);
}

void DProfileBlends::OnBack()
{
    if (g_pDoc)
        g_pDoc->ClearBlendProfiles();
    SGatePage::OnBack();
}

void DProfileBlends::OnExit()
{
    if (g_pDoc)
        g_pDoc->ClearBlendProfiles();
    SGatePage::OnExit();
}

void DProfileBlends::OnBlends()
{
    // A touch tap opens the list. With the keypad the list is opened from OnKey, and this only
    // shows the current choice.
    if (theApp.InputMode == INPUT_TOUCH)
        DropList(m_choice);
    ShowProfile();
}

void DProfileBlends::OnProfileSelChange()
{
    // With the keypad the key handler shows the profile.
    if (theApp.InputMode == INPUT_TOUCH)
        ShowProfile();
}

bool DProfileBlends::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kPMapButton: OnPrescriptionMap(); return true;
        case kBlendsButton: OnBlends(); return true;
        case kLoadButton: LoadController(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE && id == kChoice) {
        // Only changes from the choice box are handled here; others go to the base page.
        OnProfileSelChange();
        return true;
    }
    return SGatePage::OnCommand(wParam, lParam);
}

int DProfileBlends::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // The second press closes the drop-down and gives navigation back.
        if (m_navigationOff) {
            m_navigationOff = false;
            m_choice.ShowDropDown(false);
            return 0;
        }
        // Set for all three entries, not just BLENDS, so the next up or down press and the next
        // SAVE or ENTER are handled as if the list were open.
        m_navigationOff = true;
        switch (m_focusIndex) {
        case kPMapEntry: OnPrescriptionMap(); break;
        case kBlendsEntry: DropList(m_choice); break;
        case kLoadEntry: LoadController(); break;
        default: break;
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!m_navigationOff)
            return key;
        // Only the BLENDS entry steps the choice, wrapping at both ends. For the other entries the
        // press just redraws the shown profile.
        if (m_focusIndex == kBlendsEntry)
            m_choice.SetCurSel(StepIndex(m_choice.GetCurSel(), m_choice.GetCount(), key, kWrap));
        ShowProfile();
        return 0;
    }
    if (IsKey(key, VK_F3) || IsKey(key, VK_F4))
        return StandardKey(key);
    return key;
}
