// The older controller's parameter page in the real main frame, opened through the navigator:
// its working copy edited by touch and keypad, EXIT sending it to a SKIMWELL controller peer on
// COM1 and CANCEL dropping it.
#include <string>
#include <vector>

#include "flowsetup/DFlowCtrlParamsSkimwell.h"
#include "platform/kernel/Format.h"
#include "ui/DConfirm.h"
#include "tests/flowsetup/FlowPageFixture.h"

namespace {

using namespace keys;
using D = DFlowCtrlParamsSkimwell;

// Each test starts on the SKIMWELL kind with stored parameters that differ from every default, so
// a DEFAULTS tap, an edit and the line EXIT sends can each be told apart from what is stored.
class SkimwellPage : public FlowPageFixture {
protected:
    void SetUp() override
    {
        FlowPageFixture::SetUp();
        g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
        // The defaults expected later are Min 15, Max 100, PG 2.0, IG 0.0, DG 5.0, DB 3 and DLY
        // 500, so every value here differs from its default; CT is overridden per pass in the EXIT
        // test.
        SkimwellParams odd;
        odd.Min = 20;
        odd.Max = 90;
        odd.PG = 1.5f;
        odd.IG = 0.5f;
        odd.DG = 4.0f;
        odd.DB = 2;
        odd.DLY = 300;
        odd.CT = 0;
        g_FlowControl.SetSkimwellParams(odd);
    }
    // Touch input is the default; the keypad test passes INPUT_KEYPAD so the focus and field-edit
    // popup are used instead.
    D* OpenParams(int input = INPUT_TOUCH) { return Open<D>(D::kScreen, input); }
};

// DEFAULTS fills only the page's working copy: BACK must send nothing to the peer and leave the
// stored 20 and 300 from SetUp in place.
TEST_F(SkimwellPage, DefaultsThenCancelSendsNothingAndKeepsTheParameters)
{
    D* page = OpenParams();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, D::kFieldIds[D::kPG]), "1.5");
    finger.Tap(*page, D::kDefaultsButton);
    EXPECT_EQ(Text(page, D::kFieldIds[D::kDLY]), "500");
    // SentCount marks how many lines the peer has received so far; SentSince returns only the
    // lines after that mark.
    const size_t before = SentCount();
    finger.Tap(*page, SVLDialog::kBackButton);
    EXPECT_TRUE(SentSince(before).empty());
    EXPECT_EQ(g_FlowControl.GetSkimwellParams().Min, 20);
    EXPECT_EQ(g_FlowControl.GetSkimwellParams().DLY, 300);
}

TEST_F(SkimwellPage, DefaultsThenExitSendsTheDefaultsAndTheStoredControlType)
{
    // Both control types are run because DEFAULTS leaves CT alone, so the trailing CT line must
    // follow the stored value, 0 or 1.
    for (int32_t ct : {0, 1}) {
        SkimwellParams stored = g_FlowControl.GetSkimwellParams();
        stored.CT = ct;
        g_FlowControl.SetSkimwellParams(stored);
        D* page = OpenParams();
        ASSERT_NE(page, nullptr);
        finger.Tap(*page, D::kDefaultsButton);
        const size_t before = SentCount();
        finger.Tap(*page, SVLDialog::kExitButton);
        // One line per parameter in this order, each with a trailing comma; PG, IG and DG carry
        // one decimal, and the CT line has no comma.
        const std::vector<std::string> expected = {"$MIN,15,\r\n", "$MAX,100,\r\n", "$PG,2.0,\r\n",
                                                   "$IG,0.0,\r\n", "$DG,5.0,\r\n",  "$DB,3,\r\n",
                                                   "$DLY,500,\r\n", plat::Format("$CT,%d\r\n", ct)};
        EXPECT_EQ(SentSince(before), expected) << "CT " << ct;
        const SkimwellParams now = g_FlowControl.GetSkimwellParams();
        EXPECT_EQ(now.Min, 15);
        EXPECT_EQ(now.DB, 3);
        EXPECT_EQ(now.CT, ct);
        EXPECT_EQ(Screen(), MENU_SETUP1) << "back to the page it came from";
        // Closing and resetting the navigator lets the next pass open a fresh page with a newly
        // loaded working copy.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// One range per parameter: the pad takes what the keypad's prompt shows.
TEST_F(SkimwellPage, EachParameterPadTakesTheRangeTheKeypadsPromptShows)
{
    // Title is a message number looked up in the MSG_FLOW table; width and decimals are the pad's
    // digit layout for that parameter.
    const struct {
        int param;
        uint16_t title;
        double minimum, maximum;
        int width, decimals;
    } cases[] = {
        {D::kDB, 6610, 1.0, 5.0, 1, 0},
        {D::kMin, 6601, 0.0, 99.0, 3, 0},
        {D::kPG, 6604, 0.0, 999.9, 3, 1},
        {D::kDLY, 6614, 0.0, 999.0, 3, 0},
    };
    D* page = OpenParams();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        DNumKeypad seen(0, nullptr);
        // The script answers the next pad that opens: it copies the pad's settings into seen and
        // cancels, so the working copy is left as it was for the next case.
        script.Then(DNumKeypad::kTemplate, [&](CDialog& dialog) {
            auto& pad = static_cast<DNumKeypad&>(dialog);
            seen.m_title = pad.m_title;
            seen.m_minimum = pad.m_minimum;
            seen.m_maximum = pad.m_maximum;
            seen.m_width = pad.m_width;
            seen.m_decimals = pad.m_decimals;
            pad.EndDialog(IDCANCEL);
        });
        finger.Tap(*page, D::kButtonIds[c.param]);
        // Proves the tap really opened a pad, since otherwise seen would keep its constructed
        // values and the checks below would compare against those.
        EXPECT_TRUE(script.AllStepsTaken());
        EXPECT_EQ(seen.m_title, g_MsgTable.Get(MSG_FLOW, c.title));
        EXPECT_EQ(seen.m_minimum, c.minimum);
        EXPECT_EQ(seen.m_maximum, c.maximum);
        EXPECT_EQ(seen.m_width, c.width);
        EXPECT_EQ(seen.m_decimals, c.decimals);
    }
    // A value within the range is taken.
    PadTypes("4");
    // PadTypes has queued 4 for the next pad; 4 lies inside 1 - 5, so the DB tap stores it in the
    // working copy.
    finger.Tap(*page, D::kButtonIds[D::kDB]);
    EXPECT_EQ(page->GetWorkingCopy().DB, 4);
}

TEST_F(SkimwellPage, TheKeypadTakesEachParameterWithinThePadsRange)
{
    // With keypad input the focus starts on Min, so SAVE opens its field-edit popup, whose second
    // prompt line gives the range.
    D* page = OpenParams(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "0 - 99");
    // 150 is over 99: the popup stays open with its text cleared and the working copy keeps 20.
    Enter("150");
    ASSERT_NE(Popup(), nullptr) << "above the prompt's range: refused, as the pad refuses it";
    EXPECT_EQ(PopupText(), "");
    EXPECT_EQ(page->GetWorkingCopy().Min, 20);
    Enter("99");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(page->GetWorkingCopy().Min, 99);
    EXPECT_EQ(Text(page, D::kFieldIds[D::kMin]), "99");
    EXPECT_EQ(g_FlowControl.GetSkimwellParams().Min, 20) << "only EXIT changes the controller's";
    // Two DEC presses move the focus from Min to PG, whose range shows one decimal.
    Press({DEC, DEC, ENTER});
    EXPECT_EQ(PopupPrompt(2), "0 - 999.9");
    Enter("3.5");
    EXPECT_FLOAT_EQ(page->GetWorkingCopy().PG, 3.5f);
    // Three more DEC presses reach DB, whose range is 1 - 5.
    Press({DEC, DEC, DEC, ENTER});
    EXPECT_EQ(PopupPrompt(2), "1 - 5");
    const int deadBand = page->GetWorkingCopy().DB;
    Enter("6");
    ASSERT_NE(Popup(), nullptr) << "a dead band of 6 is refused, as the pad refuses it";
    EXPECT_EQ(page->GetWorkingCopy().DB, deadBand);
    // CLEAR closes the popup without taking a value.
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(SkimwellPage, SavedByDayAndNight)
{
    // Pictures of the page in both day and night schemes are stored under skimwell_params.
    SavePictures<D>(D::kScreen, "skimwell_params", D::kDefaultsButton);
}

}  // namespace
