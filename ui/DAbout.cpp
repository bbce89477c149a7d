/*
 * Builds the About box from a dialog template described in code and fills it when it starts. The
 * constructor creates the modeless window and shows it. OnInitDialog then centres the box against
 * the map view (or the parent), puts the icon bitmap on its static and fills the three strings.
 * DoDataExchange carries those strings into the controls. OK goes straight to the plain dialog
 * handler.
 */
#include "ui/DAbout.h"

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/Resources.h"
#include "view/CVelmoraView.h"

namespace {

// Sizes are dialog units. The icon, the three texts and OK are stacked top to bottom, and OK is
// centred across the box: (240 - 50) / 2 = 95.
plat::DialogTemplate AboutTemplate()
{
    plat::DialogTemplate t;
    t.id = DAbout::kTemplate;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 240;
    t.cy = 110;
    t.caption = "About";
    t.items.push_back({DAbout::kIcon, "STATIC", "", WS_VISIBLE | SS_BITMAP, 8, 8, 22, 20});
    t.items.push_back({DAbout::kNameVersion, "STATIC", "", WS_VISIBLE, 40, 10, 192, 12});
    t.items.push_back({DAbout::kNotice, "STATIC", "", WS_VISIBLE, 40, 30, 192, 24});
    t.items.push_back({DAbout::kCompany, "STATIC", "", WS_VISIBLE, 40, 58, 192, 12});
    t.items.push_back({IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 95, 84, 50, 18});
    return t;
}

// Hands the template over when the program starts, so it exists before any DAbout is made from
// kTemplate.
const plat::DialogTemplateRegistrar s_template{AboutTemplate()};

}  // namespace

// Passes no result callback. If Create fails, there is no window and nothing is shown.
DAbout::DAbout(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

void DAbout::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Text(dx, kNameVersion, m_nameVersion);
    DDX_Text(dx, kNotice, m_notice);
    DDX_Text(dx, kCompany, m_company);
}

bool DAbout::OnInitDialog()
{
    SVLDialog::OnInitDialog();

    // Half the size difference from the screen's origin, whatever the reference's own place:
    // the map view fills the screen beside the panel, so that is near its middle.
    CWnd* reference = g_pView && g_pView->m_hWnd ? static_cast<CWnd*>(g_pView) : GetParent();
    // around starts as the whole screen, which is what is used when there is no reference window.
    CRect box, around(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    GetWindowRect(&box);
    if (reference)
        reference->GetWindowRect(&around);
    // Only the sizes count. A 640 by 480 view and a 300 by 160 box put the box at 170, 160.
    // wndTopMost keeps it above the map.
    SetWindowPos(&wndTopMost, (around.Width() - box.Width()) / 2, (around.Height() - box.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_SHOWWINDOW);

    // If the bitmap fails to load, the static stays empty.
    if (CWnd* icon = GetDlgItem(kIcon); icon && m_icon.LoadBitmap(128u))
        icon->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_icon.m_hObject));
    m_nameVersion = theApp.GetTitleText(1);
    m_notice = g_MsgTable.Get(MSG_PROMPT, 30002);
    m_company = g_MsgTable.Get(MSG_PROMPT, 30003);
    // The strings are filled only here, so this call is what puts them on screen.
    UpdateData(false);
    return true;
}

void DAbout::OnOK()
{
    // Calls CDialog's OnOK directly, which skips any SVLDialog override.
    CDialog::OnOK();
}
