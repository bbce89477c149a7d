/*
 * Checks the day/night table lookup and the global lookups of the document and the views.
 * PickDayNightEntry reads a table of day/night pairs through the global document's DisplayMode, so
 * each test points g_pDoc at a local document and resets it afterwards. The view lookups are tried
 * case by case: each case sets the main window and g_pDoc, then compares the results with the
 * pointers placed in g_pView and g_pInfoView.
 */
#include <gtest/gtest.h>

#include "app/CVelmoraDoc.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/TempDrive.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

class DayNightTables : public ::testing::Test {
protected:
    // Clears the global after each test, because the document it pointed at lives only in the test
    // body.
    void TearDown() override { g_pDoc = nullptr; }
};

TEST_F(DayNightTables, TheDocumentsDisplayModePicksTheColumn)
{
    // Each pair is the day value, then the night value: mode 1 with index 0 reads 11, and mode 0
    // with index 1 reads 20.
    const DayNight<int> table[] = {{10, 11}, {20, 21}};
    struct Case {
        bool document;
        int mode;
        int index;
        int expected;
    };
    const Case cases[] = {
        {false, 1, 1, 20},  // no document: day
        {true, 0, 1, 20},   {true, 1, 0, 11}, {true, 1, 1, 21},
        {true, 2, 1, 20},   // only 1 is night
        {true, 1, 2, 0},    {true, 0, -1, 0},  // outside the table: nothing read past it
    };
    TempDrive drive;
    CVelmoraDoc doc;
    for (const Case& c : cases) {
        doc.DisplayMode = c.mode;
        g_pDoc = c.document ? &doc : nullptr;
        // Streams the case's fields so a failing row can be told apart, since every case shares
        // one document.
        EXPECT_EQ(PickDayNightEntry(table, c.index), c.expected)
            << "document " << c.document << " mode " << c.mode << " index " << c.index;
    }
}

TEST_F(DayNightTables, MessageAndPanelColoursAreTheCockpitsOwn)
{
    TempDrive drive;
    CVelmoraDoc doc;
    g_pDoc = &doc;
    struct Case {
        int entry;
        COLORREF day;
        COLORREF night;
    };
    // Notice, warning and confirmation texts and backgrounds of the timed messages.
    for (const Case& c : {Case{2, RGB(255, 255, 0), RGB(128, 128, 0)}, Case{3, RGB(0, 0, 0), RGB(0, 0, 0)},
                          Case{4, RGB(128, 0, 0), RGB(255, 0, 0)}, Case{8, RGB(0, 255, 0), RGB(0, 128, 0)},
                          Case{9, RGB(0, 0, 0), RGB(0, 0, 0)}}) {
        doc.DisplayMode = 0;
        // Entries 3 and 9 are black in both modes, so only entries 2, 4 and 8 tell the columns
        // apart here.
        EXPECT_EQ(PickDayNightEntry(MessageColours, c.entry), c.day) << c.entry;
        doc.DisplayMode = 1;
        EXPECT_EQ(PickDayNightEntry(MessageColours, c.entry), c.night) << c.entry;
    }
    // The panel's texts by night, enabled and disabled.
    EXPECT_EQ(PickDayNightEntry(MapPalette, 4), RGB(128, 128, 0));
    EXPECT_EQ(PickDayNightEntry(MapPalette, 5), RGB(0, 128, 0));
}

TEST(ViewLookups, TheViewsAreFoundOnlyWithAMainWindowAndADocument)
{
    ASSERT_TRUE(plat::testing::StartUi());
    // Made before the stand-in pointers are set: a new document resets what the map view shows.
    TempDrive drive;
    CVelmoraDoc doc;
    // Two distinct addresses, so a result swapped between the map and panel lookups would show.
    auto* view = reinterpret_cast<CVelmoraView*>(0x1000);
    auto* panel = reinterpret_cast<CInfoView*>(0x2000);
    g_pView = view;
    g_pInfoView = panel;
    RecordingWindow frame;
    ASSERT_TRUE(frame.MakePopup(0, 0, 100, 100));
    struct Case {
        bool mainWindow;
        bool document;
        bool found;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{true, true, true}}) {
        // Both inputs are set afresh for each case, so no row depends on the one before it.
        AfxSetMainWnd(c.mainWindow ? &frame : nullptr);
        g_pDoc = c.document ? &doc : nullptr;
        EXPECT_EQ(GetActiveDoc(), c.mainWindow && c.document ? &doc : nullptr);
        EXPECT_EQ(FindMapView(), c.found ? view : nullptr);
        EXPECT_EQ(FindInfoView(), c.found ? panel : nullptr);
    }
    // Puts back every global the test changed, so later tests start with no main window, document
    // or views.
    AfxSetMainWnd(nullptr);
    g_pDoc = nullptr;
    g_pView = nullptr;
    g_pInfoView = nullptr;
    frame.DestroyWindow();
}

}  // namespace
