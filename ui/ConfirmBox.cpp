#include "ui/ConfirmBox.h"

#include <cstdint>

#include "app/CVelmoraApp.h"
#include "foundation/STimer.h"
#include "foundation/WaitMs.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/NestedLoop.h"
#include "ui/DConfirm.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// The MAYBE pictures by input mode (0 keypad, 1 touch).
const DayNight<unsigned> kMaybePictures[] = {{485, 486}, {483, 484}};

// The wait looks for the answer this often.
constexpr uint32_t kWaitStepMs = 10;

// Guards against a second question asked from a handler that runs inside the wait.
bool s_busy = false;
int s_pending = CONFIRM_NO_ANSWER;

// One picture for the whole program, loaded again for each question that shows it.
CBitmap& MaybePicture()
{
    static CBitmap picture;
    return picture;
}

void ShowButton(CWnd* button, bool show)
{
    if (button)
        button->ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
}

}  // namespace

int ShowConfirmBox(const std::string& text, unsigned buttons, int timeoutMs)
{
    if (s_busy)
        return CONFIRM_BUSY;
    s_busy = true;
    s_pending = CONFIRM_NO_ANSWER;

    // The box owns itself: it deletes itself as its window goes, even when making it fails.
    new DConfirm(g_pView);
    DConfirm* box = DConfirm::Open();
    if (!box || !box->m_hWnd) {
        delete box;
        s_busy = false;
        return CONFIRM_NO_ANSWER;
    }
    box->SetText(text);
    box->SetResultCallback(ConfirmBoxCallback);
    ShowButton(box->GetDlgItem(DConfirm::kYesButton), buttons & CONFIRM_BUTTON_YES);
    ShowButton(box->GetDlgItem(DConfirm::kNoButton), buttons & CONFIRM_BUTTON_NO);
    if (buttons & CONFIRM_BUTTON_MAYBE_PICTURE)
        SetConfirmMaybePicture(box->GetDlgItem(DConfirm::kMaybeButton));
    else
        ShowButton(box->GetDlgItem(DConfirm::kMaybeButton), buttons & CONFIRM_BUTTON_MAYBE);
    if (g_pView && g_pView->m_hWnd)
        g_pView->SetFocus();

    STimer timer;
    if (timeoutMs > 0)
        timer.Set(timeoutMs);
    // A close asked for from outside takes the box down unanswered, as its cancel.
    plat::NestedLoop wait(box->m_hWnd);
    while (s_pending < 0 && (timeoutMs <= 0 || !timer.IsExpired()) && DConfirm::Open() && wait.Continues())
        WaitMs(kWaitStepMs, true);
    // A question nobody answered in time is taken down with its wait: an answer given to a box
    // that nobody waits for any more would be lost.
    if (DConfirm* unanswered = DConfirm::Open())
        unanswered->Close();
    s_busy = false;
    return s_pending;
}

int ConfirmBoxCallback(void* data)
{
    if (!data)
        return 0;
    switch (*static_cast<const int*>(data)) {
    case DConfirm::kAnswerNo:
        s_pending = CONFIRM_NO;
        break;
    case DConfirm::kAnswerYes:
        s_pending = CONFIRM_YES;
        break;
    case DConfirm::kAnswerMaybe:
        s_pending = CONFIRM_MAYBE;
        break;
    default:
        break;
    }
    return 0;
}

void SetConfirmMaybePicture(CWnd* maybeButton)
{
    CBitmap& picture = MaybePicture();
    picture.DeleteObject();
    picture.LoadBitmap(PickDayNightEntry(kMaybePictures, theApp.InputMode != INPUT_KEYPAD ? 1 : 0));
    if (!maybeButton)
        return;
    maybeButton->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.m_hObject));
    maybeButton->ShowWindow(SW_SHOWNORMAL);
}
