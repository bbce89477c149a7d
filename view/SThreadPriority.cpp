/*
 * Saves the calling thread's priority on construction, raises it, and restores it on destruction.
 */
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

int SThreadPriority::SetPriority(int priority)
{
    const int previous = plat::CurrentThreadPriority();
    plat::ApplyThreadPriority(priority);
    // m_oldPriority is untouched, so Restore still goes back to the construction-time value.
    return previous;
}

void SThreadPriority::Restore()
{
    plat::ApplyThreadPriority(m_oldPriority);
}
