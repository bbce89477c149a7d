#pragma once
// The framework's header control: the row of column headings along the top of a list view.
#include "platform/ui/CWnd.h"
#include "platform/ui/CommCtrl.h"

class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(::SendMessage(m_hWnd, HDM_GETITEMCOUNT, 0, 0)); }
};
