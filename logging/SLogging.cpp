#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "logging/SLogging.h"

#include "logging/SCorvaneLogFile.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WinUser.h"

SLogging g_Logging;

void SLogging::SetInterval(double seconds)
{
    if (seconds >= kMinInterval && seconds <= kMaxInterval)
        m_interval = seconds;
}

int SLogging::CloseLog()
{
    const bool wasOpen = m_LogOut.IsOpen();
    m_LogOut.CloseFile();
    if (const HWND main = plat::MainWindowHandle())
        ::SendMessage(main, ID_LOG, 2, 0);
    return wasOpen ? 0 : LFR_NOT_OPEN;
}
