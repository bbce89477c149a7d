#include "view/SMap.h"
#include "app/AppMessages.h"  // first: the registered ids before this file's fixtures

// The prescription map from real header and grid files in a temp data folder: the header and
// its failures, the zones and their rates, the grid look-up and its one-cell cache, the rate
// tables, the presets of the gate controllers, the dual controller's shut-offs sent to a
// controller peer, the ".PWX" gate profile, the map lock, and the facilities nothing calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "guidance/SPMap.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/guidance/MapFiles.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DConfirm.h"

namespace {

using namespace std::chrono_literals;

class SPMapTest : public PromptFixture {
protected:
    SPMap* map = nullptr;
    GateProfile savedProfile;
    double savedDualTarget = 0.0;

    void SetUp() override
    {
        PromptFixture::SetUp();
        theApp.InputMode = INPUT_KEYPAD;
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        map = doc.GetPrescriptionMap();
        map->SetDefaultRate(100.0);
        savedProfile = g_FlowControl.GetGateProfile();
        savedDualTarget = g_FlowControl.DualTargetRate;
        frame.watched = {ID_PU_DLG};
        frame.log.clear();
    }
    void TearDown() override
    {
        plat::testing::Pump();
        map->Reset();
        map->SetLockWaits(SPMap::LockWaits{});
        map->SetDefaultRate(0.0);
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.CtrlType = FCT_OFF;
        g_FlowControl.SetGateProfile(savedProfile);
        g_FlowControl.DualTargetRate = savedDualTarget;
        theApp.g_CheckFileSizeForGpsRate = 0;
        PromptFixture::TearDown();
    }

    std::string Data(const std::string& name) const { return drive.OnC("Corvane/Data/" + name); }
    static std::string MapPath(const std::string& name) { return "C:\\Corvane\\Data\\" + name + ".PMH"; }

    // The header and a grid of the given bytes (every code 1 unless given).
    void Write(const std::string& name, const MapHeader& header, const std::string& body, std::string grid = {})
    {
        TempDrive::Write(Data(name + ".PMH"), header.Text(body));
        if (grid.empty())
            grid = std::string(static_cast<size_t>(std::max(header.chemicals, 1)) * 100, '\x01');
        TempDrive::Write(Data(name + ".PMD"), grid);
    }

    // Loads a map that must load without a box (one shown would be answered and fail the test).
    void Load(const std::string& name)
    {
        Later([] {
            if (g_Menus.m_pConfirm) {
                ADD_FAILURE() << "an error box was shown";
                g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_RIGHT));
            }
        });
        EXPECT_EQ(map->LoadPMap(MapPath(name)), 0) << name;
        plat::testing::Pump();
        ASSERT_TRUE(map->IsLoaded()) << name;
    }

    // Loads a map that must fail with one error box; the box's text.
    std::string LoadFails(const std::string& path)
    {
        std::string shown = "<no box>";
        Later([&shown] {
            if (!g_Menus.m_pConfirm)
                return;
            shown = DConfirm::Open()->GetDlgItem(DConfirm::kQuestion)->GetWindowText();
            g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_RIGHT));
        });
        EXPECT_EQ(map->LoadPMap(path), 0) << path;
        plat::testing::Pump();
        return shown;
    }

    double RateAt(double lat, double lon) { return map->GetPolygonRateAtLoc(0, lat, lon, -1); }
    int16_t GateLevel() const { return g_FlowControl.GetGateProfile().gateLevel; }
    std::vector<WPARAM> Notices()
    {
        plat::testing::Pump();
        std::vector<WPARAM> posted;
        for (const RecordingWindow::Entry& e : frame.log)
            posted.push_back(e.wParam);
        frame.log.clear();
        return posted;
    }
};

// Where the look-up reads the grid: record (row x columns + column) x N, from the north-west
// corner; nothing outside the grid; and the cell just read is not read again.
TEST_F(SPMapTest, TheGridRecordOfAPositionAndTheOneCellCache)
{
    MapHeader h;
    h.rows = "100";
    h.columns = "200";
    h.chemicals = 2;
    h.kind = 1;
    // Each record's first byte tells its number; the second chemical's byte never counts.
    std::string grid;
    for (int record = 0; record < 100 * 200; ++record) {
        grid += static_cast<char>(record % 251 + 1);
        grid += '\xEE';
    }
    Write("grid", h, Zone(".POL 0001 10", "INC", 46.0, -119.2, 0.5) + ".END\r\n", grid);
    Load("grid");
    EXPECT_EQ(map->GetDataPath(), "C:\\Corvane\\Data\\grid.PMD");

    // One and a half cells south and east of the origin: row 1, column 1, record 201.
    const double lat = 46.21 - 1.5 * 0.001;
    const double lon = -119.10 + 1.5 * 0.001;
    ASSERT_EQ(map->ReadGridCell(lat, lon), 0);
    EXPECT_EQ(map->GetCellCode(), 201 % 251 + 1) << "record 201 at offset 201 x 2";
    EXPECT_DOUBLE_EQ(map->ReadCellRate(tagLOC2{lat, lon}), map->GetCodeRate(201 % 251 + 1));

    // The same cell again is not read; the next one is.
    const uint64_t reads = map->GetGridReads();
    EXPECT_EQ(map->ReadGridCell(lat - 0.0004, lon + 0.0004), 0);
    EXPECT_DOUBLE_EQ(RateAt(lat, lon), map->GetCodeRate(201 % 251 + 1));
    EXPECT_EQ(map->GetGridReads(), reads) << "the same cell again: nothing read";
    EXPECT_EQ(map->ReadGridCell(lat, lon + 0.001), 0);
    EXPECT_EQ(map->GetCellCode(), 202 % 251 + 1);
    EXPECT_EQ(map->GetGridReads(), reads + 1);

    // Outside the grid: codes 0, the cell forgotten, and the default rate at the look-up.
    const struct {
        double lat, lon;
    } outside[] = {{46.2105, lon}, {lat, -119.1005}, {46.21 - 100.5 * 0.001, lon}, {lat, -119.10 + 200.5 * 0.001}};
    for (const auto& o : outside) {
        EXPECT_EQ(map->ReadGridCell(o.lat, o.lon), 1) << o.lat << " " << o.lon;
        EXPECT_EQ(map->GetCellCode(), 0);
        EXPECT_DOUBLE_EQ(map->ReadCellRate(tagLOC2{o.lat, o.lon}), -0.0001);
        EXPECT_DOUBLE_EQ(RateAt(o.lat, o.lon), 100.0 * 0.1069066357161074) << "inside the zone, outside the grid";
        EXPECT_EQ(map->IsDefaultUsed(), 1);
    }
    EXPECT_EQ(map->ReadGridCell(lat, lon), 0);
    EXPECT_EQ(map->GetCellCode(), 201 % 251 + 1) << "read again once the cell was left";
    EXPECT_EQ(map->GetGridReads(), reads + 2);
}

TEST_F(SPMapTest, RateTablesByKind)
{
    const struct {
        int kind;
        const char* rates;  // rate, minimum, maximum
        int code;
        double rate;
    } cases[] = {
        {1, "10 5 20", 0, 0.0},     {1, "10 5 20", 1, 10.0 / 127},  {1, "10 5 20", 127, 10.0},
        {1, "10 5 20", 128, 10.0 * (1 + 9.0 / 128)},                {1, "10 5 20", 254, 10.0 * (1 + 9.0 * 127 / 128)},
        {1, "10 5 20", 255, 99999.9}, {2, "12 5 30", 0, 0.0},      {2, "12 5 30", 1, 5.0},
        {2, "12 5 30", 128, 5.0 + 127 * 25.0 / 254},               {2, "12 5 30", 254, 5.0 + 253 * 25.0 / 254},
        {2, "12 5 30", 255, 12.0},  {3, "7 5 20", 0, 0.0},          {3, "7 5 20", 1, 7.0},
        {3, "7 5 20", 254, 7.0},    {3, "7 5 20", 255, 99999.9},    {0, "7 5 20", 200, 7.0},
    };
    for (const auto& c : cases) {
        MapHeader h;
        h.kind = c.kind;
        h.rates = c.rates;
        Write("table", h, GridZone(".POL 0001 10") + ".END\r\n");
        Load("table");
        EXPECT_DOUBLE_EQ(map->GetCodeRate(c.code), c.rate) << "kind " << c.kind << ", code " << c.code;
    }
}

// The zones: ids by place in the map, an exclusion zone inside an inclusion zone outside every
// zone, at most 500 of them, the presets from their distinct rates.
TEST_F(SPMapTest, ZonesTheirIdsAndTheirRates)
{
    MapHeader h;
    h.units = 2;  // pounds per acre: the default rate in them
    Write("zones", h,
          Zone(".POL 0042 5", "INC", 46.20, -119.10, 0.004) + Zone(".POL 0007 10", "INC", 46.203, -119.097, 0.004) +
              Zone(".POL 0009 10", "EXC", 46.201, -119.099, 0.002) + "some remark\r\n" +
              Zone(".POL 0011 20", "INC", 46.0, -119.0, 0.001).substr(0, 30) + "\r\n.END\r\n");
    Load("zones");
    ASSERT_EQ(map->GetPolygonCount(), 4);
    int cursor = 0;
    std::vector<int> ids;
    while (SFlowPoly* p = map->NextPolygon(cursor))
        ids.push_back(p->GetId());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4})) << "numbered by place, whatever the file says";
    EXPECT_FALSE(map->FindPolygonById(4)->IsInUse()) << "a zone of fewer than 3 corners is kept out of use";

    const struct {
        double lat, lon;
        int zone;
    } points[] = {{46.2005, -119.0995, 1}, {46.206, -119.094, 2}, {46.2015, -119.0985, -1}, {46.25, -119.05, -1},
                  {46.2035, -119.0965, 2}};
    for (const auto& p : points) {
        const double rate = RateAt(p.lat, p.lon);
        EXPECT_EQ(map->GetCurrentPolygonId(), p.zone) << p.lat << " " << p.lon;
        EXPECT_EQ(map->FindPolygonAtLoc(tagLOC2{p.lat, p.lon}), p.zone);
        EXPECT_EQ(doc.FindMapPolygonAt(tagLOC2{p.lat, p.lon}), p.zone);
        EXPECT_EQ(map->IsDefaultUsed(), p.zone < 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(rate, p.zone < 0 ? 100.0 * 0.8921791216197045 : 10.0) << "the cell's rate inside a zone";
    }

    // Rates 5, 10, 10 and a zone left out of use at 20: presets 5, 10, 20.
    EXPECT_EQ(map->GetPresetCount(), 3);
    EXPECT_EQ(map->GetLevelTable()->rates[0], 5.0f);
    EXPECT_EQ(map->GetLevelTable()->rates[1], 10.0f);
    EXPECT_EQ(map->GetLevelTable()->rates[2], 20.0f);
    EXPECT_EQ(g_FlowControl.GetGateProfile().LevelCount, 3);
    EXPECT_NEAR(map->GetArea(), map->FindPolygonById(1)->GetArea() + map->FindPolygonById(2)->GetArea() -
                                    map->FindPolygonById(3)->GetArea(), 1e-9);
    EXPECT_DOUBLE_EQ(map->GetCentreLat(), (46.200 + 46.207) / 2);
    EXPECT_DOUBLE_EQ(map->GetCentreLon(), (-119.100 + -119.093) / 2);
    EXPECT_EQ(map->IndexOfPolygonId(2), 1);
    EXPECT_EQ(map->IndexOfPolygonId(9), -1);
}

TEST_F(SPMapTest, RatesFiveTenTenGiveTwoPresetsAndLongRateTextsAreCut)
{
    Write("three", MapHeader{}, GridZone(".POL 0001 5") + GridZone(".POL 0002 10") + GridZone(".POL 0003 10") + ".END\r\n");
    Load("three");
    EXPECT_EQ(map->GetPresetCount(), 2);
    EXPECT_EQ(map->GetLevelTable()->rates[0], 5.0f);
    EXPECT_EQ(map->GetLevelTable()->rates[1], 10.0f);
    EXPECT_EQ(map->GetLevelTable()->rates[2], 0.0f);

    // 22 digits: the first 19 are the rate.
    Write("long", MapHeader{}, GridZone(".POL 0001 1000000000000000000000") + ".END\r\n");
    Load("long");
    EXPECT_EQ(map->GetLevelTable()->rates[0], 1e18f);

    // Twelve rates: the first ten are presets.
    std::string body;
    for (int i = 1; i <= 12; ++i)
        body += GridZone(plat::Format(".POL %04d %d", i, i * 10));
    Write("twelve", MapHeader{}, body + ".END\r\n");
    Load("twelve");
    EXPECT_EQ(map->GetPresetCount(), 10);
    EXPECT_EQ(map->GetLevelTable()->rates[9], 100.0f);
}

TEST_F(SPMapTest, SixHundredZonesLoadFiveHundred)
{
    std::string body;
    for (int i = 0; i < 600; ++i)
        body += Zone(plat::Format(".POL %04d 10", i), "INC", 46.0 + i * 0.001, -119.5, 0.0005);
    Write("many", MapHeader{}, body + ".END\r\n");
    std::vector<int> progress;
    map->SetProgressCallback([&progress](int percent) { progress.push_back(percent); });
    Load("many");
    map->SetProgressCallback(nullptr);
    EXPECT_EQ(map->GetPolygonCount(), SPMap::kMaxPolygons);
    EXPECT_EQ(map->FindPolygonById(500)->GetBounds().south, 46.499);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 100);
}

// The gate controllers' rate is snapped to the map's levels: within 0.5 % below 100, 1 % from
// 100 on, else the default rate and level. A job's level count past the table's 10 levels
// looks at those 10.
TEST_F(SPMapTest, GateControllersSnapTheRateToTheLevels)
{
    const struct {
        const char* cellRate;
        int kind;
        int levelCount;  // 0: the map's own
        double rate;
        int16_t level;
    } cases[] = {
        {"50.2", FCK_SLUICOR, 0, 50.0, 40},        {"151.4", FCK_SLUICOR, 0, 150.0, 90},
        {"52", FCK_SLUICOR, 0, -1.0, 6},           {"49.75", FCK_PWX2, 0, 50.0, 40},
        {"148.4", FCK_TRANSLAND, 0, -1.0, 6},      {"52", FCK_CORVANE, 0, 52.0, 0},
        {"50.2", FCK_SLUICOR, 12, 50.0, 40},       {"52", FCK_SLUICOR, 12, -1.0, 6},
        {"150", FCK_SLUICOR, 1, -1.0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cellRate << " kind " << c.kind << " levels " << c.levelCount);
        MapHeader h;
        h.units = 8;  // a unit the default rate is not converted for
        h.rates = std::string(c.cellRate) + " 0 0";
        Write("gate", h, GridZone(".POL 0001 150") + GridZone(".POL 0002 50") + ".END\r\n");
        Load("gate");
        ASSERT_EQ(map->GetPresetCount(), 2);
        map->GetLevelTable()->levels[0] = 40;
        map->GetLevelTable()->levels[1] = 90;
        g_FlowControl.m_ctrlKind = c.kind;
        g_FlowControl.UpdateGateProfile([&c](GateProfile& p) {
            p.DefaultLevel = 6;
            p.gateLevel = 0;
            if (c.levelCount)
                p.LevelCount = static_cast<uint8_t>(c.levelCount);
        });
        const double rate = RateAt(46.205, -119.095);
        EXPECT_DOUBLE_EQ(rate, c.rate < 0 ? 100.0 : c.rate);
        EXPECT_EQ(GateLevel(), c.level);
    }
}

// The dual controller in Dual Variable Rate: outside every zone the map asks for shut-off; a
// cell of rate 0 in a zone of negative rate shuts the second channel off at the controller.
TEST_F(SPMapTest, TheDualControllerShutsOffOutsideAndInZonesOfNegativeRate)
{
    peers::ControllerPeer peer;
    ASSERT_EQ(g_FlowControl.OpenPort(38400), SCOMM_OK);
    g_FlowControl.m_ctrlKind = FCK_DUAL_RIVULON;
    g_FlowControl.CtrlType = FCT_DUAL_VARIABLE_RATE;
    g_FlowControl.DualTargetRate = 3.0;
    std::string grid(100, '\x01');
    grid[0] = '\0';  // the north-west cell
    Write("dual", MapHeader{}, Zone(".POL 0001 -5", "INC", 46.205, -119.1, 0.005) +
                                   Zone(".POL 0002 20", "INC", 46.2, -119.095, 0.005) + ".END\r\n", grid);
    Load("dual");
    EXPECT_DOUBLE_EQ(g_FlowControl.DualTargetRate, 7.5) << "the mean of the zone rates";
    EXPECT_DOUBLE_EQ(map->GetDefaultRate(), 7.5);

    const size_t before = peer.Units().size();
    RateAt(46.25, -119.0);
    EXPECT_EQ(map->IsShutOff(), 1);
    EXPECT_EQ(map->IsDefaultUsed(), 1);
    EXPECT_DOUBLE_EQ(RateAt(46.2072, -119.0972), 10.0) << "a cell of rate 10 in the zone of rate -5";
    EXPECT_EQ(map->IsShutOff(), 0);
    EXPECT_EQ(map->IsSecondaryShutOff(), 0);
    EXPECT_DOUBLE_EQ(RateAt(46.2095, -119.0995), 0.0);
    EXPECT_EQ(map->IsSecondaryShutOff(), 1);
    EXPECT_DOUBLE_EQ(RateAt(46.2095, -119.0999), 0.0) << "the same cell again";
    const std::vector<peers::ControllerUnit> sent = UnitsSince(g_FlowControl, peer, before);
    ASSERT_EQ(sent.size(), 1u) << "the packet goes out once, at the change";
    EXPECT_EQ(sent[0].text, std::string("\xAA\x01\xAB", 3));

    // Put away, the map asks for no shut-off any more.
    RateAt(46.25, -119.0);
    ASSERT_EQ(map->IsShutOff(), 1);
    EXPECT_EQ(map->ClearPMap(), 0);
    EXPECT_EQ(map->IsShutOff(), 0);
    EXPECT_EQ(map->IsSecondaryShutOff(), 0);
    EXPECT_EQ(map->GetCurrentPolygonId(), -1);

    g_FlowControl.SetSecondarySprayOff(0);
    g_FlowControl.ClosePort();

    // No rate worth spraying: the pilot's second target stays.
    Write("negative", MapHeader{}, GridZone(".POL 0001 -5") + ".END\r\n");
    Load("negative");
    EXPECT_DOUBLE_EQ(g_FlowControl.DualTargetRate, 7.5);
}

// A ".PWX" record: the gate profile, the map's default level and its levels; cut short, what was
// read stays and the main window is told; clearing the map cancels the profile at the gate.
TEST_F(SPMapTest, TheGateRecordLoadsTheProfileAndClearingCancelsIt)
{
    const std::string record = ".PWX\r\n D\r\n 1\r\n E\r\n 0\r\n 1 2\r\n 5\r\n 1\r\n 8\r\n 750\r\n 500\r\n"
                               " 100\r\n 33\r\n 2\r\n 80.5\r\n 41\r\n 120\r\n 77\r\n";
    Write("pwx", MapHeader{}, GridZone(".POL 0001 10") + record + GridZone(".POL 0002 30") + ".END\r\n");
    Load("pwx");
    GateProfile p = g_FlowControl.GetGateProfile();
    EXPECT_EQ(p.ApCode, 'D');
    EXPECT_EQ(p.MCode, 1);
    EXPECT_EQ(p.UCode, 'E');
    EXPECT_EQ(p.BaseSpeed, 12) << "blanks removed";
    EXPECT_EQ(p.EverySpeed, 5);
    EXPECT_EQ(p.AjCode, 1);
    EXPECT_EQ(p.MaxLevel, 8);
    EXPECT_EQ(p.LeadTimeOnMs, 750);
    EXPECT_EQ(p.LeadTimeOffMs, 500);
    EXPECT_FLOAT_EQ(p.profileTargetRate, static_cast<float>(100 * 1.1208512));
    EXPECT_EQ(p.DefaultLevel, 33);
    EXPECT_EQ(p.LevelCount, 2);
    EXPECT_TRUE(p.mapProfile);
    EXPECT_EQ(p.mapCancel, 0);
    EXPECT_EQ(map->GetLevelTable()->rates[0], 80.5f) << "the record's levels, not the zones' rates";
    EXPECT_EQ(map->GetLevelTable()->levels[0], 41);
    EXPECT_EQ(map->GetLevelTable()->rates[1], 120.0f);
    EXPECT_EQ(map->GetLevelTable()->levels[1], 77);
    EXPECT_EQ(map->GetPolygonCount(), 2);
    EXPECT_EQ(Notices(), (std::vector<WPARAM>{4}));

    // Clearing the map: the profile is cancelled at the gate with reason 2.
    peers::ControllerPeer gate;
    gate.PlayGate(peers::ControllerGate::Sluicor);
    ASSERT_EQ(g_FlowControl.OpenPort(38400), SCOMM_OK);
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    theApp.m_cmdFLCM = 1;
    const size_t before = gate.Units().size();
    EXPECT_EQ(map->ClearPMap(), 0);
    theApp.m_cmdFLCM = 0;
    g_FlowControl.CloseCommandLog();
    EXPECT_NE(plat::Utf16LeBytesToUtf8(TempDrive::Read(Data("FLOWCMDS.LST"))).find("Cancel CFG Profile, sent from PMap"),
              std::string::npos);
    EXPECT_FALSE(map->IsLoaded());
    EXPECT_EQ(map->GetName(), "NONE");
    EXPECT_EQ(map->GetHeaderPath(), "NONE");
    EXPECT_EQ(map->GetPolygonCount(), 0);
    p = g_FlowControl.GetGateProfile();
    EXPECT_FALSE(p.mapProfile || p.jobProfile || p.blendProfile);
    const std::vector<peers::ControllerUnit> sent = UnitsSince(g_FlowControl, gate, before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text.substr(0, 6), std::string("\xA5\x11\x47\x08\x00\x14", 6)) << "record 20";
    g_FlowControl.ClosePort();
    g_FlowControl.m_gateCancelWait = false;

    // Cut short anywhere: what was read stays, the main window hears of it.
    const struct {
        int lines;  // of the record after ".PWX"
        uint16_t baseSpeed;
        int16_t defaultLevel;
    } cuts[] = {{0, 0, 0}, {5, 12, 0}, {12, 12, 33}, {15, 12, 33}};
    for (const auto& c : cuts) {
        size_t at = 0;
        for (int i = 0; i < c.lines + 1; ++i)
            at = record.find("\r\n", at) + 2;
        Write("cut", MapHeader{}, GridZone(".POL 0001 10") + record.substr(0, at) + ".END\r\n");
        Load("cut");
        p = g_FlowControl.GetGateProfile();
        EXPECT_FALSE(p.mapProfile) << c.lines;
        EXPECT_EQ(p.BaseSpeed, c.baseSpeed) << c.lines;
        EXPECT_EQ(p.DefaultLevel, c.defaultLevel) << c.lines;
        EXPECT_EQ(Notices(), (std::vector<WPARAM>{2})) << c.lines;
        EXPECT_EQ(map->GetPresetCount(), 1) << "the zones' rates make the levels";
    }
}

// Every header that cannot be used: its message, the paths "NONE", nothing loaded, nothing of
// the map before left.
TEST_F(SPMapTest, HeaderFailuresShowTheirMessageAndLeaveNothing)
{
    auto header = [](auto change) {
        MapHeader h;
        change(h);
        return h;
    };
    const std::string zone = GridZone(".POL 0001 10");
    // Each names the file, what is wrong with it, and that no map was kept.
    const std::string damagedAt = "The file is damaged at line ";
    const std::string noEnd = "Its zones do not end with .END";
    const struct {
        const char* name;
        MapHeader h;
        std::string body;
        int code;
        std::string fault;
    } cases[] = {
        {"endinheader", header([](MapHeader& h) { h.rows = ".END"; }), zone + ".END\r\n", 4,
         "Line 6 ends the header early"},
        {"short", header([](MapHeader&) {}), "", -1, damagedAt + "4"},
        {"empty", header([](MapHeader&) {}), "", -1, "The file is empty"},
        {"garbage", header([](MapHeader&) {}), "", -1, damagedAt + "2"},
        {"nobodyend", header([](MapHeader&) {}), zone, -1, noEnd},
        {"nozone", header([](MapHeader&) {}), "text\r\n.END\r\n", 1, "The file holds no zone"},
        {"lowercase", header([](MapHeader&) {}), zone + ".end\r\n", -1, noEnd},
        {"notanumber", header([](MapHeader& h) { h.originLat = "north"; }), zone + ".END\r\n", -1, damagedAt + "2"},
        {"zerocell", header([](MapHeader& h) { h.cellWidth = "0"; }), zone + ".END\r\n", -1, damagedAt + "5"},
        {"negativecell", header([](MapHeader& h) { h.cellHeight = "-0.001"; }), zone + ".END\r\n", -1,
         damagedAt + "4"},
        {"negativerows", header([](MapHeader& h) { h.rows = "-10"; }), zone + ".END\r\n", -1, damagedAt + "6"},
        {"negativechemicals", header([](MapHeader& h) { h.chemicals = -2; }), zone + ".END\r\n", -1,
         damagedAt + "9"},
        {"hugechemicals", header([](MapHeader&) {}), zone + ".END\r\n", 4, "Line 20 ends the header early"},
    };
    for (const auto& c : cases) {
        Write("good", MapHeader{}, zone + ".END\r\n");
        Load("good");
        std::string text = c.h.Text(c.body);
        if (std::string(c.name) == "short")
            text = text.substr(0, text.find("10\r\n"));
        if (std::string(c.name) == "empty")
            text.clear();
        if (std::string(c.name) == "garbage")
            text = std::string("\x89PNG\x01\x02\xff\xfe") + std::string(300, '\x7f');
        if (std::string(c.name) == "hugechemicals")
            text.replace(text.find("\r\n1\r\nWater"), 4, "\r\n2000000000");
        TempDrive::Write(Data(std::string(c.name) + ".PMH"), text);
        TempDrive::Write(Data(std::string(c.name) + ".PMD"), std::string(100, '\x01'));
        const std::string path = MapPath(c.name);
        EXPECT_EQ(LoadFails(path),
                  plat::Format("ERROR %d opening Header file \"%s\"\n%s: no map loaded", c.code, path, c.fault))
            << c.name;
        EXPECT_FALSE(map->IsLoaded()) << c.name;
        EXPECT_EQ(map->GetName(), "NONE") << c.name;
        EXPECT_EQ(map->GetHeaderPath(), "NONE") << c.name;
        EXPECT_EQ(map->GetPolygonCount(), 0) << c.name;
        EXPECT_FALSE(IsLocRectValid(map->GetBounds())) << c.name;
        EXPECT_DOUBLE_EQ(map->GetPolygonRateAtLoc(0, 46.205, -119.095, -1), 0.0) << c.name;
    }
    // No header file at all, and no data file.
    const std::string missing = MapPath("absent");
    EXPECT_EQ(LoadFails(missing), plat::Format("ERROR -3 opening Header file \"%s\"", missing));
    EXPECT_EQ(map->GetHeaderPath(), "NONE");
    Write("nogrid", MapHeader{}, zone + ".END\r\n");
    std::filesystem::remove(Data("nogrid.PMD"));
    EXPECT_EQ(LoadFails(MapPath("nogrid")),
              "ERROR opening Data file \"C:\\Corvane\\Data\\nogrid.PMD\"\nFile not found");
    EXPECT_FALSE(map->IsLoaded());
    EXPECT_EQ(map->GetDataPath(), "NONE");
}

// A grid file that does not hold the header's cells (10 x 10, one byte each) loads nothing: the
// box names the grid file, what is wrong with it and that no map was kept.
TEST_F(SPMapTest, AGridThatDoesNotHoldTheHeadersCellsLoadsNothing)
{
    const std::string zone = GridZone(".POL 0001 10");
    const struct {
        const char* name;
        std::string grid;
        std::string fault;
    } cases[] = {
        {"empty", "", "The file is empty"},
        {"cut", std::string(99, '\x01'), "The file is damaged: 99 bytes, not the 10 x 10 cells of the header"},
        {"garbage", std::string(4096, '\xA7'), "The file is damaged: 4096 bytes, not the 10 x 10 cells of the header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("good", MapHeader{}, zone + ".END\r\n");
        Load("good");
        Write(c.name, MapHeader{}, zone + ".END\r\n");
        TempDrive::Write(Data(std::string(c.name) + ".PMD"), c.grid);
        EXPECT_EQ(LoadFails(MapPath(c.name)),
                  plat::Format("ERROR opening Data file \"C:\\Corvane\\Data\\%s.PMD\"\n%s: no map loaded", c.name,
                               c.fault));
        EXPECT_FALSE(map->IsLoaded());
        EXPECT_EQ(map->GetName(), "NONE");
        EXPECT_EQ(map->GetPolygonCount(), 0);
        EXPECT_DOUBLE_EQ(map->GetPolygonRateAtLoc(0, 46.205, -119.095, -1), 0.0) << "no rate from the grid";
    }
}

// Grids the header describes beyond any file: no division by zero, no overflow, positions far
// out read as outside the grid; a map without a named chemical reads every cell as outside. The
// loader takes no such grid, so each is handed to the loaded map as a grid is.
TEST_F(SPMapTest, HugeGridsAndNoChemicalReadAsOutsideTheGrid)
{
    const struct {
        int32_t rows;
        int32_t columns;
        double cell;
        int chemicals;
        double rate;
        double lat, lon;
    } cases[] = {
        {INT32_MAX, INT32_MAX, 1e-9, 5, 10.0, 46.21 - 1.5e9 * 1e-9, -119.10 + 1.5e9 * 1e-9},
        {INT32_MAX, 10, 0.001, 1, 10.0, 1e300, -119.0995},
        {10, 10, 0.001, 1, 0.0, 46.2095, -119.0995},
        {0, 0, 0.001, 1, 10.0, 46.2095, -119.0995},
        {10, 10, 0.001, 0, 0.0, 46.2095, -119.0995},
    };
    Write("huge", MapHeader{}, Zone(".POL 0001 10", "INC", -89.0, -179.0, 178.0) + ".END\r\n");
    TempDrive::Write(Data("tiny.PMD"), std::string(10, '\x01'));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << " x " << c.chemicals);
        Load("huge");
        SPMap::GridHeader h = map->GetGridHeader();
        h.rows = c.rows;
        h.columns = c.columns;
        h.cellHeight = h.cellWidth = c.cell;
        h.chemicals = c.chemicals;
        h.rate = c.rate;
        h.namedChemicals = c.chemicals > 0 && c.rate > 0.0 ? 1 : 0;
        ASSERT_TRUE(map->SetGrid(h, "C:\\Corvane\\Data\\tiny.PMD"));
        EXPECT_EQ(map->ReadGridCell(c.lat, c.lon), 1);
        EXPECT_DOUBLE_EQ(RateAt(c.lat, c.lon), 100.0 * 0.1069066357161074);
        EXPECT_EQ(map->IsDefaultUsed(), 1);
    }
}

// A grid file cut short after the map was loaded: the look-ups on the timer's thread give the default
// rate and go on; the pilot is told once, by the user-interface thread.
TEST_F(SPMapTest, AGridCutShortIsToldOnceFromTheUserInterfaceThread)
{
    Write("cut", MapHeader{}, GridZone(".POL 0001 10") + ".END\r\n");
    Load("cut");
    // The medium fails under the open file.
    std::filesystem::resize_file(Data("cut.PMD"), 15);
    ModalScript script;
    script.ThenBoxAnswers(IDOK);
    std::vector<double> rates;
    std::thread cycle([&] {
        for (const double lon : {-119.0995, -119.0955, -119.0915, -119.0955})
            rates.push_back(RateAt(46.2015, lon));
    });
    cycle.join();
    EXPECT_TRUE(script.boxes.empty()) << "nothing shown on the timer's thread";
    EXPECT_EQ(rates, (std::vector<double>(4, 100.0 * 0.1069066357161074)));
    EXPECT_TRUE(plat::testing::RunUntil([&] { return !script.boxes.empty(); }));
    plat::testing::Pump();
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Prescription Map Read Error"}));
    EXPECT_DOUBLE_EQ(RateAt(46.2095, -119.0995), 10.0) << "a cell the file holds";
}

// The map lock: a load or clear waits for it and then changes nothing; the look-up gives what it
// gave before, the zone query none.
TEST_F(SPMapTest, TheMapLockKeepsLoadsAndLookUpsApart)
{
    EXPECT_EQ(map->GetLockWaits().loadMs, 2000u);
    EXPECT_EQ(map->GetLockWaits().lookupMs, 10u);
    Write("held", MapHeader{}, GridZone(".POL 0001 10") + ".END\r\n");
    Write("other", MapHeader{}, Zone(".POL 0001 10", "INC", 40.0, -100.0, 0.01) + ".END\r\n");
    Load("held");
    EXPECT_DOUBLE_EQ(RateAt(46.205, -119.095), 10.0);
    map->SetLockWaits(SPMap::LockWaits{50, 5});

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread cycle([&] {
        const int locked = map->Lock(1000, "test");
        held = true;
        if (locked != 0) {
            ADD_FAILURE() << "the map's lock was not free";
            return;
        }
        WaitFor([&] { return release.load(); }, std::chrono::minutes(2));  // the test lets go
        map->Unlock("test");
    });
    EXPECT_TRUE(WaitFor([&] { return held.load(); })) << "the other thread holds the map's lock";
    EXPECT_EQ(map->LoadPMap(MapPath("other")), -1);
    EXPECT_EQ(map->ClearPMap(), 0);
    map->Reset();
    EXPECT_TRUE(map->IsLoaded());
    EXPECT_EQ(map->GetName(), "held");
    EXPECT_EQ(map->GetPolygonCount(), 1);
    EXPECT_DOUBLE_EQ(map->GetMinLat(), 46.2);
    EXPECT_DOUBLE_EQ(RateAt(46.25, -119.0), 10.0) << "outside the zone, but the previous result";
    EXPECT_EQ(map->GetCurrentPolygonId(), 1) << "and the previous flags";
    EXPECT_EQ(map->IsDefaultUsed(), 0);
    EXPECT_EQ(doc.FindMapPolygonAt(tagLOC2{46.205, -119.095}), -1);
    release = true;
    cycle.join();
    EXPECT_EQ(doc.FindMapPolygonAt(tagLOC2{46.205, -119.095}), 1);
    EXPECT_EQ(map->LoadPMap(MapPath("other")), 0);
    EXPECT_EQ(map->GetName(), "other");
}

// A bare name is read from the map folder (none after a reset: the drive's root); the data
// file stays in the data folder; every load asks the receiver's rate from the header's size.
TEST_F(SPMapTest, PathsNamesAndTheReceiverRate)
{
    Write("bare", MapHeader{}, GridZone(".POL 0001 10") + ".END\r\n");
    std::filesystem::copy_file(Data("bare.PMH"), drive.OnC("bare.PMH"));
    const int rate = theApp.g_GpsBinRate;
    theApp.g_CheckFileSizeForGpsRate = 0;
    theApp.g_GpsBinRate = 0;
    Load("bare");
    EXPECT_EQ(theApp.g_GpsBinRate, 2) << "a small header: the fast rate";
    theApp.g_GpsBinRate = rate;
    map->Reset();
    ModalScript none;
    EXPECT_EQ(map->LoadPMap("bare.PMH"), 0);
    EXPECT_TRUE(map->IsLoaded());
    EXPECT_EQ(map->GetHeaderPath(), "\\bare.PMH");
    EXPECT_EQ(map->GetName(), "bare");
    EXPECT_EQ(map->GetTitle(), "North block");
    EXPECT_EQ(map->GetUnitsName(), "US Gals/Acre");
    EXPECT_EQ(map->GetGridHeader().name, "Water");
    EXPECT_EQ(map->GetGridHeader().sourcePath, "C:\\maps\\field");
    EXPECT_EQ(map->GetDataPath(), "C:\\Corvane\\Data\\bare.PMD");
    EXPECT_EQ(map->LoadPMap("NONE"), -1);
    EXPECT_EQ(map->GetHeaderPath(), "NONE");
}

// ---- Facilities nothing calls ----

TEST_F(SPMapTest, RatesAsShades)
{
    MapHeader h;
    h.rates = "10 5 25";
    Write("shade", h, GridZone(".POL 0001 10") + ".END\r\n");
    Load("shade");
    const struct {
        double rate, shade;
    } cases[] = {{-1.0, 0.0}, {0.0, 0.0}, {2.5, 0.05}, {5.0, 0.1}, {15.0, 0.5}, {25.0, 0.9},
                 {35.0, 0.85}, {300.0, 0.99}};
    for (const auto& c : cases)
        EXPECT_NEAR(map->RateToShade(c.rate), c.shade, 1e-12) << c.rate;

    h.rates = "10 0 0";
    Write("flat", h, GridZone(".POL 0001 10") + ".END\r\n");
    Load("flat");
    for (const double rate : {-1.0, 0.0, 10.0})
        EXPECT_TRUE(std::isfinite(map->RateToShade(rate))) << "no division by an empty range";
}

TEST_F(SPMapTest, ZonesNamedByTheirMedianCellRate)
{
    MapHeader h;
    h.kind = 1;
    h.rates = "127 0 0";  // code n is rate n
    std::string grid(100, '\0');
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            grid[static_cast<size_t>(row * 10 + column)] = static_cast<char>(row < 5 ? 20 : 0);
    grid[0] = 7;
    Write("names", h,
          Zone(".POL 0001 1", "INC", 46.2055, -119.1, 0.0045) + Zone(".POL 0002 1", "INC", 46.2, -119.1, 0.0045) +
              Zone(".POL 0003 1", "INC", 46.3, -119.1, 0.0045) + ".END\r\n",
          grid);
    Load("names");
    map->UpdatePolygonRateNames();
    // Zone 3 lies outside the grid.
    const std::pair<int, const char*> names[] = {{1, "20.0"}, {2, "0.0"}, {3, "??"}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(map->FindPolygonById(id)->GetName(), name) << id;

    EXPECT_EQ(map->RenamePolygon(3, "far"), 0);
    EXPECT_EQ(map->FindPolygonById(3)->GetName(), "far");
    EXPECT_EQ(map->RenamePolygon(9, "none"), PMAP_NO_POLYGON_GIVEN);
    EXPECT_EQ(map->FindPolygonById(9), nullptr);

    int smallest = -1, largest = -1;
    EXPECT_EQ(map->ScanCodeRange(smallest, largest), 0);
    EXPECT_EQ(smallest, 7);
    EXPECT_EQ(largest, 20);
    EXPECT_EQ(map->ReadGridCell(46.2095, -119.0995), 0);
    EXPECT_EQ(map->GetCellCode(), 7) << "the scan leaves the look-up reading for itself";

    // The map's box on the screen of the map object, centred on the box at (100, 100).
    g_Map.SetCentreLatLon(46.2095, -119.0995);
    g_Map.SetScreenCentre(RECT{0, 0, 200, 200});
    EXPECT_TRUE(map->OverlapsScreenRect(RECT{0, 0, 200, 200}));
    EXPECT_FALSE(map->OverlapsScreenRect(RECT{300, 300, 400, 400}));

    map->Reset();
    EXPECT_FALSE(map->OverlapsScreenRect(RECT{0, 0, 200, 200}));
    g_Map.SetCentreLatLon(33.535, -111.926);
    g_Map.Update();
    EXPECT_EQ(map->ScanCodeRange(smallest, largest), -1);
    EXPECT_EQ(smallest + largest, 0);
}

TEST_F(SPMapTest, RateUnitClassesByName)
{
    const std::pair<const char*, int> cases[] = {
        {"US Gals/Acre", 1},    {"Liters/Hectare", 1}, {"Pounds/Acre", 2},  {"Ounces/Acre", 2}, {"US Tons/Acre", 2},
        {"Kilos/Hectare", 2},   {"Grams/Hectare", 2},  {"seeds/Acre", 4},   {"NONE", 0},        {"bushels", 5},
        {"", 5},
    };
    for (const auto& [name, unitClass] : cases)
        EXPECT_EQ(SPMap::GetRateUnitClass(name), unitClass) << name;

    // The product code by the header's units, and the default rate converted by it.
    const struct {
        int units;
        int product;
        double factor;
    } units[] = {{1, 1, 0.1069066357161074}, {2, 2, 0.8921791216197045}, {7, 3, 1.0},
                 {9, 4, 1.0},                {8, 3, 1.0},                {10, 4, 1.0},
                 {0, 1, 0.1069066357161074}, {12, 1, 0.1069066357161074}, {-3, 1, 0.1069066357161074}};
    for (const auto& u : units) {
        MapHeader h;
        h.units = u.units;
        Write("units", h, GridZone(".POL 0001 10") + ".END\r\n");
        Load("units");
        EXPECT_EQ(map->GetProductCode(), u.product) << u.units;
        EXPECT_DOUBLE_EQ(map->ConvertDefaultRate(10.0), 10.0 * u.factor) << u.units;
    }
}

}  // namespace
