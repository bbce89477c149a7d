#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "logging/SLogging.h"

SLogging g_Logging;

void SLogging::SetInterval(double seconds)
{
    if (seconds >= kMinInterval && seconds <= kMaxInterval)
        m_interval = seconds;
}
