/*
 * Shows a modal dialog with one edit field for a folder name, built from an in-memory template
 * registered under kTemplate. The keyboard button opens the on-screen keyboard prefilled with the
 * field's text, and accepting it closes this dialog with OK at once.
 */
#include "cv_util1/CNewDirDlg.h"

#include "cv_util1/CTKeyBoard.h"
#include "platform/ui/Resources.h"

namespace {

plat::DialogTemplate NewDirectoryTemplate()
{
    plat::DialogTemplate t;
    t.id = CNewDirDlg::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 260;
    t.cy = 76;
    t.caption = "New Directory";
    t.fontFace = "Arial";
    t.fontPoints = 12;
    t.items = {
        {IDC_STATIC, "STATIC", "Directory Name:", WS_VISIBLE | SS_LEFT, 6, 8, 200, 12},
        {CNewDirDlg::kName, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 22, 210, 20},
        {CNewDirDlg::kKeyboard, "BUTTON", "<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 222, 22, 32, 20},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 50, 56, 22},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 134, 50, 56, 22},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_newDirectoryTemplate{NewDirectoryTemplate()};

}  // namespace

BEGIN_MESSAGE_MAP(CNewDirDlg, CDialog)
ON_BN_CLICKED(CNewDirDlg::kKeyboard, OnKeyboard)
END_MESSAGE_MAP()

CNewDirDlg::CNewDirDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CNewDirDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kName, m_strName);
}

void CNewDirDlg::OnKeyboard()
{
    // Pulls the typed text into m_strName first, so the keyboard starts from what is already in
    // the field.
    UpdateData(true);
    CTKeyBoard keyboard(this);
    keyboard.m_strTitle = "Enter New Directory Name";
    keyboard.m_strText = m_strName;
    if (keyboard.DoModal() != IDOK)
        return;
    m_strName = keyboard.m_strText;
    // Pushes the accepted name back into the edit, then ends with IDOK without the pilot pressing
    // OK.
    UpdateData(false);
    EndDialog(IDOK);
}
