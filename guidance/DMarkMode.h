#pragma once
// The return/mark mode page: the six ways a return to a mark can treat the flight log, one row
// each with its picture. ABC and DEC move the cursor (DEC wraps from the last row to the
// first), as does a touch on a row; ENTER or SELECT makes the row the document's
// "MarkReturnMode" at once, CLEAR or BACK saves the document's settings and ends the page.
// Modal: the caller constructs it with its parent, runs DoModal and deletes it.
// User-interface thread.
#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CImageList.h"
#include "ui/CListCtrlStyled.h"
#include "ui/SVLDialog.h"

class DMarkMode : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 329;
    static constexpr int kInstructions = 1413;
    static constexpr int kSelectButton = 1114;
    static constexpr int kSelectLabel = 2148;
    static constexpr int kList = 1163;
    static constexpr int kRows = 6;

    explicit DMarkMode(CWnd* parent);
    ~DMarkMode() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // CLEAR and BACK: the document's settings written, the page ended.
    void OnCancel() override;

    // The row of the keypad cursor.
    int GetCursorRow() const { return m_cursor; }
    CListCtrlStyled& GetList() { return m_list; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The keypad's keys reach the page, not the list, while its modal loop runs.
    bool PreTranslateMessage(MSG* msg) override;

private:
    // The cursor to a row: only it selected and focused, in view, the selection mark on it.
    void MoveCursor(int row);
    // A touch selects a row without moving the cursor: the cursor takes the selected row before
    // the keys or SELECT use it.
    void FollowSelection();
    // The cursor's row becomes the return/mark mode.
    void SelectRow();

    CListCtrlStyled m_list;
    CImageList m_smallImages;
    CImageList m_largeImages;
    CFont m_font;
    CBitmap m_selectPicture;
    CButton m_select;
    int m_cursor = 0;
};
