#pragma once
// The framework's form view: a view whose window is made from a dialog template, with the
// template's controls (in its font) laid out in dialog units. It does not scroll: the panes
// that hold one are as large as the form needs.
#include "platform/ui/CView.h"

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)

public:
    // The window of the template, as a child of parent at rect with the given id.
    bool Create(const char* className, const char* windowName, uint32_t style, const RECT& rect, CWnd* parent,
                unsigned id, void* createParams = nullptr) override;
    // The controls get their values (UpdateData(false)), then the base update.
    void OnInitialUpdate() override;

    const unsigned m_nIDTemplate;

protected:
    explicit CFormView(unsigned templateId);
};
