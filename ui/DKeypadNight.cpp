/*
 * Builds the keypad with the night pictures: the constructor creates and shows the shared
 * template's window, and painting fills a black ground.
 */
#include "ui/DKeypadNight.h"

#include "platform/ui/WinUser.h"

BEGIN_MESSAGE_MAP(DKeypadNight, DKeypad)
ON_WM_PAINT()
END_MESSAGE_MAP()

DKeypadNight::DKeypadNight(CWnd* parent) : DKeypad(parent)
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

void DKeypadNight::DoDataExchange(CDataExchange* dx)
{
    DKeypad::DoDataExchange(dx);
}

bool DKeypadNight::OnInitDialog()
{
    DKeypad::OnInitDialog();
    LoadPictures("NU");
    return true;
}

void DKeypadNight::OnPaint()
{
    PaintPad(RGB(0, 0, 0));
}
