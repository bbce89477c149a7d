#include "view/SThreadPriority.h"

#include "platform/kernel/CWinThread.h"

SThreadPriority::SThreadPriority(int priority) : m_oldPriority(plat::CurrentThreadPriority())
{
    plat::ApplyThreadPriority(priority);
}

SThreadPriority::~SThreadPriority()
{
    Restore();
}

void SThreadPriority::Restore()
{
    plat::ApplyThreadPriority(m_oldPriority);
}
