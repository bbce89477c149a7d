#include "ui/Prompts.h"

#include <memory>
#include <new>

#include "ui/DAcceptPromptBox.h"
#include "ui/DMessageBox.h"
#include "ui/DPromptBox.h"

namespace {

// Set while ShowMessageBox, or ShowAcceptPrompt, has its box up: a handler running inside the
// box's loop may ask again.
bool s_messageBoxBusy = false;
bool s_acceptBusy = false;

template <class Box, class... Args>
int RunModal(bool& busy, const std::string& text, Args... args)
{
    if (busy)
        return PROMPT_BUSY;
    busy = true;
    std::unique_ptr<Box> box(new (std::nothrow) Box(args...));
    if (!box) {
        busy = false;
        return PROMPT_NOT_CREATED;
    }
    box->SetText(text);
    // A box whose window could not be made, or that a quit ended, leaves no answer: say so
    // rather than have the caller read the answer of an earlier box.
    const int ended = box->DoModal();
    busy = false;
    return ended == -1 ? PROMPT_NOT_CREATED : PROMPT_CLOSED;
}

}  // namespace

int ShowMessageBox(const std::string& text, int option1, int option2, int useMessageBox)
{
    if (useMessageBox)
        return RunModal<DMessageBox>(s_messageBoxBusy, text, static_cast<CWnd*>(nullptr), option1);
    return RunModal<DPromptBox>(s_messageBoxBusy, text, static_cast<CWnd*>(nullptr), option1, option2);
}

int ShowAcceptPrompt(CWnd* parent, const std::string& text)
{
    return RunModal<DAcceptPromptBox>(s_acceptBusy, text, parent);
}
