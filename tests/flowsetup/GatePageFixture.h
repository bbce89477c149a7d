#pragma once
// The gate controller's pages in the real main frame on a temp drive C:, opened through the
// navigator: a prescription map of chosen rates loaded from real files in the data folder, a
// blend-profile table of chosen profiles, and the flow controller's gate profile, target rate
// and lead times put back after each test.
#include <filesystem>
#include <string>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CListBox.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/flow/CraftedBlendTable.h"
#include "tests/guidance/MapFiles.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/TempDrive.h"

class GatePageFixture : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // The flow cycle on its thread would read the controller's gate settings the pages
        // change, and the frame goes at the test's end.
        m_flowTimer.Hold();
        std::filesystem::create_directories(drive.OnC("Corvane/Data/BlendProfiles"));
        m_profile = g_FlowControl.GetGateProfile();
        m_targetRate = g_FlowControl.TargetRate;
        m_leadOn = g_FlowControl.EdgeLeadTimeOn;
        m_leadOff = g_FlowControl.EdgeLeadTimeOff;
        g_FlowControl.ClearGateProfileIds();
        doc->LoadSaveGateSettings(2);  // the [PWX] defaults
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        if (g_FlowControl.IsGateProfileApplied())
            g_FlowControl.WithdrawGateProfile();
        Map().Reset();
        g_FlowControl.SetGateProfile(m_profile);
        g_FlowControl.TargetRate = m_targetRate;
        g_FlowControl.SetEdgeLeadTimeOn(m_leadOn);
        g_FlowControl.SetEdgeLeadTimeOff(m_leadOff);
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        SetupPageFixture::TearDown();
        m_flowTimer.Release();
    }

    SPMap& Map() { return *doc->GetPrescriptionMap(); }

    // A map named name whose zones carry these rates, one zone each, loaded: the gate profile's
    // level count becomes the number of different rates.
    void LoadMap(const std::string& name, const std::vector<int>& rates)
    {
        std::string body;
        for (size_t i = 0; i < rates.size(); ++i)
            body += GridZone(plat::Format(".POL %04d %d", static_cast<int>(i + 1), rates[i]));
        TempDrive::Write(drive.OnC("Corvane/Data/" + name + ".PMH"), MapHeader{}.Text(body + ".END\r\n"));
        TempDrive::Write(drive.OnC("Corvane/Data/" + name + ".PMD"), std::string(100, '\x01'));
        ASSERT_EQ(Map().LoadPMap("C:\\Corvane\\Data\\" + name + ".PMH"), 0);
        ASSERT_TRUE(Map().IsLoaded());
    }

    // A profile of the blend table: its levels, default rate and default level, and the rate
    // and gate (sixteenths) of its first seven levels.
    struct BlendProfile {
        std::string name;
        int levels = 4;
        double defaultRate = 100.0;
        int defaultLevel = 9;
        std::vector<std::pair<double, int>> steps = {{50, 6}, {100, 10}, {150, 17}, {200, 24}};
    };
    static std::vector<std::string> Record(const BlendProfile& p)
    {
        std::vector<std::string> r = BlendRecord(p.name);
        r[4] = "0";  // sixteenths
        r[8] = "128";  // 8 inches
        r[11] = plat::Format("%.1f", p.defaultRate);
        r[12] = std::to_string(p.defaultLevel);
        r[13] = std::to_string(p.levels);
        for (size_t i = 0; i < 7; ++i) {
            r[14 + 2 * i] = i < p.steps.size() ? plat::Format("%.1f", p.steps[i].first) : "0";
            r[15 + 2 * i] = i < p.steps.size() ? std::to_string(p.steps[i].second) : "0";
        }
        return r;
    }
    void WriteTable(const std::vector<BlendProfile>& profiles)
    {
        CraftedTable table;
        for (const BlendProfile& p : profiles)
            table.records.push_back(Record(p));
        TempDrive::Write(drive.OnC("Corvane/Data/BlendProfiles/BlendProfiles.dbf"), table.Bytes());
    }

    static std::vector<std::string> ListLines(CWnd* page, int listId)
    {
        auto* list = static_cast<CListBox*>(page->GetDlgItem(listId));
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetText(i));
        return lines;
    }
    static std::vector<std::string> ChoiceLines(CWnd* page, int choiceId)
    {
        auto* choice = static_cast<CComboBox*>(page->GetDlgItem(choiceId));
        std::vector<std::string> lines;
        for (int i = 0; i < choice->GetCount(); ++i)
            lines.push_back(choice->GetLBText(i));
        return lines;
    }
    GateSettings Gate() const { return doc->GetGateSettings(); }
    void SetGate(void (*change)(GateSettings&))
    {
        GateSettings g = doc->GetGateSettings();
        change(g);
        doc->SetGateSettings(g);
    }

private:
    HeldFlowTimer m_flowTimer{false};
    GateProfile m_profile;
    double m_targetRate = 0.0;
    double m_leadOn = 0.0;
    double m_leadOff = 0.0;
};
