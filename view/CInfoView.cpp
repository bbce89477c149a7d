#include "view/CInfoView.h"

#include "app/CVelmoraDoc.h"
#include "platform/ui/CWnd.h"

CInfoView* g_pInfoView = nullptr;

// The document has one information panel, which registers itself in g_pInfoView as it is made.
CInfoView* FindInfoView()
{
    if (!AfxGetMainWnd() || !GetActiveDoc())
        return nullptr;
    return g_pInfoView;
}
