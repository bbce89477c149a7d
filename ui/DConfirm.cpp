/*
 * Builds and runs the confirm box. The constructor records the box in s_open and then creates and
 * shows its window. OnInitDialog picks the YES and NO pictures by input mode, centres the box on
 * the screen and fills in the question. In keypad mode it also disables the box, registers it with
 * g_Menus as the key target and gives the focus back to the owner, so answers arrive through
 * OnKey. Every answer path goes through Report, which sets m_answer, calls the result callback,
 * unregisters the box and closes it. The destructor clears both s_open and the router pointer.
 */
#include "ui/DConfirm.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "platform/ui/WinUser.h"
#include "view/DayNight.h"

namespace {

// Faces of YES and NO by input mode (0 keypad, 1 touch): the keypad shows the key to press.
const DayNight<const char*> kYesPictures[] = {{"ENTERU", "ENTERNU"}, {"YESU", "YESNU"}};
const DayNight<const char*> kNoPictures[] = {{"EXITU", "EXITNU"}, {"NOU", "NONU"}};

// The RETURN key of the keypad.
constexpr int kReturnKey = '7';

// Placed in dialog units; the buttons take the 87 x 74 pictures.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DConfirm::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 240;
    t.cy = 128;
    // MAYBE alone lacks WS_VISIBLE, and OnInitDialog hides it again, so as set up here only the
    // RETURN key can give that answer.
    t.items = {
        {DConfirm::kQuestion, "EDIT", "", WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_CENTER, 8, 6, 224, 62},
        {DConfirm::kYesButton, "BUTTON", "YES", WS_VISIBLE | BS_BITMAP, 14, 74, 58, 46},
        {DConfirm::kMaybeButton, "BUTTON", "MAYBE", BS_BITMAP, 91, 74, 58, 46},
        {DConfirm::kNoButton, "BUTTON", "NO", WS_VISIBLE | BS_BITMAP, 168, 74, 58, 46},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DConfirm* DConfirm::s_open = nullptr;

BEGIN_MESSAGE_MAP(DConfirm, SVLDialog)
ON_BN_CLICKED(DConfirm::kYesButton, OnYes)
ON_BN_CLICKED(DConfirm::kNoButton, OnNo)
ON_BN_CLICKED(DConfirm::kMaybeButton, OnMaybe)
END_MESSAGE_MAP()

DConfirm::DConfirm(CWnd* owner) : SVLDialog(kTemplate, owner, static_cast<SVLResultCallback>(nullptr)), m_owner(owner)
{
    // Set before Create, so Open() already returns this box while its window is being initialised.
    s_open = this;
    if (Create(kTemplate, owner))
        ShowWindow(SW_SHOWNORMAL);
}

DConfirm::~DConfirm()
{
    // Cleared only if it still points here, so a box that has since replaced this one stays
    // registered.
    if (s_open == this)
        s_open = nullptr;
    // However the box goes, the key router must not hand keys to it afterwards.
    if (g_Menus.m_pConfirm == this)
        g_Menus.m_pConfirm = nullptr;
    m_yesPicture.DeleteObject();
    m_noPicture.DeleteObject();
}

void DConfirm::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kQuestion, m_question);
    DDX_Control(dx, kYesButton, m_yes);
    DDX_Control(dx, kNoButton, m_no);
    DDX_Control(dx, kMaybeButton, m_maybe);
}

bool DConfirm::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // Any mode other than the keypad counts as touch (index 1) in the picture tables.
    const int touch = theApp.InputMode != INPUT_KEYPAD ? 1 : 0;
    // Releasing earlier pictures first keeps a repeated initialisation from holding two bitmaps
    // per button.
    m_yesPicture.DeleteObject();
    m_noPicture.DeleteObject();
    m_yesPicture.LoadBitmap(PickDayNightEntry(kYesPictures, touch));
    m_noPicture.LoadBitmap(PickDayNightEntry(kNoPictures, touch));
    m_yes.SetBitmap(m_yesPicture);
    m_no.SetBitmap(m_noPicture);
    m_maybe.ShowWindow(SW_HIDE);
    if (theApp.g_DialogFont.m_hObject)
        m_question.SetFont(&theApp.g_DialogFont);

    CRect box;
    GetWindowRect(&box);
    const int width = box.Width(), height = box.Height();
    // The box is centred: an 800 x 480 screen and a 400 x 200 box give a left of 200 and a top of
    // 140.
    MoveWindow((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width,
               height, false);

    // Applies text that SetText stored before the edit control had a window.
    SetText(m_text);
    UpdateData(false);

    // A disabled box gets no clicks or keys of its own, so the router must hold it and the owner
    // must keep the focus.
    if (theApp.InputMode == INPUT_KEYPAD) {
        g_Menus.m_pConfirm = this;
        EnableWindow(false);
        if (m_owner && m_owner->m_hWnd)
            m_owner->SetFocus();
    }
    return true;
}

void DConfirm::SetText(const std::string& text)
{
    m_text = text;
    if (!m_question.m_hWnd)
        return;
    m_question.SetMargins(10, 10);
    m_question.SetWindowText(m_text);
}

int DConfirm::OnKey(int key)
{
    switch (key) {
    case VK_BACK:
    case VK_RIGHT:
        OnYes();
        return 0;
    case kReturnKey:
        OnMaybe();
        return 0;
    case VK_F4:
        OnNo();
        return 0;
    default:
        // Unused keys come back unchanged for the caller to handle.
        return key;
    }
}

void DConfirm::OnNo()
{
    Report(kAnswerNo);
}

void DConfirm::OnYes()
{
    Report(kAnswerYes);
}

void DConfirm::OnMaybe()
{
    Report(kAnswerMaybe);
}

void DConfirm::Report(int code)
{
    // The answer is kept in a member so the pointer passed to the callback stays valid during the
    // call.
    m_answer = code;
    InvokeResultCallback(&m_answer);
    // The router is cleared before Close, because the box deletes itself on closing and nothing
    // may touch it afterwards.
    if (g_Menus.m_pConfirm == this)
        g_Menus.m_pConfirm = nullptr;
    Close();
}
