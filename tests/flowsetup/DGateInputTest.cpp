// The gate level measurements page in the real main frame, reached as the pilot reaches it
// (closing a recorded boundary with the gate controller) or through the navigator, driven by
// touch (the real lists and number pad) and by the hardware keypad (the real field-edit popup).
#include <filesystem>
#include <string>

#include "flowsetup/DGateInput.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/SPolygon.h"
#include "tests/flowsetup/GatePageFixture.h"

namespace {

using namespace keys;
constexpr int kScreen = 58;

class GateInputPage : public GatePageFixture {
protected:
    DGateInput* OpenGate(int input = INPUT_TOUCH) { return Open<DGateInput>(kScreen, input); }
    static std::string Inch(const char* text) { return std::string(text) + '"'; }
};

TEST_F(GateInputPage, OpensAtOneInchAndASixteenthWithTheDocumentsIdAndSpeeds)
{
    doc->SetCurrentPolygonId(12);
    SetGate([](GateSettings& g) {
        g.BaseSpeed = 160;
        g.EverySpeed = 7;
    });
    DGateInput* page = OpenGate();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetLevel(), 17);
    EXPECT_EQ(page->GetLevelText(), "1\" 1/16\"");
    EXPECT_EQ(Selected(page, DGateInput::kInchList), Inch("1"));
    EXPECT_EQ(Selected(page, DGateInput::kSixteenthList), Inch("1/16"));
    EXPECT_EQ(Text(page, DGateInput::kPolygonText), "12");
    EXPECT_EQ(Text(page, DGateInput::kBaseSpeedText), "160");
    EXPECT_EQ(Text(page, DGateInput::kEverySpeedText), "7");
    EXPECT_EQ(Text(page, DGateInput::kSummaryText),
              plat::Format(Prompt(31012), 12, "1\" 1/16\"", "160", "7"));
    EXPECT_TRUE(page->IsActive());
}

TEST_F(GateInputPage, TheListsMakeTheLevelAndItsText)
{
    const struct {
        int inches, sixteenths;
        int level;
        const char* text;
    } cases[] = {{0, 0, 0, "0\""}, {11, 15, 191, "11\" 15/16\""}, {2, 0, 32, "2\""}, {0, 8, 8, "1/2\""}, {2, 8, 40, "2\" 1/2\""}};
    DGateInput* page = OpenGate();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        TapListLine(page, DGateInput::kInchButton, DGateInput::kInchList, c.inches);
        TapListLine(page, DGateInput::kSixteenthButton, DGateInput::kSixteenthList, c.sixteenths);
        EXPECT_EQ(page->GetLevel(), c.level);
        EXPECT_EQ(page->GetLevelText(), c.text);
    }
}

TEST_F(GateInputPage, TheKeypadStepsAListAndAppliesItWhenTheListCloses)
{
    const struct {
        int start;  // whole inches stepped to first
        std::initializer_list<int> steps;
        int after;
    } cases[] = {
        {11, {DEC}, 0},  // past the last entry: the first
        {0, {ABC}, 0},   // before the first: stays
        {3, {DEC, DEC}, 5},
        {5, {}, 5},  // closed without a step: the list keeps its selection
    };
    for (const auto& c : cases) {
        DGateInput* page = OpenGate(INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        FocusEntry(DGateInput::kInchEntry);
        Press({SAVE});
        if (c.start == 0)
            Press({ABC});
        for (int i = 1; i < c.start; ++i)
            Press({DEC});
        Press({ENTER});
        ASSERT_EQ(page->GetLevel(), c.start * 16 + 1) << c.start;
        Press({SAVE});
        for (int key : c.steps)
            Press({key});
        EXPECT_EQ(page->GetLevel(), c.start * 16 + 1) << "nothing applied while the list is stepped";
        Press({ENTER});
        EXPECT_EQ(page->GetLevel(), c.after * 16 + 1) << c.start;
        Press({DEC});
        EXPECT_EQ(page->GetLevel(), c.after * 16 + 1) << "the edit ended: DEC moves the focus";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(GateInputPage, TheKeypadPopupRefusesSpeedsOutOfRangeAndStoresGoodOnes)
{
    DGateInput* page = OpenGate(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusEntry(DGateInput::kBaseSpeedEntry);
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), Prompt(31324));
    Enter("45");
    ASSERT_NE(Popup(), nullptr) << "45 is refused: the popup stays";
    EXPECT_EQ(PopupText(), "");
    EXPECT_EQ(Gate().BaseSpeed, 150);
    Enter("120");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Gate().BaseSpeed, 120);
    EXPECT_EQ(Profile("PWX", "Base Speed"), "120") << "written at once";
    EXPECT_EQ(Text(page, DGateInput::kBaseSpeedText), "120");

    // The every speed's popup prompts with its own value.
    Press({DEC});
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), Prompt(31326));
    Enter("2");
    EXPECT_NE(Popup(), nullptr);
    Enter("12");
    EXPECT_EQ(Gate().EverySpeed, 12);

    // The polygon id, 1 to 99.
    for (int i = 0; i < 4; ++i)
        Press({ABC});
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "1 - 99");
    Enter("100");
    EXPECT_NE(Popup(), nullptr);
    Enter("7");
    EXPECT_EQ(doc->GetPolygonNumberId(), 7);
    EXPECT_EQ(Text(page, DGateInput::kPolygonText), "7");

    // CLEAR in the popup cancels it and changes nothing.
    Press({SAVE});
    Type("42");
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(doc->GetPolygonNumberId(), 7);
    EXPECT_EQ(Screen(), kScreen);
}

TEST_F(GateInputPage, TouchPadsStoreAnAcceptedValueAndACancelKeepsTheOldOne)
{
    doc->SetCurrentPolygonId(4);
    DGateInput* page = OpenGate();
    ASSERT_NE(page, nullptr);
    std::string title;
    PadTypes("9", &title);
    finger.Tap(*page, DGateInput::kPolygonButton);
    EXPECT_EQ(title, g_MsgTable.Get(MSG_POLY, 7502));
    EXPECT_EQ(doc->GetPolygonNumberId(), 9);

    PadTypes("180");
    finger.Tap(*page, DGateInput::kBaseSpeedButton);
    EXPECT_EQ(Gate().BaseSpeed, 180);
    EXPECT_EQ(Profile("PWX", "Base Speed"), "180");

    // Cancelled: nothing changes and nothing is written (the file keeps 5).
    SetGate([](GateSettings& g) { g.EverySpeed = 9; });
    for (int button : {DGateInput::kPolygonButton, DGateInput::kBaseSpeedButton, DGateInput::kEverySpeedButton}) {
        script.Then(DNumKeypad::kTemplate, [](CDialog& pad) {
            plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kExitButton)->m_hWnd));
        });
        finger.Tap(*page, button);
    }
    EXPECT_EQ(doc->GetPolygonNumberId(), 9);
    EXPECT_EQ(Gate().BaseSpeed, 180);
    EXPECT_EQ(Gate().EverySpeed, 9);
    EXPECT_EQ(Profile("PWX", "Base Speed"), "180");
    EXPECT_EQ(Profile("PWX", "Every Speed"), "5") << "a cancel writes nothing";
}

// The way a pilot gets here: SAVE POLY on a recorded boundary with the gate controller, YES to
// the buffer question; EXIT closes the boundary into the polygon with the gate level.
TEST_F(GateInputPage, ExitClosesTheBoundaryIntoThePolygonWithTheGateLevelAndSavesTheJob)
{
    doc->m_currentJob = 7;
    doc->GetJob()->SetNumber(7);
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    doc->SetPolygonBufferEnabled(true);
    Press({POLY, POLY});
    for (const auto& [north, east] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}}) {
        FlyTo(north, east);
        Press({ABC});
    }
    AnswerWith(ENTER);
    Press({SAVE, POLY, SWATH, ENTER});  // polygon 2, YES to the buffer
    ASSERT_EQ(Screen(), kScreen);
    auto* page = Current<DGateInput>();
    ASSERT_NE(page, nullptr);
    // Polygon 7, 2 inches and a half.
    Press({SAVE});
    Enter("7");
    Press({DEC, SAVE, DEC, ENTER});
    Press({DEC, SAVE});
    for (int i = 0; i < 7; ++i)
        Press({DEC});
    Press({ENTER});
    ASSERT_EQ(page->GetLevel(), 40);
    Press({EXIT});
    EXPECT_EQ(Screen(), MENU_NONE);
    EXPECT_FALSE(g_Swathing.IsBoundaryRecording());
    EXPECT_EQ(doc->GetJob()->GetBoundaryPointCount(), 0);

    // Read back from the saved job.
    doc->GetJob()->Reset();
    ASSERT_EQ(doc->OpenJob(7), 0);
    const SPolygon* polygon = doc->GetJob()->FindPolygonById(7);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetBufferKind(), PBK_OTF);
    EXPECT_DOUBLE_EQ(polygon->GetBufferValue(), 40.0);
    const std::string file = TempDrive::Read(drive.OnC("Corvane/Data/7.job"));
    EXPECT_NE(file.find(".OTF"), std::string::npos) << "the page was active as the job was saved";
    doc->SetPolygonBufferEnabled(false);
    g_Swathing.SetBoundaryRecording(false);
    doc->GetJob()->Reset();
}

TEST_F(GateInputPage, PicturesByDayAndNight)
{
    SavePictures<DGateInput>(kScreen, "gate_input", DGateInput::kPolygonButton);
}

}  // namespace
