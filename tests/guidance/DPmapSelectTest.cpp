// The prescription-map page in the real main frame on a temp drive C:, opened through the
// navigator: the maps of the data folder listed, loaded and cleared by the keypad and by touch,
// the control type switched and the information panel told.
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "guidance/DPmapSelect.h"
#include "guidance/SPMap.h"
#include "platform/ui/CListBox.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/guidance/MapFiles.h"
#include "view/CInfoView.h"

namespace {

using namespace keys;
using D = DPmapSelect;

// Opens the prescription-map selection page through the setup-page fixture. SetUp saves the global
// control type and TearDown restores it, because choosing or clearing a map switches it.
class PmapSelectPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_type = g_FlowControl.CtrlType;
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        // The map, the controller kind and the control type are shared globals. They are reset so
        // that each test starts with no map loaded.
        Map().Reset();
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_FlowControl.SetCtrlType(m_type);
        SetupPageFixture::TearDown();
    }
    SPMap& Map() { return *doc->GetPrescriptionMap(); }
    // A map of one zone in the data folder.
    void WriteMap(const std::string& name)
    {
        // A .PMH header with one zone over the whole 10 x 10 grid, and a .PMD of 100 bytes, as
        // many as the grid has cells.
        TempDrive::Write(drive.OnC("Corvane/Data/" + name + ".PMH"),
                         MapHeader{}.Text(GridZone(".POL 0001 100") + ".END\r\n"));
        TempDrive::Write(drive.OnC("Corvane/Data/" + name + ".PMD"), std::string(100, '\x01'));
    }
    D* OpenMaps(int input = INPUT_KEYPAD) { return Open<D>(D::kScreen, input); }
    static std::vector<std::string> Lines(D* page)
    {
        auto* list = static_cast<CListBox*>(page->GetDlgItem(D::kList));
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetText(i));
        return lines;
    }
    // The clear entry is message 7201 of MSG_PMAP between "< " and " >".
    std::string ClearLine() const { return "< " + g_MsgTable.Get(MSG_PMAP, 7201) + " >"; }

private:
    int m_type = 0;
};

TEST_F(PmapSelectPage, ListsTheMapsOfTheDataFolderWithTheClearEntryFirstWhileOneIsLoaded)
{
    WriteMap("B");
    WriteMap("A");
    TempDrive::Write(drive.OnC("Corvane/Data/NOTES.TXT"), "x");
    D* page = OpenMaps();
    ASSERT_NE(page, nullptr);
    // Maps are listed by name without extension, in name order whatever the order of writing;
    // NOTES.TXT is passed over. With no map loaded there is no clear entry.
    EXPECT_EQ(Lines(page), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(page->GetSelectedLine(), 0);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    ASSERT_EQ(Map().LoadPMap("C:\\Corvane\\Data\\A.PMH"), 0);
    // The page is reopened after loading so that its list is built again with a map loaded.
    page = OpenMaps();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Lines(page), (std::vector<std::string>{ClearLine(), "A", "B"}));
}

TEST_F(PmapSelectPage, UpAndDownStopAtTheEnds)
{
    WriteMap("A");
    WriteMap("B");
    D* page = OpenMaps();
    ASSERT_NE(page, nullptr);
    const struct {
        int key;
        int line;
    } steps[] = {{ABC, 0}, {DEC, 1}, {DEC, 1}, {ABC, 0}};
    for (const auto& s : steps) {
        Press({s.key});
        EXPECT_EQ(page->GetSelectedLine(), s.line);
    }
}

TEST_F(PmapSelectPage, TheClearEntryAnsweredNoStillSwitchesToVariableRateAndGoesBack)
{
    const struct {
        int kind;
        int answer;
        bool loadedAfter;
        int type;
    } cases[] = {
        {FCK_UNKNOWN, DEC, true, FCT_VARIABLE_RATE},
        {FCK_UNKNOWN, ENTER, false, FCT_VARIABLE_RATE},
    };
    WriteMap("A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(Map().LoadPMap("C:\\Corvane\\Data\\A.PMH"), 0);
        g_FlowControl.m_ctrlKind = c.kind;
        // A silent controller keeps its kind for now: the cycle waits a minute before no data.
        g_FlowControl.ArmTimer(CFlowControl::FT_NO_DATA, 60000);
        g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
        D* page = OpenMaps(INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        AnswerInTurn({c.answer});
        // With a map loaded, the first line is the clear entry, so SELECT asks the one question
        // that questions records. Answering DEC keeps the map and ENTER unloads it; either way the
        // type is variable rate and the page goes back.
        finger.Tap(*page, D::kSelectButton);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], g_MsgTable.Get(MSG_PMAP, 7350));
        questions.clear();
        EXPECT_EQ(Map().IsLoaded(), c.loadedAfter);
        EXPECT_EQ(g_FlowControl.CtrlType, c.type);
        EXPECT_EQ(Screen(), MENU_SETUP1) << "the page went back";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(PmapSelectPage, ALoadedMapIsNamedInThePanelByItsFirstTwelveCharacters)
{
    WriteMap("ABCDEFGHIJKLMNOP");
    CInfoView* panel = FindInfoView();
    ASSERT_NE(panel, nullptr);
    panel->SetStatusField(2, "old");
    D* page = OpenMaps(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    finger.Tap(*page, D::kSelectButton);
    EXPECT_TRUE(Map().IsLoaded());
    EXPECT_EQ(panel->GetInfoLine(4), "PMap: ABCDEFGHIJKL");
    EXPECT_EQ(panel->GetInfoLine(6), "");
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_VARIABLE_RATE);
}

TEST_F(PmapSelectPage, SavedByDayAndNight)
{
    WriteMap("FIELD1");
    WriteMap("NORTH40");
    // The page has no focus buttons: its SELECT and CANCEL pictures follow the day or night.
    for (int night : {0, 1}) {
        // DisplayMode 1 is used for night and 0 for day. It is set back to 0 afterwards because
        // the document is shared by the tests.
        doc->DisplayMode = night;
        D* page = OpenMaps(INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        plat::testing::Pump();
        SavedWindow shot(page->m_hWnd, std::string("pmap_select") + (night ? "_night" : "_day"));
        EXPECT_TRUE(shot.ok());
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    doc->DisplayMode = 0;
}

TEST(InfoPanelStatusField, OnlyIndexesZeroToTwoReachTheStatusLines)
{
    CInfoView panel;
    const struct {
        int index;
        int line;  // -1: no line changes
    } cases[] = {{0, 4}, {1, 5}, {2, 6}, {3, -1}, {6, -1}, {-1, -1}};
    std::string before[7];
    for (int line = 0; line < 7; ++line)
        before[line] = panel.GetInfoLine(line);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        panel.SetStatusField(c.index, "text");
        for (int line = 0; line < 7; ++line)
            EXPECT_EQ(panel.GetInfoLine(line), line == c.line ? "text" : before[line]) << line;
        panel.SetStatusField(c.index, "");
    }
}

}  // namespace
