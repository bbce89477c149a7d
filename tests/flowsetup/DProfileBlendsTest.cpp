/*
 * Drives the blend-profile page through the shared gate-page fixture. Each test writes a blend
 * table, loads a map and opens the page by touch or keypad. It then checks what the page offers
 * against the document's profile list, the gate profile and the map's level table. Which profiles
 * match depends on the gate profile's level count, which LoadMap sets and some tests change
 * directly. Tests that reopen the page close it and reset the menus first, so each open reads the
 * table again. The load test also runs one transmission and reads the records the peer received.
 */
#include "app/AppMessages.h"  // first: the registered ids before this file's fixtures

// The blend-profile page in the real main frame against real blend tables and maps in a temp
// data folder, driven by touch and the keypad; the load checked in the controller's gate profile,
// the map's level table and at the gate controller on COM1, a peer playing SLUICOR.
#include <string>
#include <vector>

#include "flow/GateRecord.h"
#include "flow/HProfBlendsObject.h"
#include "flowsetup/DProfileBlends.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flowsetup/GatePageFixture.h"
#include "tests/support/TimedMessageSpy.h"

namespace {

using namespace keys;
constexpr int kScreen = 57;
using Lines = std::vector<std::string>;

class BlendsPage : public GatePageFixture {
protected:
    DProfileBlends* OpenBlends(int input = INPUT_TOUCH) { return Open<DProfileBlends>(kScreen, input); }
    static std::string Choice(int levels, const std::string& name)
    {
        // A choice line is seven spaces, the level count, seven more spaces and then the name as
        // the table returns it.
        return "       " + std::to_string(levels) + "       " + name;
    }
    // Names come back padded to 15 characters: "Four A" has 6, so 9 spaces follow, and "P99" gets
    // 12.
    static std::string Padded(const std::string& name) { return name + std::string(15 - name.size(), ' '); }
};

TEST_F(BlendsPage, OffersTheProfilesOfTheMapsLevelCountInTableOrder)
{
    LoadMap("four", {10, 20, 30, 40});
    // Only the two four-level profiles match the four-level map, and they are offered in table
    // order.
    WriteTable({{"Three", 3}, {"Four A", 4}, {"Four B", 4}, {"Five", 5}});
    DProfileBlends* page = OpenBlends();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ChoiceLines(page, DProfileBlends::kChoice), (Lines{Choice(4, Padded("Four A")), Choice(4, Padded("Four B"))}));
    // GetMatches maps each choice to its table index: choice 0 is entry 1, choice 1 is entry 2,
    // and -1 ends the list.
    EXPECT_EQ(page->GetMatches()[0], 1);
    EXPECT_EQ(page->GetMatches()[1], 2);
    EXPECT_EQ(page->GetMatches()[2], -1);
    EXPECT_EQ(Selection(page, DProfileBlends::kChoice), 0);
    EXPECT_EQ(Text(page, DProfileBlends::kMapName), "four");
    // Gate levels are sixteenths of an inch, so the 6, 10, 17 and 24 the load test writes show as
    // 3/8", 5/8", 1" 1/16" and 1" 1/2".
    EXPECT_EQ(ListLines(page, DProfileBlends::kList),
              (Lines{"Every Speed: 5 MPH  -  Max: 8\"", "", "\tLbs/Ac\tGate Level", "1:\t50.00\t3/8\"",
                     "2:\t100.00\t5/8\"", "3:\t150.00\t1\" 1/16\"", "4:\t200.00\t1\" 1/2\""}));
    ASSERT_GE(doc->GetBlendProfiles().size(), 2u);
    // The first match becomes the current blend profile as soon as the page opens, before any
    // choice is made.
    EXPECT_EQ(doc->GetCurrentBlendProfile(), doc->GetBlendProfiles()[1].get());
    EXPECT_TRUE(Enabled(page, DProfileBlends::kLoadButton));
}

TEST_F(BlendsPage, ManyMatchesZeroLevelsAndTheKeypadsSteps)
{
    // 120 matching profiles: the first 100 are offered.
    LoadMap("two", {10, 20});
    std::vector<BlendProfile> many;
    // All 120 profiles match the two-level map, but the choice list stops at 100 while the
    // document keeps every one.
    for (int i = 0; i < 120; ++i)
        many.push_back({"P" + std::to_string(i), 2});
    WriteTable(many);
    DProfileBlends* page = OpenBlends(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    const Lines offered = ChoiceLines(page, DProfileBlends::kChoice);
    ASSERT_EQ(offered.size(), 100u);
    EXPECT_EQ(offered.back(), Choice(2, Padded("P99")));
    EXPECT_EQ(doc->GetBlendProfiles().size(), 120u);

    // ABC on the first entry goes to the last, and shows it at once.
    FocusEntry(DProfileBlends::kBlendsEntry);
    // SAVE starts editing the focused choice, and ABC then wraps from the first entry to the last,
    // index 99.
    Press({SAVE, ABC});
    EXPECT_EQ(Selection(page, DProfileBlends::kChoice), 99);
    EXPECT_EQ(page->GetShownProfile()->Name, Padded("P99"));
    Press({DEC});
    EXPECT_EQ(Selection(page, DProfileBlends::kChoice), 0);
    Press({ENTER, DEC});
    EXPECT_EQ(Selection(page, DProfileBlends::kChoice), 0) << "the edit ended: DEC moves the focus";

    // A profile of no levels shows the three heading lines.
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    // Setting the gate profile's level count to 0 makes a zero-level profile the one that matches.
    g_FlowControl.UpdateGateProfile([](GateProfile& p) { p.LevelCount = 0; });
    WriteTable({{"Nothing", 0, 100.0, 9, {}}});
    page = OpenBlends();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ListLines(page, DProfileBlends::kList).size(), 3u);
    // Loading a zero-level profile leaves the count at 0 and writes nothing, so the map's first
    // rate stays 10.
    finger.Tap(*page, DProfileBlends::kLoadButton);
    EXPECT_EQ(g_FlowControl.GetGateProfile().LevelCount, 0);
    EXPECT_EQ(Map().GetLevelTable()->rates[0].load(), 10.0f) << "no level entry written";
}

TEST_F(BlendsPage, LoadWritesTheProfileAndTheControllerCancelsThenTakesIt)
{
    LoadMap("four", {10, 20, 30, 40});
    WriteTable({{"Four A", 4, 100.0, 9}});
    // With the flow timer disarmed, nothing reaches the controller until TransmitForFix is called
    // below.
    view->DisarmFlowTimer();
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    controller.peer.PlayGate(peers::ControllerGate::Sluicor);
    controller.peer.SetGateAcknowledgements(false);
    // This level lies past the profile's four and holds a marker, so the test can show the load
    // leaves it alone.
    Map().GetLevelTable()->levels[4] = 33;
    DProfileBlends* page = OpenBlends();
    ASSERT_NE(page, nullptr);
    TimedMessageSpy spy("blend_load");
    // Units already received are counted so that only those sent after the load are inspected.
    const size_t before = controller.peer.Units().size();
    finger.Tap(*page, DProfileBlends::kLoadButton);
    plat::testing::Pump();

    const GateProfile p = g_FlowControl.GetGateProfile();
    EXPECT_EQ(p.ApCode, 'A');
    EXPECT_EQ(p.MCode, 3);
    EXPECT_EQ(p.UCode, 'E');
    EXPECT_EQ(p.BaseSpeed, 100);
    EXPECT_EQ(p.EverySpeed, 5);
    EXPECT_EQ(p.LeadTimeOnMs, 120);
    EXPECT_EQ(p.LeadTimeOffMs, 80);
    EXPECT_EQ(p.DefaultLevel, 9);
    EXPECT_EQ(p.LevelCount, 4);
    // The table's 100 lb/ac is held in kilograms per hectare: 100 × 1.12085 is about 112.085.
    EXPECT_FLOAT_EQ(p.profileTargetRate, 112.08511f);
    EXPECT_TRUE(p.blendProfile);
    const SPMapLevelTable& table = *Map().GetLevelTable();
    const float rates[4] = {50, 100, 150, 200};
    const int16_t gates[4] = {6, 10, 17, 24};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.rates[i].load(), rates[i]) << i;
        EXPECT_EQ(table.levels[i].load(), gates[i]) << i;
    }
    EXPECT_EQ(table.levels[4].load(), 33) << "levels beyond the profile's are kept";
    EXPECT_EQ(Text(page, SGatePage::kStatusText), Prompt(31320));
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, Prompt(31315));

    // The gate: the cancel at once, the new profile with the next transmission.
    SPosGps fix;
    fix.latitude = kLat;
    fix.longitude = kLon;
    g_FlowControl.TransmitForFix(fix);
    std::vector<int> ids;
    std::string config;
    // Each record carries its id at byte 5, and the one with id 10 is kept to check its fields.
    for (const peers::ControllerUnit& u : UnitsSince(g_FlowControl, controller.peer, before)) {
        ASSERT_EQ(u.kind, peers::ControllerUnitKind::Record);
        EXPECT_TRUE(u.whole);
        ASSERT_GT(u.text.size(), 5u);
        ids.push_back(static_cast<uint8_t>(u.text[5]));
        if (ids.back() == 10)
            config = u.text;
    }
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], 20);
    EXPECT_EQ(ids[1], 10);
    ASSERT_GE(config.size(), 16u);
    // Byte 6 of that record carries the profile's ApCode.
    EXPECT_EQ(config[6], 'A');
    EXPECT_EQ(static_cast<uint8_t>(config[15]), 4) << "its level count";
    EXPECT_DOUBLE_EQ(g_FlowControl.TargetRate.load(), static_cast<double>(112.08511f)) << "the profile's rate applied";
}

TEST_F(BlendsPage, WithoutAMapOrATableNothingCanBeChosen)
{
    // No map.
    WriteTable({{"Four A", 4}});
    DProfileBlends* page = OpenBlends();
    ASSERT_NE(page, nullptr);
    // Without a map the list is a single prompt line, and no profiles are read into the document.
    EXPECT_EQ(ListLines(page, DProfileBlends::kList), Lines{Prompt(31323)});
    EXPECT_EQ(Text(page, DProfileBlends::kMapName), g_MsgTable.Get(MSG_MAIN, 1605));
    for (int id : {DProfileBlends::kBlendsButton, DProfileBlends::kChoice, DProfileBlends::kLoadButton})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(doc->GetBlendProfiles().empty());

    // A map, no table (and no backup).
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    LoadMap("four", {10, 20, 30, 40});
    std::filesystem::remove(drive.OnC("Corvane/Data/BlendProfiles/BlendProfiles.dbf"));
    page = OpenBlends();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ListLines(page, DProfileBlends::kList), Lines{"ERROR: Could NOT Load Database File..."});
    EXPECT_FALSE(Enabled(page, DProfileBlends::kLoadButton));

    // A table with no profile of the map's levels.
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    // The table reads, but its one three-level profile cannot match the four-level map.
    WriteTable({{"Three", 3}});
    page = OpenBlends();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ListLines(page, DProfileBlends::kList),
              (Lines{"Loaded PMap DID NOT Match any PROFILE", "in the BlendProfiles.dbf Database.", "",
                     "Use an Alternative PMap or Database.", "", "THANKS"}));
    EXPECT_FALSE(Enabled(page, DProfileBlends::kLoadButton));
}

TEST_F(BlendsPage, AMapNamedNoneAndAWayToTheMapPageAndBack)
{
    LoadMap("NONE", {10, 20});
    WriteTable({{"Two A", 2}, {"Two B", 2}});
    DProfileBlends* page = OpenBlends();
    ASSERT_NE(page, nullptr);
    // A map named NONE shows the same name text as no map, yet its profiles are still offered.
    EXPECT_EQ(Text(page, DProfileBlends::kMapName), g_MsgTable.Get(MSG_MAIN, 1605));
    finger.Tap(*page, DProfileBlends::kPMapButton);
    EXPECT_EQ(Screen(), DProfileBlends::kPMapScreen);
    EXPECT_TRUE(doc->GetBlendProfiles().empty()) << "the profiles go with the page";
    Press({CLEAR});
    // After CLEAR on the map page, GoBack returns here and the table is read again.
    g_Menus.GoBack();
    page = Current<DProfileBlends>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ChoiceLines(page, DProfileBlends::kChoice), (Lines{Choice(2, Padded("Two A")), Choice(2, Padded("Two B"))}));
    EXPECT_EQ(doc->GetBlendProfiles().size(), 2u) << "each profile read once";
}

TEST_F(BlendsPage, AProfileOfMoreThanTenLevelsIsShownAndLoadedToTheTenth)
{
    LoadMap("four", {10, 20, 30, 40});
    WriteTable({{"Twelve", 12}});
    // The map's own profile may give any level count.
    g_FlowControl.UpdateGateProfile([](GateProfile& p) { p.LevelCount = 12; });
    DProfileBlends* page = OpenBlends();
    ASSERT_NE(page, nullptr);
    // At most ten levels are listed, so a twelve-level profile gives 3 + 10 lines.
    EXPECT_EQ(ListLines(page, DProfileBlends::kList).size(), 13u) << "three heading lines and ten levels";
    finger.Tap(*page, DProfileBlends::kLoadButton);
    // Loading clamps the gate profile's level count to 10.
    EXPECT_EQ(g_FlowControl.GetGateProfile().LevelCount, 10);
}

TEST_F(BlendsPage, TheMapsOwnProfileIsKeptOnYesAndDroppedOnNo)
{
    LoadMap("four", {10, 20, 30, 40});
    WriteTable({{"Four A", 4}});
    const struct {
        int key;
        bool kept;
    } cases[] = {{ENTER, true}, {EXIT, false}};
    for (const auto& c : cases) {
        g_FlowControl.UpdateGateProfile([](GateProfile& p) {
            p.mapProfile = true;
            p.LevelCount = 4;
            p.ApCode = 'M';
        });
        theApp.InputMode = INPUT_KEYPAD;
        questions.clear();
        // AnswerWith queues the key that answers the question asked as the page opens. Each
        // question asked is recorded, so the record is cleared for every case.
        AnswerWith(c.key);
        DProfileBlends* page = Open<DProfileBlends>(kScreen, INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], Prompt(31322));
        EXPECT_EQ(g_FlowControl.GetGateProfile().mapProfile, c.kept);
        EXPECT_FALSE(Enabled(page, DProfileBlends::kLoadButton));
        // The map button is enabled only when the map's own profile was dropped, and Load stays
        // disabled in both cases.
        EXPECT_EQ(Enabled(page, DProfileBlends::kPMapButton), !c.kept);
        if (c.kept)
            EXPECT_EQ(Text(page, SGatePage::kStatusText), Prompt(31319));
        else
            EXPECT_EQ(ChoiceLines(page, DProfileBlends::kChoice).size(), 0u) << "the cleared profile has no levels";
        // Closing the page and resetting the menus lets the next case open it afresh and be asked
        // again.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(BlendsPage, PicturesByDayAndNight)
{
    LoadMap("four", {10, 20, 30, 40});
    WriteTable({{"Four A", 4}, {"Four B", 4}});
    SavePictures<DProfileBlends>(kScreen, "profile_blends", DProfileBlends::kLoadButton);
}

}  // namespace
