/*
 * Builds the keypad with the day pictures: the constructor creates and shows the shared template's
 * window, and painting fills a white ground.
 */
#include "ui/DKeypadDay.h"

#include "platform/ui/WinUser.h"

BEGIN_MESSAGE_MAP(DKeypadDay, DKeypad)
ON_WM_PAINT()
END_MESSAGE_MAP()

DKeypadDay::DKeypadDay(CWnd* parent) : DKeypad(parent)
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

void DKeypadDay::DoDataExchange(CDataExchange* dx)
{
    DKeypad::DoDataExchange(dx);
}

bool DKeypadDay::OnInitDialog()
{
    DKeypad::OnInitDialog();
    LoadPictures("U");
    return true;
}

void DKeypadDay::OnPaint()
{
    PaintPad(RGB(255, 255, 255));
}
