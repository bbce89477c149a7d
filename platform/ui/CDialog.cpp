/*
 * Builds dialog windows from templates and runs them. CreateFromTemplate turns the template's
 * dialog units into a placed pixel rectangle. CreateDialogWindow then makes the window, its font
 * and its controls, and sends WM_INITDIALOG, which reaches OnInitDialog through HandleInitDialog.
 * DoModal disables the owner, creates the dialog and turns a NestedLoop until EndDialog clears
 * m_continueModal, then restores the owner and destroys the window. IsDialogMessage gives Tab,
 * Enter and Escape their dialog meaning, and one process-wide hook is shared by every modal loop.
 */
#include "platform/ui/CDialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/NestedLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace {

// Function-local static, so it exists before any SetModalHook call; RunModalLoop calls it only
// when it holds a function.
plat::ModalHook& Hook()
{
    static plat::ModalHook hook;
    return hook;
}

// The dialog manager keeps the template's font for the dialog's life.
struct DialogData : plat::ClassData {
    HFONT font = nullptr;
    ~DialogData() override
    {
        if (font)
            DeleteObject(font);
    }
};

// Tab order is child order over visible, enabled WS_TABSTOP children, and it wraps. With stops A,
// B, C, forward from C gives (2+1)%3 = 0, A, and backwards from A gives (0+3-1)%3 = 2, C. A from
// that is no stop, such as no focus, starts at the first stop, or at the last going backwards.
HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        uint32_t s = static_cast<uint32_t>(GetWindowLong(c, GWL_STYLE));
        if ((s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED))
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    size_t i = 0;
    while (i < stops.size() && stops[i] != from)
        ++i;
    if (i == stops.size())
        return backwards ? stops.back() : stops.front();
    return backwards ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

}  // namespace

namespace plat {
void SetModalHook(ModalHook hook)
{
    Hook() = std::move(hook);
}
}  // namespace plat

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(unsigned templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

bool CDialog::Create(unsigned templateId, CWnd* parent)
{
    if (!parent)
        parent = AfxGetMainWnd();  // as the framework does: owned by the main window
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    const plat::DialogTemplate* t = plat::FindDialogTemplate(templateId);
    if (!t)
        return false;
    m_bModal = false;
    return CreateFromTemplate(*t, parent ? parent->m_hWnd : nullptr, false);
}

bool CDialog::CreateIndirect(const plat::DialogTemplate& dialogTemplate, CWnd* parent)
{
    if (!parent)
        parent = AfxGetMainWnd();
    m_nIDTemplate = dialogTemplate.id;
    m_pParentWnd = parent;
    m_bModal = false;
    return CreateFromTemplate(dialogTemplate, parent ? parent->m_hWnd : nullptr, false);
}

void CDialog::InitModalIndirect(const plat::DialogTemplate& dialogTemplate, CWnd* parent)
{
    // A copy, so the caller's template may go before DoModal, which prefers it over a registered
    // one.
    m_indirect = std::make_unique<plat::DialogTemplate>(dialogTemplate);
    m_nIDTemplate = dialogTemplate.id;
    m_pParentWnd = parent;
}

namespace plat {

HWND CreateDialogWindow(CWnd* object, const DialogTemplate& t, uint32_t style, uint32_t exStyle, const RECT& rect,
                        HWND parent, int id, void* createParams)
{
    HFONT font = nullptr;
    // Points become pixels at 96 per inch and are passed negated: 8 points is 8 * 96 / 72 = 10.67,
    // rounded to 11, height -11.
    if (t.fontPoints > 0)
        font = CreateFont(-static_cast<int>(std::lround(t.fontPoints * 96.0 / 72.0)), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          DEFAULT_CHARSET, 0, 0, 0, 0, t.fontFace.c_str());

    // Set only for the span of this CreateWindowEx call and cleared right after, so the controls
    // made below are not tied to object.
    plat::SetCreatingObject(object);
    HWND dlg = ::CreateWindowEx(exStyle, "#32770", t.caption.c_str(), style & ~WS_VISIBLE, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, id, createParams);
    plat::SetCreatingObject(nullptr);
    plat::Window* rec = dlg ? plat::FindLocal(dlg) : nullptr;
    // The font is not yet owned by DialogData here, so it is freed by hand.
    if (!rec) {
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    auto data = std::make_unique<DialogData>();
    data->font = font;
    // From here the font belongs to the window's record, and DialogData's destructor deletes it.
    rec->classData = std::move(data);
    if (font)
        ::SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    for (const plat::DialogItemTemplate& item : t.items) {
        int ix = plat::DialogUnitsToPixelsX(item.x), iy = plat::DialogUnitsToPixelsY(item.y);
        int iw = plat::DialogUnitsToPixelsX(item.cx), ih = plat::DialogUnitsToPixelsY(item.cy);
        // WS_CHILD is forced so each control lies inside the dialog, placed in pixels converted
        // from dialog units.
        HWND c = ::CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, ix, iy,
                                iw, ih, dlg, item.id);
        // One control that cannot be made destroys the whole dialog; its font goes with the
        // record.
        if (!c) {
            plat::Trace("dialog " + std::to_string(t.id) + ": control " + std::to_string(item.id) + " of class \"" +
                        item.className + "\" cannot be made");
            ::DestroyWindow(dlg);
            return nullptr;
        }
        if (font)
            ::SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    HWND first = plat::FirstTabStop(dlg);
    // The first tab stop goes as wParam; a nonzero answer (OnInitDialog returning true) asks for
    // the focus to go there.
    bool setFocus = ::SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) != 0;
    // Looked up again because the handler may have destroyed the dialog, leaving the old record
    // pointer invalid.
    rec = plat::FindLocal(dlg);
    if (!rec)
        return nullptr;  // it went away in its own initialisation
    // The focus goes to the first control when the dialog becomes active; a dialog shown
    // without activation leaves the focus where it is.
    if (setFocus && first && ::IsWindow(first))
        rec->dialogFocus = first;
    return dlg;
}

}  // namespace plat

bool CDialog::CreateFromTemplate(const plat::DialogTemplate& t, HWND parent, bool modal)
{
    uint32_t style = t.style;
    uint32_t exStyle = t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    // A first top-level window is placed on the screen it brings up, not on a guess of it.
    if (!(style & WS_CHILD) && !plat::backend::Start())
        return false;
    // The template's size is the client area; AdjustWindowRectEx grows it to the outer window size
    // for this style.
    RECT r{0, 0, plat::DialogUnitsToPixelsX(t.cx), plat::DialogUnitsToPixelsY(t.cy)};
    AdjustWindowRectEx(&r, style, false, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = plat::DialogUnitsToPixelsX(t.x), y = plat::DialogUnitsToPixelsY(t.y);
    if (style & DS_CENTER) {
        // Centred on the screen: a 400-pixel-wide dialog on a 1920-pixel screen gets x = (1920 -
        // 400) / 2 = 760.
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    } else if (!(style & WS_CHILD) && parent) {
        // An owned dialog is placed from its owner's client area; a child window given as the
        // parent does not own it, its top-level window does (a page of the map view lies over the
        // whole main window, not from the map's left edge).
        POINT o{0, 0};
        ::ClientToScreen(::GetAncestor(parent, GA_ROOT), &o);
        x += o.x;
        y += o.y;
    }
    HWND dlg = plat::CreateDialogWindow(this, t, style, exStyle, RECT{x, y, x + w, y + h}, parent, 0, nullptr);
    if (!dlg)
        return false;
    // A modal dialog is shown later, by RunModalLoop, once it is on the modal stack.
    if ((style & WS_VISIBLE) && !modal)
        ::ShowWindow(dlg, SW_SHOWNORMAL);
    return true;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // The 1 or 0 is what CreateDialogWindow reads as whether to give the first control the focus.
    return OnInitDialog() ? 1 : 0;
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A failed exchange keeps the dialog open and sets no result.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    // The result is kept either way; a modeless dialog is only hidden, not destroyed.
    m_nModalResult = result;
    if (m_bModal)
        m_continueModal = false;
    else if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

int CDialog::DoModal()
{
    const plat::DialogTemplate* t = m_indirect ? m_indirect.get() : plat::FindDialogTemplate(m_nIDTemplate);
    if (!t)
        return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent)
        if (CWnd* main = AfxGetMainWnd())
            parent = main->m_hWnd;
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // The owner takes no input while the box is up, and gets it back after.
    bool enableOwner = owner && ::IsWindowEnabled(owner);
    if (enableOwner)
        ::EnableWindow(owner, false);
    m_bModal = true;
    m_nModalResult = -1;
    m_continueModal = true;
    if (!CreateFromTemplate(*t, parent, true)) {
        if (enableOwner && ::IsWindow(owner))
            ::EnableWindow(owner, true);
        m_continueModal = false;
        return -1;
    }
    // An EndDialog called during WM_INITDIALOG has already ended the dialog, so the loop is
    // skipped.
    if (m_continueModal)
        RunModalLoop();
    if (enableOwner && ::IsWindow(owner))
        ::EnableWindow(owner, true);
    // The window may already be gone, destroyed while the loop ran.
    if (m_hWnd) {
        HWND me = m_hWnd;
        ::ShowWindow(me, SW_HIDE);
        // Activation is handed back to the visible owner before the dialog is destroyed.
        if (owner && ::IsWindow(owner) && ::GetActiveWindow() != owner && ::IsWindowVisible(owner))
            ::SetActiveWindow(owner);
        ::DestroyWindow(me);
    }
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    auto& modals = plat::ModalStack();
    // Pushed for the loop's length and erased after, so nested modal dialogs stack and unwind in
    // order.
    modals.push_back(this);
    // A close asked for from outside reaches the box as WM_CLOSE, its cancel; a box that takes
    // no cancel ends all the same, with no answer (-1).
    plat::NestedLoop loop(m_hWnd);
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (Hook())
        Hook()(*this);
    // Turns until EndDialog clears m_continueModal, the window goes, or Turn returns false.
    while (m_continueModal && m_hWnd && loop.Turn()) {
    }
    // A WM_QUIT that ended the loop overrides any answer with -1.
    if (loop.QuitCame())
        m_nModalResult = -1;
    modals.erase(std::find(modals.begin(), modals.end(), this));
}

bool CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        return m_hWnd && ::IsDialogMessage(m_hWnd, msg);
    return false;
}

void CDialog::NextDlgCtrl() const
{
    if (HWND n = NextTabStop(m_hWnd, ::GetFocus(), false))
        ::SetFocus(n);
}

void CDialog::PrevDlgCtrl() const
{
    if (HWND n = NextTabStop(m_hWnd, ::GetFocus(), true))
        ::SetFocus(n);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control)
        ::SetFocus(control->m_hWnd);
}

void CDialog::SetDefID(unsigned id)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, id, 0);
}

bool IsDialogMessage(HWND dialog, MSG* msg)
{
    // Messages for other windows are left to the caller; every message for the dialog or its
    // children is handled here and returns true.
    if (!dialog || !msg || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return false;
    if (msg->message == WM_KEYDOWN) {
        // A control that answers DLGC_WANTALLKEYS keeps every key; DLGC_WANTTAB keeps only Tab.
        auto code = static_cast<uint32_t>(::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
        if (!(code & DLGC_WANTALLKEYS)) {
            switch (msg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                if (HWND n = NextTabStop(dialog, GetFocus(), false))
                    SetFocus(n);
                return true;
            case VK_RETURN: {
                HWND f = GetFocus();
                uint32_t fcode = f ? static_cast<uint32_t>(::SendMessage(f, WM_GETDLGCODE, 0, 0)) : 0;
                // Enter clicks the focused push button when there is one, else the default id from
                // the low word of DM_GETDEFID's answer.
                int id = (f && IsChild(dialog, f) && (fcode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                             ? GetDlgCtrlID(f)
                             : LOWORD(::SendMessage(dialog, DM_GETDEFID, 0, 0));
                HWND ctl = GetDlgItem(dialog, id);
                // A disabled target swallows Enter without sending any command.
                if (ctl && !IsWindowEnabled(ctl))
                    return true;
                ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(id), BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
                return true;
            }
            // Escape sends IDCANCEL whether or not an IDCANCEL control exists.
            case VK_ESCAPE:
                ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                              reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return true;
            default:
                break;
            }
        }
    }
    // Keys the dialog does not claim, and all other messages, are translated and dispatched as
    // usual.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}
