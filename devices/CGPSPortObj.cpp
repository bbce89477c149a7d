/*
 * Base close: only sets the closed flag.
 */
#include "devices/CGPSPortObj.h"

bool CGPSPortObj::Close()
{
    m_closed = 1;
    return true;
}
