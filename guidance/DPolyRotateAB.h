#pragma once
// The polygon A/B line popup: a small modeless popup beside the map that lays the pattern on a
// field polygon of the current job instead of flying A, B and C. It puts the A/B line along
// one of the polygon's edges at the polygon's outer limit on that edge's side and point C at
// the far side, so the pattern covers the whole polygon; the pilot rotates through the edges
// (the one needing fewest swaths first), swaps the side and changes the direction. EXIT flies
// to the start of the line. The main frame makes and owns it.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "foundation/SPos.h"
#include "guidance/SPolygon.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class SPattern;

class DPolyRotateAB : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 533;
    static constexpr int kSelectButton = 1555;
    static constexpr int kRotateButton = 1556;
    static constexpr int kLeftRightButton = 1562;
    static constexpr int kSwapButton = 1560;
    static constexpr int kSideText = 1558;
    static constexpr int kLineText = 1557;
    static constexpr int kDegreesText = 1559;
    enum Entry : int { kSelectEntry = 1, kRotateEntry, kLeftRightEntry, kSwapEntry };
    // The best swath count before any edge search.
    static constexpr int kNoSearch = 32767;
    // Edges shorter than this (metres) are never offered.
    static constexpr double kShortestEdge = 1.0;
    // The line lies on the west side of the turned box when its edge is this close to it (m).
    static constexpr double kSideTolerance = 25.0;
    // The timed message box of a line that cannot be laid (ms).
    static constexpr int kRefusalMs = 3000;
    // The hint after a line laid on another than the best edge (ms).
    static constexpr int kHintMs = 5000;

    // Makes the window over parent and shows it.
    explicit DPolyRotateAB(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // SELECT POLYGON: the map follows the aircraft and the view's current polygon is taken.
    void OnSelectPolygon();
    // The polygon of the view's current polygon index becomes the one worked on, its edges
    // ranked and the best one laid; without it (or without corners) the status line says so
    // and nothing changes.
    void LoadCurrentPolygon();
    // The edges of at least 1 m, longest first, equal lengths in corner order.
    void OrderEdges();
    // Lays the line on every ranked edge in turn (from the first when the direction is LEFT,
    // from the last otherwise) and moves the edge needing fewest swaths to the front (with
    // equal counts the longer edge); the current edge becomes 0. Only with a polygon loaded.
    void FindBestEdge();
    // The pattern rebuilt on the current edge: a new pattern of the stored type, its line,
    // point C, guidance on, the texts and the status line.
    void BuildLine();
    // A and B of the edge from corner (southern, or western, corner first) fitted to the
    // polygon: A and B at its outer limit on the line's side, C at the far side, the centre
    // between. Unless the pilot chose the side, the side is the edge's. False when the frame or
    // the scratch could not be made (the line is then left alone).
    bool FitToEdge(const std::vector<PolygonCorner>& corners, int corner, tagLOC3& a, tagLOC3& b, tagLOC3& c);
    // The edge's two corners, the southern (western for an east-west edge) as a.
    static void GetEdgeEnds(const std::vector<PolygonCorner>& corners, int corner, tagLOC3& a, tagLOC3& b);
    void OnRotate();
    void OnLeftRight();
    void OnSwapSide();
    void OnExit();
    // The day or night pictures of the three picture buttons.
    void UpdateButtonImages();

    // The polygon's place in the job's list, the position in the edge order and the edge count;
    // loaded 1 once a polygon with corners was taken.
    int m_polygonNumber = -1;
    int m_currentEdge = 0;
    int m_edgeCount = 0;
    int m_loaded = 0;
    // One corner number per ranked edge; an edge runs from its corner to the next.
    std::vector<int> m_edgeOrder;
    // 1 when the line lies on the side of the box left of the edge's direction; manual once
    // the pilot chose it with A / B.
    int m_side = 0;
    int m_manualSide = 0;
    // The fewest swaths the edge search found.
    int m_bestSwathCount = kNoSearch;
    // The edge's first corner: the target as the popup closes.
    SPos m_startPoint;
    // Between the line and C on the box's side through A: point C of a quick racetrack.
    SPos m_centre;
    double m_centreLatitude = 0.0;
    double m_centreLongitude = 0.0;
    // The pattern direction the popup imposes: LEFT as it opens.
    int m_direction = 0;
    // The polygon's corners turned so that the edge points north, and their box, for one fit.
    std::vector<tagLOC2> m_rotated;
    LOCRECT m_box;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // However its window goes, the view's flags are cleared and the main frame no longer holds
    // the popup.
    void PostNcDestroy() override;
    LRESULT OnDayNight(WPARAM wParam, LPARAM lParam);
    // ID_RP_SWATH_DLG: the swath width (or the pattern or the job) changed.
    LRESULT OnSwathWidthChanged(WPARAM wParam, LPARAM lParam);
    // ID_RP_OPS_DLG: the keypad's polygon chord.
    LRESULT OnPolygonChord(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // The loaded polygon's corners as they stand in the job, under the model lock; empty when
    // the job no longer holds it.
    std::vector<PolygonCorner> TakeCorners() const;
    // Steps of the build shared with the search: the edge's line fitted, turned to the
    // direction's side and set in the pattern with C. False when no line could be laid.
    bool LayOnEdge(SPattern& pattern, const std::vector<PolygonCorner>& corners, int edge, double& heading);
    void ShowSideText();
    void ForgetPolygon();

    SVLButton m_select;
    // Program buttons in keypad input (they show the focus mark), picture buttons in touch input.
    SVLButton m_rotate;
    SVLButton m_leftRight;
    SVLButton m_swap;
    CBitmap m_pictures[3];
    CFont m_sideFont;
    bool m_touch = false;
    // Set while EXIT closes the popup: the status line then keeps the way to the start point.
    bool m_exiting = false;
    bool m_lineBuilt = false;
};
