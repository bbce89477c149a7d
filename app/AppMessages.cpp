/*
 * Registers each name of kAppMessageNames, in table order, and stores its id through the reference
 * in the same place of the parameter list.
 */
#include "app/AppMessages.h"

#include "platform/ui/WinUser.h"

void RegisterAppMessages(unsigned& rpDlg, unsigned& rpSwathDlg, unsigned& rpOpsDlg, unsigned& puDlg, unsigned& killKp,
                         unsigned& log, unsigned& cpaPttn, unsigned& cellCnt)
{
    unsigned* ids[8] = {&rpDlg, &rpSwathDlg, &rpOpsDlg, &puDlg, &killKp, &log, &cpaPttn, &cellCnt};
    for (int i = 0; i < 8; ++i)
        *ids[i] = RegisterWindowMessage(kAppMessageNames[i]);
}
