/*
 * Makes a form view's window from the dialog template registered under m_nIDTemplate, as a child
 * of the given parent. Create forces child style, lets PreCreateWindow adjust it, builds the
 * window hidden and shows it without activation. OnInitialUpdate fills the controls before the
 * base update runs.
 */
#include "platform/ui/CFormView.h"

#include "platform/ui/CDialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Window.h"

IMPLEMENT_DYNAMIC(CFormView, CView)

CFormView::CFormView(unsigned templateId) : m_nIDTemplate(templateId) {}

// className and windowName are ignored; the template supplies the class and the controls.
bool CFormView::Create(const char*, const char*, uint32_t style, const RECT& rect, CWnd* parent, unsigned id,
                       void* createParams)
{
    const plat::DialogTemplate* t = plat::FindDialogTemplate(m_nIDTemplate);
    if (!t || !parent) {
        plat::Trace("form view: no template " + std::to_string(m_nIDTemplate) + " or no parent");
        return false;
    }
    CREATESTRUCT cs;
    // Child style is forced and popup and caption are removed, so a template written for a dialog
    // still sits inside its parent.
    cs.style = (style | WS_CHILD) & ~(WS_POPUP | WS_CAPTION);
    cs.hwndParent = parent->m_hWnd;
    cs.id = static_cast<int32_t>(id);
    cs.lpCreateParams = createParams;
    // No window exists yet, so the cleanup that follows a window's destruction is run here.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return false;
    }
    // Made hidden, then shown without taking the activation from the frame.
    if (!plat::CreateDialogWindow(this, *t, cs.style, cs.dwExStyle, rect, parent->m_hWnd, static_cast<int>(id),
                                  createParams))
        return false;
    // Shown only when the caller asked for WS_VISIBLE.
    if (cs.style & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    return true;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(false);
    CView::OnInitialUpdate();
}
