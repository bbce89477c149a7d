/*
 * Builds the start-up window's layout and runs the window. The constructor creates it from that
 * layout and paints it at once without taking the activation. OnInitDialog fills the title, the
 * picture and the first greeting, and SetStatusText later rewrites the status line. The title and
 * status controls are bound through DoDataExchange, so SetStatusText does nothing until the window
 * exists.
 */
#include "ui/DStartSky.h"

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/Resources.h"

namespace {

// 320 x 240 pixels in the middle of the screen: the title, the 300 x 150 picture, the status.
plat::DialogTemplate StartSkyTemplate()
{
    plat::DialogTemplate t;
    t.id = DStartSky::kTemplate;
    t.style = WS_POPUP | WS_BORDER | DS_CENTER;
    t.cx = 213;
    t.cy = 147;
    t.items.push_back({DStartSky::kTitle, "STATIC", "", WS_VISIBLE | SS_CENTER, 4, 6, 205, 12});
    t.items.push_back(
        {DStartSky::kPicture, "STATIC", "", WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, 6, 22, 200, 92});
    t.items.push_back({DStartSky::kStatus, "STATIC", "", WS_VISIBLE | SS_CENTER, 4, 124, 205, 16});
    return t;
}

// The layout is handed over at static initialisation, before any DStartSky is built, so the
// constructor's Create can ask for it by kTemplate.
const plat::DialogTemplateRegistrar s_template{StartSkyTemplate()};

}  // namespace

DStartSky::DStartSky(CWnd* parent)
{
    // When Create fails, nothing is shown, and SetStatusText later returns early because the
    // status control never gets a window.
    if (Create(kTemplate, parent)) {
        ShowWindow(SW_SHOWNA);
        UpdateWindow();  // on the screen now: the start-up goes on without a message loop
    }
}

void DStartSky::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kTitle, m_title);
    DDX_Control(dx, kStatus, m_status);
}

bool DStartSky::OnInitDialog()
{
    CDialog::OnInitDialog();
    // With no pilot name the status line starts blank; otherwise it shows the greeting alone until
    // the first SetStatusText.
    if (theApp.m_pilotName.empty()) {
        m_status.SetWindowText("");
    } else {
        m_status.SetWindowText(plat::Format("Welcome: %s", theApp.m_pilotName));
        m_status.ShowWindow(SW_SHOWNA);
    }
    m_title.SetWindowText(g_MsgTable.Get(MSG_PROMPT, 30001));
    // Any earlier bitmap is released first, so a second initialisation replaces the picture rather
    // than holding two.
    m_picture.DeleteObject();
    // The picture is set only when both the control and the bitmap are found; otherwise that area
    // stays empty.
    if (CWnd* picture = GetDlgItem(kPicture); picture && m_picture.LoadBitmap("STARTSKY"))
        picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.m_hObject));
    UpdateWindow();
    return true;
}

void DStartSky::SetStatusText(const std::string& text)
{
    // Before OnInitDialog has bound the status control there is no window to write to.
    if (!m_status.m_hWnd)
        return;
    m_status.SetWindowText(text + plat::Format("   Welcome: %s", theApp.m_pilotName));
    UpdateWindow();
}
