// The framework's message box: built from a template made for its text and buttons.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/kernel/UserPrompt.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiMessageBox.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace {

constexpr int kMargin = 16;
constexpr int kButtonW = 84;
constexpr int kButtonH = 30;
constexpr int kGap = 10;
constexpr int kMaxTextW = 420;
constexpr int kFontPoints = 12;

struct ButtonRow {
    int id;
    const char* text;
};

std::vector<ButtonRow> ButtonsOf(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

int ToDluX(int px)
{
    return (px * 4 + plat::kDialogBaseX - 1) / plat::kDialogBaseX;
}

int ToDluY(int px)
{
    return (px * 8 + plat::kDialogBaseY - 1) / plat::kDialogBaseY;
}

int SafeAnswer(uint32_t type);

class MessageBoxDialog : public CDialog {
public:
    explicit MessageBoxDialog(uint32_t type) : m_type(type), m_buttons(ButtonsOf(type)) {}

    // The cockpit keypad answers it as the program's own boxes: ABC (and SET) and DEC move
    // between the buttons, ENTER and SAVE take the one marked, EXIT gives the answer a close
    // from outside gives. A PC keyboard's Tab, Return and Escape work as ever.
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && m_hWnd) {
            switch (msg->wParam) {
            case VK_UP:
            case VK_LEFT:
                Mark(Marked() - 1);
                return true;
            case VK_DOWN:
                Mark(Marked() + 1);
                return true;
            case VK_RIGHT:
            case VK_BACK:
                EndDialog(m_buttons[static_cast<size_t>(Marked())].id);
                return true;
            case VK_F4:
                EndDialog(SafeAnswer(m_type));
                return true;
            default:
                break;
            }
        }
        return CDialog::PreTranslateMessage(msg);
    }

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        int id = LOWORD(wParam);
        for (const ButtonRow& b : ButtonsOf(m_type)) {
            if (b.id == id) {
                EndDialog(id);
                return true;
            }
        }
        // Escape and the close box end it only when it has a way out: Cancel, or OK alone.
        if (id == IDCANCEL && (m_type & MB_TYPEMASK) == MB_OK) {
            EndDialog(IDOK);
            return true;
        }
        (void)lParam;
        return true;  // nothing else closes it
    }

private:
    // The button with the focus; the first (the default) while the focus is elsewhere.
    int Marked() const
    {
        const HWND focus = ::GetFocus();
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (focus && focus == ::GetDlgItem(m_hWnd, m_buttons[i].id))
                return static_cast<int>(i);
        return 0;
    }
    // The focus, and with it the default, to button i (going round at the ends).
    void Mark(int i)
    {
        const int n = static_cast<int>(m_buttons.size());
        const int at = ((i % n) + n) % n;
        for (int k = 0; k < n; ++k)
            if (HWND b = ::GetDlgItem(m_hWnd, m_buttons[static_cast<size_t>(k)].id))
                ::SendMessage(b, BM_SETSTYLE, k == at ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, true);
        if (HWND b = ::GetDlgItem(m_hWnd, m_buttons[static_cast<size_t>(at)].id))
            ::SetFocus(b);
    }

    uint32_t m_type;
    std::vector<ButtonRow> m_buttons;
};

// The size of the text in the box's font.
RECT MeasureText(const std::string& text)
{
    RECT r{0, 0, kMaxTextW, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = CreateFont(-kFontPoints * 96 / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    DrawText(dc, text, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    return r;
}

int SafeAnswer(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;  // what was tried is given up and its failure reported
    default:
        return IDCANCEL;
    }
}

// Boxes asked for by worker threads and not shown yet, each a call for the main window's thread.
// A worker that keeps failing while nobody handles messages must not queue them without end.
constexpr int kMaxQueuedBoxes = 16;
std::atomic<int> g_queuedBoxes{0};

}  // namespace

int MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t type)
{
    // The text is measured in the screen's fonts: the box brings the screen up first when it is
    // the program's first window (a second copy's refusal).
    if (!plat::backend::Start())
        return SafeAnswer(type);
    std::vector<ButtonRow> buttons = ButtonsOf(type);
    RECT t = MeasureText(text);
    int textW = std::max<int>(t.right - t.left, 1), textH = std::max<int>(t.bottom - t.top, 1);
    int rowW = static_cast<int>(buttons.size()) * (kButtonW + kGap) - kGap;
    int clientW = std::max({textW + 2 * kMargin, rowW + 2 * kMargin, 240});
    int clientH = kMargin + textH + kMargin + kButtonH + kMargin;

    plat::DialogTemplate d;
    d.id = plat::kMessageBoxTemplate;
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    d.exStyle = WS_EX_TOPMOST;
    d.cx = ToDluX(clientW);
    d.cy = ToDluY(clientH);
    d.caption = caption;
    d.fontFace = "Arial";
    d.fontPoints = kFontPoints;
    d.items.push_back({IDC_STATIC, "STATIC", text, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, ToDluX(kMargin),
                       ToDluY(kMargin), ToDluX(clientW - 2 * kMargin), ToDluY(textH)});
    int x = (clientW - rowW) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        uint32_t style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        d.items.push_back({buttons[i].id, "BUTTON", buttons[i].text, style, ToDluX(x), ToDluY(clientH - kMargin - kButtonH),
                           ToDluX(kButtonW), ToDluY(kButtonH)});
        x += kButtonW + kGap;
    }
    MessageBoxDialog box(type);
    box.InitModalIndirect(d, owner ? CWnd::FromHandle(owner) : nullptr);
    int r = box.DoModal();
    return r < 0 ? SafeAnswer(type) : r;
}

namespace plat {

int MessageBoxOnUiThread(const std::string& text, const std::string& caption, uint32_t type)
{
    if (backend::Started() && backend::IsUiThread()) {
        CWnd* main = AfxGetMainWnd();
        return ::MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
    }
    if (++g_queuedBoxes > kMaxQueuedBoxes) {
        --g_queuedBoxes;
        Trace("message box not shown (too many wait to be shown): " + text);
        return 0;
    }
    // Counted until it is shown or dropped with the main window it was asked of.
    std::shared_ptr<void> waiting(nullptr, [](void*) { --g_queuedBoxes; });
    const HWND main = MainWindowHandle();
    auto show = [waiting, main, text, caption, type] { ::MessageBox(main, text, caption, type); };
    if (!QueueOnUiThread(std::move(show), "message box \"" + text + "\""))
        Trace("message box not shown (no main window to show it over): " + text);
    return 0;
}

void OnUiStarted()
{
    // Questions from below the window layer become message boxes, on this thread only; from
    // another thread nothing destructive is agreed to.
    SetPromptHandler([](const std::string& text, const std::string& caption, uint32_t type) {
        if (!backend::IsUiThread())
            return SafeAnswer(type);
        CWnd* main = AfxGetMainWnd();
        return ::MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
    });
}

}  // namespace plat
