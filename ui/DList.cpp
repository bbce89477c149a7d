/*
 * Runs the list picker page. The layout registered at start-up is created and shown by the
 * constructor, and the caller fills it through SetTitle, SetMessage and InsertItem. m_selection is
 * the one record of the chosen line: touch, ABC and DEC change it, and Refresh brings the buttons,
 * labels and highlighted line into step with it and with m_selectable. SELECT hands m_selection to
 * the callback and CANCEL goes straight back; both return through the menu navigator.
 */
#include "ui/DList.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/ui/WinUser.h"
#include "ui/MenuPage.h"
#include "view/CVelmoraView.h"

namespace {

// Margin of the message text, pixels.
constexpr unsigned kMessageMargin = 5;

// Layout in dialog units: the message edit sits above the list, with SELECT and CANCEL and their
// labels to its right.
plat::DialogTemplate ListTemplate()
{
    plat::DialogTemplate t;
    t.id = DList::kTemplate;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 410;
    t.cy = 270;
    t.caption = "List of Things";
    t.items = {
        {DList::kMessage, "EDIT", "", WS_VISIBLE | WS_BORDER | ES_READONLY, 4, 4, 320, 18},
        {DList::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 4, 26, 320, 236},
        {DList::kSelectButton, "BUTTON", "SELECT", WS_VISIBLE | WS_TABSTOP | BS_BITMAP, 330, 26, 62, 50},
        {DList::kSelectLabel, "STATIC", "Select", WS_VISIBLE | SS_CENTER, 328, 78, 66, 24},
        {DList::kCancelButton, "BUTTON", "CANCEL", WS_VISIBLE | WS_TABSTOP | BS_BITMAP, 330, 180, 62, 50},
        {DList::kCancelLabel, "STATIC", "Cancel\nSelection", WS_VISIBLE | SS_CENTER, 328, 232, 66, 30},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_listTemplate{ListTemplate()};

bool IsKey(int key, uint32_t vk)
{
    return key == static_cast<int>(vk);
}

}  // namespace

BEGIN_MESSAGE_MAP(DList, SVLDialog)
ON_BN_CLICKED(DList::kSelectButton, OnSelect)
ON_BN_CLICKED(DList::kCancelButton, OnCancelSelection)
ON_CONTROL(LBN_SELCHANGE, DList::kList, OnListSelChange)
END_MESSAGE_MAP()

DList::DList(CWnd* owner)
    : SVLDialog(kTemplate, owner, static_cast<SVLResultCallback>(nullptr)), m_owner(owner ? owner : AfxGetMainWnd())
{
    // The window is created under m_owner, which is the main window when no owner was given.
    if (Create(kTemplate, m_owner))
        ShowWindow(SW_SHOWNORMAL);
}

void DList::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kCancelButton, m_cancel);
    DDX_Control(dx, kSelectButton, m_select);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kMessage, m_message);
}

bool DList::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // The shared dialog font goes only to the buttons and labels, and only once it exists; the
    // list and the message use the font made below.
    if (theApp.g_DialogFont.m_hObject) {
        for (int id : {kCancelButton, kSelectButton, kSelectLabel, kCancelLabel})
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(&theApp.g_DialogFont);
    }
    m_listFont.DeleteObject();
    // Courier New is fixed pitch, so every character of a line takes the same width; the font is
    // 22 pixels high at weight 800.
    m_listFont.CreateFont(22, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    m_list.SetFont(&m_listFont);
    m_message.SetFont(&m_listFont);
    SetSelectCancelPictures(m_select, m_selectPicture, m_cancel, m_cancelPicture);
    // The list starts empty here, so its lines come only from InsertItem.
    m_list.ResetContent();
    m_list.SetCurSel(m_selection);
    Refresh();
    return true;
}

void DList::SetTitle(const std::string& title)
{
    SetWindowText(title);
}

void DList::SetMessage(const std::string& text)
{
    m_message.SetMargins(kMessageMargin, kMessageMargin);
    m_message.SetWindowText(text);
    Refresh();
}

int DList::InsertItem(int index, const std::string& text)
{
    // Index -1 appends; the result is the list's index or its negative error, passed back
    // unchanged.
    const int result = m_list.InsertString(index, text);
    m_list.Invalidate();
    Refresh();
    return result;
}

void DList::SetSelectCallback(void (*callback)(int selection))
{
    m_selectCallback = callback;
}

void DList::SetSelectable(bool selectable)
{
    m_selectable = selectable ? 1 : 0;
    Refresh();
}

void DList::GetSelectedText(std::string& out) const
{
    out.clear();
    // Checked against the window and the line count, so a stale selection or a list without a
    // window gives an empty string.
    if (m_selection >= 0 && m_list.m_hWnd && m_selection < m_list.GetCount())
        out = m_list.GetText(m_selection);
}

void DList::Refresh()
{
    // Before the window exists nothing is shown, so the setters only store their values then.
    if (!m_hWnd)
        return;
    CWnd* selectLabel = GetDlgItem(kSelectLabel);
    CWnd* cancelLabel = GetDlgItem(kCancelLabel);
    if (m_selectable) {
        m_select.ShowWindow(SW_SHOWNORMAL);
        if (selectLabel) {
            selectLabel->ShowWindow(SW_SHOWNORMAL);
            selectLabel->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20001));
        }
        if (cancelLabel)
            cancelLabel->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20002));
        const int count = m_list.GetCount();
        if (count > 0) {
            if (m_selection < 0 || m_selection >= count)
                m_selection = 0;
            m_list.SetCurSel(m_selection);
        }
    } else {
        // A view-only list: nothing to choose, the cancel button only goes back.
        m_select.ShowWindow(SW_HIDE);
        if (selectLabel)
            selectLabel->ShowWindow(SW_HIDE);
        if (cancelLabel)
            cancelLabel->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20106));
    }
    UpdateWindow();
}

void DList::OnListSelChange()
{
    // A touch in the list becomes the selection that the keys and SELECT use.
    m_selection = m_list.GetCurSel();
    Refresh();
}

void DList::OnSelect()
{
    // The callback may open another page; the list is closed by the navigator below and is
    // not touched after that.
    if (m_selectCallback)
        m_selectCallback(m_selection);
    // Navigation comes after the callback, and the redraw goes through the view, not through this
    // page.
    g_Menus.ReturnFromScreen();
    if (CVelmoraView* view = g_pView)
        view->RequestRedraw();
}

void DList::OnCancelSelection()
{
    g_Menus.ReturnFromScreen();
}

int DList::OnKey(int key)
{
    if (IsKey(key, VK_UP)) {
        if (m_selection > 0)
            --m_selection;
        Refresh();
        return 0;
    }
    if (IsKey(key, VK_DOWN)) {
        if (m_selection < m_list.GetCount() - 1)
            ++m_selection;
        Refresh();
        return 0;
    }
    if (IsKey(key, VK_RIGHT)) {
        OnSelect();
        return 0;
    }
    if (IsKey(key, VK_F3) || IsKey(key, VK_F4)) {
        OnCancelSelection();
        return 0;
    }
    // Keys that are not handled are returned for the caller.
    return key;
}
