#include "view/CVelmoraView.h"

#include "app/CVelmoraDoc.h"
#include "platform/ui/CWnd.h"

CVelmoraView* g_pView = nullptr;

// The document has one map view, which registers itself in g_pView as it is made.
CVelmoraView* FindMapView()
{
    if (!AfxGetMainWnd() || !GetActiveDoc())
        return nullptr;
    return g_pView;
}
