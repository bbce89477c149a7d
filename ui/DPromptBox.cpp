/*
 * Shows the start prompt as a modal SVLDialog and turns the pilot's choice into
 * g_MessageBoxAnswer. OnInitDialog sets the fonts, pictures and focus and, when Settings is not
 * offered, reduces the box to one OK button. Keys reach the buttons through PreTranslateMessage
 * and OnKey, and clicks through the message map. Every answer passes through Answer, which stores
 * it and ends the dialog with IDCANCEL, so the dialog's return code never carries the answer.
 */
#include "ui/DPromptBox.h"

#include <memory>

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/ui/WinUser.h"
#include "ui/DMessageBox.h"
#include "ui/DPromptSettingsBox.h"

namespace {

// The RETURN key of the keypad.
constexpr WPARAM kReturnKey = '7';

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DPromptBox::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 360;
    t.cy = 178;
    t.items = {
        {DPromptBox::kTextGroup, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 6, 4, 348, 82},
        {DPromptBox::kPictureStatic, "STATIC", "", WS_VISIBLE | SS_BITMAP, 14, 18, 80, 56},
        {DPromptBox::kUniqueId, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 104, 64, 244, 14},
        {DPromptBox::kLogoButton, "BUTTON", "", WS_VISIBLE | BS_BITMAP, 6, 94, 100, 46},
        {DPromptBox::kRunButton, "BUTTON", "RUN", WS_VISIBLE | WS_TABSTOP, 126, 94, 100, 46},
        {DPromptBox::kSettingsButton, "BUTTON", "Settings", WS_VISIBLE | WS_TABSTOP, 246, 94, 108, 46},
        {DPromptBox::kHint, "BUTTON", " Use Settings to change WAAS/q-Fix and Touch/Keypad  ",
         WS_VISIBLE | BS_GROUPBOX, 6, 148, 348, 24},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

BEGIN_MESSAGE_MAP(DPromptBox, SVLDialog)
ON_COMMAND(SVLDialog::kAbcCommand, OnKeypadAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnKeypadDec)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_COMMAND(SVLDialog::kExitCommand, OnKeypadExit)
ON_BN_CLICKED(DPromptBox::kRunButton, OnRun)
ON_BN_CLICKED(DPromptBox::kLogoButton, OnLogo)
ON_BN_CLICKED(DPromptBox::kSettingsButton, OnSettings)
END_MESSAGE_MAP()

DPromptBox::DPromptBox(CWnd* parent, int settingsOffered, int runHidden)
    : SVLDialog(kTemplate, parent, true), m_settingsOffered(settingsOffered), m_runHidden(runHidden)
{
}

DPromptBox::~DPromptBox()
{
    m_runFont.DeleteObject();
    m_textFont.DeleteObject();
    m_logo.DeleteObject();
    m_picture.DeleteObject();
}

void DPromptBox::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kRunButton, m_run);
    DDX_Control(dx, kSettingsButton, m_settings);
    DDX_Control(dx, kLogoButton, m_logoButton);
    DDX_Control(dx, kPictureStatic, m_pictureStatic);
    DDX_Text(dx, kTextGroup, m_text);
    DDX_Text(dx, kUniqueId, m_uniqueId);
}

void DPromptBox::InstallFocusTable()
{
    const SVLFocusEntry table[] = {
        {&m_run, kRunButton, SMsg::Key(MSG_BUTTONS, 17023)},
        {&m_settings, kSettingsButton, SMsg::Key(MSG_BUTTONS, 17043)},
    };
    // Focus entry 1 is RUN and entry 2 is Settings; these are the indices that OnKey and FocusItem
    // use.
    SetFocusTable(table, 2);
}

bool DPromptBox::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    InstallFocusTable();
    m_runFont.CreateFont(36, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_textFont.CreateFont(20, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_run.SetFont(&m_runFont);
    for (int id : {kTextGroup, kHint, kUniqueId})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_textFont);
    // Restores the mark wherever m_focusIndex stood, then puts it on RUN.
    FocusItem(m_focusIndex);
    FocusItem(1);

    if (!m_settingsOffered) {
        // The mark moves to where Settings was. Settings, the logo and the hint are then hidden,
        // and RUN, renamed OK, sits alone in the middle.
        FocusItem(2);
        m_settings.ShowWindow(SW_HIDE);
        m_logoButton.ShowWindow(SW_HIDE);
        if (CWnd* hint = GetDlgItem(kHint))
            hint->ShowWindow(SW_HIDE);
        m_run.SetWindowText("OK");
        DMessageBox::PlaceSoleButton(*this, m_run);
    }
    if (m_runHidden)
        m_run.ShowWindow(SW_HIDE);

    LoadKeypadAccelerators();
    m_logo.DeleteObject();
    m_picture.DeleteObject();
    m_logo.LoadBitmap(kLogo);
    m_picture.LoadBitmap(kPicture);
    m_logoButton.SetBitmap(m_logo);
    m_pictureStatic.SetBitmap(m_picture);

    // The caption comes from g_MessageBoxCaption, as set by whoever shows the box, and is led by a
    // space.
    SetWindowText(" " + theApp.g_MessageBoxCaption);
    m_uniqueId = "Unique ID: " + theApp.m_unitIdentifier;
    UpdateData(false);
    return true;
}

bool DPromptBox::PreTranslateMessage(MSG* msg)
{
    // Keypad accelerators come first, so a key they translate never reaches the RETURN test.
    if (TranslateKeypadAccelerators(msg))
        return true;
    if (msg->message == WM_KEYDOWN && msg->wParam == kReturnKey) {
        Answer(0);
        return true;
    }
    return CDialog::PreTranslateMessage(msg);
}

int DPromptBox::OnKey(int key)
{
    // Only VK_BACK and VK_RIGHT (SAVE and ENTER) act here, and they return 0. Every other key goes
    // back to the caller unchanged.
    if (key != static_cast<int>(VK_BACK) && key != static_cast<int>(VK_RIGHT))
        return key;
    if (m_focusIndex == 1)
        OnRun();
    else if (m_focusIndex == 2)
        OnSettings();
    return 0;
}

void DPromptBox::OnRun()
{
    Answer(1);
}

void DPromptBox::OnLogo()
{
    Answer(0);
}

void DPromptBox::OnSettings()
{
    // Without the Settings button the keypad's mark still rests on its place; ENTER there must
    // not open the options the prompt does not offer.
    if (!m_settingsOffered)
        return;
    // The settings box reads g_MessageBoxCaption for its caption in its OnInitDialog. The caption
    // is cleared only after that box has closed and been deleted.
    auto options = std::make_unique<DPromptSettingsBox>(this);
    theApp.g_MessageBoxCaption = "Settings";
    options->DoModal();
    options.reset();
    theApp.g_MessageBoxCaption.clear();
    // The options may have changed the input mode, and with it the buttons' texts.
    InstallFocusTable();
    m_run.SetFont(&m_runFont);
    UpdateData(false);
}

void DPromptBox::Answer(int answer)
{
    theApp.g_MessageBoxAnswer = answer;
    // OnCancel ends with IDCANCEL. Escape or closing the window reaches OnCancel directly and
    // leaves g_MessageBoxAnswer unchanged.
    OnCancel();
}

void DPromptBox::OnCancel()
{
    EndDialog(IDCANCEL);
}
