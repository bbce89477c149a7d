#pragma once
// The program's everyday question: ShowConfirmBox puts a DConfirm over the map and waits for
// the pilot's answer, pumping the user-interface thread's messages meanwhile, so the map, the
// timers, the key router and the devices go on. One question at a time.
#include <string>

class CWnd;

// What ShowConfirmBox returns.
enum ConfirmResult : int {
    CONFIRM_YES = 1,
    CONFIRM_NO = 2,
    CONFIRM_MAYBE = 4,
    CONFIRM_NO_ANSWER = -1,  // the wait ended without one, or the box could not be made
    CONFIRM_BUSY = -10,      // another question is being waited for
};

// The buttons of a question, combined.
enum ConfirmButtons : unsigned {
    CONFIRM_BUTTON_YES = 0x1,
    CONFIRM_BUTTON_NO = 0x2,
    CONFIRM_BUTTON_MAYBE = 0x4,
    CONFIRM_BUTTON_MAYBE_PICTURE = 0x10,  // MAYBE with its picture
};

// Asks and waits: a ConfirmResult. With timeoutMs above 0 an unanswered question is taken
// down after that long and answers CONFIRM_NO_ANSWER; a box closed without an answer ends the
// wait the same way.
int ShowConfirmBox(const std::string& text, unsigned buttons, int timeoutMs);

// The result callback of the box: data points at its answer code (DConfirm::kAnswerNo, ...),
// which becomes the pending ConfirmResult. 0.
int ConfirmBoxCallback(void* data);

// Puts the MAYBE picture of the input mode and the day or night on the button and shows it.
void SetConfirmMaybePicture(CWnd* maybeButton);
