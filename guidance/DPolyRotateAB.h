#pragma once
// The polygon A/B line popup: a small modeless popup beside the map that lays the pattern on a
// field polygon of the current job. The main frame makes and owns it. So far it shows its EXIT
// button, takes the swathing controller's note that the swath width changed, after which
// the edge search starts over, and loads the polygon the map shows when the keypad asks.
//
// User-interface thread only.
#include "ui/SVLDialog.h"

class DPolyRotateAB : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 533;
    // The best swath count before any edge search.
    static constexpr int kNoSearch = 32767;

    // Makes the window over parent and shows it.
    explicit DPolyRotateAB(CWnd* parent);

    int OnKey(int key) override;

    // The polygon of the view's current polygon index becomes the one worked on; without it (or
    // without corners) the status line says so and nothing changes.
    void LoadCurrentPolygon();

    // The fewest swaths the edge search found.
    int m_bestSwathCount = kNoSearch;
    // The polygon loaded: its place in the job's list and its edge count; loaded 1 once one is.
    int m_polygonNumber = -1;
    int m_edgeCount = 0;
    int m_loaded = 0;

protected:
    // However its window goes, the main frame no longer holds the popup.
    void PostNcDestroy() override;
    void OnExit();
    // ID_RP_SWATH_DLG: the swath width changed.
    LRESULT OnSwathWidthChanged(WPARAM wParam, LPARAM lParam);
    // ID_RP_OPS_DLG: the keypad's polygon chord: the map follows the aircraft and the current
    // polygon is loaded.
    LRESULT OnSelectPolygon(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
