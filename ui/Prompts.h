#pragma once
// The modal prompts: the caution box and the start prompt (ShowMessageBox), and the accept box
// (ShowAcceptPrompt). Each function runs one box of its kind at a time; the pilot's answer is
// left in the application's g_MessageBoxAnswer, and the caption of the caution box and the
// start prompt comes from its g_MessageBoxCaption.
#include <string>

class CWnd;

// What the prompt functions return.
enum PromptResult : int {
    PROMPT_CLOSED = 1,       // the box was shown and closed
    PROMPT_NOT_CREATED = -1, // the box could not be shown
    PROMPT_BUSY = -2,        // a box of the same function is up
};

// useMessageBox not 0: the caution box, with YES and NO when option1 is not 0, else with one
// picture (option2 not read). useMessageBox 0: the start prompt, offering Settings when
// option1 is not 0 and without RUN when option2 is not 0.
int ShowMessageBox(const std::string& text, int option1, int option2, int useMessageBox);

// The accept box over parent.
int ShowAcceptPrompt(CWnd* parent, const std::string& text);
