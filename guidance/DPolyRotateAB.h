#pragma once
// The polygon A/B line popup: a small modeless popup beside the map that lays the pattern on a
// field polygon of the current job. The main frame makes and owns it. So far it shows its EXIT
// button and takes the swathing controller's note that the swath width changed, after which
// the edge search starts over.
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

    // The fewest swaths the edge search found.
    int m_bestSwathCount = kNoSearch;

protected:
    // However its window goes, the main frame no longer holds the popup.
    void PostNcDestroy() override;
    void OnExit();
    // ID_RP_SWATH_DLG: the swath width changed.
    LRESULT OnSwathWidthChanged(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
