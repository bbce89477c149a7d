#include "ui/DList.h"

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"

namespace {

// Margin of the message text, pixels.
constexpr unsigned kMessageMargin = 5;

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
        {DList::kSelectButton, "BUTTON", "", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 330, 26, 36, 36},
        {DList::kSelectLabel, "STATIC", "Select", WS_VISIBLE | SS_LEFT, 370, 30, 36, 20},
        {DList::kCancelButton, "BUTTON", "", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 330, 70, 36, 36},
        {DList::kCancelLabel, "STATIC", "Cancel\nSelection", WS_VISIBLE | SS_LEFT, 370, 74, 36, 24},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_listTemplate{ListTemplate()};

}  // namespace

DList::DList(CWnd* owner)
    : SVLDialog(kTemplate, owner, static_cast<SVLResultCallback>(nullptr)), m_owner(owner ? owner : AfxGetMainWnd())
{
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
    if (theApp.g_DialogFont.m_hObject) {
        for (int id : {kCancelButton, kSelectButton, kSelectLabel, kCancelLabel})
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(&theApp.g_DialogFont);
    }
    m_listFont.DeleteObject();
    m_listFont.CreateFont(22, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    m_list.SetFont(&m_listFont);
    m_message.SetFont(&m_listFont);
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
    const int result = m_list.InsertString(index, text);
    m_list.Invalidate();
    Refresh();
    return result;
}

void DList::SetSelectable(bool selectable)
{
    m_selectable = selectable ? 1 : 0;
    Refresh();
}

void DList::GetSelectedText(std::string& out) const
{
    out.clear();
    if (m_selection >= 0 && m_selection < m_list.GetCount())
        m_list.GetText(m_selection, out);
}

void DList::Refresh()
{
    if (m_selectable) {
        m_select.ShowWindow(SW_SHOWNORMAL);
        if (CWnd* label = GetDlgItem(kSelectLabel)) {
            label->ShowWindow(SW_SHOWNORMAL);
            label->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20001));
        }
        if (CWnd* label = GetDlgItem(kCancelLabel))
            label->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20002));
        const int lines = m_list.GetCount();
        if (lines > 0 && (m_selection < 0 || m_selection >= lines))
            m_selection = 0;
        m_list.SetCurSel(m_selection);
    } else {
        // A view-only list: nothing to choose, the cancel button only goes back.
        m_select.ShowWindow(SW_HIDE);
        if (CWnd* label = GetDlgItem(kSelectLabel))
            label->ShowWindow(SW_HIDE);
        if (CWnd* label = GetDlgItem(kCancelLabel))
            label->SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20106));
    }
    UpdateWindow();
}
