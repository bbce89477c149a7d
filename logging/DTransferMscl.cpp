/*
 * Builds and registers the prompt's dialog template, binds its three buttons, and at start-up
 * either relabels them for overwrite mode or hides the NO button and the text and shrinks the
 * window to the two direction buttons. A click, or the back or right key on a usable button, calls
 * Answer with that button's index, which the page reads from m_answer. In direction mode 0 and 1
 * are the two directions; in overwrite mode 0, 1 and 2 are YES, YES TO ALL and NO. Cancel ends the
 * prompt without writing an answer.
 */
#include "logging/DTransferMscl.h"

#include "foundation/SMsg.h"
#include "logging/DTransferFiles.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CRect.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DTransferMscl::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.caption = "Select Transfer Drive";
    t.cx = 300;
    t.cy = 176;
    t.items = {
        {DTransferMscl::kFirstButton, "BUTTON", "Transfer from Hard Drive to USB or CARD", WS_VISIBLE | WS_TABSTOP, 10,
         8, 280, 36},
        {DTransferMscl::kSecondButton, "BUTTON", "Transfer from USB or CARD to Hard Drive", WS_VISIBLE | WS_TABSTOP,
         10, 50, 280, 36},
        {DTransferMscl::kText, "STATIC", "", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 10, 92, 280, 32},
        {DTransferMscl::kNoButton, "BUTTON", "NO", WS_VISIBLE | WS_TABSTOP, 10, 130, 280, 36},
    };
    return t;
}

// Registered during static initialisation, so template kTemplate exists before any prompt is made.
const plat::DialogTemplateRegistrar s_template{Template()};

// The position of a button in this array is the answer it gives, so the order must match the
// Answer enum.
constexpr int kButtonIds[3] = {DTransferMscl::kFirstButton, DTransferMscl::kSecondButton, DTransferMscl::kNoButton};

}  // namespace

BEGIN_MESSAGE_MAP(DTransferMscl, SVLDialog)
ON_COMMAND(SVLDialog::kAbcCommand, OnKeypadAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnKeypadDec)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_COMMAND(SVLDialog::kSaveCommand, OnKeypadSave)
END_MESSAGE_MAP()

DTransferMscl::DTransferMscl(CWnd* parent, DTransferFiles* holder, int mode)
    : SVLDialog(kTemplate, parent, true), m_holder(holder), m_mode(mode)
{
}

DTransferMscl::~DTransferMscl()
{
    // The font is created in OnInitDialog and belongs to the prompt, so it is released here.
    m_font.DeleteObject();
}

void DTransferMscl::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, kButtonIds[i], m_buttons[i]);
}

bool DTransferMscl::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    const bool overwrite = m_mode == kOverwrite;
    const SVLFocusEntry table[3] = {
        {&m_buttons[0], kFirstButton, SMsg::Key(MSG_BUTTONS, 17034)},
        {&m_buttons[1], kSecondButton, SMsg::Key(MSG_BUTTONS, 17036)},
        {&m_buttons[2], kNoButton, SMsg::Key(MSG_BUTTONS, 17042)},
    };
    // Direction mode takes only the first two entries, so the hidden NO button never joins the
    // focus cycle.
    SetFocusTable(table, overwrite ? 3 : 2);
    m_font.CreateFont(18, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* text = GetDlgItem(kText))
        text->SetFont(&m_font);
    LoadKeypadAccelerators();
    if (overwrite) {
        m_buttons[0].SetWindowText(g_MsgTable.Get(MSG_BUTTONS, 17038));
        m_buttons[1].SetWindowText(g_MsgTable.Get(MSG_BUTTONS, 17040));
        m_buttons[2].SetWindowText(g_MsgTable.Get(MSG_BUTTONS, 17042));
        // One file to a transfer: there is no later file to say yes to.
        if (m_holder && (m_holder->m_kind == DTransferFiles::kSingleFile ||
                         m_holder->m_kind == DTransferFiles::kFileInSubfolder))
            m_buttons[1].EnableWindow(false);
        SetDlgItemText(kText, plat::Format(g_MsgTable.Get(MSG_PROMPT, 31151),
                                           m_holder ? m_holder->m_destinationPath : std::string()));
        SetWindowText(g_MsgTable.Get(MSG_PROMPT, 31150));
    } else {
        m_buttons[2].ShowWindow(SW_HIDE);
        if (CWnd* text = GetDlgItem(kText))
            text->ShowWindow(SW_HIDE);
        // Only the two directions are shown.
        CRect window;
        CRect second;
        GetWindowRect(&window);
        m_buttons[1].GetWindowRect(&second);
        // The height runs from the window top to 20 pixels below the second button, both in screen
        // coordinates: a window top of 100 and a button bottom of 210 give a height of 130.
        SetWindowPos(nullptr, 0, 0, window.Width(), second.bottom + kShortMargin - window.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FocusItem(1);
    return true;
}

void DTransferMscl::Answer(int answer)
{
    if (m_holder)
        m_holder->m_answer = answer;
    // The answer is written before the dialog ends, so the page can read it as soon as the modal
    // run returns.
    EndDialog(IDOK);
}

void DTransferMscl::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool DTransferMscl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        for (int i = 0; i < 3; ++i)
            if (static_cast<int>(LOWORD(wParam)) == kButtonIds[i]) {
                Answer(i);
                return true;
            }
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

int DTransferMscl::OnKey(int key)
{
    // Only the back key (which SAVE dispatches) and the right key press a button; other keys go
    // back unhandled. A disabled YES TO ALL or a hidden NO ignores them, but the key is still
    // swallowed.
    if (!IsKey(key, VK_BACK) && !IsKey(key, VK_RIGHT))
        return key;
    if (m_focusIndex >= 1 && m_focusIndex <= 3 && m_buttons[m_focusIndex - 1].IsWindowEnabled() &&
        m_buttons[m_focusIndex - 1].IsWindowVisible())
        Answer(m_focusIndex - 1);
    return 0;
}
