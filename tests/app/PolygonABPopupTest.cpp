// The polygon A/B popup in the real main frame: opened by the keypad's polygon chord (ENTER POLY
// PATTERN) on a field polygon of the job, driven by its keys and buttons as a pilot would, the
// line it lays read back from the swathing controller.
#include "app/AppMessages.h"  // first: the ids are built before this file's globals

#include <cmath>
#include <set>
#include <string>

#include "app/CMainFrame.h"
#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CRect.h"
#include "tests/support/PageLayout.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/ui/KeypadFixture.h"

namespace {

using namespace keys;

class PolygonABPopup : public KeypadFixture {
protected:
    void TearDown() override
    {
        frame->ClosePolyRotateAB();
        doc->GetJob()->ClearPolygons();
        doc->SetNavMode(NAV_NONE);
        doc->DisplayMode = 0;
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        view->SetPolygonIndex(0);
        KeypadFixture::TearDown();
    }

    // A field polygon of the job through its corners, metres north and east of the field's
    // corner.
    void AddPolygon(std::initializer_list<std::pair<double, double>> points)
    {
        std::vector<tagLOC2> corners;
        for (const auto& [north, east] : points)
            corners.push_back(At(north, east));
        ASSERT_NE(doc->GetJob()->CreatePolygon(1, POLY_INCLUSION, corners.data(), static_cast<int>(corners.size()),
                                               "FIELD", 0.0, PBK_NONE, false),
                  nullptr);
    }
    // The 500 m (north) by 200 m (east) field; its corners in order 0 to 3 are the south-west,
    // north-west, north-east and south-east ones.
    void AddLongField() { AddPolygon({{0, 0}, {500, 0}, {500, 200}, {0, 200}}); }

    // The popup as the pilot opens it on the map's current polygon, with the pattern type.
    DPolyRotateAB* Open(int type)
    {
        g_Swathing.SetPatternType(type);
        Press({ENTER, POLY, PATTERN});
        return frame->IsPolyRotateABOpen() ? frame->GetPolyRotateAB() : nullptr;
    }
    // The popup's entry, run by ENTER on it.
    void Run(DPolyRotateAB* popup, int entry)
    {
        popup->FocusItem(entry);
        Press({ENTER});
    }

    static const ABLINE& Line() { return *g_Swathing.GetABLine(0); }
    // Metres east and north of the field's corner.
    static double East(const tagLOC2& p)
    {
        return (p.longitude - kLon) * std::cos(kLat * M_PI / 180.0) / kPatternDegreesPerMetre;
    }
    static double North(const tagLOC2& p) { return (p.latitude - kLat) / kPatternDegreesPerMetre; }
    // The corner number the current edge starts at.
    static int EdgeCorner(const DPolyRotateAB* popup)
    {
        const auto edge = static_cast<size_t>(popup->m_currentEdge);
        if (edge >= popup->m_edgeOrder.size()) {
            ADD_FAILURE() << "the current edge " << popup->m_currentEdge << " is not among the popup's "
                          << popup->m_edgeOrder.size() << " edges";
            return -1;
        }
        return popup->m_edgeOrder[edge];
    }
};

// The edge needing fewest swaths wins: across the 200 m (10 swaths of 20 m) and not the 500 m.
// Of the two long edges, evaluated from the first with LEFT and from the last with RIGHT, the
// first one met keeps its place.
TEST_F(PolygonABPopup, TheSearchLaysARacetrackAlongALongEdgeAndTheFirstEqualEdgeMetWins)
{
    AddLongField();
    DPolyRotateAB* popup = Open(PT_RACETRACK);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->m_loaded, 1);
    EXPECT_EQ(popup->m_edgeCount, 4);
    EXPECT_EQ(popup->m_bestSwathCount, 10);
    EXPECT_EQ(popup->m_currentEdge, 0);
    EXPECT_EQ(EdgeCorner(popup), 0) << "LEFT: the west edge, earlier in corner order";
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), -10) << "C to the left of the line";
    EXPECT_TRUE(g_Swathing.IsEngaged());
    // The west edge flown south, half a swath inside the field, C at the far (east) side.
    EXPECT_NEAR(East(Line().A), 10.0, 0.5);
    EXPECT_NEAR(East(Line().B), 10.0, 0.5);
    EXPECT_NEAR(North(Line().A), 500.0, 0.5);
    EXPECT_NEAR(North(Line().B), 0.0, 0.5);
    EXPECT_NEAR(East(Line().C), 200.0, 0.5);
    EXPECT_EQ(popup->GetDlgItemText(DPolyRotateAB::kLineText), "Left 10");
    EXPECT_EQ(popup->GetDlgItemText(DPolyRotateAB::kDegreesText), "180.0\xC2\xB0 /   0.0\xC2\xB0");
    EXPECT_EQ(popup->GetDlgItemText(DPolyRotateAB::kSideText), g_MsgTable.Get(MSG_SVLDIALOG, 20602));
    EXPECT_EQ(Status(), plat::Format(Prompt(31407), 10));
    EXPECT_TRUE(view->m_abFromPolygon);
    EXPECT_TRUE(view->m_rotateABEditMode);

    // RIGHT, then a new swath width sends the popup to its search again: evaluated from the last
    // edge, the east edge is met first.
    popup->FocusItem(DPolyRotateAB::kLeftRightEntry);
    Press({ENTER});
    EXPECT_EQ(popup->GetDlgItemText(DPolyRotateAB::kSideText), g_MsgTable.Get(MSG_SVLDIALOG, 20603));
    popup->m_bestSwathCount = 0;
    g_Swathing.SetSwathWidth(kWidth);
    plat::testing::Pump();
    EXPECT_EQ(popup->m_bestSwathCount, 10);
    EXPECT_EQ(EdgeCorner(popup), 2) << "RIGHT: the east edge, later in corner order";
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), 10) << "C to the right of the line";
    EXPECT_NEAR(East(Line().A), 190.0, 0.5);
    EXPECT_NEAR(East(Line().C), 0.0, 0.5);
    EXPECT_EQ(popup->GetDlgItemText(DPolyRotateAB::kLineText), "Right 10");

    // A wider swath: fewer swaths across.
    g_Swathing.SetSwathWidth(25.0);
    plat::testing::Pump();
    EXPECT_EQ(popup->m_bestSwathCount, 8);
    EXPECT_EQ(std::abs(g_Swathing.GetMaxSwaths()), 8);
}

TEST_F(PolygonABPopup, AQuickRacetrackTakesPointCMidwayAcrossThePolygon)
{
    AddLongField();
    DPolyRotateAB* popup = Open(PT_QUICK_RACETRACK);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_bestSwathCount, 5);
    EXPECT_EQ(std::abs(g_Swathing.GetMaxSwaths()), 5);
    EXPECT_NEAR(East(Line().C), 100.0, 0.5);
    EXPECT_NEAR(North(Line().C), 0.0, 0.5) << "on the box's side through the line's first end";
}

// ROTATE steps through the ranked edges (the longest first after the winner), forwards with LEFT
// and backwards with RIGHT; the 0.5 m edge is never offered. Without point C (back to back) the
// search leaves the longest edge first.
TEST_F(PolygonABPopup, RotateCyclesTheEdgesOfAMetreOrMoreByDirection)
{
    // Corner 4 lies 0.5 m east of the south-west corner: the closing edge 4 to 0 is 0.5 m.
    AddPolygon({{0, 0}, {300, 0}, {300, 100}, {0, 100}, {0, 0.5}});
    const struct {
        int type;
        int direction;
        std::vector<int> edges;  // the current edge after opening, then after each ROTATE
    } cases[] = {
        {PT_BACK_TO_BACK, PD_LEFT, {0, 1, 2, 3, 0}},
        {PT_BACK_TO_BACK, PD_RIGHT, {0, 3, 2, 1, 0}},
        {PT_RACETRACK, PD_LEFT, {0, 1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        DPolyRotateAB* popup = Open(c.type);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->m_edgeCount, 4) << "the 0.5 m edge is not ranked";
        if (c.direction == PD_RIGHT)
            Run(popup, DPolyRotateAB::kLeftRightEntry);
        if (c.type == PT_BACK_TO_BACK) {
            EXPECT_EQ(popup->m_bestSwathCount, DPolyRotateAB::kNoSearch);
            EXPECT_EQ(popup->m_edgeOrder, (std::vector<int>{0, 2, 1, 3})) << "longest first, then corner order";
            EXPECT_EQ(Status(), Prompt(31401));
            EXPECT_EQ(view->GetStatusMessageMs(), DPolyRotateAB::kHintMs);
        }
        std::set<int> corners;
        for (size_t i = 0; i < c.edges.size(); ++i) {
            if (i > 0)
                Run(popup, DPolyRotateAB::kRotateEntry);
            EXPECT_EQ(popup->m_currentEdge, c.edges[i]) << c.type << " " << c.direction << " step " << i;
            corners.insert(EdgeCorner(popup));
            if (i > 0 && c.edges[i] != 0)
                EXPECT_EQ(Status(), "") << "the hint goes once off the best edge";
        }
        EXPECT_EQ(corners.count(4), 0u) << "the 0.5 m edge";
        EXPECT_EQ(corners.size(), 4u);
        frame->ClosePolyRotateAB();
    }
}

// A / B puts the line on the polygon's other side, C crossing back; ROTATE returns to the side
// the edge gives.
TEST_F(PolygonABPopup, ABSwapsTheSideAndRotateReturnsToTheAutomaticSide)
{
    AddLongField();
    DPolyRotateAB* popup = Open(PT_RACETRACK);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(EdgeCorner(popup), 0);
    EXPECT_EQ(popup->m_side, 1);
    Run(popup, DPolyRotateAB::kSwapEntry);
    EXPECT_EQ(popup->m_side, 0);
    EXPECT_EQ(popup->m_manualSide, 1);
    EXPECT_NEAR(East(Line().A), 190.0, 0.5) << "the line on the east side";
    EXPECT_NEAR(East(Line().C), 0.0, 0.5);
    EXPECT_EQ(std::abs(g_Swathing.GetMaxSwaths()), 10);

    // The next edge is the east one (the other long edge): its own side is the east.
    Run(popup, DPolyRotateAB::kRotateEntry);
    EXPECT_EQ(popup->m_manualSide, 0);
    EXPECT_EQ(EdgeCorner(popup), 2);
    EXPECT_NEAR(East(Line().A), 190.0, 0.5);
    Run(popup, DPolyRotateAB::kRotateEntry);
    Run(popup, DPolyRotateAB::kRotateEntry);
    Run(popup, DPolyRotateAB::kRotateEntry);
    EXPECT_EQ(EdgeCorner(popup), 0);
    EXPECT_EQ(popup->m_side, 1) << "back on the west edge, its own side again";
    EXPECT_NEAR(East(Line().A), 10.0, 0.5);
}

TEST_F(PolygonABPopup, RefusalsAndTheWayOutToTheStartPoint)
{
    // No polygon: the popup opens without a line and says so.
    DPolyRotateAB* popup = Open(PT_RACETRACK);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_loaded, 0);
    EXPECT_EQ(Status(), Prompt(31402));
    const int nav = doc->GetNavMode();
    Press({EXIT});
    EXPECT_FALSE(frame->IsPolyRotateABOpen());
    EXPECT_EQ(doc->GetNavMode(), nav) << "without a line there is no start to fly to";
    EXPECT_FALSE(view->m_abFromPolygon);
    EXPECT_FALSE(view->m_rotateABEditMode);

    // A multi-field pattern is not laid on a polygon.
    AddLongField();
    {
        TimedMessageSpy spy("polygon_ab_multi_field");
        popup = Open(PT_MULTI_BACK_TO_BACK);
        ASSERT_NE(popup, nullptr);
        ASSERT_FALSE(spy.shown().empty());
        EXPECT_EQ(spy.shown().back().text, Prompt(31400));
        EXPECT_EQ(spy.shown().back().ms, static_cast<uint32_t>(DPolyRotateAB::kRefusalMs));
        EXPECT_FALSE(g_Swathing.IsEngaged());
        frame->ClosePolyRotateAB();
    }

    // EXIT after a line: the target is the edge's first corner (the south-west one), mode 4.
    popup = Open(PT_RACETRACK);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->m_loaded, 1);
    Press({EXIT});
    EXPECT_FALSE(frame->IsPolyRotateABOpen());
    EXPECT_EQ(doc->GetNavMode(), NAV_PATTERN_TARGET);
    EXPECT_NEAR(North(doc->GetTarget()), 0.0, 0.5);
    EXPECT_NEAR(East(doc->GetTarget()), 0.0, 0.5);
    EXPECT_EQ(Status(), Prompt(30940));
    EXPECT_EQ(view->GetStatusMessageMs(), 0) << "without a time limit";
    EXPECT_FALSE(view->m_abFromPolygon);
}

// By day and by night, in touch input (picture buttons) and in keypad input (program buttons
// with the focus mark), in the dialog font the program makes at its start: SELECT POLYGON is
// read whole; SET SET turns the pictures with the scheme.
TEST_F(PolygonABPopup, PicturesByDayAndNight)
{
    const bool madeFont = !theApp.g_DialogFont.GetSafeHandle();
    if (madeFont)
        theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    AddLongField();
    const struct {
        const char* name;
        int input;
        int night;
    } cases[] = {
        {"polygon_ab_touch_day", INPUT_TOUCH, 0},
        {"polygon_ab_touch_night", INPUT_TOUCH, 1},
        {"polygon_ab_keypad_day", INPUT_KEYPAD, 0},
    };
    for (const auto& c : cases) {
        doc->DisplayMode = c.night;
        SVLButton::SetNightMode(c.night);
        theApp.InputMode = c.input;
        g_Swathing.SetPatternType(PT_RACETRACK);
        ASSERT_TRUE(frame->ShowPolyRotateAB());
        DPolyRotateAB* popup = frame->GetPolyRotateAB();
        if (c.input == INPUT_TOUCH)
            plat::testing::Touch(plat::testing::CenterOf(popup->GetDlgItem(DPolyRotateAB::kSelectButton)->m_hWnd));
        else
            popup->PostMessage(ID_RP_OPS_DLG, 0, 0);
        plat::testing::Pump();
        ASSERT_EQ(popup->m_loaded, 1) << c.name;
        SavedWindow shot(popup->m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        for (const std::string& cut : page_layout::TextsThatDoNotFit(popup->m_hWnd))
            ADD_FAILURE() << c.name << ": cut: " << cut;
        for (const std::string& crowded : page_layout::CrowdedCaptions(popup->m_hWnd))
            ADD_FAILURE() << c.name << ": caption out of its face: " << crowded;
        CRect rotate;
        popup->GetDlgItem(DPolyRotateAB::kRotateButton)->GetWindowRect(&rotate);
        popup->ScreenToClient(&rotate);
        rotate.DeflateRect(4, 4);
        const int area = rotate.Width() * rotate.Height();
        // The picture's symbol: navy by day, dark red by night.
        const COLORREF symbol = c.night ? RGB(160, 0, 0) : RGB(0, 0, 128);
        if (c.input == INPUT_TOUCH) {
            // The picture's face: light grey by day, black by night.
            EXPECT_GT(shot.Count(rotate, c.night ? RGB(0, 0, 0) : RGB(192, 192, 192)), area / 2) << c.name;
            EXPECT_GT(shot.Count(rotate, symbol), 50) << c.name;
        } else {
            EXPECT_EQ(shot.Count(rotate, symbol), 0) << "a program button, no picture";
            EXPECT_EQ(popup->GetFocusIndex(), DPolyRotateAB::kSelectEntry) << "the chord puts the focus on SELECT POLYGON";
        }
        frame->ClosePolyRotateAB();
    }

    // SET SET at night with the popup up: the pictures follow.
    theApp.InputMode = INPUT_TOUCH;
    doc->DisplayMode = 0;
    SVLButton::SetNightMode(0);
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    DPolyRotateAB* popup = frame->GetPolyRotateAB();
    theApp.InputMode = INPUT_KEYPAD;  // the keys reach the router
    Press({SET, SET});
    EXPECT_EQ(doc->DisplayMode.load(), 1);
    SavedWindow shot(popup->m_hWnd, "polygon_ab_after_set_set");
    ASSERT_TRUE(shot.ok());
    CRect swap;
    popup->GetDlgItem(DPolyRotateAB::kSwapButton)->GetWindowRect(&swap);
    popup->ScreenToClient(&swap);
    swap.DeflateRect(4, 4);
    EXPECT_GT(shot.Count(swap, RGB(0, 0, 0)), swap.Width() * swap.Height() / 2);
    SVLButton::SetNightMode(0);
    frame->ClosePolyRotateAB();
    if (madeFont)
        theApp.g_DialogFont.DeleteObject();
}

}  // namespace

