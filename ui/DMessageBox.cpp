/*
 * Shows a message box that answers either with YES and NO buttons or, when yesNoForm is zero, with
 * a single picture button. Every answer is written to theApp.g_MessageBoxAnswer, 1 for yes and 2
 * for no. The dialog then ends with IDCANCEL, so the answer is read from that field rather than
 * from the end code.
 */
#include "ui/DMessageBox.h"

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/ui/WinUser.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DMessageBox::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 300;
    t.cy = 210;
    t.items = {
        {DMessageBox::kText, "STATIC", "", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 10, 6, 280, 140},
        {DMessageBox::kYesButton, "BUTTON", "YES", WS_VISIBLE | WS_TABSTOP, 40, 154, 90, 46},
        {DMessageBox::kNoButton, "BUTTON", "NO", WS_VISIBLE | WS_TABSTOP, 170, 154, 90, 46},
        {DMessageBox::kPictureButton, "BUTTON", "ACCEPT", WS_VISIBLE | BS_BITMAP, 121, 154, 58, 46},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

BEGIN_MESSAGE_MAP(DMessageBox, SVLDialog)
ON_COMMAND(SVLDialog::kAbcCommand, OnKeypadAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnKeypadDec)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_BN_CLICKED(DMessageBox::kYesButton, OnYes)
ON_BN_CLICKED(DMessageBox::kPictureButton, OnYes)
ON_BN_CLICKED(DMessageBox::kNoButton, OnNo)
END_MESSAGE_MAP()

DMessageBox::DMessageBox(CWnd* parent, int yesNoForm) : SVLDialog(kTemplate, parent, true), m_yesNoForm(yesNoForm) {}

DMessageBox::~DMessageBox()
{
    m_textFont.DeleteObject();
    m_picture.DeleteObject();
}

void DMessageBox::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kNoButton, m_no);
    DDX_Control(dx, kYesButton, m_yes);
    DDX_Control(dx, kPictureButton, m_pictureButton);
    DDX_Text(dx, kText, m_text);
}

bool DMessageBox::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // Focus places 1 and 2 are YES and NO, with captions from the button message table; OnKey
    // answers by whichever place is marked.
    const SVLFocusEntry table[] = {
        {&m_yes, kYesButton, SMsg::Key(MSG_BUTTONS, 17038)},
        {&m_no, kNoButton, SMsg::Key(MSG_BUTTONS, 17042)},
    };
    SetFocusTable(table, 2);
    m_textFont.CreateFont(24, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* text = GetDlgItem(kText))
        text->SetFont(&m_textFont);
    FocusItem(m_focusIndex);
    // The mark ends on YES whatever place was marked before.
    FocusItem(1);

    if (m_yesNoForm) {
        m_pictureButton.ShowWindow(SW_HIDE);
    } else {
        // The keypad's mark goes to the hidden NO: ENTER answers 2, a touch on the picture 1.
        FocusItem(2);
        m_no.ShowWindow(SW_HIDE);
        m_yes.ShowWindow(SW_HIDE);
        PlaceSoleButton(*this, m_pictureButton);
        m_picture.DeleteObject();
        m_picture.LoadBitmap(kPicture);
        m_pictureButton.SetBitmap(m_picture);
    }
    LoadKeypadAccelerators();
    SetWindowText(" " + theApp.g_MessageBoxCaption);
    return true;
}

// Centres the button across the client area and raises it by half its height less 10: a button 154
// pixels below the window's top and 46 high gets y = 154 - 23 + 10 = 141.
void DMessageBox::PlaceSoleButton(CWnd& box, CWnd& button)
{
    CRect window, place, client;
    box.GetWindowRect(&window);
    button.GetWindowRect(&place);
    box.GetClientRect(&client);
    const int width = place.Width(), height = place.Height();
    button.MoveWindow(client.Width() / 2 - width / 2, place.top - window.top - height / 2 + 10, width, height);
}

int DMessageBox::OnKey(int key)
{
    // Only VK_BACK and VK_RIGHT answer, according to the marked place; with any other place marked
    // they are swallowed without an answer.
    if (key != static_cast<int>(VK_BACK) && key != static_cast<int>(VK_RIGHT))
        return key;
    if (m_focusIndex == 1)
        Answer(1);
    else if (m_focusIndex == 2)
        Answer(2);
    return 0;
}

void DMessageBox::OnYes()
{
    Answer(1);
}

void DMessageBox::OnNo()
{
    Answer(2);
}

void DMessageBox::Answer(int answer)
{
    theApp.g_MessageBoxAnswer = answer;
    OnCancel();
}

void DMessageBox::OnCancel()
{
    // Every close ends with IDCANCEL; closing without Answer leaves g_MessageBoxAnswer untouched.
    EndDialog(IDCANCEL);
}
