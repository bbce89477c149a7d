/*
 * The base dialog's behaviour: the modal and modeless construction paths, and a destructor that
 * clears the alive flag and the navigator's page pointer. OnInitDialog loads the standard buttons'
 * pictures and hint texts. A keypad focus table is copied in, labelled and walked by FocusItem,
 * which DispatchKey drives with ABC and DEC after the page's OnKey. A modal box can load
 * accelerator table 554 so that keypad keys arrive as commands. WaitForClose pumps messages until
 * the page closes or time runs out.
 */
#include "ui/SVLDialog.h"

#include <new>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/NestedLoop.h"
#include "ui/SVLButton.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// The pictures of the standard buttons, day and night.
const DayNight<const char*> kSetupPictures[] = {{"SETUP2U", "SETUPNU"}};
const DayNight<const char*> kExitPictures[] = {{"EXITU", "EXITNU"}};
const DayNight<const char*> kBackPictures[] = {{"BACKU", "BACK2NU"}};

// A pumping wait sleeps this long between its turns when nothing is waiting.
constexpr uint32_t kWaitSliceMs = 10;

// One key-down accelerator row: the virtual key raises the command; both fit in 16 bits.
ACCEL KeyDown(uint32_t vk, unsigned command)
{
    ACCEL a;
    a.fVirt = FVIRTKEY;
    a.key = static_cast<uint16_t>(vk);
    a.cmd = static_cast<uint16_t>(command);
    return a;
}

// Table 554 binds BACK to SAVE, DOWN to DEC, F4 to EXIT, RIGHT to ENTER and UP to ABC.
const plat::AcceleratorTableRegistrar s_keypadAccelerators{
    SVLDialog::kKeypadAccelerators,
    {KeyDown(VK_BACK, SVLDialog::kSaveCommand), KeyDown(VK_DOWN, SVLDialog::kDecCommand),
     KeyDown(VK_F4, SVLDialog::kExitCommand), KeyDown(VK_RIGHT, SVLDialog::kEnterCommand),
     KeyDown(VK_UP, SVLDialog::kAbcCommand)}};

}  // namespace

BEGIN_MESSAGE_MAP(SVLDialog, CDialog)
END_MESSAGE_MAP()

SVLDialog::SVLDialog(unsigned, CWnd*, SVLResultCallback callback) : m_resultCallback(callback) {}

// Only this form hands the template and parent to CDialog; the callback form leaves the window to
// the derived page.
SVLDialog::SVLDialog(unsigned templateId, CWnd* parent, bool modal) : CDialog(templateId, parent), m_modal(modal) {}

SVLDialog::~SVLDialog()
{
    *m_alive = false;
    // With the alive flag cleared, any DispatchKey or WaitForClose still holding a copy sees that
    // the page is gone.
    m_open = false;
    // A page that goes with its parent (the frame closing under it) leaves the navigator no
    // pointer to a freed page.
    SVLDialog* self = this;
    // The pointer is cleared only if it still names this page; a newer page held there is left
    // alone.
    g_Menus.m_pPage.compare_exchange_strong(self, nullptr);
    m_focusTable.clear();
    m_setupPicture.DeleteObject();
    m_backPicture.DeleteObject();
    m_exitPicture.DeleteObject();
    m_captionFont.DeleteObject();
}

void SVLDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
}

bool SVLDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Every dialog sees the current document and views as it opens.
    RefreshActiveDoc();
    RefreshMapView();
    g_pInfoView = FindInfoView();

    // Each object is deleted before it is made again, so a second initialisation replaces rather
    // than stacks.
    m_captionFont.DeleteObject();
    m_captionFont.CreateFont(22, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_setupPicture.DeleteObject();
    m_exitPicture.DeleteObject();
    m_backPicture.DeleteObject();
    m_setupPicture.LoadBitmap(PickDayNightEntry(kSetupPictures, 0));
    m_exitPicture.LoadBitmap(PickDayNightEntry(kExitPictures, 0));
    m_backPicture.LoadBitmap(PickDayNightEntry(kBackPictures, 0));

    struct Standard {
        int button;
        CBitmap* picture;
        int hint;
        std::string text;
    };
    // Rows with button 0 have no picture; only their hint text and font are set.
    const Standard standard[] = {
        {kSetupButton, &m_setupPicture, kSetupHint, g_MsgTable.Get(MSG_SVLDIALOG, 20102)},
        {kExitButton, &m_exitPicture, kExitHint, g_MsgTable.Get(MSG_SVLDIALOG, 20104)},
        {kBackButton, &m_backPicture, kBackHint, g_MsgTable.Get(MSG_SVLDIALOG, 20106)},
        {0, nullptr, kAcceptHint, g_MsgTable.Get(MSG_SVLDIALOG, 20001)},
        {0, nullptr, kCancelHint, g_MsgTable.Get(MSG_SVLDIALOG, 20002)},
    };
    for (const Standard& s : standard) {
        // A template without a given button or hint is passed over.
        if (s.picture)
            if (HWND button = ::GetDlgItem(m_hWnd, s.button))
                ::SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(s.picture->m_hObject));
        if (CWnd* hint = GetDlgItem(s.hint)) {
            hint->SetWindowText(s.text);
            hint->SetFont(&m_captionFont);
        }
    }
    return true;
}

int SVLDialog::SetFocusTable(const SVLFocusEntry* entries, int count)
{
    m_focusTable.clear();
    if (!entries || count <= 0)
        return 0;
    try {
        // On a failed copy the table is left empty and -1 returned, so FocusItem then does
        // nothing.
        m_focusTable.assign(entries, entries + count);
    } catch (const std::bad_alloc&) {
        m_focusTable.clear();
        return -1;
    }
    // The dialog font is applied only once the program has created it.
    if (theApp.g_DialogFont.m_hObject)
        for (const SVLFocusEntry& e : m_focusTable)
            if (CWnd* c = GetDlgItem(e.id))
                c->SetFont(&theApp.g_DialogFont);
    return ApplyFocusTableTexts();
}

int SVLDialog::ApplyFocusTableTexts()
{
    for (const SVLFocusEntry& e : m_focusTable) {
        // The upper 16 bits are the section: a key of 0x00050003 reads number 3 of section 5;
        // section 0 is skipped.
        if ((e.textKey >> 16) == 0)
            continue;  // the template's own text stays
        if (CWnd* c = GetDlgItem(e.id))
            c->SetWindowText(g_MsgTable.GetPacked(e.textKey));
    }
    return 0;
}

void SVLDialog::FocusItem(int index)
{
    int count = static_cast<int>(m_focusTable.size());
    if (count == 0)
        return;
    bool forward = true;
    // A negative index keeps the current entry and searches forward from it.
    if (index >= 0) {
        forward = index > m_focusIndex;
        m_focusIndex = index;
    }
    // At most count + 1 looks: when no button can take the mark, the search ends where it began.
    SVLButton* at = nullptr;
    // Example: with 4 entries, focus 4 and index 5, the index wraps to 1; if entry 1 is disabled,
    // entry 2 is tried. A null control ends the search with no mark.
    for (int looks = 1;; ++looks) {
        if (m_focusIndex < 1)
            m_focusIndex = count;
        else if (m_focusIndex > count)
            m_focusIndex = 1;
        at = m_focusTable[static_cast<size_t>(m_focusIndex - 1)].control;
        if (!at || (at->IsWindowEnabled() && at->IsWindowVisible()) || looks >= count + 1)
            break;
        m_focusIndex += forward ? 1 : -1;
    }
    // All marks are cleared before one is set; SetFocusMark repaints only the buttons that change.
    for (const SVLFocusEntry& e : m_focusTable)
        if (e.control && e.control->m_hWnd)
            e.control->SetFocusMark(false);
    if (at && at->m_hWnd)
        at->SetFocusMark(true);
}

int SVLDialog::DispatchKey(int key)
{
    // OnKey may close and delete the page, so the flag is copied first and checked before any
    // member is touched.
    std::shared_ptr<bool> alive = m_alive;
    int r = OnKey(key);
    if (r == 0 || !*alive || m_navigationOff)
        return r;  // consumed, the page is gone, or its own control takes the arrows
    if (r == static_cast<int>(VK_UP)) {
        FocusItem(m_focusIndex - 1);
        return 0;
    }
    if (r == static_cast<int>(VK_DOWN)) {
        FocusItem(m_focusIndex + 1);
        return 0;
    }
    return r;
}

int SVLDialog::OnKey(int key)
{
    return key;
}

void SVLDialog::Close()
{
    // The flag is cleared before OnCancel, so an override already sees the page as closed.
    m_open = false;
    OnCancel();
}

void SVLDialog::OnCancel()
{
    m_open = false;
    DestroyWindow();
}

void SVLDialog::PostNcDestroy()
{
    if (m_modal)
        return;  // the owner deletes a modal box
    CDialog::PostNcDestroy();
    delete this;
}

void SVLDialog::LoadKeypadAccelerators()
{
    m_keypadAccelerators = LoadAccelerators(kKeypadAccelerators);
}

bool SVLDialog::TranslateKeypadAccelerators(MSG* msg)
{
    // Only keyboard messages are translated, and only after LoadKeypadAccelerators has run.
    return msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_keypadAccelerators &&
           TranslateAccelerator(m_hWnd, m_keypadAccelerators, msg);
}

bool SVLDialog::PreTranslateMessage(MSG* msg)
{
    return TranslateKeypadAccelerators(msg) || CDialog::PreTranslateMessage(msg);
}

int SVLDialog::InvokeResultCallback(void* data)
{
    return m_resultCallback ? m_resultCallback(data) : -1;
}

int SVLDialog::WaitForClose(unsigned timeoutMs)
{
    std::shared_ptr<bool> alive = m_alive;  // a modeless page deletes itself as it closes
    // A close asked for from outside closes the page (WM_CLOSE, its cancel).
    plat::NestedLoop wait(m_hWnd);
    // Tick differences are unsigned, so the timeout holds across a counter wrap.
    uint32_t start = GetTickCount();
    for (;;) {
        MSG msg;
        // Pending messages are pumped one turn at a time until the queue is empty, the loop stops,
        // or the page closes.
        while (*alive && m_open && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && wait.Turn()) {
        }
        if (!*alive || !m_open)
            return 0;
        // A nested loop that ends before the page closes is reported as a timeout.
        if (!wait.Continues())
            return kWaitTimedOut;
        if (timeoutMs != 0 && GetTickCount() - start > timeoutMs)
            return kWaitTimedOut;
        // When the queue is empty, the wait blocks for up to 10 ms before the next round.
        plat::WaitForMessage(kWaitSliceMs);
    }
}
