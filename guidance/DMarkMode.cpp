/*
 * Builds the return/mark mode page's layout and runs the page. The six mode texts fill a
 * report-style list, one row each with its picture index, and the keypad cursor is kept in
 * m_cursor beside the list's own selection. FollowSelection pulls a touched row into the cursor
 * before any key or SELECT acts on it. MoveCursor pushes the cursor back into the list, and
 * SelectRow writes the cursor's row to the document. The page opens on the mode the document
 * already holds.
 */
#include "guidance/DMarkMode.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/ui/CommCtrl.h"
#include "platform/ui/WinUser.h"
#include "ui/KeypadKey.h"
#include "view/DayNight.h"

namespace {

// The day and night faces of SELECT: the accept pictures every page uses.
const DayNight<const char*> kSelectPictures[] = {{"ACCEPTD", "ACCEPTN"}};

// Row r shows text r and is stored as mode r, so the order here is the order of the stored values
// 0 to 5.
const char* const kModeTexts[DMarkMode::kRows] = {
    "Open NEW LOG: Append all MARK data.",
    "Open NEW LOG: Append only JOB/Area/pattern data.",
    "Open NEW LOG: Provide only guidance to last MARK Pt.",
    "Use MARK LOG if found, else current LOG: Append all MARK data.",
    "Continue with Current LOG: Append only JOB/Area/Pattern data.",
    "Continue with Current LOG: Provide only guidance to last MARK Pt.",
};

constexpr COLORREF kTransparent = RGB(255, 0, 255);

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DMarkMode::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 420;
    t.cy = 281;
    t.caption = "Select RETURN / MARK Mode";
    t.items = {
        {-1, "STATIC", "Select RETURN / MARK Mode", WS_VISIBLE | SS_CENTER, 60, 6, 300, 14},
        {DMarkMode::kInstructions, "STATIC", "Instructions", WS_VISIBLE | SS_CENTER, 10, 22, 400, 18},
        {DMarkMode::kList, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
         8, 44, 404, 184},
        {SVLDialog::kBackButton, "BUTTON", "BACK", WS_VISIBLE | BS_BITMAP, 8, 236, 50, 36},
        {SVLDialog::kBackHint, "STATIC", "Go Back", WS_VISIBLE, 62, 250, 90, 14},
        {DMarkMode::kSelectLabel, "STATIC", "Select\nMode", WS_VISIBLE | SS_RIGHT, 268, 240, 90, 26},
        {DMarkMode::kSelectButton, "BUTTON", "SELECT", WS_VISIBLE | BS_BITMAP, 362, 236, 50, 36},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DMarkMode::DMarkMode(CWnd* parent) : SVLDialog(kTemplate, parent, true) {}

DMarkMode::~DMarkMode()
{
    m_font.DeleteObject();
    m_selectPicture.DeleteObject();
}

void DMarkMode::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kSelectButton, m_select);
}

bool DMarkMode::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // CreatePointFont takes tenths of a point, so 160 is 16 pt; its LOGFONT is then read back and
    // made bold, so the same height comes out bold.
    m_font.CreatePointFont(160, "Arial");
    LOGFONT bold;
    m_font.GetLogFont(&bold);
    bold.lfWeight = FW_BOLD;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&bold);
    if (CWnd* text = GetDlgItem(kInstructions)) {
        text->SetFont(&m_font);
        // Touch and keypad use get different instructions; SelectRow later replaces them with
        // message 20210.
        text->SetWindowText(theApp.InputMode == INPUT_TOUCH ? g_MsgTable.Get(MSG_SVLDIALOG, 20221)
                                                            : g_MsgTable.Get(MSG_SVLDIALOG, 20222));
    }
    m_selectPicture.DeleteObject();
    m_selectPicture.LoadBitmap(PickDayNightEntry(kSelectPictures, 0));
    m_select.SetBitmap(m_selectPicture);
    if (CWnd* label = GetDlgItem(kSelectLabel))
        label->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20220));

    m_smallImages.Create(632, 32, 0, kTransparent);
    m_largeImages.Create(630, 56, 0, kTransparent);
    m_list.SetImageList(&m_smallImages, LVSIL_SMALL);
    m_list.SetImageList(&m_largeImages, LVSIL_NORMAL);
    m_list.InsertColumn(0, "MODE", LVCFMT_LEFT, 55);
    m_list.InsertColumn(1, "RETURN / MARK Mode", LVCFMT_LEFT, 490);
    for (int row = 0; row < kRows; ++row) {
        // The first column shows 1 to 6, and the row's index also picks its picture from the image
        // lists.
        m_list.InsertItem(row, std::to_string(row + 1), row);
        m_list.SetItemText(row, 1, kModeTexts[row]);
    }
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    const int mode = g_pDoc ? g_pDoc->m_markReturnMode.load() : 0;
    // A stored mode outside 1..5, or no document, starts the cursor on the first row; a stored 0
    // lands there anyway.
    MoveCursor(mode >= 1 && mode < kRows ? mode : 0);
    return true;
}

void DMarkMode::MoveCursor(int row)
{
    // Every row is cleared first, so a row selected by touch does not stay highlighted beside the
    // cursor.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        m_list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_cursor = row;
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, false);
    m_list.SetSelectionMark(row);
}

void DMarkMode::FollowSelection()
{
    // GetNextItem from -1 finds the first selected row; with none selected it gives -1, which
    // leaves the cursor where it was.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0 && row < kRows)
        m_cursor = row;
}

void DMarkMode::SelectRow()
{
    FollowSelection();
    // Written at once without closing the page; CLEAR or BACK ends it later.
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_markReturnMode = m_cursor;
    if (CWnd* text = GetDlgItem(kInstructions))
        text->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20210));
}

int DMarkMode::OnKey(int key)
{
    FollowSelection();
    if (IsKey(key, KEY_ABC)) {
        // ABC stops at the first row, while DEC below wraps, e.g. from row 5 back to row 0.
        if (m_cursor > 0)
            MoveCursor(m_cursor - 1);
        return 0;
    }
    if (IsKey(key, KEY_DEC)) {
        MoveCursor(m_cursor + 1 < kRows ? m_cursor + 1 : 0);
        return 0;
    }
    if (IsKey(key, KEY_ENTER)) {
        SelectRow();
        return 0;
    }
    if (IsKey(key, KEY_CLEAR)) {
        OnCancel();
        return 0;
    }
    return key;
}

bool DMarkMode::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const int key = static_cast<int>(msg->wParam);
        // Only these four keys are taken from the list. OnKey returns 0 for each, so each is
        // reported handled and the list never sees it; other keys go on to the base class.
        if (IsKey(key, KEY_ABC) || IsKey(key, KEY_DEC) || IsKey(key, KEY_ENTER) || IsKey(key, KEY_CLEAR))
            return OnKey(key) == 0;
    }
    return SVLDialog::PreTranslateMessage(msg);
}

bool DMarkMode::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    // SELECT acts only on a click notification; any other notification from the button falls
    // through to the base class.
    if (id == kSelectButton && HIWORD(wParam) == BN_CLICKED) {
        SelectRow();
        return true;
    }
    if (id == kBackButton && HIWORD(wParam) == BN_CLICKED) {
        OnCancel();
        return true;
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

void DMarkMode::OnCancel()
{
    // With no document nothing is written, but the page still ends with IDCANCEL.
    if (CVelmoraDoc* doc = g_pDoc)
        doc->LoadSaveSettings(false);
    EndDialog(IDCANCEL);
}
