/*
 * Makes a hidden child window whose object deletes itself once the window is destroyed.
 */
#include "platform/ui/CDockBar.h"

IMPLEMENT_DYNAMIC(CDockBar, CWnd)

bool CDockBar::Create(CWnd* parent, unsigned id)
{
    return parent && CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->m_hWnd, id);
}

void CDockBar::PostNcDestroy()
{
    delete this;
}
