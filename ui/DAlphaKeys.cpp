/*
 * Makes the letter legend as a bordered popup from a template built in code. The constructor
 * creates it, disables it and shows it with SW_SHOWNA, so the window that has the focus keeps it.
 * OnInitDialog sets the legend text in a bold Courier New font.
 */
#include "ui/DAlphaKeys.h"

#include "platform/ui/WinUser.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DAlphaKeys::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 213;
    t.cy = 77;
    t.items = {
        {DAlphaKeys::kLegend, "STATIC", DAlphaKeys::kLegendText, WS_VISIBLE | SS_NOPREFIX, 4, 4, 205, 69},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DAlphaKeys::DAlphaKeys(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent)) {
        EnableWindow(false);
        ShowWindow(SW_SHOWNA);
    }
}

DAlphaKeys::~DAlphaKeys()
{
    m_legendFont.DeleteObject();
}

bool DAlphaKeys::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    m_legendFont.DeleteObject();
    // A fixed-pitch font keeps the letter groups of kLegendText under their digits.
    m_legendFont.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    if (CWnd* legend = GetDlgItem(kLegend)) {
        legend->SetFont(&m_legendFont);
        legend->SetWindowText(kLegendText);
    }
    return true;
}
