#pragma once
// The framework's dialog: a window built from a registered template (controls by id and class,
// places in dialog units), modeless (Create) or modal (DoModal, with its own message loop that
// nests to any depth and ends when this dialog calls EndDialog, or on a close asked for from
// outside: NestedLoop).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CDataExchange.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Resources.h"

class CDialog;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(unsigned templateId, CWnd* parent = nullptr);

    using CWnd::Create;
    virtual bool Create(unsigned templateId, CWnd* parent = nullptr);
    // From a template held by the caller rather than registered.
    bool CreateIndirect(const plat::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    void InitModalIndirect(const plat::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    // IDOK, IDCANCEL or the code given to EndDialog; -1 when the dialog could not be made, when
    // WM_QUIT ended the loop (the quit is then posted again for the loops outside), or when a
    // close asked for from outside ended it and the dialog gave no answer to its WM_CLOSE.
    virtual int DoModal();
    void EndDialog(int result);
    bool IsModal() const { return m_bModal; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    bool PreTranslateMessage(MSG* msg) override;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(unsigned id);

    unsigned m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

private:
    bool CreateFromTemplate(const plat::DialogTemplate& t, HWND parent, bool modal);
    void RunModalLoop();

    bool m_bModal = false;
    bool m_continueModal = false;
    std::unique_ptr<plat::DialogTemplate> m_indirect;

    DECLARE_MESSAGE_MAP()
};

namespace plat {
// A window of the dialog class built from a template for object: the window with its style at
// rect (parent client coordinates for a child, else the screen), the template's controls in its
// font, then WM_INITDIALOG. Not shown. Null when it could not be made.
HWND CreateDialogWindow(CWnd* object, const DialogTemplate& dialogTemplate, uint32_t style, uint32_t exStyle,
                        const RECT& rect, HWND parent, int id, void* createParams);

// Called in every modal loop once its dialog shows, with the dialog and its template id, so that
// a test can answer it (EndDialog, or keys and clicks). Null removes the hook.
using ModalHook = std::function<void(CDialog& dialog)>;
void SetModalHook(ModalHook hook);
}  // namespace plat
