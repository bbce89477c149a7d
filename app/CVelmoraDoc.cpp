#include "app/CVelmoraDoc.h"

#include "platform/ui/CWnd.h"

CVelmoraDoc* g_pDoc = nullptr;

// There is one document; it is the frame's active one while the main window lives.
CVelmoraDoc* GetActiveDoc()
{
    return AfxGetMainWnd() ? g_pDoc : nullptr;
}
