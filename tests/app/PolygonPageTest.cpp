// The polygon page (screen 24) in the real main frame, opened through the navigator and by the
// keypad's INFO then POLY, driven by the keypad (the real field-edit popup, the confirm box) and
// by touch (the real number pad): the document's job edited in place and its file on the
// temporary drive C: written as the pilot leaves.
#include <filesystem>
#include <string>

#include "foundation/Geodesy.h"
#include "guidance/CJob.h"
#include "guidance/DPolygon.h"
#include "guidance/SPolygon.h"
#include "tests/app/SetupPageFixture.h"

namespace {

using namespace keys;

// Fixture for the polygon page tests. SetUp records the document's current job number so TearDown
// can close whatever job a test opened and put that number back, which keeps later tests from
// starting on job 12 or 13.
class PolygonPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // Read before any test writes job 12, so m_job holds the job that was current when the
        // fixture started.
        m_job = doc->m_currentJob.load();
    }
    void TearDown() override
    {
        // The page is closed and the menus reset before the job is closed, so the page never
        // outlives the job it edits.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        doc->CloseJob();
        doc->m_currentJob = m_job;
        SetupPageFixture::TearDown();
    }

    // Job 12 on file: one closed four-corner field, polygon 3.
    void WriteJob12()
    {
        // The corners go into whatever job the document has open, which is then saved as number 12
        // and closed. Only the number is left current, so opening the page loads the job back from
        // its file.
        CJob* job = doc->GetJob();
        // Four corners at steps of 0.01 degree. Once closed, the polygon holds five entries, as
        // the closing-slot test asserts.
        const tagLOC2 corners[4] = {{46.0, -119.0}, {46.01, -119.0}, {46.01, -118.99}, {46.0, -118.99}};
        ASSERT_NE(job->CreatePolygon(3, POLY_INCLUSION, corners, 4, "FIELD", 0.0, PBK_NONE, false), nullptr);
        ASSERT_EQ(doc->SaveJobAs(12), 0);
        doc->CloseJob();
        doc->m_currentJob = 12;
    }
    // The path of a job's file on the temporary drive C:, for example job 13 gives
    // Corvane/Data/13.job.
    std::string JobFile(int n) const { return drive.OnC("Corvane/Data/" + std::to_string(n) + ".job"); }
    DPolygon* OpenPage(int input = INPUT_KEYPAD) { return Open<DPolygon>(DPolygon::kScreen, input); }
    // Drives one field as the pilot does. It focuses the entry, ENTER opens the field-edit popup,
    // the text goes in and EXIT leaves. A refused value leaves the popup up, which the range test
    // checks through Popup().
    void EditWith(int entry, const std::string& text)
    {
        Current<DPolygon>()->FocusItem(entry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr) << entry;
        Popup()->SetText(text);
        Press({EXIT});
    }
    // The job as the file has it.
    SPolygon* Reloaded(int job, int polygon)
    {
        // Closing first drops the job in memory, so the polygon returned comes from the file just
        // written and not from the page's edits.
        doc->CloseJob();
        EXPECT_EQ(doc->OpenJob(job), 0);
        return doc->GetJob()->FindPolygonById(polygon);
    }

private:
    int m_job = -1;
};

TEST_F(PolygonPage, ItOpensOnTheJobsFirstPolygonsFirstCorner)
{
    WriteJob12();
    DPolygon* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DPolygon::kJobText), "12");
    EXPECT_EQ(Text(page, DPolygon::kPolygonText), "3");
    EXPECT_EQ(Text(page, DPolygon::kNameText), "FIELD");
    EXPECT_EQ(Selected(page, DPolygon::kTypeList), "INCLUSION");
    EXPECT_EQ(Text(page, DPolygon::kPointText), "1");
    std::string lat;
    // The expected text maps CoordinatesFormat 1 and 0 to themselves and any other value to 2, so
    // the check follows whichever coordinate format is set.
    EXPECT_EQ(Text(page, DPolygon::kLatitudeText), FormatLatLon(lat, 46.0, CoordinatesFormat == 1 ? 1 : CoordinatesFormat == 0 ? 0 : 2, false, 2));
}

TEST_F(PolygonPage, ANewJobNumberStartsAJobThatIsWrittenOnLeaving)
{
    WriteJob12();
    ASSERT_FALSE(std::filesystem::exists(JobFile(13)));
    DPolygon* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EditWith(DPolygon::kJobEntry, "13");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(page->GetJobNumber(), 13);
    // Job 13 has no polygons yet, so the page has none selected and the latitude shows the
    // empty-slot text.
    EXPECT_EQ(page->GetPolygon(), nullptr);
    EXPECT_EQ(Text(page, DPolygon::kLatitudeText), g_MsgTable.Get(MSG_POLY, 7701));
    EditWith(DPolygon::kPolygonEntry, "7");
    EditWith(DPolygon::kLatitudeEntry, "46.5");
    EditWith(DPolygon::kLongitudeEntry, "-119.25");
    ASSERT_NE(page->GetPolygon(), nullptr);
    EXPECT_EQ(page->GetPolygon()->GetId(), 7);
    // The page goes back to the setup menu and writes the new job's file as it is left.
    Press({CLEAR});  // BACK
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
    ASSERT_TRUE(std::filesystem::exists(JobFile(13)));
    SPolygon* saved = Reloaded(13, 7);
    ASSERT_NE(saved, nullptr);
    ASSERT_GE(saved->GetCornerCount(), 1);
    EXPECT_NEAR(saved->GetCorner(0)->latitude, 46.5, 1e-7);
    EXPECT_NEAR(saved->GetCorner(0)->longitude, -119.25, 1e-7);
}

TEST_F(PolygonPage, ACornerAtTheClosingSlotGoesInBeforeTheClosingCorner)
{
    WriteJob12();
    DPolygon* page = OpenPage();
    ASSERT_NE(page, nullptr);
    SPolygon* field = page->GetPolygon();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->IsClosed());
    ASSERT_EQ(field->GetCornerCount(), 5);
    // Four steps from the first corner land on point 5, the closing slot that repeats corner 1.
    for (int i = 0; i < 4; ++i)
        page->NextPoint();
    EXPECT_EQ(Text(page, DPolygon::kPointText), "5");
    EXPECT_EQ(Text(page, DPolygon::kLatitudeText), g_MsgTable.Get(MSG_POLY, 7701)) << "past the last corner";
    // A corner set at the closing slot is inserted before the closing copy: five entries become
    // six, and index 5 still holds the first corner's latitude of 46.0.
    page->SetLatitude(45.995);
    page->SetLongitude(-118.995);
    EXPECT_EQ(field->GetCornerCount(), 6) << "five corners and the closing one";
    EXPECT_TRUE(field->IsClosed());
    EXPECT_DOUBLE_EQ(field->GetCorner(4)->latitude, 45.995);
    EXPECT_DOUBLE_EQ(field->GetCorner(5)->latitude, 46.0);
}

TEST_F(PolygonPage, ADeletedCornerAndAChangedTypeReachTheFile)
{
    WriteJob12();
    DPolygon* page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->NextPoint();  // the second corner
    page->FocusItem(DPolygon::kDeleteEntry);
    // The confirm box is answered with SAVE before ENTER brings it up, and questions records the
    // text it asked.
    AnswerWith(SAVE);
    Press({ENTER});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Delete this point?");
    EXPECT_TRUE(page->IsChanged());
    // Five entries less the deleted corner leave four, with the first corner still repeated at the
    // end.
    EXPECT_EQ(page->GetPolygon()->GetCornerCount(), 4) << "three corners, closed again";
    EXPECT_TRUE(page->GetPolygon()->IsClosed());

    // Type by the keypad's list: ENTER opens it, DEC steps, ENTER closes it.
    page->FocusItem(DPolygon::kTypeEntry);
    Press({ENTER, DEC, ENTER});
    EXPECT_EQ(Selected(page, DPolygon::kTypeList), "EXCLUSION");
    Press({EXIT});
    SPolygon* saved = Reloaded(12, 3);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetType(), POLY_EXCLUSION);
    ASSERT_EQ(saved->GetCornerCount(), 4);
    EXPECT_DOUBLE_EQ(saved->GetCorner(1)->latitude, 46.01);
    EXPECT_DOUBLE_EQ(saved->GetCorner(1)->longitude, -118.99) << "the old second corner is gone";

    // Deleting where there is no corner does nothing.
    doc->m_currentJob = 12;
    page = OpenPage();
    // On the four-entry polygon, three steps reach the closing slot, which the page shows as no
    // corner. The delete then leaves the count at 4 and the page unchanged.
    for (int i = 0; i < 3; ++i)
        page->NextPoint();
    page->FocusItem(DPolygon::kDeleteEntry);
    AnswerWith(SAVE);
    Press({ENTER});
    EXPECT_EQ(page->GetPolygon()->GetCornerCount(), 4);
    EXPECT_FALSE(page->IsChanged());
}

TEST_F(PolygonPage, EntriesOutOfRangeByKeypadAndByTouch)
{
    WriteJob12();
    const struct {
        int entry;
        const char* text;
        bool accepted;
    } cases[] = {
        {DPolygon::kLatitudeEntry, "91.0", false}, {DPolygon::kLongitudeEntry, "180.5", false},
        {DPolygon::kPolygonEntry, "1000", false},  {DPolygon::kJobEntry, "1000", false},
        {DPolygon::kNameEntry, "ABCDEFGHIJKL", false}, {DPolygon::kNameEntry, "NORTH", true},
    };
    for (const auto& c : cases) {
        // Each case reopens job 12 from its file, since the previous case's page has been closed.
        doc->m_currentJob = 12;
        DPolygon* page = OpenPage();
        ASSERT_NE(page, nullptr);
        EditWith(c.entry, c.text);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.text;
        if (!c.accepted) {
            // A refused name keeps its first eleven characters in the popup, while a refused
            // number leaves it empty. CLEAR then drops the popup, and the polygon must keep id 3
            // and its first latitude.
            EXPECT_EQ(PopupText(), c.entry == DPolygon::kNameEntry ? "ABCDEFGHIJK" : "") << c.text;
            Press({CLEAR});
            EXPECT_FALSE(page->IsChanged()) << c.text;
            EXPECT_EQ(page->GetPolygonId(), 3);
            EXPECT_DOUBLE_EQ(page->GetPolygon()->GetCorner(0)->latitude, 46.0);
        } else {
            EXPECT_EQ(page->GetPolygon()->GetName(), c.text);
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }

    // A polygon up to 999 is taken by keypad as by touch.
    doc->m_currentJob = 12;
    DPolygon* keyed = OpenPage();
    ASSERT_NE(keyed, nullptr);
    // SAVE on the focused entry opens the popup, whose prompt at index 2 gives the accepted range.
    FocusEntry(DPolygon::kPolygonEntry);
    Press({SAVE});
    EXPECT_EQ(PopupPrompt(2), "1 - 999");
    Enter("150");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(keyed->GetPolygonId(), 150);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    doc->m_currentJob = 12;
    DPolygon* page = OpenPage(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title;
    // The number pad is scripted to type 150 and capture its title, and then the tap on the
    // polygon button brings the pad up.
    PadTypes("150", &title);
    finger.Tap(*page, DPolygon::kPolygonButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(title, g_MsgTable.Get(MSG_POLY, 7502));
    EXPECT_EQ(page->GetPolygonId(), 150);
    EXPECT_EQ(Text(page, DPolygon::kPolygonText), "150");
}

TEST_F(PolygonPage, InfoThenPolyOpensThePage)
{
    Press({INFO, POLY});
    EXPECT_EQ(g_Menus.m_nScreen, DPolygon::kScreen);
    EXPECT_NE(Current<DPolygon>(), nullptr);
    // Opening the page loads the MSG_POLY texts. Leaving must unload them, so the later unload
    // reports no section.
    ASSERT_TRUE(g_MsgTable.GetSection(MSG_POLY));
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
    EXPECT_EQ(g_MsgTable.UnloadSection(MSG_POLY), ERR_MSG_NO_SECTION) << "the page unloaded its texts";
}

TEST_F(PolygonPage, PicturesByDayAndNight)
{
    WriteJob12();
    // Job 12 is written first so that the pictures show a page with a polygon and its corners.
    SavePictures<DPolygon>(DPolygon::kScreen, "polygon_page", DPolygon::kJobButton);
}

}  // namespace
