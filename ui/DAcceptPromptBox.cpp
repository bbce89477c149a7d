/*
 * Runs the one-button notice as a modal dialog from a template built in code. OnInitDialog gives
 * the text a large extra-bold font, puts the ACCEPT picture on the button and loads the keypad
 * accelerators. The ACCEPT button and the VK_BACK and VK_RIGHT keys all go through OnAccept.
 * OnAccept clears the map view's cell-count warning and ends the run.
 */
#include "ui/DAcceptPromptBox.h"

#include "platform/ui/WinUser.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

const DayNight<const char*> kAcceptPictures[] = {{"ACCEPTD", "ACCEPTN"}};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DAcceptPromptBox::kTemplate;
    // DS_CENTER centres the box, and nothing else places it.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 280;
    t.cy = 158;
    t.items = {
        {DAcceptPromptBox::kText, "STATIC", "", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 8, 6, 264, 90},
        {DAcceptPromptBox::kAcceptButton, "BUTTON", "ACCEPT", WS_VISIBLE | WS_TABSTOP | BS_BITMAP, 111, 104, 58, 46},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

BEGIN_MESSAGE_MAP(DAcceptPromptBox, SVLDialog)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_COMMAND(SVLDialog::kExitCommand, OnKeypadExit)
ON_BN_CLICKED(DAcceptPromptBox::kAcceptButton, OnAccept)
END_MESSAGE_MAP()

DAcceptPromptBox::DAcceptPromptBox(CWnd* parent) : SVLDialog(kTemplate, parent, true) {}

DAcceptPromptBox::~DAcceptPromptBox()
{
    m_textFont.DeleteObject();
    m_acceptPicture.DeleteObject();
}

void DAcceptPromptBox::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kAcceptButton, m_accept);
    DDX_Text(dx, kText, m_text);
}

bool DAcceptPromptBox::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    m_textFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* text = GetDlgItem(kText))
        text->SetFont(&m_textFont);
    // Deleting first means the load starts from an empty bitmap even if OnInitDialog runs again.
    m_acceptPicture.DeleteObject();
    m_acceptPicture.LoadBitmap(PickDayNightEntry(kAcceptPictures, 0));
    m_accept.SetBitmap(m_acceptPicture);
    SetWindowText(" Accept Message");
    LoadKeypadAccelerators();
    return true;
}

int DAcceptPromptBox::OnKey(int key)
{
    // Any other key is returned for the caller to handle. These two are consumed and give 0.
    if (key != static_cast<int>(VK_BACK) && key != static_cast<int>(VK_RIGHT))
        return key;
    OnAccept();
    return 0;
}

void DAcceptPromptBox::OnAccept()
{
    // The warning count is cleared however the notice was accepted, and before the dialog ends.
    if (g_pView)
        g_pView->m_cellCountWarning = 0;
    // Accepting ends the modal run with IDCANCEL, the same result as a cancel, so the return value
    // cannot tell the two apart.
    OnCancel();
}

void DAcceptPromptBox::OnCancel()
{
    EndDialog(IDCANCEL);
}
